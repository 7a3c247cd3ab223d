-- Sample account: bill types of several applications, rules that use every prefix kind,
-- receive/send serials, archives, classes, coding rules and contrapose codes. The same
-- text runs on both engines. The rows that depend on the account id and year (system id,
-- account, periods, rights) are written by the program, which knows them.

INSERT INTO AccInformation (cSysID, cName, cValue) VALUES
  ('AA', 'cID', '01'),
  ('AA', 'cLocaleID', 'zh-cn');

-- Coding rules: one digit per level, the level's width.
INSERT INTO GradeDef (KEYWORD, CODINGRULE) VALUES
  ('customerclass', '223'),
  ('vendorclass', '22'),
  ('districtclass', '12');
INSERT INTO CM_GradeDef (KEYWORD, CODINGRULE) VALUES
  ('CM_TYPECLASS', '22');

INSERT INTO customerclass (cCCCode, cCCName) VALUES
  ('01', '批发客户'),
  ('0101', '华北批发'),
  ('0101001', '北京批发'),
  ('0102', '华东批发'),
  ('02', '零售客户'),
  ('0201', '直营门店');
INSERT INTO vendorclass (cVCCode, cVCName) VALUES
  ('01', '原材料'),
  ('0101', '钢材'),
  ('02', '办公用品');
INSERT INTO districtclass (cDCCode, cDCName) VALUES
  ('1', '华北'),
  ('101', '北京'),
  ('102', '天津'),
  ('2', '华东'),
  ('201', '上海');
INSERT INTO CM_TypeClass (cTypeCode, cTypeName) VALUES
  ('01', '销售合同'),
  ('0101', '框架协议'),
  ('02', '采购合同');

INSERT INTO customer (cCusCode, cCusName, cCCCode, cDCCode) VALUES
  ('C001', '北京宏达商贸有限公司', '0101001', '101'),
  ('C002', '上海远航贸易公司', '0102', '201'),
  ('C003', '天津万通门店', '0201', '102'),
  ('C004', '零散客户', NULL, NULL);
INSERT INTO vendor (cVenCode, cVenName, cVCCode) VALUES
  ('V001', '首钢供应公司', '0101'),
  ('V002', '晨光文具', '02'),
  ('V003', '临时供应商', NULL);

-- Bill types and their rules. Receive/send types: 1 receive, 2 send.
--   17   sales order: customer (archive) + year-month (date); serial per month (date basis)
--   01   delivery: customer class level 1 + operator + constant FH; serial per class
--   88   purchase order: vendor + site number + constant PO; one serial
--   26   purchase invoice: vendor + year; subsystem code written in lower case
--   24   receipt: accounting period + warehouse (no conversion); serial per receive type
--   32   issue: year; serial per send type and year
--   0301 material issue: no prefix; serial per send type
--   PP   payment: vendor class; no subsystem code (its card number places it under AP)
--   R0   collection: district class + full date; no subsystem code (AR)
--   CM   contract: contract type (coding rule from CM_GradeDef)
--   MO01 production order: hidden for trading accounts
--   HD01 an entry of the application HIDEITEM, never listed
INSERT INTO VoucherNumber (CardNumber, CardName, AppName, csub_id, iSize, dStartDate,
    bAllowHandWork, bRepeatReDo, bRdFlag, iStartNumber, iIsRdVoucher,
    Prefix1, Prefix1Len, Prefix1Rule, Prefix2, Prefix2Len, Prefix2Rule,
    Prefix3, Prefix3Len, Prefix3Rule, Glide, GlideLen, GlideRule) VALUES
  ('17', '销售订单', '销售管理', 'SA', 14, '2026-01-01 00:00:00', 0, 0, 0, 1, 0,
    'cCusCode', 4, '', 'dDate', 6, '年月', '', 0, '', 'dDate', 4, '月'),
  ('01', '发货单', '销售管理', 'SA', 11, '2026-01-01 00:00:00', 0, 1, 0, 1, 0,
    'cCCCode', 2, '1', 'cMaker', 2, '', 'cConst', 2, 'FH', 'cCCCode', 5, '1'),
  ('88', '采购订单', '采购管理', 'PU', 11, '2026-01-01 00:00:00', 0, 1, 0, 1, 0,
    'cVenCode', 3, '', 'cSiteNo', 2, '', 'cConst', 2, 'PO', '', 4, ''),
  ('26', '采购发票', '采购管理', 'pu', 12, NULL, 1, 0, 0, 1, 0,
    'cVenCode', 3, '', 'dDate', 4, '年', '', 0, '', '', 5, ''),
  ('24', '采购入库单', '库存管理', 'ST', 9, '2026-01-01 00:00:00', 0, 0, 1, 1, 1,
    'cPeriod', 2, '', 'cWhCode', 3, '', '', 0, '', '', 4, ''),
  ('32', '销售出库单', '库存管理', 'ST', 9, '2026-01-01 00:00:00', 0, 0, 1, 1, 2,
    'dDate', 4, '年', '', 0, '', '', 0, '', 'dDate', 5, '年'),
  ('0301', '材料出库单', '库存管理', 'ST', 6, NULL, 0, 0, 1, 1, 2,
    '', 0, '', '', 0, '', '', 0, '', '', 6, ''),
  ('PP', '付款单', '应付款管理', '', 8, NULL, 0, 0, 0, 1, 0,
    'cVCCode', 2, '1', '', 0, '', '', 0, '', '', 6, ''),
  ('R0', '收款单', '应收款管理', NULL, 13, NULL, 0, 0, 0, 1, 0,
    'cDCCode', 1, '1', 'dDate', 8, '年月日', '', 0, '', '', 4, ''),
  ('CM', '合同', '合同管理', 'CM', 7, NULL, 0, 0, 0, 1, 0,
    'cCMType', 2, '1', '', 0, '', '', 0, '', '', 5, ''),
  ('MO01', '生产订单', '生产订单', 'MO', 8, NULL, 0, 0, 0, 1, 0,
    '', 0, '', '', 0, '', '', 0, '', '', 8, ''),
  ('HD01', '隐藏单据', 'HIDEITEM', 'SA', 8, NULL, 0, 0, 0, 1, 0,
    '', 0, '', '', 0, '', '', 0, '', '', 8, '');

