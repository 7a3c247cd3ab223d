// The rule row's handlers: choosing a prefix kind, a slot's rule and the serial basis,
// the options fully manual numbering and re-fetch on a duplicate, and switching the rule
// controls between editable and read-only.
#include "engine/ModuleState.h"
#include "tests/editor/editor_fixture.h"

using editortest::EditorTest;
using pqcom::Variant;
using pqui::kColorButtonFace;
using pqui::kColorWhite;
using Texts = std::vector<std::string>;

// Friend of the dialog: opens bill types and reaches the row's private operations.
class RuleRowProbe {
 public:
  // Loads the bill type into the dialog in a fixed order: its single rows, the combo boxes, a new
  // clsBillNumber initialised from the connection string and card, then UpdateData(true); each
  // step is a private member reached through friendship.
  static void OpenBill(frmSetup& d, const std::string& card) {
    d.LoadSingles(card);
    d.InitComboBox();
    d.clsBill = pqcom::MakeObject<clsBillNumber>();
    d.clsBill->Initlize(d.strConnect, card);
    d.UpdateData(true);
  }
  // Dereferences clsBill, so it may only be called after OpenBill.
  static clsBillNumber& Bill(frmSetup& d) { return *d.clsBill; }
  // Forwards to the dialog's private helpers so that tests can call them directly.
  static void FillDateRuleParts(frmSetup& d, const std::string& rule, pqui::PqComboBox& list) {
    d.FillDateRuleParts(rule, list);
  }
  static void SetControlEnabled(frmSetup& d, pqui::Control& c, bool e) { d.SetControlEnabled(c, e); }
  static void SetRuleEditable(frmSetup& d, bool e) { d.SetRuleEditable(e); }
};

namespace {

// Copies every entry of the box in index order; an empty box gives an empty list.
Texts Items(const pqui::PqComboBox& box) {
  Texts items;
  for (std::int32_t i = 0; i < box.ListCount(); ++i) items.push_back(box.List(i));
  return items;
}

// A bill type "ZZ" that offers one kind of every type, under codes no rule uses yet, and
// a kind of purpose 3 (listed, never a serial basis).
class RuleRow : public EditorTest {
 protected:
  // Returns early when the base setup skipped or failed, so no rows are inserted into a database
  // that is not there.
  void SetUp() override {
    EditorTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto db = Open();
    // Bill ZZ starts with every prefix empty and a serial length of 5.
    db->Execute(
        "INSERT INTO VoucherNumber (CardNumber, CardName, AppName, csub_id, bAllowHandWork, bRepeatReDo, "
        "bRdFlag, iStartNumber, iIsRdVoucher, Prefix1, Prefix1Len, Prefix2, Prefix2Len, Prefix3, Prefix3Len, "
        "Glide, GlideLen) VALUES ('ZZ', '测试单', '销售管理', 'SA', 0, 0, 0, 1, 0, '', 0, '', 0, '', 0, '', 5)");
    // One kind of purpose 2 is added for each content type from 0 to 7, plus 9; zAside has purpose
    // 3, and two more class kinds carry the keywords cm_typeclass and norule.
    db->Execute(
        "INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose, cKeyWord, Caption) "
        "VALUES ('ZZ', 'zCls', 0, 2, 'customerclass', '客户分类'), ('ZZ', 'zArc', 1, 2, '', '客户'), "
        "('ZZ', 'zDate', 2, 2, '', '单据日期'), ('ZZ', 'zSite', 3, 2, '', '站点号'), "
        "('ZZ', 'zFree', 4, 2, '', '仓库'), ('ZZ', 'zConst', 5, 2, '', '常量'), "
        "('ZZ', 'zMaker', 6, 2, '', '制单人'), ('ZZ', 'zPeriod', 7, 2, '', '会计期间'), "
        "('ZZ', 'zOdd', 9, 2, '', '其他'), ('ZZ', 'zAside', 1, 3, '', '旁注'), "
        "('ZZ', 'zType', 0, 2, 'cm_typeclass', '合同分类'), ('ZZ', 'zNoRule', 0, 2, 'norule', '无规则分类')");
  }

