-- Account database, SQLite. Every text column compares without regard to case
-- (COLLATE NOCASE), as the suite's database does. Names are written without quotes so
-- that both engines reach them however a statement spells them.

-- Numbering rule of each bill type.
CREATE TABLE VoucherNumber (
  CardNumber   VARCHAR(30) COLLATE NOCASE NOT NULL PRIMARY KEY,
  CardName     VARCHAR(60) COLLATE NOCASE,
  AppName      VARCHAR(60) COLLATE NOCASE,
  csub_id      VARCHAR(60) COLLATE NOCASE,
  iSize        INTEGER,
  dStartDate   DATETIME,
  bAllowHandWork SMALLINT,
  bRepeatReDo  SMALLINT,
  bRdFlag      SMALLINT,
  -- A text that is no whole number must fail the write, as it does on a server.
  iStartNumber INTEGER CHECK (typeof(iStartNumber) IN ('integer', 'null')),
  iIsRdVoucher INTEGER,
  Prefix1      VARCHAR(30) COLLATE NOCASE,
  Prefix1Len   INTEGER,
  Prefix1Rule  VARCHAR(60) COLLATE NOCASE,
  Prefix2      VARCHAR(30) COLLATE NOCASE,
  Prefix2Len   INTEGER,
  Prefix2Rule  VARCHAR(60) COLLATE NOCASE,
  Prefix3      VARCHAR(30) COLLATE NOCASE,
  Prefix3Len   INTEGER,
  Prefix3Rule  VARCHAR(60) COLLATE NOCASE,
  Glide        VARCHAR(30) COLLATE NOCASE,
  GlideLen     INTEGER,
  GlideRule    VARCHAR(60) COLLATE NOCASE
);

-- Names of the bill types and their applications in the other languages.
CREATE TABLE Vouchernumber_lang (
  CardNumber VARCHAR(30) COLLATE NOCASE NOT NULL,
  localid    VARCHAR(10) COLLATE NOCASE NOT NULL,
  AppName    VARCHAR(60) COLLATE NOCASE,
  CardName   VARCHAR(60) COLLATE NOCASE,
  PRIMARY KEY (CardNumber, localid)
);

-- Serial counters. The two unique keys are the counter keys: a receive/send counter is
-- named by its receive/send type, basis kind and key value, a bill-type counter by its
-- card number, basis kind and key value (a missing basis counting as one key), so the
-- database itself refuses a second row for one counter.
CREATE TABLE VoucherHistory (
  AutoId       INTEGER PRIMARY KEY AUTOINCREMENT,
  CardNumber   VARCHAR(30) COLLATE NOCASE,
  iRdFlagSeed  INTEGER,
  cContent     VARCHAR(30) COLLATE NOCASE,
  cContentRule VARCHAR(60) COLLATE NOCASE,
  cSeed        VARCHAR(100) COLLATE NOCASE,
  cNumber      VARCHAR(30) COLLATE NOCASE
);
CREATE UNIQUE INDEX VoucherHistory_RdKey ON VoucherHistory (
  iRdFlagSeed, coalesce(cContent, '') COLLATE NOCASE, coalesce(cSeed, '') COLLATE NOCASE)
  WHERE iRdFlagSeed IS NOT NULL;
CREATE UNIQUE INDEX VoucherHistory_BillKey ON VoucherHistory (
  CardNumber, coalesce(cContent, '') COLLATE NOCASE, coalesce(cSeed, '') COLLATE NOCASE)
  WHERE iRdFlagSeed IS NULL;
