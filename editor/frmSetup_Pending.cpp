// Operations of the dialog whose panes are not built yet. Each answers as an operation
// that did nothing (False, the empty text) so that callers see no false success; the
// panes' own files replace these definitions.
#include "editor/frmSetup.h"

