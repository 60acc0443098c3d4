#pragma once
// The LISP engine module, loaded on its first use: the system services'
// calls of its editor reactor and command recorder, and the add-in
// subsystem's load, all share one handle. Without KRLISP.so beside the
// program every call does nothing (the program runs without LISP).
// GUI thread only.

// The module's handle: the first call loads "KRLISP.DLL" (KRLISP.so here)
// from the program's folder; null when it is not there or does not load.
void* KrLISPModuleHandle();
// An entry of the module, or null.
void* KrLISPModuleEntry(const char* name);
// The module's InitVLR / UninitVLR: add and remove its editor reactor.
void KrLISPInitVLR();
void KrLISPUninitVLR();
// The module's recorder of unknown commands, or null.
void* KrLISPGetUnknownCommandRecorder();
// Calls the module's exit entry at shut-down; later calls find no module
// (the library itself stays mapped until the process ends).
void KrLISPModuleRelease();
