// The length boxes and the preview of a code's make-up and mask.
#include "editor/frmSetup.h"
#include "editor/frmSetupWindow.h"

void frmSetup::PreViewBillNumber() {}
void frmSetup::PreviewMask() {}
void frmSetup::txtSize_Change(std::int16_t /*Index*/) {}
void frmSetup::txtSize_LostFocus(std::int16_t /*Index*/) {}
