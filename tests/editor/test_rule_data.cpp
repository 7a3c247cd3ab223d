// The rule pane's data exchange: prefix definitions of the open bill type, the kind
// lists, a slot's rule by kind, and the rule moved between engine object and controls.
#include "engine/ModGolbal.h"
#include "tests/editor/editor_fixture.h"

using editortest::EditorTest;
using pqcom::Variant;
using Texts = std::vector<std::string>;

// Friend of the dialog: opens bill types and asks the pane's private operations.
class RuleDataProbe {
 public:
  // What a click on a bill type does to the pane, without the edit cycle around it.
  static void OpenBill(frmSetup& d, const std::string& card) {
    // LoadSingles fills colSingle, and InitComboBox builds the kind lists from it. Only then is
    // the engine object initialised and written into the controls by UpdateData(true), whose kind
    // and rule lookups search colSingle.
    d.LoadSingles(card);
    d.InitComboBox();
    d.clsBill = pqcom::MakeObject<clsBillNumber>();
    d.clsBill->Initlize(d.strConnect, card);
    d.UpdateData(true);
  }
  // This exposes LoadSingles' result, which is false when two codes differ only in case or when
  // the read fails.
  static bool LoadSingles(frmSetup& d, const std::string& card) { return d.LoadSingles(card); }
  static std::string Code(const frmSetup& d, const std::string& text) { return d.GetContentCode(text); }
  static std::string Caption(const frmSetup& d, const std::string& code) { return d.GetContentCaption(code); }
  // These are the collection's keys in load order, each being K followed by the content code.
  static Texts Keys(const frmSetup& d) {
    Texts keys;
    for (const auto& e : *d.colSingle) keys.push_back(e.key);
    return keys;
  }
  static const SingleCollection& Singles(const frmSetup& d) { return *d.colSingle; }
  static clsBillNumber* Bill(const frmSetup& d) { return d.clsBill.get(); }
  // Later calls then run with a null engine object.
  static void DropBill(frmSetup& d) { d.clsBill.reset(); }
};

