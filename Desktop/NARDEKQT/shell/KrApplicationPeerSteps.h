#pragma once
// The application's steps around the kernel's peers (event processor,
// tablet, dimension palette, word lists, reactors) and the opening of the
// start-up files. The application object runs them from its hooks; they
// take the application through the kernel's interface.
class CKrApplication;
class CKrApplicationImpl;
class QWidget;

// After the drawing kit started: the event processor, unless embedding.
void KrStartEventProcessor(CKrApplication& app);
// Before the drawing kit stops: the event processor, unless embedding.
void KrStopEventProcessor(CKrApplication& app);

// Once the services know the main window and the editor announced it: the
// tablet when the profile enables it, the dimension palette, the word lists
// (not for automated tests, headless or embedded runs, nor once the program
// quits) and the document reactors. Each step is recorded in the system log.
void KrStartMainWindowPeers(CKrApplication& app, QWidget* window);
// Before the editor hears that the main window goes: the word lists and the
// note spell checker (not for automated tests or headless runs).
void KrStopMainWindowWordLists(CKrApplication& app);
// After the services let the main window go: the tablet, the dimension
// palette and the reactors.
void KrStopMainWindowPeers();

// Opens the drawings named at start-up, makes the first new drawing when
// none opened, opens the command channel of `channel` (runs the texts it
// held, installs its native filter), shows the ribbon when the profile
// asks for it, and attaches or opens the sheet sets named.
void KrOpenStartupFiles(CKrApplication& app, CKrApplicationImpl* channel);
