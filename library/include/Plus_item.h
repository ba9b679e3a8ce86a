/* Plus_item: the plus/minus item maintenance dialog, for hosts written in any language.

   Load libPlus_item.so (dlopen) and resolve the three functions by name. Call ShowDlg on the
   thread that owns the host's windows, in a host without Qt the process's main thread; from
   another thread (the first call included), or while a dialog of the library is running (a GLib
   or Qt host's timer calling again), it returns 0 at once with one line on standard error.

   ShowDlg    runs the dialog modally over the database named by section Tovrel of the host's
              dbxconnections.ini and returns when the user has closed it. The result is a truth
              value, 0 or all bits set; no way of closing the dialog gives true, so it is 0. When
              the dialog cannot be created (the database cannot be reached, the items cannot be
              loaded) the user is shown the reason and ShowDlg returns 0. When no display can be
              opened, the reason goes to standard error and ShowDlg returns 0.
   GetNewID   the ITEM_ID of the item the dialog's cursor stood on when it last closed, as
   GetNewID2  zero-terminated code page 950 (Big5) bytes exactly as the database holds them. Both
              return the same pointer, never NULL (an empty text before any dialog has closed).
              The text belongs to the library and stays valid until the next dialog closes or the
              library is unloaded; copy it to keep it longer.

   While the dialog runs, the host's own windows, whatever toolkit drew them, take no mouse or
   keyboard input but go on repainting as far as the host's loop runs. Hosts without Qt: the
   library creates its own application object when ShowDlg is first called and frees it when the
   library is unloaded.

   The process stays the host's. The library puts back what it or its toolkit and database
   client change: signal dispositions (after the first database attachment), every LC_* category
   of the locale (after Qt's start-up and after each dialog), Xlib's error and IO-error handlers
   (once Qt's X connection is open, and at unload), DBUS_SESSION_BUS_ADDRESS (set for Qt's
   start-up in a host without a session bus, so that no bus is started; unset again at once). It
   leaves a Qt host's application settings (font, palette, style sheet) as they are. Descriptors
   a dialog opened (the database engine's lock files) are close-on-exec when it returns, and it
   starts no process. What stays after the first dialog: in a host without Qt, 5 or 6 more
   threads (Qt's and the Firebird client's), 2 or 3 of them after dlclose, whose libraries stay
   loaded.

   docs/INTEGRATING.md (installed in share/doc/plus-item/) tells the whole story: installing,
   loading, the configuration files, what the plug-in does to the host's process, building with
   the CMake package or pkg-config. */

#ifndef PLUS_ITEM_H
#define PLUS_ITEM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t ShowDlg(void);
const char* GetNewID(void);
const char* GetNewID2(void);

typedef int32_t (*PlusItemShowDlgFn)(void);
typedef const char* (*PlusItemGetNewIDFn)(void);

#ifdef __cplusplus
}
#endif

#endif