  // Shows the dialog first, then loads the card into it through the probe.
  frmSetupWindow& OpenBill(const std::string& card) {
    frmSetupWindow& w = ShowDialog();
    RuleRowProbe::OpenBill(*dialog, card);
    return w;
  }
  clsBillNumber& Bill() { return RuleRowProbe::Bill(*dialog); }
};

// One row of the kind table: the caption chosen, the rule list's expected Tag, whether the rule
// list and the rule box show, and the expected length with whether it stays editable.
struct KindCase {
  const char* caption;
  const char* tag;
  bool ruleList, ruleBox;
  const char* length;
  bool lengthEnabled;
};

TEST_F(RuleRow, EachKindSetsUpItsSlot) {
  // Where a tag is given, it equals the kind's iContentType from SetUp; the operator and "other"
  // kinds leave the tag empty.
  const KindCase cases[] = {
      {"客户分类", "0", true, false, "1", true},
      {"客户", "1", false, false, "1", true},
      {"单据日期", "2", true, false, "4", false},
      {"站点号", "3", false, false, "2", false},
      {"仓库", "4", false, false, "1", true},
      {"常量", "5", false, true, "1", true},
      {"制单人", "", false, false, "1", true},
      {"会计期间", "7", false, false, "2", false},
      {"其他", "", false, false, "1", true},
  };
  frmSetupWindow& w = OpenBill("ZZ");
  for (const KindCase& c : cases) {
    // From a kind that leaves a tag, so that an emptied tag shows.
    w.comboxPrefix[1].SetText(std::string(c.caption) == "站点号" ? "单据日期" : "站点号");
    w.comboxPrefix[1].SetText(c.caption);
    EXPECT_EQ(w.comboxPrefixRule[1].Tag(), c.tag) << c.caption;
    EXPECT_EQ(w.comboxPrefixRule[1].Visible(), c.ruleList) << c.caption;
    EXPECT_EQ(w.txtRule[1].Visible(), c.ruleBox) << c.caption;
    EXPECT_EQ(w.txtSize[1].Text(), c.length) << c.caption;
    EXPECT_EQ(w.txtSize[1].Enabled(), c.lengthEnabled) << c.caption;
    // The back colour follows the enabled state: white when editable, button face when not.
    EXPECT_EQ(w.txtSize[1].BackColor(), c.lengthEnabled ? kColorWhite : kColorButtonFace) << c.caption;
    // The preview slot shows the kind's caption right away.
    EXPECT_EQ(w.txtCompose[1].Text(), c.caption) << "the preview follows: " << c.caption;
  }
}

TEST_F(RuleRow, TheEmptyEntryClearsTheSlotAndLeavesTheBasis) {
  frmSetupWindow& w = OpenBill("ZZ");
  w.comboxPrefix[0].SetText("单据日期");
  w.ComboxSerialNumber.SetText("单据日期");
  w.txtCompose[0].SetText("before");
  // The empty entry sets length 0, disables it and hides both rule controls, and the basis list
  // drops to its empty entry with no selection.
  w.comboxPrefix[0].SetText("");
  EXPECT_EQ(w.txtSize[0].Text(), "0");
  EXPECT_FALSE(w.txtSize[0].Enabled());
  EXPECT_FALSE(w.comboxPrefixRule[0].Visible());
  EXPECT_FALSE(w.txtRule[0].Visible());
  EXPECT_EQ(Items(w.ComboxSerialNumber), Texts{""});
  EXPECT_EQ(w.ComboxSerialNumber.ListIndex(), -1) << "the earlier basis is no longer offered";
  // The preview text set beforehand is emptied.
  EXPECT_EQ(w.txtCompose[0].Text(), "") << "refreshed by the length change, not by the kind handler";
}

TEST_F(RuleRow, AKindTakesTheLengthAnotherBillTypeGivesIt) {
  auto db = Open();
  // Bill 01 holds the operator in its second slot; bill 17 offers it.
  db->Execute("UPDATE VoucherNumber SET Prefix2Len = 5 WHERE CardNumber = '01'");
  frmSetupWindow& w = OpenBill("17");
  w.comboxPrefix[2].SetText("制单人");
  EXPECT_EQ(w.txtSize[2].Text(), "5");

  // The database matches without regard to case; the slot must hold the code exactly.
  db->Execute("UPDATE VoucherNumber SET Prefix2 = 'CMAKER' WHERE CardNumber = '01'");
  w.comboxPrefix[2].SetText("");
  w.comboxPrefix[2].SetText("制单人");
  EXPECT_EQ(w.txtSize[2].Text(), "1");

  // A failed read leaves the first guess.
  dialog->strConnect = "sqlite3://db=/nonexistent/PQDATA_001_2026.db";
  w.comboxPrefix[2].SetText("");
  w.comboxPrefix[2].SetText("常量");
  EXPECT_EQ(w.txtSize[2].Text(), "1");
}

TEST_F(RuleRow, AKindFillsOneSlotOnly) {
  frmSetupWindow& w = OpenBill("ZZ");
  // The same kind chosen in a second slot is refused: that slot is emptied with length 0, the
  // first slot keeps its length of 6, the basis list offers the kind once, and no message box
  // shows.
  w.comboxPrefix[0].SetText("客户");
  w.txtSize[0].SetText("6");
  w.comboxPrefix[1].SetText("客户");
  EXPECT_EQ(w.comboxPrefix[1].Text(), "");
  EXPECT_EQ(w.txtSize[1].Text(), "0");
  EXPECT_EQ(w.comboxPrefix[0].Text(), "客户");
  EXPECT_EQ(w.txtSize[0].Text(), "6");
  EXPECT_EQ(Items(w.ComboxSerialNumber), (Texts{"", "客户"}));
  EXPECT_TRUE(editortest::MessageBoxLines(msgLog).empty());
}

TEST_F(RuleRow, ADateRuleSetsTheLength) {
  frmSetupWindow& w = OpenBill("ZZ");
  w.comboxPrefix[2].SetText("单据日期");
  pqui::PqComboBox& rules = w.comboxPrefixRule[2];
  // Entries 0, 1 and 2 (year, year-month, year-month-day) give lengths 4, 6 and 8; the steps visit
  // them out of order to show that each choice sets the length anew.
  EXPECT_EQ(Items(rules), (Texts{"年", "年月", "年月日"}));
  EXPECT_EQ(rules.ListIndex(), 0);
  EXPECT_TRUE(rules.Enabled());
  EXPECT_EQ(rules.BackColor(), kColorWhite);
  const std::pair<std::int32_t, const char*> steps[] = {{1, "6"}, {2, "8"}, {0, "4"}};
  for (const auto& [pos, length] : steps) {
    rules.SetListIndex(pos);
    EXPECT_EQ(w.txtSize[2].Text(), length) << pos;
  }
}

TEST_F(RuleRow, AClassKindOffersOneEntryPerCodingLevel) {
  // A GradeDef row under the contract keyword's other spelling shows which table is read.
  Open()->Execute("INSERT INTO GradeDef (KEYWORD, CODINGRULE) VALUES ('cm_typeclass', '1234')");
  frmSetupWindow& w = OpenBill("ZZ");
  pqui::PqComboBox& rules = w.comboxPrefixRule[0];

  w.comboxPrefix[0].SetText("客户分类");
  // The customer class offers one entry per level of its sample coding rule, with the first
  // selected.
  EXPECT_EQ(Items(rules), (Texts{"按第1级编码", "按第2级编码", "按第3级编码"}));
  EXPECT_EQ(rules.ListIndex(), 0);
  EXPECT_TRUE(rules.Visible());

  w.comboxPrefix[0].SetText("合同分类");
  EXPECT_EQ(rules.ListCount(), 2) << "cm_typeclass reads CM_GradeDef";

  // A keyword with no coding rule empties and hides the list and sets its Tag to "0", while the
  // preview still updates.
  w.comboxPrefix[0].SetText("无规则分类");
  EXPECT_EQ(rules.ListCount(), 0);
  EXPECT_FALSE(rules.Visible());
  EXPECT_EQ(rules.Tag(), "0");
  EXPECT_EQ(w.txtCompose[0].Text(), "无规则分类") << "the preview is refreshed";

  // An emptied coding rule likewise gives no levels and hides the list.
  Open()->Execute("UPDATE GradeDef SET CODINGRULE = '' WHERE KEYWORD = 'customerclass'");
  w.comboxPrefix[0].SetText("客户分类");
  EXPECT_EQ(rules.ListCount(), 0);
  EXPECT_FALSE(rules.Visible());
}

TEST_F(RuleRow, AConstantShowsItsRuleBoxWritable) {
  frmSetupWindow& w = OpenBill("ZZ");
  // The box is locked and filled beforehand, so the test shows that choosing a constant unlocks it
  // while keeping its text.
  w.txtRule[0].SetLocked(true);
  w.txtRule[0].SetText("A");  // the kind's length of 1 leaves room for one character
  w.comboxPrefix[0].SetText("常量");
  EXPECT_TRUE(w.txtRule[0].Visible());
  EXPECT_FALSE(w.txtRule[0].Locked());
  EXPECT_TRUE(w.txtRule[0].Enabled());
  EXPECT_EQ(w.txtRule[0].BackColor(), kColorWhite);
  EXPECT_EQ(w.txtRule[0].Text(), "A");
}

TEST_F(RuleRow, TheBasisListOffersTheSlotsThatCanKeyTheCounter) {
  frmSetupWindow& w = OpenBill("ZZ");
  w.comboxPrefix[0].SetText("常量");
  w.comboxPrefix[1].SetText("旁注");
  w.comboxPrefix[2].SetText("仓库");
  // The constant and the purpose 3 kind are left out, so only the warehouse is listed after the
  // empty entry.
  EXPECT_EQ(Items(w.ComboxSerialNumber), (Texts{"", "仓库"})) << "no constant, no purpose other than 2";
  EXPECT_EQ(w.ComboxSerialNumber.ListIndex(), 0) << "no basis before: the empty entry";

  w.ComboxSerialNumber.SetText("仓库");
  w.comboxPrefix[0].SetText("客户");
  // The list follows slot order, and a basis that is still offered stays chosen.
  EXPECT_EQ(Items(w.ComboxSerialNumber), (Texts{"", "客户", "仓库"})) << "in slot order";
  EXPECT_EQ(w.ComboxSerialNumber.Text(), "仓库") << "still offered: still chosen";

  w.comboxPrefix[2].SetText("站点号");
  EXPECT_EQ(Items(w.ComboxSerialNumber), (Texts{"", "客户", "站点号"}));
  // Replacing the chosen kind drops the selection to -1, not to the empty entry.
  EXPECT_EQ(w.ComboxSerialNumber.ListIndex(), -1) << "no longer offered: no selection";
}

TEST_F(RuleRow, ADateBasisOffersThePartsOfItsSlotsRule) {
  frmSetupWindow& w = OpenBill("ZZ");
  // GlideRule is set on the bill object directly, so the handler must read the stored rule from
  // there.
  Bill().GlideRule = "月";
  w.comboxPrefix[0].SetText("单据日期");
  w.comboxPrefixRule[0].SetText("年月");
  w.ComboxSerialNumber.SetText("单据日期");
  EXPECT_EQ(Items(w.comboxSerialNumberRule), (Texts{"年", "月"}));
  EXPECT_EQ(w.comboxSerialNumberRule.Text(), "月") << "the stored serial rule";
  EXPECT_TRUE(w.comboxSerialNumberRule.Visible());
  EXPECT_TRUE(w.comboxSerialNumberRule.Enabled());
  // The serial rule's Tag "2" equals the date kind's content type.
  EXPECT_EQ(w.comboxSerialNumberRule.Tag(), "2");

  Bill().GlideRule = "日";
  w.ComboxSerialNumber.SetText("");
  w.ComboxSerialNumber.SetText("单据日期");
  // A stored part that the rule does not offer selects the first part instead.
  EXPECT_EQ(w.comboxSerialNumberRule.Text(), "年") << "a stored rule that is not offered";

  // A new rule in the basis slot gives new parts.
  w.comboxPrefixRule[0].SetText("年月日");
  EXPECT_EQ(Items(w.comboxSerialNumberRule), (Texts{"年", "月", "日"}));
  EXPECT_EQ(w.comboxSerialNumberRule.ListIndex(), 0);
}

TEST_F(RuleRow, AStoredEmptySerialRuleOfADateBasisLeavesTheFirstPartSelected) {
  // The sample's bill type 32 counts by its document date.
  Open()->Execute("UPDATE VoucherNumber SET GlideRule = '' WHERE CardNumber = '32'");
  frmSetupWindow& w = OpenBill("32");
  ASSERT_EQ(w.comboxSerialNumberRule.Tag(), "2");
  ASSERT_GT(w.comboxSerialNumberRule.ListCount(), 0);
  EXPECT_EQ(w.comboxSerialNumberRule.ListIndex(), 0);
  EXPECT_EQ(dialog->GetRule(Bill().Glide, w.comboxSerialNumberRule), w.comboxSerialNumberRule.List(0))
      << "what a store of the rule takes";
}

TEST_F(RuleRow, ADateSlotThatIsNotTheBasisLeavesTheSerialRule) {
  frmSetupWindow& w = OpenBill("ZZ");
  w.comboxPrefix[0].SetText("客户分类");
  w.comboxPrefix[1].SetText("单据日期");
  w.ComboxSerialNumber.SetText("客户分类");
  const Texts before = Items(w.comboxSerialNumberRule);
  // Changing the rule of a date slot that is not the basis leaves the serial rule's entries and
  // selection as they were.
  w.comboxPrefixRule[1].SetText("年月日");
  EXPECT_EQ(Items(w.comboxSerialNumberRule), before);
  EXPECT_EQ(w.comboxSerialNumberRule.ListIndex(), 0);
}

TEST_F(RuleRow, DateRulePartsFollowTheLocale) {
  frmSetupWindow& w = OpenBill("ZZ");
  pqui::PqComboBox& list = w.comboxSerialNumberRule;
  struct Case {
    const char* locale;
    const char* rule;
    Texts parts;
  } cases[] = {
      {"zh-cn", "年月日", {"年", "月", "日"}},
      {"zh-cn", "年月", {"年", "月"}},
      {"en-us", "YYYYMM", {"YYYY", "MM"}},
      {"EN-US", "YYYYMMDD", {"YYYY", "MM", "DD"}},
      {"en-us", "YYYY", {"YYYY"}},
      {"zh-tw", "YYYY", {"Y", "Y", "Y", "Y"}},
  };
  for (const Case& c : cases) {
    Module().gLocaleID = c.locale;
    RuleRowProbe::FillDateRuleParts(*dialog, c.rule, list);
    EXPECT_EQ(Items(list), c.parts) << c.locale << " " << c.rule;
    EXPECT_EQ(list.ListIndex(), 0);
  }
  Module().gLocaleID = "en-us";
  // Under en-us, "YYY" is shorter than a year, so no part is made; selecting entry 0 then throws
  // ComError, and the list stays empty.
  EXPECT_THROW(RuleRowProbe::FillDateRuleParts(*dialog, "YYY", list), pqcom::ComError)
      << "fewer than 4 characters give no part, and the selection fails";
  EXPECT_EQ(list.ListCount(), 0);
}

TEST_F(RuleRow, ACodingLevelBasisFollowsItsSlotsLevel) {
  frmSetupWindow& w = OpenBill("ZZ");
  w.comboxPrefix[1].SetText("客户分类");
  w.comboxPrefixRule[1].SetListIndex(1);
  w.ComboxSerialNumber.SetText("客户分类");
  pqui::PqComboBox& serialRule = w.comboxSerialNumberRule;
  // A coding-level basis copies its slot's levels and follows the slot's selection, from 1 to 2,
  // while it stays shown but disabled and greyed with Tag "0".
  EXPECT_EQ(Items(serialRule), Items(w.comboxPrefixRule[1]));
  EXPECT_EQ(serialRule.ListIndex(), 1);
  EXPECT_TRUE(serialRule.Visible());
  EXPECT_FALSE(serialRule.Enabled());
  EXPECT_EQ(serialRule.BackColor(), kColorButtonFace);
  EXPECT_EQ(serialRule.Tag(), "0");

  w.comboxPrefixRule[1].SetListIndex(2);
  EXPECT_EQ(serialRule.ListIndex(), 2);
}

TEST_F(RuleRow, OtherBasisKindsHaveNoSerialRule) {
  const std::pair<const char*, const char*> cases[] = {
      {"客户", "1"}, {"站点号", "3"}, {"仓库", "4"}, {"制单人", "keep"}, {"会计期间", "keep"}};
  frmSetupWindow& w = OpenBill("ZZ");
  for (const auto& [caption, tag] : cases) {
    w.comboxPrefix[0].SetText("");
    w.comboxPrefix[0].SetText(caption);
    // The Tag is seeded after the kind and before the basis, so only the basis handler can change
    // it.
    w.comboxSerialNumberRule.SetTag("keep");
    w.ComboxSerialNumber.SetText(caption);
    EXPECT_FALSE(w.comboxSerialNumberRule.Visible()) << caption;
    EXPECT_EQ(w.comboxSerialNumberRule.ListCount(), 0) << caption;
    EXPECT_EQ(w.comboxSerialNumberRule.Tag(), tag) << caption;
    // None of these kinds locks the serial length.
    EXPECT_TRUE(w.txtSize[3].Enabled()) << caption;
  }
}

TEST_F(RuleRow, FullyManualNumberingLocksTheRuleAndGivesASerialLength) {
  // An empty, zero or non-numeric serial length becomes 8 under fully manual numbering, and a
  // positive one such as 5 is kept.
  const std::pair<const char*, const char*> lengths[] = {{"", "8"}, {"0", "8"}, {"ab", "8"}, {"5", "5"}};
  frmSetupWindow& w = OpenBill("ZZ");
  for (const auto& [before, after] : lengths) {
    // Resetting manual numbering to 0 each round makes setting 1 a real change that fires the
    // handler.
    w.chkAllowHand.SetValue(0);
    w.comboxPrefix[0].SetText("客户");
    w.chkRepeatRedo.SetValue(1);
    w.txtSize[3].SetText(before);
    w.chkAllowHand.SetValue(1);
    // Manual numbering clears re-fetch, empties the prefix and disables the rule controls, but
    // leaves both check boxes usable.
    EXPECT_EQ(w.chkRepeatRedo.Value(), 0) << before;
    EXPECT_EQ(w.comboxPrefix[0].Text(), "") << before;
    EXPECT_EQ(w.txtSize[3].Text(), after) << before;
    EXPECT_FALSE(w.txtSize[3].Enabled()) << before;
    EXPECT_FALSE(w.comboxPrefix[0].Enabled()) << before;
    EXPECT_FALSE(w.txtStart.Enabled()) << before;
    EXPECT_FALSE(w.ComboxSerialNumber.Enabled()) << before;
    EXPECT_TRUE(w.chkAllowHand.Enabled()) << before;
    EXPECT_TRUE(w.chkRepeatRedo.Enabled()) << before;
  }
}

TEST_F(RuleRow, ReFetchEndsFullyManualNumbering) {
  frmSetupWindow& w = OpenBill("ZZ");
  w.chkAllowHand.SetValue(1);
  w.chkRepeatRedo.SetValue(1);
  // Ticking re-fetch clears manual numbering and makes the rule editable again; the prefixes stay
  // empty.
  EXPECT_EQ(w.chkAllowHand.Value(), 0);
  EXPECT_TRUE(w.comboxPrefix[0].Enabled());
  EXPECT_EQ(w.comboxPrefix[0].BackColor(), kColorWhite);
  EXPECT_TRUE(w.txtStart.Enabled());
  for (std::int16_t k = 0; k < 3; ++k) EXPECT_EQ(w.comboxPrefix[k].Text(), "");
}

TEST_F(RuleRow, TheReceiveSendFlagNeedsAReceiveSendType) {
  struct Case {
    const char* card;
    bool enabled;
  } cases[] = {{"ZZ", false}, {"24", true}};
  for (const Case& c : cases) {
    frmSetupWindow& w = OpenBill(c.card);
    for (std::int16_t manual : {1, 0}) {
      // The enabled state is first set opposite to the expected one, so the handler must set it
      // itself.
      w.chkRdflag.SetEnabled(!c.enabled);
      w.chkRdflag.SetValue(1);
      w.chkAllowHand.SetValue(manual);
      EXPECT_EQ(w.chkRdflag.Enabled(), c.enabled) << c.card << " " << manual;
      EXPECT_EQ(w.chkRdflag.Value(), c.enabled ? 1 : 0) << c.card << " " << manual;
    }
  }
}

TEST_F(RuleRow, EnablingColoursTheControl) {
  frmSetupWindow& w = OpenBill("ZZ");
  RuleRowProbe::SetControlEnabled(*dialog, w.txtStart, false);
  EXPECT_FALSE(w.txtStart.Enabled());
  EXPECT_EQ(w.txtStart.BackColor(), kColorButtonFace);
  RuleRowProbe::SetControlEnabled(*dialog, w.txtStart, true);
  EXPECT_TRUE(w.txtStart.Enabled());
  EXPECT_EQ(w.txtStart.BackColor(), kColorWhite);
  // A check box has no back colour; it is still switched.
  RuleRowProbe::SetControlEnabled(*dialog, w.chkRdflag, false);
  EXPECT_FALSE(w.chkRdflag.Enabled());
}

TEST_F(RuleRow, SwitchingTheRuleTouchesHiddenSlotControlsNot) {
  frmSetupWindow& w = OpenBill("ZZ");
  w.comboxPrefix[0].SetText("客户");  // no rule list, no rule box
  // Read-only mode disables the slot's kind and length, the serial rule whether shown or not, and
  // the flag.
  RuleRowProbe::SetRuleEditable(*dialog, false);
  EXPECT_FALSE(w.comboxPrefix[0].Enabled());
  EXPECT_FALSE(w.txtSize[0].Enabled());
  EXPECT_FALSE(w.comboxSerialNumberRule.Enabled()) << "switched whether shown or not";
  EXPECT_FALSE(w.chkRdflag.Enabled());

  RuleRowProbe::SetRuleEditable(*dialog, true);
  EXPECT_TRUE(w.comboxPrefix[0].Enabled());
  EXPECT_TRUE(w.txtSize[0].Enabled());
  EXPECT_TRUE(w.comboxSerialNumberRule.Enabled());
  EXPECT_EQ(w.comboxSerialNumberRule.BackColor(), kColorWhite);
  // Editable mode re-enables only what is shown; the hidden rule list and rule box keep their
  // disabled state.
  EXPECT_FALSE(w.comboxPrefixRule[0].Enabled()) << "hidden: left as it was";
  EXPECT_FALSE(w.txtRule[0].Enabled());
}

}  // namespace
