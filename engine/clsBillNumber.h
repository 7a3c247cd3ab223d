// clsBillNumber: the numbering engine. Its public fields are the numbering rule of one
// bill type, a mirror of the bill type's VoucherNumber row; its methods load and store
// the rule, describe it as XML, convert prefix values, issue and preview serials from the
// counters in VoucherHistory, and raise a counter to the highest code already used.
//
// Failures are reported by result (an empty text or False) and, where stated, by the
// thread's last error number (SetLastErr).
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/PqBillComponent.h"
#include "engine/SingleCollection.h"
#include "platform/com/dispatch_object.h"

class clsBillNumber : public pqcom::DispatchObject<_clsBillNumber, clsBillNumber> {
 public:
  clsBillNumber();
  static const pqcom::DispatchTable<clsBillNumber>& Members();

  // ---- the numbering rule, in interface order ----
  std::string CardNumber;
  std::int32_t iSize = 0;
  std::string StartDate;
  bool bAllowHandWord = false;  // column bAllowHandWork
  bool bRepeatRedo = false;
  bool bRDFlag = false;
  std::string StartNumber = "1";
  std::int32_t iIsRdVoucher = 0;
  std::string Prefix1;
  std::int32_t Prefix1Len = 0;
  std::string Prefix1Rule;
  std::string Prefix2;
  std::int32_t Prefix2Len = 0;
  std::string Prefix2Rule;
  std::string Prefix3;
  std::int32_t Prefix3Len = 0;
  std::string Prefix3Rule;
  std::string Glide;
  std::int32_t GlideLen = 0;
  std::string GlideRule;

  // ---- methods, in interface order ----
  // Loads the bill type's rule and its prefix definitions. False, with the number of the
  // failure recorded (200, 201, the database's), when any part of that fails.
  bool Initlize(const std::string& strConnect, const std::string& strBillName) override;
  bool Save() override;
  std::string GetBillFormat() override;
  std::string GetRemoteNumber() override;
  // The document code for the filled-in description; "" with the number recorded on
  // failure (5 for a description that does not load as XML).
  std::string GetNumber(const std::string& xmlString, bool bSaveAndValidate = true) override;
  bool Synchronization(const std::string& Prefix, std::int32_t PrefixLen,
                       const std::string& PrefixRule) override;
  // What the prefix kind cContent makes of the value cSeed in a slot with rule Rule (nLen
  // takes no part): a contrapose code (archive, class cut to its coding level, operator),
  // the date in the rule's pattern, the two-digit accounting period ("00" when none holds
  // the date), or the value unchanged for the other kinds. "" when the kind has no
  // definition, nothing matches, or any step fails; never raises. The class column named
  // by a definition's cKeyWordNameField must be a plain name, or the conversion fails.
  std::string ConverContrapose(const std::string& cContent, std::int32_t nLen,
                               const std::string& Rule, const std::string& cSeed) override;
  // cCode of the first VoucherContrapose row of key cContent and code cSeed ("" for none
  // or a Null). Raises the database error when the lookup fails.
  std::string GetContrapose(const std::string& cContent, const std::string& cSeed) override;
  // Raises the rule's counter for the key converted from sSeed to the highest serial among
  // the codes of the rule's total length in column sFieldName of table sTableName, when
  // that is at or above the counter's next number; the table is only read. The two names
  // must be plain identifiers (letters, digits, underscores), else nothing runs and 5 is
  // recorded. strWhere, when not empty, is SQL of the host program (never text an end user
  // typed) and is appended as written, in parentheses, as one further condition: that is
  // its purpose, so it must come from the program alone. It must stay one condition there
  // (IsSingleCondition), else nothing runs and 5 is recorded; the scan that carries it
  // runs read-only under a time-out of kScanTimeoutMs (pqdb::Connection::
  // RestrictForHostSql) on a session that is closed afterwards. With a date serial basis
  // the key is worked out as the number request works it out (DateBasisKey), and a seed
  // that is not empty and is no date fails with 2008 before anything runs. A lookup of
  // the key that the database cannot run fails the synchronisation with the database
  // error's number. True when the synchronisation ran to its end, written or not; False
  // with the last error number recorded otherwise (2005 no maximum row, 2007 the counter
  // write failed, 2008 a seed that is no date, 6 a highest serial of more digits than a
  // counter holds, or the number of the failure). The serials are compared with the
  // counter as whole numbers of any length a counter holds (CounterNumber.h).
  // The write follows the thread's gWithOutMTS and leaves it as it is.
  bool DataSynchronizationA(const std::string& sTableName, const std::string& sFieldName,
                            const std::string& sVoucherCode, const std::string& sSeed,
                            const std::string& strWhere) override;
  // True when the thread's account id and year (gAccID, gYear) are known; reads them from
  // PQSYSTEM.sx_account the first time only, and never again once both are set, as long
  // as the thread stays with this engine's account (connection string): those read
  // through another one are dropped and read again here. False on any failure, keeping
  // what was set before for this account.
  bool GetAccIDandYear() override;

