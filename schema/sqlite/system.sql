-- System database PQSYSTEM, SQLite: the file PQSYSTEM.db beside the account files,
-- shared by every account of the folder, attached to each connection as PQSYSTEM.
-- IF NOT EXISTS: a second account of the same folder finds the tables already there.

-- Subsystems, in the order the suite lists them.
CREATE TABLE IF NOT EXISTS PQSYSTEM.sx_subsys (
  cSub_Id   VARCHAR(10) COLLATE NOCASE NOT NULL PRIMARY KEY,
  cSub_Name VARCHAR(60) COLLATE NOCASE,
  iorder    INTEGER
);

CREATE TABLE IF NOT EXISTS PQSYSTEM.SX_User (
  cUser_Id   VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY,
  cUser_Name VARCHAR(60) COLLATE NOCASE
);
-- The operator prefix finds a user by name.
CREATE INDEX IF NOT EXISTS PQSYSTEM.SX_User_Name ON SX_User (cUser_Name);

-- Rights held in an account and year, by a user (iIsUser 1) or a role (iIsUser 0).
CREATE TABLE IF NOT EXISTS PQSYSTEM.sx_holdauth (
  cAcc_Id  VARCHAR(10) COLLATE NOCASE NOT NULL,
  iYear    INTEGER NOT NULL,
  cUser_Id VARCHAR(20) COLLATE NOCASE NOT NULL,
  iIsUser  SMALLINT NOT NULL,
  cAuth_Id VARCHAR(20) COLLATE NOCASE NOT NULL,
  PRIMARY KEY (cAcc_Id, iYear, cUser_Id, cAuth_Id)
);

-- Members of roles: the role's id in cGroup_Id, the member in cUser_Id.
CREATE TABLE IF NOT EXISTS PQSYSTEM.SX_role (
  cGroup_Id VARCHAR(20) COLLATE NOCASE NOT NULL,
  cUser_Id  VARCHAR(20) COLLATE NOCASE NOT NULL,
  PRIMARY KEY (cGroup_Id, cUser_Id)
);

-- Accounting periods of an account and year; both ends belong to the period.
CREATE TABLE IF NOT EXISTS PQSYSTEM.sx_period (
  cAcc_id VARCHAR(10) COLLATE NOCASE NOT NULL,
  iyear   INTEGER NOT NULL,
  iID     INTEGER NOT NULL,
  dbegin  DATETIME,
  dend    DATETIME,
  PRIMARY KEY (cAcc_id, iyear, iID)
);

-- Accounts and their years. iSysid is text: the account database names its system id
-- in AccInformation's cValue (name iSystemID), and the two are compared as they stand.
CREATE TABLE IF NOT EXISTS PQSYSTEM.sx_account (
  cAcc_id   VARCHAR(10) COLLATE NOCASE NOT NULL,
  iYear     INTEGER NOT NULL,
  iSysid    VARCHAR(20) COLLATE NOCASE NOT NULL,
  cAcc_Name VARCHAR(100) COLLATE NOCASE,
  PRIMARY KEY (cAcc_id, iYear)
);
-- An account database finds its account by its system id.
CREATE INDEX IF NOT EXISTS PQSYSTEM.sx_account_Sysid ON sx_account (iSysid);
