/* Tables of the plus/minus item dialog, for a database created with DEFAULT CHARACTER SET BIG_5.

   Field sizes count code page 950 bytes (a Chinese character takes two). Firebird declares BIG_5
   lengths in characters and reports twice as many bytes, so VARCHAR(5) reports 10 bytes and holds
   any 5-byte text the record set writes: the record set cuts every text it sets to the field's
   byte size, so the column is never the limit. Single-character flags are VARCHAR(1), not CHAR(1):
   a CHAR would come back blank-padded to its byte length ("Y ") and no longer equal "Y".

   ITEM_GROUP is a column no field of the dialog names: the dialog carries it unseen with its row,
   uses it to find the row again and writes it as NULL in a new row. */

CREATE TABLE PLUS_ITEM (
    ITEM_ID     VARCHAR(5) NOT NULL,
    ITEM_NAME   VARCHAR(20),
    P_M         VARCHAR(1),
    ACC_NO      VARCHAR(20),
    AUTO_SHOW   VARCHAR(1),
    U_RATE      DOUBLE PRECISION,
    ITEM_REMARK VARCHAR(50),
    ITEM_GROUP  VARCHAR(4)
);
CREATE UNIQUE INDEX PLUS_ITEM_ITEM_ID ON PLUS_ITEM (ITEM_ID);

/* The chart of accounts. ACC_NO is not declared unique: a host's chart may hold duplicates, and
   the account name then comes from the first row the server returns. */
CREATE TABLE ACC_KIND (
    ACC_NO         VARCHAR(20) NOT NULL,
    ACC_NAME       VARCHAR(25),
    KIND_CODE      VARCHAR(1),
    KIND_CODE_NAME VARCHAR(10)
);
CREATE INDEX ACC_KIND_ACC_NO ON ACC_KIND (ACC_NO);
COMMIT;
