#pragma once
// The application's main: named start-up phases, the event loop and the
// shut-down phases. Returns only on the early exits (hand-over to a running
// instance, /resetui); otherwise it ends the process itself.
int KrMain(int argc, char** argv);
