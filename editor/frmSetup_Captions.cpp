// The rule editor's localized captions, the tab pictures and the list columns.
#include <cmath>

#include <QImage>

#include "editor/HostObjects.h"
#include "editor/EditorSteps.h"
#include "editor/frmSetup.h"
#include "editor/frmSetupWindow.h"
#include "engine/ModGolbal.h"
#include "platform/com/dispatch_object.h"

using pqcom::ComPtr;
using pqcom::IDispatch;
using pqcom::Variant;

namespace {

// The dialog as an object, for the renderer that asks to be given it.
class DialogObject : public pqcom::DispatchObject<IDispatch, DialogObject> {
 public:
  explicit DialogObject(std::string name)
      : DispatchObject(std::initializer_list<pqcom::IID>{}), name_(std::move(name)) {}
  // The table is built once, on the first call, and exposes a single read-only property, Name,
  // under dispatch id 1; the null setter leaves it without a way to be written.
  static const pqcom::DispatchTable<DialogObject>& Members() {
    static const pqcom::DispatchTable<DialogObject> table = [] {
      pqcom::DispatchTable<DialogObject> t;
      t.Property(
          "Name", 1, [](DialogObject& d, std::span<Variant>) { return Variant(d.name_); }, nullptr);
      return t;
    }();
    return table;
  }

 private:
  std::string name_;
};

// The renderer's answer as a picture: encoded image bytes.
QImage PictureFrom(const Variant& answer) {
  // Deref reads through a by-reference Variant first; an answer with no bytes, or with bytes
  // QImage cannot decode, throws a type mismatch, so a bad answer never becomes an empty picture.
  const auto* bytes = answer.Deref().GetBytes();
  QImage picture;
  if (!bytes || !picture.loadFromData(bytes->data(), static_cast<int>(bytes->size()))) {
    throw pqcom::ComError(pqcom::err::kTypeMismatch);
  }
  return picture;
}

}  // namespace

