#pragma once
// What the main-window subsystem offers the layers above it: the main
// window, made here and seen through its frame interface (its widget is a
// QMainWindow that signals needToShow() when a second instance handed it
// drawings).
#include "KrIconHandler.h"
#include "KrInterfaces.h"
#include "KrMainFrame.h"
#include <memory>

// The main window; it registers its frame with the application object
// while it exists.
std::unique_ptr<CKrMainFrame> CreateKrMainWindow();

// The application's API helper; it registers itself with SetKrAPIHelper
// while it lives.
std::unique_ptr<CKrAPIHelper> CreateKrAPIHelper();

// The loader of the optional MFC-compatibility UI module.
std::unique_ptr<CKrMFCUI> CreateKrMFCUI();

// The process-wide icon handler. It registers itself with SetKrIconHandler
// when made and withdraws that when destroyed, emptying its caches.
std::unique_ptr<CKrIconHandler> CreateKrIconHandler();

// Registers the maker of the main window's layout records with the kernel
// (CreateKrMainWindowLayout); the UI manager makes its records through it.
void KrRegisterMainWindowLayouts();