namespace {

// This returns every entry in list order, including the empty entry at index 0.
Texts Items(const pqui::PqComboBox& box) {
  Texts items;
  for (std::int32_t i = 0; i < box.ListCount(); ++i) items.push_back(box.List(i));
  return items;
}

// The rule as the engine object holds it, for comparing two objects field by field.
Texts RuleFields(const clsBillNumber& b) {
  // Flags become T or F and lengths become decimal text, so two objects compare as one vector and
  // a failure shows which field differs.
  return {b.bAllowHandWord ? "T" : "F", b.bRepeatRedo ? "T" : "F", b.bRDFlag ? "T" : "F", b.StartNumber,
          b.Prefix1, std::to_string(b.Prefix1Len), b.Prefix1Rule,
          b.Prefix2, std::to_string(b.Prefix2Len), b.Prefix2Rule,
          b.Prefix3, std::to_string(b.Prefix3Len), b.Prefix3Rule,
          b.Glide, std::to_string(b.GlideLen), b.GlideRule};
}

class RuleData : public EditorTest {
 protected:
  frmSetupWindow& OpenBill(const std::string& card) {
    frmSetupWindow& w = ShowDialog();
    RuleDataProbe::OpenBill(*dialog, card);
    return w;
  }
  // The pointer is dereferenced without a check, so this is valid only after OpenBill.
  clsBillNumber& Bill() { return *RuleDataProbe::Bill(*dialog); }
};

// A row with a NULL purpose is added to bill 17, and the expected keys leave it out. The Caption
// column fills Content.
TEST_F(RuleData, DefinitionsOfTheBillTypeLeaveOutPurposeOneAndNullPurpose) {
  Open()->Execute(
      "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose, Caption) "
      "VALUES ('17', 'cNoPurpose', 4, NULL, '无用途')");
  ShowDialog();
  ASSERT_TRUE(RuleDataProbe::LoadSingles(*dialog, "17"));
  EXPECT_EQ(RuleDataProbe::Keys(*dialog), (Texts{"KcCusCode", "KcCCCode", "KdDate", "KcMaker", "KcConst"}));

  const clsSingle* cls = RuleDataProbe::Singles(*dialog).Item("KCCCCODE");
  ASSERT_NE(cls, nullptr) << "keys ignore case";
  EXPECT_EQ(cls->Content, "客户分类") << "Content comes from the column Caption";
  EXPECT_EQ(cls->iContentType, 0);
  EXPECT_EQ(cls->cKeyWord, "customerclass");
  EXPECT_EQ(cls->CardNumber, "17");
}

// Loading stops at CVENCODE: only the first code is kept, dDate after it is never read, and the
// kind lists offer just the empty entry and 供应商.
TEST_F(RuleData, ASecondCodeThatDiffersOnlyInCaseEndsTheLoad) {
  auto db = Open();
  db->Execute("DELETE FROM VoucherPrefabricateview WHERE CardNumber = '26'");
  db->Execute(
      "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose, Caption) VALUES "
      "('26', 'cVenCode', 1, 2, '供应商'), ('26', 'CVENCODE', 1, 2, '供应商2'), ('26', 'dDate', 2, 2, '日期')");
  frmSetupWindow& w = ShowDialog();
  EXPECT_FALSE(RuleDataProbe::LoadSingles(*dialog, "26"));
  EXPECT_EQ(RuleDataProbe::Keys(*dialog), Texts{"KcVenCode"});
  dialog->InitComboBox();
  EXPECT_EQ(Items(w.comboxPrefix[2]), (Texts{"", "供应商"}));
}

TEST_F(RuleData, AFailedReadLeavesTheCollectionEmpty) {
  ShowDialog();
  ASSERT_TRUE(RuleDataProbe::LoadSingles(*dialog, "17"));
  // Pointing the connection at a file that does not exist makes the read fail, and the failed read
  // also discards the five keys loaded before.
  dialog->strConnect = "sqlite3://db=/nonexistent/PQDATA_001_2026.db";
  EXPECT_FALSE(RuleDataProbe::LoadSingles(*dialog, "17"));
  EXPECT_TRUE(RuleDataProbe::Keys(*dialog).empty());
}

TEST_F(RuleData, KindsTranslateBetweenShownTextAndCode) {
  auto db = Open();
  db->Execute("DELETE FROM VoucherPrefabricateview WHERE CardNumber = '26'");
  db->Execute(
      "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose, Caption) VALUES "
      "('26', 'cVenCode', 1, 2, '供应商'), ('26', 'cVenAlias', 1, 2, '供应商'), "
      "('26', 'cBare', 4, 2, ''), ('26', 'dDate', 2, 2, '日期')");
  ShowDialog();
  ASSERT_TRUE(RuleDataProbe::LoadSingles(*dialog, "26"));

  // One case type serves both directions: shown text to code first, then code to caption.
  struct Case {
    std::string text, code;
  } toCode[] = {
      {"", ""},
      {"供应商", "cVenCode"},  // two kinds share the caption: the first wins
      {"日期", "dDate"},
      {"cBare", "cBare"},      // a kind without caption is shown by its code
      {"未知", "未知"},        // no such caption
      {"日期 ", "日期 "},      // exact comparison
  };
  for (const Case& c : toCode) EXPECT_EQ(RuleDataProbe::Code(*dialog, c.text), c.code) << c.text;

  Case toCaption[] = {
      {"", ""},
      {"cVenAlias", "供应商"},
      {"cBare", "cBare"},      // empty caption: shown by its code
      {"DDATE", "DDATE"},      // case matters here, unlike the collection's keys
      {"nothing", "nothing"},
  };
  for (const Case& c : toCaption) EXPECT_EQ(RuleDataProbe::Caption(*dialog, c.text), c.code) << c.text;
}

TEST_F(RuleData, KindListsHoldAnEmptyItemThenTheCaptionsAndTheBasisListOnlyItsEmptyItem) {
  frmSetupWindow& w = ShowDialog();
  ASSERT_TRUE(RuleDataProbe::LoadSingles(*dialog, "17"));
  w.ComboxSerialNumber.AddItem("left over");
  w.txtSize[0].SetText("7");
  dialog->InitComboBox();
  for (std::int16_t k = 0; k < 3; ++k) {
    EXPECT_EQ(Items(w.comboxPrefix[k]), (Texts{"", "客户", "客户分类", "单据日期", "制单人", "常量"}));
    EXPECT_EQ(w.comboxPrefix[k].ListIndex(), -1);
  }
  EXPECT_EQ(Items(w.ComboxSerialNumber), Texts{""});
  EXPECT_EQ(w.txtSize[0].Text(), "7") << "length boxes are not touched";

  // A bill type with no definition rows still loads successfully, since an empty result is not a
  // failure.
  ASSERT_TRUE(RuleDataProbe::LoadSingles(*dialog, "no such bill"));
  dialog->InitComboBox();
  EXPECT_EQ(Items(w.comboxPrefix[1]), Texts{""});
}

TEST_F(RuleData, ASlotsRuleIsReadAndWrittenByTheKindsType) {
  // Bill 01 offers a class kind (coding rule "223"), a date, an operator and a constant.
  frmSetupWindow& w = OpenBill("01");
  // The customer class's coding rule 223 has three digits, so it has three levels and three rule
  // entries.
  pqui::PqComboBox& rules = w.comboxPrefixRule[0];
  ASSERT_EQ(rules.ListCount(), 3) << "slot 1 holds the customer class, three levels";
  w.txtRule[0].SetMaxLength(0);  // room for the marker text

  struct Case {
    const char* code;
    Variant value;
    std::int32_t listIndex;  // of the slot's rule list afterwards
    const char* ruleBox;     // text of the slot's rule box afterwards
    const char* read;        // GetRule afterwards
  } cases[] = {
      {"cCCCode", Variant("2"), 1, "keep", "2"},
      {"cCCCode", Variant("0"), -1, "keep", "0"},  // nothing selected reads "0"
      {"cCCCode", Variant("3"), 2, "keep", "3"},
      {"cCCCode", Variant("4"), 2, "keep", "3"},   // beyond the levels: no effect
      {"cCCCode", Variant(""), -1, "keep", "0"},
      {"cConst", Variant("AB"), -1, "AB", "AB"},
      {"cMaker", Variant("X"), -1, "", ""},         // other kinds empty the rule box
      {"nothing", Variant("1"), -1, "keep", ""},    // no definition: nothing happens
      {"", Variant("1"), -1, "keep", ""},
  };
  // The cases share one rule list and run in order, which is why 4 leaves index 2 from the 3
  // before it. Level n sits at index n-1, and GetRule reads the index plus 1, so no selection
  // reads 0.
  for (const Case& c : cases) {
    // The marker is reset each time so that a case that leaves the rule box alone still reads
    // keep.
    w.txtRule[0].SetText("keep");
    dialog->SetRule(c.code, rules, c.value);
    EXPECT_EQ(rules.ListIndex(), c.listIndex) << c.code << " " << c.value.ToText();
    EXPECT_EQ(w.txtRule[0].Text(), c.ruleBox) << c.code << " " << c.value.ToText();
    EXPECT_EQ(dialog->GetRule(c.code, rules), c.read) << c.code << " " << c.value.ToText();
  }

  // Slot 2 gets the date rules when a date is chosen there.
  w.comboxPrefix[1].SetText("单据日期");
  // These calls work on slot 2's rule list, which holds the date rules after a date kind was
  // chosen in that slot.
  dialog->SetRule("dDate", w.comboxPrefixRule[1], Variant("年月日"));
  EXPECT_EQ(dialog->GetRule("DDATE", w.comboxPrefixRule[1]), "年月日") << "the collection's keys ignore case";
  dialog->SetRule("dDate", w.comboxPrefixRule[1], Variant("日月"));
  EXPECT_EQ(w.comboxPrefixRule[1].Text(), "年月日") << "a text that is no item changes nothing";
  dialog->SetRule("dDate", w.comboxPrefixRule[1], Variant(""));
  EXPECT_EQ(w.comboxPrefixRule[1].Text(), "年月日") << "nor does the empty text";
}

// A constant-text serial basis therefore stores no serial rule.
TEST_F(RuleData, TheSerialRuleListHasNoRuleBox) {
  frmSetupWindow& w = OpenBill("01");
  w.txtRule[3].SetText("keep");
  // Neither the constant nor the operator kind writes to a rule box when the serial basis list is
  // given.
  dialog->SetRule("cConst", w.comboxSerialNumberRule, Variant("XY"));
  dialog->SetRule("cMaker", w.comboxSerialNumberRule, Variant("XY"));
  EXPECT_EQ(w.txtRule[3].Text(), "keep");
  w.txtRule[2].SetText("FH");
  // GetRule ignores FH in slot 3's rule box and returns empty for the serial list.
  EXPECT_EQ(dialog->GetRule("cConst", w.comboxSerialNumberRule), "");
}

TEST_F(RuleData, TheLoadedRuleShowsInTheControls) {
  frmSetupWindow& w = OpenBill("01");
  EXPECT_EQ(w.comboxPrefix[0].Text(), "客户分类");
  EXPECT_EQ(w.comboxPrefix[1].Text(), "制单人");
  EXPECT_EQ(w.comboxPrefix[2].Text(), "常量");
  EXPECT_EQ(w.txtSize[0].Text(), "2");
  EXPECT_EQ(w.txtSize[1].Text(), "2");
  EXPECT_EQ(w.txtSize[2].Text(), "2");
  // The stored coding rule shows as the text of its level entry.
  EXPECT_EQ(w.comboxPrefixRule[0].Text(), "按第1级编码");
  EXPECT_TRUE(w.txtRule[2].Visible());
  EXPECT_EQ(w.txtRule[2].Text(), "FH");
  EXPECT_EQ(w.ComboxSerialNumber.Text(), "客户分类");
  EXPECT_EQ(w.txtSize[3].Text(), "5");
  EXPECT_EQ(w.comboxSerialNumberRule.Text(), "按第1级编码");
  EXPECT_EQ(w.txtStart.Text(), "1");
  EXPECT_EQ(w.chkRepeatRedo.Value(), 1);
  EXPECT_EQ(w.chkAllowHand.Value(), 0);
}

// Shown and read back, every sample rule comes back as it was stored.
TEST_F(RuleData, EverySampleRuleSurvivesTheRoundTrip) {
  const std::string cards[] = {"17", "01", "88", "26", "24", "32", "0301", "PP", "R0", "CM"};
  ShowDialog();
  for (const std::string& card : cards) {
    RuleDataProbe::OpenBill(*dialog, card);
    clsBillNumber& bill = Bill();
    // The stored object is read separately from the database. UpdateData(false) then writes the
    // controls back into the dialog's object, so equal fields mean that showing the rule and
    // reading it back lost nothing.
    auto stored = pqcom::MakeObject<clsBillNumber>();
    ASSERT_TRUE(stored->Initlize(connectString(), card));
    ASSERT_TRUE(dialog->UpdateData(false)) << card;
    EXPECT_EQ(RuleFields(bill), RuleFields(*stored)) << card;
  }
}

// Bill 88 has no receive and send type, so a true flag in the object is shown unchecked and
// written back as false. A box the user checks afterwards is still stored.
TEST_F(RuleData, WithoutReceiveSendTypeTheFlagShowsUncheckedAndIsStoredOff) {
  frmSetupWindow& w = OpenBill("88");
  Bill().bRDFlag = true;  // iIsRdVoucher is 0 for bill 88
  ASSERT_TRUE(dialog->UpdateData(true));
  EXPECT_EQ(w.chkRdflag.Value(), 0);
  ASSERT_TRUE(dialog->UpdateData(false));
  EXPECT_FALSE(Bill().bRDFlag);

  w.chkRdflag.SetValue(1);
  ASSERT_TRUE(dialog->UpdateData(false));
  EXPECT_TRUE(Bill().bRDFlag) << "a box checked meanwhile is stored";
}

TEST_F(RuleData, TheStartValueIsStoredAsAWholeNumber) {
  frmSetupWindow& w = OpenBill("88");
  const std::pair<const char*, const char*> cases[] = {
      {"007", "7"}, {"", "0"}, {"abc", "0"}, {"2.5", "2"}, {"3.5", "4"}, {"12", "12"}};
  for (const auto& [shown, stored] : cases) {
    w.txtStart.SetText(shown);
    ASSERT_TRUE(dialog->UpdateData(false));
    EXPECT_EQ(Bill().StartNumber, stored) << shown;
  }
}

// With bill 88's definitions deleted, no kind can be shown, yet the stored lengths are still
// written to the boxes.
TEST_F(RuleData, ABillTypeWithoutDefinitionsShowsNoKindAndStoresEmptyCodes) {
  Open()->Execute("DELETE FROM VoucherPrefabricateview WHERE CardNumber = '88'");
  frmSetupWindow& w = OpenBill("88");
  EXPECT_EQ(w.comboxPrefix[0].Text(), "");
  EXPECT_EQ(w.txtSize[0].Text(), "3") << "the stored length is still written";
  EXPECT_EQ(w.txtRule[2].Text(), "") << "the constant's rule finds no definition";
  ASSERT_TRUE(dialog->UpdateData(false));
  EXPECT_EQ(Bill().Prefix1, "");
  EXPECT_EQ(Bill().Prefix1Len, 3);
  EXPECT_EQ(Bill().Prefix3, "");
  EXPECT_EQ(Bill().Prefix3Rule, "");
}

TEST_F(RuleData, ACodeInAnotherCaseIsNotShownButItsRuleDefinitionIsFound) {
  frmSetupWindow& w = ShowDialog();
  RuleDataProbe::OpenBill(*dialog, "01");
  // The code is stored in upper case, so caption lookup, which is exact, finds nothing while the
  // rule lookup by key still succeeds.
  Bill().Prefix3 = "CCONST";
  Bill().Prefix3Rule = "ZZ";
  w.comboxPrefix[2].SetText("");
  ASSERT_TRUE(dialog->UpdateData(true));
  EXPECT_EQ(w.comboxPrefix[2].Text(), "") << "GetContentCaption compares exactly";
  EXPECT_EQ(w.txtRule[2].Text(), "ZZ") << "SetRule finds the constant by its key";
}

TEST_F(RuleData, OneKindStoredInTwoSlotsKeepsOnlyTheFirst) {
  auto db = Open();
  // Slot 3 is given the same kind as slot 1, with length 7.
  db->Execute("UPDATE VoucherNumber SET Prefix3 = 'cCusCode', Prefix3Len = 7 WHERE CardNumber = '17'");
  frmSetupWindow& w = OpenBill("17");
  EXPECT_EQ(w.comboxPrefix[0].Text(), "客户");
  EXPECT_EQ(w.comboxPrefix[2].Text(), "") << "the repeat is refused";
  EXPECT_EQ(w.txtSize[2].Text(), "7") << "its stored length is still written";
  // The repeated kind is dropped without any message box.
  EXPECT_TRUE(editortest::MessageBoxLines(msgLog).empty());
}

TEST_F(RuleData, SlotsStoreWhatTheirKindAllows) {
  frmSetupWindow& w = OpenBill("01");
  // A coding level with nothing selected, an empty slot with a length, a constant basis.
  w.comboxPrefixRule[0].SetListIndex(-1);
  w.comboxPrefix[1].SetText("");
  w.txtSize[1].SetText("3");
  w.comboxPrefix[2].SetText("");
  w.comboxPrefix[2].SetText("常量");
  w.txtRule[2].SetText("QQ");
  ASSERT_TRUE(dialog->UpdateData(false));
  // A level list with nothing selected stores 0, an empty slot stores no code and no rule but
  // keeps its length, and the constant stores its rule box text.
  EXPECT_EQ(Bill().Prefix1Rule, "0");
  EXPECT_EQ(Bill().Prefix2, "");
  EXPECT_EQ(Bill().Prefix2Len, 3);
  EXPECT_EQ(Bill().Prefix2Rule, "");
  EXPECT_EQ(Bill().Prefix3Rule, "QQ");
}

// With the engine object dropped, both directions of UpdateData return false, and the start box
// keeps the 5 typed into it.
TEST_F(RuleData, WithoutAnEngineObjectNothingMoves) {
  frmSetupWindow& w = OpenBill("01");
  RuleDataProbe::DropBill(*dialog);
  w.txtStart.SetText("5");
  EXPECT_FALSE(dialog->UpdateData(true));
  EXPECT_EQ(w.txtStart.Text(), "5");
  EXPECT_FALSE(dialog->UpdateData(false));
}

}  // namespace
