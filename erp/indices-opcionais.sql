/* Optional indexes for the ERP's administrator. Fiscalis never requires them:
   it reads each family of records (a document's items, a coupon's items) once
   for the whole period, so its time grows with the period's data whether or
   not these exist. They help other programs that look documents up one by
   one through the views' computed identifiers (the id followed by V or C),
   and the daily reductions' lookup of a register's coupons of a day.

   Apply with isql-fb on the ERP's database, during a quiet hour:
     isql-fb -user SYSDBA LUMAR.FDB -i indices-opcionais.sql
   Each index costs some time on every insert into its table. */
CREATE INDEX IX_NFVENDA_ID_NOTA ON TB_NFVENDA COMPUTED BY (ID_NFVENDA || 'V');
CREATE INDEX IX_NFV_ITEM_ID_NOTA ON TB_NFV_ITEM COMPUTED BY (ID_NFVENDA || 'V');
CREATE INDEX IX_NFCOMPRA_ID_NOTA ON TB_NFCOMPRA COMPUTED BY (ID_NFCOMPRA || 'C');
CREATE INDEX IX_NFC_ITEM_ID_NOTA ON TB_NFC_ITEM COMPUTED BY (ID_NFCOMPRA || 'C');
CREATE INDEX IX_CUPOM_CAIXA_DIA ON TB_CUPOM (ID_IFS, DT_CUPOM);
COMMIT;
