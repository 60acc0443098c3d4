#pragma once
// SIGTERM, SIGINT and SIGHUP end velmc through its normal shut-down, so that
// the session ends as a good one: at the first signal the event loop asks
// the program to quit (CKrSystemServices::Quit: the editor's reactors hear
// of it and may refuse it, the event loops end and main shuts down);
// should that not end it, a second signal ends the process at once with
// status 128 + its number. Work that runs long and asks for the user's
// break (a LISP evaluation) lets the events run now and then: the signal
// is taken there, and the quit breaks that work.
#include <functional>

// Installs the handlers once the application object exists (the request is
// handled by its event loop). closeRequest replaces the quit; it is called
// on the GUI thread with the signal's number.
void KrInstallSignalHandlers(std::function<void(int signal)> closeRequest = {});

// Whether a signal asked to close before the system services existed (the
// start-up then quits through them as soon as they do); answers it once.
bool KrTakeEarlyCloseRequest();