INSERT INTO Vouchernumber_lang (CardNumber, localid, AppName, CardName) VALUES
  ('17', 'zh-cn', '销售管理', '销售订单'),
  ('01', 'zh-cn', '销售管理', '发货单'),
  ('88', 'zh-cn', '采购管理', '采购订单'),
  ('26', 'zh-cn', '采购管理', '采购发票'),
  ('24', 'zh-cn', '库存管理', '采购入库单'),
  ('32', 'zh-cn', '库存管理', '销售出库单'),
  ('PP', 'zh-cn', '应付款管理', '付款单'),
  ('R0', 'zh-cn', '应收款管理', '收款单'),
  ('CM', 'zh-cn', '合同管理', '合同'),
  ('17', 'en-us', 'Sales', 'Sales order'),
  ('01', 'en-us', 'Sales', 'Delivery'),
  ('88', 'en-us', 'Purchasing', 'Purchase order'),
  ('26', 'en-us', 'Purchasing', 'Purchase invoice'),
  ('24', 'en-us', 'Inventory', 'Receipt'),
  ('32', 'en-us', 'Inventory', 'Sales issue'),
  ('0301', 'en-us', 'Inventory', 'Material issue'),
  ('PP', 'en-us', 'Payables', 'Payment'),
  ('R0', 'en-us', 'Receivables', 'Collection'),
  ('CM', 'en-us', 'Contracts', 'Contract');