  // The bill type's prefix definitions, as the last Initlize loaded them.
  const SingleCollection& Singles() const { return m_colSingle; }

  // True unless the last Initlize failed. After a failed one the engine holds no rule, or
  // part of one, and counting by it would make counter rows under no bill type's rule:
  // GetNumber and DataSynchronizationA then fail at once, and this records the number
  // that Initlize failed with (the database's, 201 no rule, ...), so every later request
  // tells the host why. An engine that never ran Initlize counts as loaded: its rule is
  // what its properties were set to.
  bool CheckLoaded() const;

  // ---- property accessors of the dual interface ----
  std::string get_CardNumber() override { return CardNumber; }
  void put_CardNumber(const std::string& v) override { CardNumber = v; }
  std::int32_t get_iSize() override { return iSize; }
  void put_iSize(std::int32_t v) override { iSize = v; }
  std::string get_StartDate() override { return StartDate; }
  void put_StartDate(const std::string& v) override { StartDate = v; }
  bool get_bAllowHandWord() override { return bAllowHandWord; }
  void put_bAllowHandWord(bool v) override { bAllowHandWord = v; }
  bool get_bRepeatRedo() override { return bRepeatRedo; }
  void put_bRepeatRedo(bool v) override { bRepeatRedo = v; }
  bool get_bRDFlag() override { return bRDFlag; }
  void put_bRDFlag(bool v) override { bRDFlag = v; }
  std::string get_StartNumber() override { return StartNumber; }
  void put_StartNumber(const std::string& v) override { StartNumber = v; }
  std::int32_t get_iIsRdVoucher() override { return iIsRdVoucher; }
  void put_iIsRdVoucher(std::int32_t v) override { iIsRdVoucher = v; }
  std::string get_Prefix1() override { return Prefix1; }
  void put_Prefix1(const std::string& v) override { Prefix1 = v; }
  std::int32_t get_Prefix1Len() override { return Prefix1Len; }
  void put_Prefix1Len(std::int32_t v) override { Prefix1Len = v; }
  std::string get_Prefix1Rule() override { return Prefix1Rule; }
  void put_Prefix1Rule(const std::string& v) override { Prefix1Rule = v; }
  std::string get_Prefix2() override { return Prefix2; }
  void put_Prefix2(const std::string& v) override { Prefix2 = v; }
  std::int32_t get_Prefix2Len() override { return Prefix2Len; }
  void put_Prefix2Len(std::int32_t v) override { Prefix2Len = v; }
  std::string get_Prefix2Rule() override { return Prefix2Rule; }
  void put_Prefix2Rule(const std::string& v) override { Prefix2Rule = v; }
  std::string get_Prefix3() override { return Prefix3; }
  void put_Prefix3(const std::string& v) override { Prefix3 = v; }
  std::int32_t get_Prefix3Len() override { return Prefix3Len; }
  void put_Prefix3Len(std::int32_t v) override { Prefix3Len = v; }
  std::string get_Prefix3Rule() override { return Prefix3Rule; }
  void put_Prefix3Rule(const std::string& v) override { Prefix3Rule = v; }
  std::string get_Glide() override { return Glide; }
  void put_Glide(const std::string& v) override { Glide = v; }
  std::int32_t get_GlideLen() override { return GlideLen; }
  void put_GlideLen(std::int32_t v) override { GlideLen = v; }
  std::string get_GlideRule() override { return GlideRule; }
  void put_GlideRule(const std::string& v) override { GlideRule = v; }

