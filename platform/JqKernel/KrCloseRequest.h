#pragma once
// A close asked for from outside the program (a termination signal) that
// work running long on any thread can see at once, before the event loop
// takes it up: a read of a drawing breaks off, LISP and commands that poll
// for the user's break stop (CKrSystemServices::UserBreak), so that the
// program reaches its normal shut-down (and writes the autosave files of
// changed drawings) whatever it was doing.

// Notes the request; safe in a signal handler.
void KrNoteCloseRequest(int signal) noexcept;
// The signal of a request not yet taken back; 0 without one. Any thread.
int KrCloseRequestSignal() noexcept;
inline bool KrIsCloseRequested() noexcept
{
    return KrCloseRequestSignal() != 0;
}
// Takes the request back (the close was refused, and the program goes on).
void KrClearCloseRequest() noexcept;
