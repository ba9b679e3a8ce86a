#pragma once

// The fault-injecting driver library: it loads the real Firebird driver and passes every call on,
// except the one it was told to fail, which it answers with a real driver error (the Firebird
// client's own message for the status, mapped by the Firebird driver's own rules) instead of
// making it. Tests steer it through these exported functions, resolved with dlsym.

extern "C" {
// Kinds of calls: "connect", "disconnect", "begin", "commit", "rollback", "prepare", "execute"
// (running a statement, with or without rows), "fetch"; and "commit answer", which fails a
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
}
