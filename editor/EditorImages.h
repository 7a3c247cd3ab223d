// The pictures of the rule editor's two image lists, drawn in code.
#pragma once
#include <vector>

#include <QImage>

namespace EditorImages {

// 16 pictures of 16 x 16: 1 modify, 2 cancel, 3 preview, 4 save, 5 add, 6 remove,
// 7 refresh, 8 information, 9 exit, 10 key, 11 list, 12 bill type, 13 closed folder
// (tree root), 14 open folder (tree root, selected), 15 subsystem, 16 subsystem selected.
std::vector<QImage> TreeAndToolbar();
// 2 pictures of 14 x 14: 1 ascending, 2 descending.
std::vector<QImage> SortMarks();

}  // namespace EditorImages
