/* Live view of other tills, and the journal of every change to the plus/minus items.

   Every committed transaction that inserted, changed or deleted a row of PLUS_ITEM posts the event
   PLUS_ITEM_CHANGED once (Firebird delivers a transaction's events at its commit, however many
   rows it touched). An open plus/minus item dialog listens for it and takes in the rows that
   changed within a second. Without this trigger the dialog still shows other tills' changes when
   its window becomes active again and on Refresh.

   The same trigger writes one row of PLUS_ITEM_JOURNAL for each row changed, in the writer's own
   transaction (a rolled-back change leaves none): a number from the sequence
   PLUS_ITEM_JOURNAL_NO, the kind (I insert, U change, K change of the code ITEM_ID, D delete),
   the code before and after, the time, the database user, the till (what the plug-in sets at
   connect in the context variable PLUSITEM_TILL: the machine's name, the system user and the
   program; other programs leave it empty), the client's address as the server knows it, the
   writer's transaction, the names of the columns that changed and their values before and after
   (the columns that did not change stay empty). It stores no password. Each changed row costs
   the writer one insert.

   Safe to run again, and on a database that has the earlier trigger without the journal. Apply
   with isql-fb to the shop's database:
     isql-fb -q -b -ch BIG_5 -i live-updates.sql /var/lib/pos/shop.fdb
   To remove the journal: DROP TRIGGER PLUS_ITEM_CHANGED; DROP TABLE PLUS_ITEM_JOURNAL;
   DROP SEQUENCE PLUS_ITEM_JOURNAL_NO; (the dialog then works as without this script). */

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$GENERATORS
                  WHERE RDB$GENERATOR_NAME = 'PLUS_ITEM_JOURNAL_NO')) THEN
    EXECUTE STATEMENT 'CREATE SEQUENCE PLUS_ITEM_JOURNAL_NO';
  /* Texts are wider than the item's columns: a host whose table has wider columns still has
     every write journaled, never refused for the journal's sake. */
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS
                  WHERE RDB$RELATION_NAME = 'PLUS_ITEM_JOURNAL')) THEN
    EXECUTE STATEMENT 'CREATE TABLE PLUS_ITEM_JOURNAL (
        JOURNAL_NO         BIGINT NOT NULL,
        CHANGE_KIND        VARCHAR(1) NOT NULL,
        ITEM_ID_BEFORE     VARCHAR(100),
        ITEM_ID_AFTER      VARCHAR(100),
        CHANGED_AT         TIMESTAMP NOT NULL,
        DB_USER            VARCHAR(63),
        TILL               VARCHAR(255),
        CLIENT_ADDRESS     VARCHAR(255),
        TRANSACTION_ID     BIGINT,
        CHANGED_COLUMNS    VARCHAR(100),
        ITEM_NAME_BEFORE   VARCHAR(500),
        ITEM_NAME_AFTER    VARCHAR(500),
        P_M_BEFORE         VARCHAR(100),
        P_M_AFTER          VARCHAR(100),
        ACC_NO_BEFORE      VARCHAR(100),
        ACC_NO_AFTER       VARCHAR(100),
        AUTO_SHOW_BEFORE   VARCHAR(100),
        AUTO_SHOW_AFTER    VARCHAR(100),
        U_RATE_BEFORE      DOUBLE PRECISION,
        U_RATE_AFTER       DOUBLE PRECISION,
        ITEM_REMARK_BEFORE VARCHAR(1000),
        ITEM_REMARK_AFTER  VARCHAR(1000),
        ITEM_GROUP_BEFORE  VARCHAR(100),
        ITEM_GROUP_AFTER   VARCHAR(100))';
END^

SET TERM ; ^
COMMIT;

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'PLUS_ITEM_JOURNAL_NO')) THEN
    EXECUTE STATEMENT 'CREATE UNIQUE INDEX PLUS_ITEM_JOURNAL_NO ON PLUS_ITEM_JOURNAL (JOURNAL_NO)';
  /* The highest number read at each opening: a descending index answers MAX at once. */
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES
                  WHERE RDB$INDEX_NAME = 'PLUS_ITEM_JOURNAL_NO_DESC')) THEN
    EXECUTE STATEMENT
      'CREATE DESCENDING INDEX PLUS_ITEM_JOURNAL_NO_DESC ON PLUS_ITEM_JOURNAL (JOURNAL_NO)';
  /* An item's history, by its code after and before each change. */
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES
                  WHERE RDB$INDEX_NAME = 'PLUS_ITEM_JOURNAL_AFTER')) THEN
    EXECUTE STATEMENT 'CREATE INDEX PLUS_ITEM_JOURNAL_AFTER ON PLUS_ITEM_JOURNAL (ITEM_ID_AFTER)';
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES
                  WHERE RDB$INDEX_NAME = 'PLUS_ITEM_JOURNAL_BEFORE')) THEN
    EXECUTE STATEMENT
      'CREATE INDEX PLUS_ITEM_JOURNAL_BEFORE ON PLUS_ITEM_JOURNAL (ITEM_ID_BEFORE)';
  /* The entries of transactions that were still active when a dialog last read the journal. */
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES
                  WHERE RDB$INDEX_NAME = 'PLUS_ITEM_JOURNAL_TRANSACTION')) THEN
    EXECUTE STATEMENT
      'CREATE INDEX PLUS_ITEM_JOURNAL_TRANSACTION ON PLUS_ITEM_JOURNAL (TRANSACTION_ID)';
  /* Old entries are removed by their time. */
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES
                  WHERE RDB$INDEX_NAME = 'PLUS_ITEM_JOURNAL_AT')) THEN
    EXECUTE STATEMENT 'CREATE INDEX PLUS_ITEM_JOURNAL_AT ON PLUS_ITEM_JOURNAL (CHANGED_AT)';