 private:
  // A prefix slot of the rule: its kind code, length and rule.
  struct Slot {
    const std::string& kind;
    std::int32_t len;
    const std::string& rule;
  };
  // Slots 1, 2 and 3 in order, naming the fields themselves.
  std::array<Slot, 3> Slots() const {
    return {{{Prefix1, Prefix1Len, Prefix1Rule},
             {Prefix2, Prefix2Len, Prefix2Rule},
             {Prefix3, Prefix3Len, Prefix3Rule}}};
  }
  // Rule record and prefix definitions (clsBillNumber.cpp). Both raise what fails.
  void LoadRule(const std::string& strConnect, const std::string& strBillName);
  void LoadSingles(const std::string& strBillName);
  // The length of a whole code, as Save stores it (iSize) and the synchronisation reads
  // codes: Prefix1Len + Prefix2Len + Prefix3Len + GlideLen, every slot counted whether
  // used or not; raises ComError 6 when that does not fit in 32 bits.
  std::int32_t GetTotalLength() const;
  // Rule description (clsBillNumber_Format.cpp).
  clsSingle* FindSingle(const std::string& cContent) const;
  std::string BuildPrefixElement(const std::string& cContent, std::int32_t nLen,
                                 const std::string& Rule);
  // Prefix value conversion (clsBillNumber_Convert.cpp).
  // ConverContrapose, except that a lookup the database could not run (pqdb::DbError:
  // connection lost, table missing, permission refused, lock time-out) raises that error
  // instead of giving "": only a lookup that ran and found nothing gives "".
  std::string ConvertValue(const std::string& cContent, const std::string& Rule,
                           const std::string& cSeed);
  // GetAccIDandYear, except that a read the database could not run raises its DbError.
  bool ReadAccIDandYear();
  // The counter key of a date serial basis, one rule for the number request and the
  // synchronisation. When Glide's definition (FindSingle) is of kind date, the key is the
  // document date of `value` written in the pattern of GlideRule (GetDateFormat), so that
  // each year, month or day counts in a row of its own: Keyed, with *key set; NoDate when
  // value does not read as a date (no period, so no key: the caller refuses it with 2008).
  // NotDateBasis, *key untouched, for any other serial basis.
  enum class DateKey { NotDateBasis, Keyed, NoDate };
  DateKey DateBasisKey(const std::string& value, std::string* key) const;
  // Number request (clsBillNumber_Number.cpp).
  std::string FitToLength(const std::string& text, std::int32_t nLen) const;
  // The 种子 of the first 前缀 element of each slot's kind (Prefix1, Prefix2, Prefix3) in the
  // document description: "" for an unused slot, a kind without element or an element
  // without 种子. False when the description does not load as XML.
  bool GetSeedFromXml(const std::string& xmlString, std::array<std::string, 3>* seeds) const;
  int GetGlideIndex() const;
  // Serial counter (clsBillNumber_Counter.cpp).
  std::string GetGlideNumber(const std::string& keyValue, bool bSave,
                             const std::string& givenNumber);

  std::string m_Connect;
  std::string m_BillName;
  SingleCollection m_colSingle;
  std::int32_t m_LoadError = 0;  // the number the last Initlize failed with; 0 after a success
};