-- The counter step finds a bill type's row by card number, basis kind and key value,
-- among the receive/send rows too (a row that a receive/send counter with serial basis
-- made for a bill type is also that bill type's row), so it needs a key over every row.
-- The step writes the key columns exactly as here, COLLATE NOCASE included, or SQLite
-- passes the index over and reads the whole table.
CREATE INDEX VoucherHistory_Card ON VoucherHistory (
  CardNumber, coalesce(cContent, '') COLLATE NOCASE, coalesce(cSeed, '') COLLATE NOCASE);

-- Contrapose codes: the code that stands for an archive code, class code or user id.
CREATE TABLE VoucherContrapose (
  cContent     VARCHAR(60) COLLATE NOCASE,
  iContentType INTEGER,
  cSeedName    VARCHAR(60) COLLATE NOCASE,
  cSeed        VARCHAR(100) COLLATE NOCASE,
  iSize        INTEGER,
  cCode        VARCHAR(60) COLLATE NOCASE
);
CREATE INDEX VoucherContrapose_Seed ON VoucherContrapose (cContent, cSeed);

-- Prefix kinds each bill type offers.
CREATE TABLE VoucherPrefabricateview (
  CardNumber        VARCHAR(30) COLLATE NOCASE,
  cContent          VARCHAR(30) COLLATE NOCASE,
  iContentType      INTEGER,
  iPurpose          INTEGER,
  CSourceTableName  VARCHAR(60) COLLATE NOCASE,
  cFieldName        VARCHAR(60) COLLATE NOCASE,
  cArchName         VARCHAR(60) COLLATE NOCASE,
  cArchFieldName    VARCHAR(60) COLLATE NOCASE,
  cArchclsFieldName VARCHAR(60) COLLATE NOCASE,
  cKeyWord          VARCHAR(60) COLLATE NOCASE,
  cKeyWordNameField VARCHAR(60) COLLATE NOCASE,
  Caption           VARCHAR(60) COLLATE NOCASE
);
CREATE INDEX VoucherPrefabricateview_Card ON VoucherPrefabricateview (CardNumber);

-- Coding rules of the class archives: one digit per level, the level's width.
CREATE TABLE GradeDef (
  KEYWORD    VARCHAR(60) COLLATE NOCASE NOT NULL PRIMARY KEY,
  CODINGRULE VARCHAR(30) COLLATE NOCASE
);
CREATE TABLE CM_GradeDef (
  KEYWORD    VARCHAR(60) COLLATE NOCASE NOT NULL PRIMARY KEY,
  CODINGRULE VARCHAR(30) COLLATE NOCASE
);

-- Account options (site number, system id, locale).
CREATE TABLE AccInformation (
  cSysID VARCHAR(10) COLLATE NOCASE NOT NULL,
  cName  VARCHAR(60) COLLATE NOCASE NOT NULL,
  cValue VARCHAR(255) COLLATE NOCASE,
  PRIMARY KEY (cSysID, cName)
);
-- The account's system id is found by its name alone.
CREATE INDEX AccInformation_Name ON AccInformation (cName);

-- Archives and their classes.
CREATE TABLE customer (
  cCusCode VARCHAR(30) COLLATE NOCASE NOT NULL PRIMARY KEY,
  cCusName VARCHAR(100) COLLATE NOCASE,
  cCCCode  VARCHAR(30) COLLATE NOCASE,
  cDCCode  VARCHAR(30) COLLATE NOCASE
);
CREATE TABLE vendor (
  cVenCode VARCHAR(30) COLLATE NOCASE NOT NULL PRIMARY KEY,
  cVenName VARCHAR(100) COLLATE NOCASE,
  cVCCode  VARCHAR(30) COLLATE NOCASE
);
CREATE TABLE customerclass (
  cCCCode VARCHAR(30) COLLATE NOCASE NOT NULL PRIMARY KEY,
  cCCName VARCHAR(100) COLLATE NOCASE
);
CREATE TABLE vendorclass (
  cVCCode VARCHAR(30) COLLATE NOCASE NOT NULL PRIMARY KEY,
  cVCName VARCHAR(100) COLLATE NOCASE
);
CREATE TABLE districtclass (
  cDCCode VARCHAR(30) COLLATE NOCASE NOT NULL PRIMARY KEY,
  cDCName VARCHAR(100) COLLATE NOCASE
);
-- Contract types: a class archive coded by the rule CM_TYPECLASS of CM_GradeDef.
CREATE TABLE CM_TypeClass (
  cTypeCode VARCHAR(30) COLLATE NOCASE NOT NULL PRIMARY KEY,
  cTypeName VARCHAR(100) COLLATE NOCASE
);

-- UDF_GetLocaleID() is a function of the application on SQLite, registered on every
-- connection: it gives AccInformation's AA/cLocaleID, or zh-cn when that is not set.
