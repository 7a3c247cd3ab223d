# Turns the string tables into a C++ source for the host services library.
# Run as: cmake -DOUTPUT=<file.cpp> -DTABLES=<a.txt|b.txt> -P embed.cmake
# Each table's locale is its file name without extension (zh-cn.txt -> "zh-cn").
string(REPLACE "|" ";" TABLES "${TABLES}")
set(body "")
set(entries "")
set(index 0)
foreach(table IN LISTS TABLES)
  get_filename_component(locale "${table}" NAME_WE)
  file(READ "${table}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" bytes "${hex}")
  string(APPEND body "const char kTable${index}[] = \"${bytes}\";\n")
  string(APPEND entries "    {\"${locale}\", kTable${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(source "// Generated from host/strings/*.txt at build time; do not edit.
#include \"host/services/StringTable.h\"

namespace pqhost {
namespace {
${body}}  // namespace

const EmbeddedTable kEmbeddedTables[] = {
${entries}};
const std::size_t kEmbeddedTableCount = ${index};

}  // namespace pqhost
")
file(WRITE "${OUTPUT}.tmp" "${source}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