void frmSetup::InitCaptions() {
  frmSetupWindow& w = *window_;

  ComPtr<IDispatch> renderer;
  // If no renderer object comes back, the tab block below is skipped and the three tabs keep their
  // design captions and get no pictures.
  Step([&] { renderer = CreateHostObject("PqTextToPic.clsTextToPic"); });

  Step([&] { w.PqFrmCaptionMgr.SetCaption(GetResString("Jx.AA.VCHBILL.020")); });
  Step([&] { w.cmdOK.SetCaption(GetResString("Jx.AA.VCHBILL.MUI.19")); });
  Step([&] { w.cmdHelp.SetCaption(GetResString("Jx.AA.VCHBILL.MUI.20")); });

  if (renderer) {
    static const char* const kTabKeys[] = {"Jx.AA.VCHBILL.MUI.33", "Jx.AA.VCHBILL.MUI.34",
                                           "Jx.AA.VCHBILL.MUI.35"};
    // One object serves all three calls and reaches the renderer as the last argument, answering
    // Name with "frmSetup".
    const auto self = pqcom::MakeObject<DialogObject>("frmSetup");
    for (std::int16_t tab = 0; tab < 3; ++tab) {
      // Each tab's caption is emptied before its picture is set, so the tab's text comes only from
      // the rendered picture.
      Step([&] { w.SSTab1.SetTabCaption(tab, ""); });
      Step([&] {
        // The font size travels as a Currency, a scaled 64-bit integer with four decimals: a
        // 9-point font becomes llround(9 × 10000) = 90000.
        std::vector<Variant> args = {
            Variant(GetResString(kTabKeys[tab])),
            Variant(w.SSTab1.FontName()),
            Variant::Currency(std::llround(w.SSTab1.FontSize() * 10000.0)),
            Variant(std::int16_t{-1}),
            Variant(w.SSTab1.FontCharset()),
            Variant(std::int16_t{0}),
            Variant(ComPtr<IDispatch>()),
            Variant(ComPtr<IDispatch>(self)),
        };
        // A failing call or an undecodable answer throws inside this Step, before SetTabPicture
        // runs, so that tab keeps the empty caption.
        w.SSTab1.SetTabPicture(tab, PictureFrom(pqcom::CallMethod(renderer.get(), "TextToPic", args)));
      });
    }
  }

  Step([&] { w.fraSetup.SetCaption(GetResString("Jx.AA.VCHBILL.MUI.04")); });
  Step([&] { w.chkAllowHand.SetCaption(GetResString("Jx.AA.VCHBILL.MUI.05")); });
  Step([&] { w.chkRepeatRedo.SetCaption(GetResString("Jx.AA.VCHBILL.MUI.06")); });
  Step([&] { w.chkRdflag.SetCaption(GetResString("Jx.AA.VCHBILL.MUI.07")); });
  Step([&] { w.Label15[1].SetCaption(GetResString("Jx.AA.VCHBILL.MUI.08")); });
  Step([&] { w.Label15[2].SetCaption(GetResString("Jx.AA.VCHBILL.MUI.09")); });
  Step([&] { w.lbl[0].SetCaption(GetResString("Jx.AA.VCHBILL.MUI.10")); });
  Step([&] { w.lbl[1].SetCaption(GetResString("Jx.AA.VCHBILL.MUI.11")); });
  Step([&] { w.lbl[2].SetCaption(GetResString("Jx.AA.VCHBILL.MUI.12")); });
  Step([&] { w.lbl[3].SetCaption(GetResString("Jx.AA.VCHBILL.MUI.13")); });
  Step([&] { w.lbl[3].SetToolTipText(w.lbl[3].Caption()); });
  Step([&] { w.Label17[1].SetCaption(GetResString("Jx.AA.VCHBILL.MUI.14")); });
  Step([&] { w.fraPreview.SetCaption(GetResString("Jx.AA.VCHBILL.MUI.15")); });
  Step([&] { w.Label3[1].SetCaption(GetResString("Jx.AA.VCHBILL.MUI.16")); });
  Step([&] { w.Label7.SetCaption(GetResString("Jx.AA.VCHBILL.MUI.17")); });
  // The detail frame shares its key with fraSetup, so both frames show the same caption.
  Step([&] { w.fraDetail.SetCaption(GetResString("Jx.AA.VCHBILL.MUI.04")); });
  Step([&] { w.Label3[0].SetCaption(GetResString("Jx.AA.VCHBILL.MUI.21")); });
  Step([&] { w.Label4.SetCaption(GetResString("Jx.AA.VCHBILL.MUI.22")); });
  Step([&] { w.Label5.SetCaption(GetResString("Jx.AA.VCHBILL.MUI.23")); });
  Step([&] { w.Label6.SetCaption(GetResString("Jx.AA.VCHBILL.MUI.24")); });
  Step([&] { w.cmdSave.SetCaption(GetResString("Jx.AA.VCHBILL.MUI.25")); });

  // The headers are cleared first, so that running InitCaptions again replaces the columns instead
  // of adding four more.
  Step([&] { w.lvwBP.ClearColumnHeaders(); });
  {
    static const char* const kKeys[] = {"Jx.AA.VCHBILL.MUI.26", "Jx.AA.VCHBILL.MUI.27",
                                        "Jx.AA.VCHBILL.MUI.23", "Jx.AA.VCHBILL.MUI.24"};
    // Headers are added at 1-based positions i + 1, all at width 1440; the last two keys reuse the
    // captions of Label5 and Label6.
    for (int i = 0; i < 4; ++i) Step([&] { w.lvwBP.AddColumnHeader(i + 1, GetResString(kKeys[i]), 1440, 0); });
  }
  Step([&] { w.lvwNumber.ClearColumnHeaders(); });
  {
    static const char* const kKeys[] = {"Jx.AA.VCHBILL.MUI.28", "Jx.AA.VCHBILL.MUI.29",
                                        "Jx.AA.VCHBILL.MUI.30", "Jx.AA.VCHBILL.MUI.31",
                                        "Jx.AA.VCHBILL.MUI.32"};
    for (int i = 0; i < 5; ++i) Step([&] { w.lvwNumber.AddColumnHeader(i + 1, GetResString(kKeys[i]), 1440, 0); });
  }

  Step([&] { w.cmdReset.SetCaption(GetResString("Jx.AA.VCHBILL.MUI.CMDRESET")); });
  // This sets the box's text rather than a caption, so the localized string becomes the content of
  // txtCompose[3].
  Step([&] { w.txtCompose[3].SetText(GetResString("Jx.AA.VCHBILL.022")); });
}
