// PqTextToPic.clsTextToPic: renders a caption as a picture, for the tabs of a dialog.
//
//   TextToPic(text, fontName, size, reserved1, charset, reserved2, object, owner)
//     A picture of the text drawn in the font: a Variant of type Bytes holding a PNG
//     image, 32-bit RGBA with a transparent background and the text in black, as wide as
//     the text's advance and as high as the font's line height (at least 1 by 1 pixel).
//     size is the font size in points (a currency value; 0 or left out means 9.75) and is
//     drawn at 96 dots per inch; an empty or unknown font name takes Qt's default font.
//     reserved1, charset, reserved2, object and owner are accepted and not used: texts
//     are Unicode, so no character set is needed.
//
// Drawing needs a QGuiApplication (or QApplication) in the process; the offscreen
// platform serves. Without one (none, or only a QCoreApplication), the call creates
// nothing and fails with error 440.
#pragma once
#include "host/services/HostServices.h"
#include "platform/com/dispatch_object.h"

namespace pqhost {

class clsTextToPic : public pqcom::DispatchObject<_clsTextToPic, clsTextToPic> {
 public:
  clsTextToPic() : DispatchObject({IID__clsTextToPic}) {}
  static const pqcom::DispatchTable<clsTextToPic>& Members();
};

}  // namespace pqhost
