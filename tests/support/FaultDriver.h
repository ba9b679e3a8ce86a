#pragma once

// The fault-injecting driver library: it loads the real Firebird driver and passes every call on,
// except the one it was told to fail, which it answers with a real driver error (the Firebird
// client's own message for the status, mapped by the Firebird driver's own rules) instead of
// making it. It can also hold a chosen call at its end, until the test lets it go, so that what
// another thread does meanwhile happens at a known point. Tests steer it through these exported
// functions, resolved with dlsym; any thread may call them.

extern "C" {
// Kinds of calls: "connect", "disconnect", "begin", "commit", "rollback", "prepare", "execute"
// (running a statement, with or without rows), "fetch", "probe" (asking whether the link is
// still there); and "commit answer", which fails a
// commit after the real one was made, as a connection lost before the answer came back.

// Forgets every count and any armed failure.
void plusitemFaultReset();
// Fails the nth call of kind from now on (1: the next one). One failure is armed at a time.
void plusitemFaultArm(const char* kind, int nth);
// How many calls of kind were made since the last reset, the failed one included.
int plusitemFaultCalls(const char* kind);
// How many armed failures have fired since the last reset.
int plusitemFaultFired();
// The server message of the last failure injected (empty before the first).
const char* plusitemFaultMessage();
// Holds the nth call of kind from now on (1: the next one) at its end, when the real call has
// returned (or the injected failure is about to be thrown), until plusitemFaultRelease. One hold
// at a time.
void plusitemFaultHold(const char* kind, int nth);
// Waits until the held call has reached its hold.
void plusitemFaultAwaitHeld();
// Lets the held call go on (one that has not reached its hold yet will not stop there).
void plusitemFaultRelease();
}
