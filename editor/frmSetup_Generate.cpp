// Contrapose-code generation: the missing VoucherContrapose rows of archive, archive-class
// and operator kinds, with default codes, and the questions the contrapose pane asks about
// a kind.
#include "editor/frmSetup.h"

void frmSetup::FillContrapose(clsSingle& /*kind*/, const std::string& /*sLen*/,
                              const std::string& /*sDbPrefix*/) {}

std::string frmSetup::MakeContraposeCode(const std::string& /*sCode*/, const std::string& /*sLen*/) {
  return {};
}

std::string frmSetup::GetPrefixLen(const std::string& /*cContent*/) { return {}; }

bool frmSetup::IsPrefixUsed(const std::string& /*cContent*/) { return false; }

std::string frmSetup::GetClassCodeField(const std::string& /*sTableName*/) { return {}; }
