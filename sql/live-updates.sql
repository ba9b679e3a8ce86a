/* Live view of other tills: every committed transaction that inserted, changed or deleted a row
   of PLUS_ITEM posts the event PLUS_ITEM_CHANGED once (Firebird delivers a transaction's events
   at its commit, however many rows it touched). An open plus/minus item dialog listens for it and
   takes in the rows that changed within a second. Without this trigger the dialog still shows
   other tills' changes when its window becomes active again and on Refresh.

   Safe to run again on a database that has it. Apply with isql-fb to the shop's database:
     isql-fb -q -b -ch UTF8 -i live-updates.sql /var/lib/pos/shop.fdb */

SET TERM ^ ;

CREATE OR ALTER TRIGGER PLUS_ITEM_CHANGED FOR PLUS_ITEM
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  POST_EVENT 'PLUS_ITEM_CHANGED';
END^

SET TERM ; ^

COMMIT;
