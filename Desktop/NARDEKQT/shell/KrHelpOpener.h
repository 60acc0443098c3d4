#pragma once
// Help in a run with a window: the kernel's help service hands each request
// to the desktop, which shows the help file in its viewer for that kind of
// document. The desktop cannot go to a topic inside the file: the file
// opens at its start.
#include "KrHelp.h"

// Opens the request's file. False (nothing opened) for an empty name, a
// file that does not exist, a folder, and a file that is a program or a
// desktop launcher: a help file comes from settings and programs alike,
// and is only ever read.
bool KrOpenHelpRequest(const CKrHelp::Request& request, QWidget* parent);

// Registers KrOpenHelpRequest as the help service's opener.
void KrRegisterHelpOpener();