END^

CREATE OR ALTER TRIGGER PLUS_ITEM_CHANGED FOR PLUS_ITEM
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
  DECLARE KIND VARCHAR(1);
  DECLARE COLS VARCHAR(100) = '';
  DECLARE NAME_CHANGED BOOLEAN;
  DECLARE P_M_CHANGED BOOLEAN;
  DECLARE ACC_CHANGED BOOLEAN;
  DECLARE AUTO_CHANGED BOOLEAN;
  DECLARE RATE_CHANGED BOOLEAN;
  DECLARE REMARK_CHANGED BOOLEAN;
  DECLARE GROUP_CHANGED BOOLEAN;
BEGIN
  IF (INSERTING) THEN
    KIND = 'I';
  ELSE IF (DELETING) THEN
    KIND = 'D';
  ELSE IF (NEW.ITEM_ID IS DISTINCT FROM OLD.ITEM_ID) THEN
    KIND = 'K';
  ELSE
    KIND = 'U';
  /* A new item's columns are all "after", a deleted one's all "before"; a change names only the
     columns whose value differs. */
  NAME_CHANGED = NOT UPDATING OR NEW.ITEM_NAME IS DISTINCT FROM OLD.ITEM_NAME;
  P_M_CHANGED = NOT UPDATING OR NEW.P_M IS DISTINCT FROM OLD.P_M;
  ACC_CHANGED = NOT UPDATING OR NEW.ACC_NO IS DISTINCT FROM OLD.ACC_NO;
  AUTO_CHANGED = NOT UPDATING OR NEW.AUTO_SHOW IS DISTINCT FROM OLD.AUTO_SHOW;
  RATE_CHANGED = NOT UPDATING OR NEW.U_RATE IS DISTINCT FROM OLD.U_RATE;
  REMARK_CHANGED = NOT UPDATING OR NEW.ITEM_REMARK IS DISTINCT FROM OLD.ITEM_REMARK;
  GROUP_CHANGED = NOT UPDATING OR NEW.ITEM_GROUP IS DISTINCT FROM OLD.ITEM_GROUP;
  IF (KIND <> 'U') THEN COLS = COLS || ',ITEM_ID';
  IF (NAME_CHANGED) THEN COLS = COLS || ',ITEM_NAME';
  IF (P_M_CHANGED) THEN COLS = COLS || ',P_M';
  IF (ACC_CHANGED) THEN COLS = COLS || ',ACC_NO';
  IF (AUTO_CHANGED) THEN COLS = COLS || ',AUTO_SHOW';
  IF (RATE_CHANGED) THEN COLS = COLS || ',U_RATE';
  IF (REMARK_CHANGED) THEN COLS = COLS || ',ITEM_REMARK';
  IF (GROUP_CHANGED) THEN COLS = COLS || ',ITEM_GROUP';
  INSERT INTO PLUS_ITEM_JOURNAL (
      JOURNAL_NO, CHANGE_KIND, ITEM_ID_BEFORE, ITEM_ID_AFTER, CHANGED_AT, DB_USER, TILL,
      CLIENT_ADDRESS, TRANSACTION_ID, CHANGED_COLUMNS,
      ITEM_NAME_BEFORE, ITEM_NAME_AFTER, P_M_BEFORE, P_M_AFTER, ACC_NO_BEFORE, ACC_NO_AFTER,
      AUTO_SHOW_BEFORE, AUTO_SHOW_AFTER, U_RATE_BEFORE, U_RATE_AFTER,
      ITEM_REMARK_BEFORE, ITEM_REMARK_AFTER, ITEM_GROUP_BEFORE, ITEM_GROUP_AFTER)
  VALUES (
      NEXT VALUE FOR PLUS_ITEM_JOURNAL_NO, :KIND, OLD.ITEM_ID, NEW.ITEM_ID, CURRENT_TIMESTAMP,
      CURRENT_USER, RDB$GET_CONTEXT('USER_SESSION', 'PLUSITEM_TILL'),
      RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS'), CURRENT_TRANSACTION, SUBSTRING(:COLS FROM 2),
      IIF(:NAME_CHANGED, OLD.ITEM_NAME, NULL), IIF(:NAME_CHANGED, NEW.ITEM_NAME, NULL),
      IIF(:P_M_CHANGED, OLD.P_M, NULL), IIF(:P_M_CHANGED, NEW.P_M, NULL),
      IIF(:ACC_CHANGED, OLD.ACC_NO, NULL), IIF(:ACC_CHANGED, NEW.ACC_NO, NULL),
      IIF(:AUTO_CHANGED, OLD.AUTO_SHOW, NULL), IIF(:AUTO_CHANGED, NEW.AUTO_SHOW, NULL),
      IIF(:RATE_CHANGED, OLD.U_RATE, NULL), IIF(:RATE_CHANGED, NEW.U_RATE, NULL),
      IIF(:REMARK_CHANGED, OLD.ITEM_REMARK, NULL), IIF(:REMARK_CHANGED, NEW.ITEM_REMARK, NULL),
      IIF(:GROUP_CHANGED, OLD.ITEM_GROUP, NULL), IIF(:GROUP_CHANGED, NEW.ITEM_GROUP, NULL));
  POST_EVENT 'PLUS_ITEM_CHANGED';
END^

SET TERM ; ^

COMMIT;
