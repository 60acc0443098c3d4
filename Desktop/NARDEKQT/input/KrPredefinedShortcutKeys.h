#pragma once
// What the fixed function keys do (unless the user's customization binds
// them): F1 help, F2 the floating command window, F3 running object snaps,
// F4 tablet mode, F5 the next isometric plane, F6 dynamic UCS, F7 grid,
// F8 ortho, F9 snap, F10 polar tracking, F11 object-snap tracking, F12
// dynamic input.

// Runs the function of the key (Qt::Key_F1 to Qt::Key_F12).
void KrRunPredefinedShortcut(int key);

// Makes the kernel's fixed-key shortcuts run KrRunPredefinedShortcut
// (idempotent), and lets go of it again.
void KrRegisterPredefinedShortcutKeys();
void KrUnregisterPredefinedShortcutKeys();
