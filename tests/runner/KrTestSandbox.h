#pragma once
// The private folders of one run of a test runner. The runner's main calls
// KrEnterTestSandbox first: it makes a fresh folder, points every per-user
// location into it and starts the program again in that environment, so that
// what reads the environment at process start (static initialisers, the
// user data root) already sees it:
//   HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME, XDG_CACHE_HOME,
//   XDG_RUNTIME_DIR (mode 0700), TMPDIR, the application's user data
//   folder KR_HOLVANE_APPDATA_DIR, MPLCONFIGDIR (where python's
//   plotting library, which DXF libraries load, keeps its cache), and
//   DBUS_SESSION_BUS_ADDRESS (a bus in the runtime folder, where none runs).
// Processes the tests start inherit them, and a runner started inside a
// sandbox (KR_TEST_SANDBOX set, as under a debugger with prepared folders)
// stays in it.
//
// The folder lies in /tmp (or a short TMPDIR) under a short name: local
// socket paths are limited to 107 bytes, and tests make their own folders
// below TMPDIR and XDG_RUNTIME_DIR. It is removed when the run passes; a
// failed run keeps it for inspection (as does KR_TEST_KEEP_SANDBOX=1) and says
// where it is.
#include <string>

// Enters the sandbox: returns in the restarted program, or exits with a
// message when the folders or the restart fail.
void KrEnterTestSandbox(char** argv);
// The run's result: the sandbox is kept when it is not 0.
void KrSetTestSandboxResult(int status);

// Removes a folder and everything below it, whatever the permissions of its
// sub-folders. False when something is left.
bool KrRemoveTree(const std::string& path);
