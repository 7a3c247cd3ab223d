-- System database PQSYSTEM, PostgreSQL: the schema pqsystem of the account database.
-- Statements name its tables PQSYSTEM.table, which PostgreSQL folds to pqsystem.table.
CREATE SCHEMA IF NOT EXISTS pqsystem;

-- Subsystems, in the order the suite lists them.
CREATE TABLE IF NOT EXISTS pqsystem.sx_subsys (
  cSub_Id   citext NOT NULL PRIMARY KEY,
  cSub_Name citext,
  iorder    INTEGER
);

CREATE TABLE IF NOT EXISTS pqsystem.SX_User (
  cUser_Id   citext NOT NULL PRIMARY KEY,
  cUser_Name citext
);
-- The operator prefix finds a user by name.
CREATE INDEX IF NOT EXISTS SX_User_Name ON pqsystem.SX_User (cUser_Name);

-- Rights held in an account and year, by a user (iIsUser 1) or a role (iIsUser 0).
CREATE TABLE IF NOT EXISTS pqsystem.sx_holdauth (
  cAcc_Id  citext NOT NULL,
  iYear    INTEGER NOT NULL,
  cUser_Id citext NOT NULL,
  iIsUser  SMALLINT NOT NULL,
  cAuth_Id citext NOT NULL,
  PRIMARY KEY (cAcc_Id, iYear, cUser_Id, cAuth_Id)
);

-- Members of roles: the role's id in cGroup_Id, the member in cUser_Id.
CREATE TABLE IF NOT EXISTS pqsystem.SX_role (
  cGroup_Id citext NOT NULL,
  cUser_Id  citext NOT NULL,
  PRIMARY KEY (cGroup_Id, cUser_Id)
);

-- Accounting periods of an account and year; both ends belong to the period.
CREATE TABLE IF NOT EXISTS pqsystem.sx_period (
  cAcc_id citext NOT NULL,
  iyear   INTEGER NOT NULL,
  iID     INTEGER NOT NULL,
  dbegin  TIMESTAMP,
  dend    TIMESTAMP,
  PRIMARY KEY (cAcc_id, iyear, iID)
);

-- Accounts and their years. iSysid is text: the account database names its system id
-- in AccInformation's cValue (name iSystemID), and the two are compared as they stand.
CREATE TABLE IF NOT EXISTS pqsystem.sx_account (
  cAcc_id   citext NOT NULL,
  iYear     INTEGER NOT NULL,
  iSysid    citext NOT NULL,
  cAcc_Name citext,
  PRIMARY KEY (cAcc_id, iYear)
);
-- An account database finds its account by its system id.
CREATE INDEX IF NOT EXISTS sx_account_Sysid ON pqsystem.sx_account (iSysid);
