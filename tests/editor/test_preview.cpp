// The length boxes and the preview of a code: its make-up from the chosen kinds and its
// mask from the lengths and the start value.
#include "tests/editor/editor_fixture.h"

using editortest::EditorTest;
using Texts = std::vector<std::string>;

// Friend of the dialog: opens bill types and draws the mask on request.
class PreviewProbe {
 public:
  static void OpenBill(frmSetup& d, const std::string& card) {
    d.LoadSingles(card);
    d.InitComboBox();
    d.clsBill = pqcom::MakeObject<clsBillNumber>();
    d.clsBill->Initlize(d.strConnect, card);
    d.UpdateData(true);
  }
  static void PreviewMask(frmSetup& d) { d.PreviewMask(); }
};

namespace {

Texts MakeUp(const frmSetupWindow& w) {
  return {w.txtCompose[0].Text(), w.txtCompose[1].Text(), w.txtCompose[2].Text(), w.txtCompose[3].Text()};
}

class Preview : public EditorTest {
 protected:
  frmSetupWindow& OpenBill(const std::string& card) {
    frmSetupWindow& w = ShowDialog();
    PreviewProbe::OpenBill(*dialog, card);
    return w;
  }
};

TEST_F(Preview, TheMakeUpNamesTheChosenKindsAndTheSerial) {
  frmSetupWindow& w = OpenBill("01");
  for (std::int16_t k = 0; k < 4; ++k) w.txtCompose[k].SetText("stale");
  dialog->PreViewBillNumber();
  EXPECT_EQ(MakeUp(w), (Texts{"客户分类", "制单人", "常量", "流水号"}));

  w.comboxPrefix[1].SetText("");
  EXPECT_EQ(MakeUp(w), (Texts{"客户分类", "", "常量", "流水号"})) << "an empty slot shows an empty box";
}

TEST_F(Preview, TheSerialWordComesFromTheLanguageService) {
  host.fakeLanguage = [] { return editortest::PrefixingLanguage("zh-cn"); };
  frmSetupWindow& w = OpenBill("88");
  dialog->PreViewBillNumber();
  EXPECT_EQ(w.txtCompose[3].Text(), "L:Jx.AA.VCHBILL.022");
}

TEST_F(Preview, WithoutLanguageServiceTheSerialWordStaysAndTheMaskIsStillDrawn) {
  host.language = false;
  frmSetupWindow& w = OpenBill("88");
  w.txtCompose[3].SetText("before");
  w.txtCompose[0].SetText("stale");
  EXPECT_THROW(dialog->PreViewBillNumber(), pqcom::ComError);
  EXPECT_EQ(w.txtCompose[0].Text(), "供应商");
  EXPECT_EQ(w.txtCompose[3].Text(), "before");

  // The length handler passes over the failing make-up and draws the mask.
  w.txtPreview.SetText("stale");
  w.txtSize[0].SetText("1");
  EXPECT_EQ(w.txtPreview.Text(), "*****0001");
}

TEST_F(Preview, TheMaskIsOneAsteriskPerPrefixCharacterThenThePaddedStart) {
  struct Case {
    Texts lengths;  // slots 1 to 3, then the serial
    const char* start;
    const char* mask;
  } cases[] = {
      {{"2", "0", "4", "5"}, "1", "******00001"},
      {{"2", "0", "4", "5"}, "123456", "******"},  // longer than the serial: no serial part
      {{"1", "1", "1", "0"}, "1", "***"},
      {{"1", "1", "1", "5"}, "", "***"},
      {{"0", "0", "0", "3"}, "7", "007"},
      {{"0", "0", "0", "3"}, "七", "00七"},  // widths count characters
      {{"-1", "2", "", "3"}, "7", "**007"},   // a negative length counts as none
      {{"ab", "2", "0", "2"}, "1", "**01"},
  };
  frmSetupWindow& w = OpenBill("88");
  for (const Case& c : cases) {
    for (std::int16_t k = 0; k < 4; ++k) w.txtSize[k].SetText(c.lengths[static_cast<std::size_t>(k)]);
    w.txtStart.SetMaxLength(0);  // room for a start value longer than the serial
    w.txtStart.SetText(c.start);
    w.txtPreview.SetText("stale");
    PreviewProbe::PreviewMask(*dialog);
    EXPECT_EQ(w.txtPreview.Text(), c.mask) << c.start;
  }
}

TEST_F(Preview, EveryChangeOfALengthLimitsTheRuleBoxAndRedrawsThePreview) {
  frmSetupWindow& w = OpenBill("88");
  w.txtStart.SetMaxLength(10);
  for (std::int16_t k = 0; k < 4; ++k) {
    for (const auto& [shown, limit] : {std::pair{"5", 5}, std::pair{"x", 0}, std::pair{"12", 12}}) {
      w.txtCompose[0].SetText("stale");
      w.txtPreview.SetText("stale");
      w.txtSize[k].SetText(shown);
      EXPECT_EQ(w.txtRule[k].MaxLength(), limit) << k << " " << shown;
      EXPECT_EQ(w.txtStart.MaxLength(), k == 3 ? limit : 10) << k << " " << shown;
      EXPECT_EQ(w.txtCompose[0].Text(), "供应商") << k << " " << shown;
      EXPECT_NE(w.txtPreview.Text(), "stale") << k << " " << shown;
    }
    w.txtSize[k].SetText("2");
    w.txtStart.SetMaxLength(10);
  }
}

TEST_F(Preview, LeavingALengthBoxAtZeroEmptiesItsSlot) {
  struct Case {
    std::int16_t box;
    const char* left;     // what the box shows when left
    const char* shown;    // what it shows afterwards
    bool slotEmptied;     // the slot's kind (or the serial basis) is gone
  } cases[] = {
      {2, "", "0", true},   {2, "0", "0", true},   {2, "00", "00", false},
      {0, " 0", " 0", false}, {0, "0", "0", true}, {3, "", "0", true},
      {3, "4", "4", false},
  };
  for (const Case& c : cases) {
    frmSetupWindow& w = OpenBill("01");
    pqui::PqComboBox& kind = c.box == 3 ? w.ComboxSerialNumber : w.comboxPrefix[c.box];
    const std::string kindBefore = kind.Text();
    ASSERT_FALSE(kindBefore.empty());
    w.txtRule[c.box].SetMaxLength(0);
    w.txtRule[c.box].SetText("R");
    w.txtRule[c.box].SetLocked(c.slotEmptied ? false : true);

    w.txtSize[c.box].SetText(c.left);
    w.txtSize[c.box].LostFocus();

    const std::string what = std::to_string(c.box) + " '" + c.left + "'";
    EXPECT_EQ(w.txtSize[c.box].Text(), c.shown) << what;
    EXPECT_EQ(kind.Text(), c.slotEmptied ? "" : kindBefore) << what;
    EXPECT_EQ(w.txtRule[c.box].Locked(), c.slotEmptied) << what;
    EXPECT_EQ(w.txtRule[c.box].Text(), c.slotEmptied ? "" : "R") << what;
    if (c.slotEmptied && c.box < 3) {
      EXPECT_FALSE(w.txtSize[c.box].Enabled()) << what;
    }
    if (c.slotEmptied && c.box == 3) {
      EXPECT_EQ(kind.ListIndex(), 0) << "the empty entry: " << what;
    }
  }
}

}  // namespace
