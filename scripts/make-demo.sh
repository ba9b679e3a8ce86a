#!/usr/bin/env bash
# Creates the embedded demo database (BIG_5) with realistic items and accounts, and the two
# configuration files beside the host program, in the given folder (the build's bin/).
# Keeps an existing demo database: the user's changes survive a second run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:?usage: make-demo.sh BIN_FOLDER}
db="$bin/demo.fdb"

if [[ ! -f $db ]]; then
  script=$(mktemp)
  trap 'rm -f "$script"' EXIT
  {
    echo "CREATE DATABASE '$db' DEFAULT CHARACTER SET BIG_5;"
    cat "$root/sql/schema.sql"
    cat "$root/sql/live-updates.sql"
    cat "$root/sql/demo-data.sql"
  } >"$script"
  isql-fb -q -b -ch UTF8 -i "$script"
  echo "Demo database created: $db"
fi

cat >"$bin/dbxconnections.ini" <<INI
[Tovrel]
DriverName=Interbase
Database=$db
User_Name=SYSDBA
Password=
RoleName=
ServerCharSet=BIG_5
SQLDialect=3
Interbase TransIsolation=ReadCommited
WaitOnLocks=True
CommitRetain=False
BlobSize=-1
LocaleCode=0000
Trim Char=False
INI

cat >"$bin/dbxdrivers.ini" <<INI
[Interbase]
LibraryName=libdbxfirebird.so
VendorLib=libfbclient.so.2
GetDriverFunc=getSQLDriverINTERBASE
INI