-- Prefix kinds per bill type. Kinds: 0 archive class, 1 archive, 2 date, 3 site number,
-- 4 no conversion, 5 constant text, 6 operator, 7 accounting period. Purpose 1 hides a
-- kind from the rule editor.
INSERT INTO VoucherPrefabricateview (CardNumber, cContent, iContentType, iPurpose,
    CSourceTableName, cFieldName, cArchName, cArchFieldName, cArchclsFieldName,
    cKeyWord, cKeyWordNameField, Caption) VALUES
  ('17', 'cCusCode', 1, 2, 'SO_SOMain', 'cCusCode', 'customer', 'cCusCode', 'cCusName', '', '', '客户'),
  ('17', 'cCCCode', 0, 2, 'SO_SOMain', 'cCusCode', 'customerclass', 'cCCCode', 'cCCName', 'customerclass', 'cCCCode', '客户分类'),
  ('17', 'dDate', 2, 2, 'SO_SOMain', 'dDate', '', '', '', '', '', '单据日期'),
  ('17', 'cMaker', 6, 2, 'SO_SOMain', 'cMaker', 'SX_User', 'cUser_Id', 'cUser_Name', '', '', '制单人'),
  ('17', 'cConst', 5, 2, '', '', '', '', '', '', '', '常量'),
  ('17', 'cMemo', 4, 1, 'SO_SOMain', 'cMemo', '', '', '', '', '', '备注'),
  ('01', 'cCusCode', 1, 2, 'DispatchList', 'cCusCode', 'customer', 'cCusCode', 'cCusName', '', '', '客户'),
  ('01', 'cCCCode', 0, 2, 'DispatchList', 'cCusCode', 'customerclass', 'cCCCode', 'cCCName', 'customerclass', 'cCCCode', '客户分类'),
  ('01', 'cDCCode', 0, 2, 'DispatchList', 'cCusCode', 'districtclass', 'cDCCode', 'cDCName', 'districtclass', 'cDCCode', '地区分类'),
  ('01', 'dDate', 2, 2, 'DispatchList', 'dDate', '', '', '', '', '', '单据日期'),
  ('01', 'cMaker', 6, 2, 'DispatchList', 'cMaker', 'SX_User', 'cUser_Id', 'cUser_Name', '', '', '制单人'),
  ('01', 'cConst', 5, 2, '', '', '', '', '', '', '', '常量'),
  ('88', 'cVenCode', 1, 2, 'PO_Pomain', 'cVenCode', 'vendor', 'cVenCode', 'cVenName', '', '', '供应商'),
  ('88', 'cVCCode', 0, 2, 'PO_Pomain', 'cVenCode', 'vendorclass', 'cVCCode', 'cVCName', 'vendorclass', 'cVCCode', '供应商分类'),
  ('88', 'dDate', 2, 2, 'PO_Pomain', 'dPODate', '', '', '', '', '', '单据日期'),
  ('88', 'cSiteNo', 3, 2, '', '', '', '', '', '', '', '站点号'),
  ('88', 'cConst', 5, 2, '', '', '', '', '', '', '', '常量'),
  ('26', 'cVenCode', 1, 2, 'PurBillVouch', 'cVenCode', 'vendor', 'cVenCode', 'cVenName', '', '', '供应商'),
  ('26', 'dDate', 2, 2, 'PurBillVouch', 'dPBVDate', '', '', '', '', '', '单据日期'),
  ('24', 'cPeriod', 7, 2, 'RdRecord', 'dDate', '', '', '', '', '', '会计期间'),
  ('24', 'cWhCode', 4, 2, 'RdRecord', 'cWhCode', '', '', '', '', '', '仓库'),
  ('24', 'dDate', 2, 2, 'RdRecord', 'dDate', '', '', '', '', '', '单据日期'),
  ('32', 'dDate', 2, 2, 'RdRecord', 'dDate', '', '', '', '', '', '单据日期'),
  ('32', 'cWhCode', 4, 2, 'RdRecord', 'cWhCode', '', '', '', '', '', '仓库'),
  ('32', 'cCusCode', 1, 2, 'RdRecord', 'cCusCode', 'customer', 'cCusCode', 'cCusName', '', '', '客户'),
  ('0301', 'dDate', 2, 2, 'RdRecord', 'dDate', '', '', '', '', '', '单据日期'),
  ('0301', 'cWhCode', 4, 2, 'RdRecord', 'cWhCode', '', '', '', '', '', '仓库'),
  ('PP', 'cVenCode', 1, 2, 'Ap_CloseBill', 'cDwCode', 'vendor', 'cVenCode', 'cVenName', '', '', '供应商'),
  ('PP', 'cVCCode', 0, 2, 'Ap_CloseBill', 'cDwCode', 'vendorclass', 'cVCCode', 'cVCName', 'vendorclass', 'cVCCode', '供应商分类'),
  ('R0', 'cDCCode', 0, 2, 'Ap_CloseBill', 'cDwCode', 'districtclass', 'cDCCode', 'cDCName', 'districtclass', 'cDCCode', '地区分类'),
  ('R0', 'dDate', 2, 2, 'Ap_CloseBill', 'dVouchDate', '', '', '', '', '', '单据日期'),
  ('R0', 'cMaker', 6, 2, 'Ap_CloseBill', 'cOperator', 'SX_User', 'cUser_Id', 'cUser_Name', '', '', '制单人'),
  ('CM', 'cCMType', 0, 2, 'CM_Contract', 'cTypeCode', 'CM_TypeClass', 'cTypeCode', 'cTypeName', 'CM_TYPECLASS', '', '合同分类'),
  ('CM', 'dDate', 2, 2, 'CM_Contract', 'dSignDate', '', '', '', '', '', '单据日期'),
  ('MO01', 'dDate', 2, 2, 'mom_order', 'dDate', '', '', '', '', '', '单据日期'),
  ('HD01', 'dDate', 2, 2, '', 'dDate', '', '', '', '', '', '单据日期');

-- Contrapose codes for some archives, classes and users; the rest are generated by the
-- rule editor. iSize is the prefix length that the rules give each kind.
INSERT INTO VoucherContrapose (cContent, iContentType, cSeedName, cSeed, iSize, cCode) VALUES
  ('customer', 1, 'null', 'C001', 4, 'BJHD'),
  ('customer', 1, 'null', 'C002', 4, 'SHYH'),
  ('vendor', 1, 'null', 'V001', 3, 'SG1'),
  ('vendor', 1, 'null', 'V002', 3, 'CG2'),
  ('customerclass', 0, 'null', '01', 2, 'PF'),
  ('customerclass', 0, 'null', '02', 2, 'LS'),
  ('vendorclass', 0, 'null', '01', 2, 'YC'),
  ('vendorclass', 0, 'null', '02', 2, 'BG'),
  ('districtclass', 0, 'null', '1', 1, 'N'),
  ('districtclass', 0, 'null', '2', 1, 'E'),
  ('CM_TypeClass', 0, 'null', '01', 2, 'XS'),
  ('CM_TypeClass', 0, 'null', '02', 2, 'CG'),
  ('SX_User', 6, 'null', 'U001', 2, 'ZW'),
  ('SX_User', 6, 'null', 'U002', 2, 'LN');

-- A few counters already in use: the purchase order's single serial, the receive type's
-- serial and one month of sales orders.
INSERT INTO VoucherHistory (CardNumber, iRdFlagSeed, cContent, cContentRule, cSeed, cNumber) VALUES
  ('88', NULL, NULL, NULL, NULL, '41'),
  (NULL, 1, NULL, NULL, NULL, '12'),
  ('17', NULL, 'dDate', '年月', '202601', '3');
