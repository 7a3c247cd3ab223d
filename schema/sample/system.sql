-- Sample rows of the system database that do not depend on the account. On SQLite the
-- file is shared by the accounts of a folder, so rows already there are kept.

INSERT INTO PQSYSTEM.sx_subsys (cSub_Id, cSub_Name, iorder) VALUES
  ('GL', '总账', 1),
  ('AR', '应收款管理', 2),
  ('AP', '应付款管理', 3),
  ('SA', '销售管理', 4),
  ('PU', '采购管理', 5),
  ('ST', '库存管理', 6),
  ('MO', '生产订单', 7)
  ON CONFLICT DO NOTHING;

INSERT INTO PQSYSTEM.SX_User (cUser_Id, cUser_Name) VALUES
  ('demo', 'demo'),
  ('U001', '张伟'),
  ('U002', '李娜'),
  ('U003', '王芳'),
  ('U004', '赵强')
  ON CONFLICT DO NOTHING;

-- Role R01 and its members.
INSERT INTO PQSYSTEM.SX_role (cGroup_Id, cUser_Id) VALUES
  ('R01', 'U001'),
  ('R01', 'U003')
  ON CONFLICT DO NOTHING;
