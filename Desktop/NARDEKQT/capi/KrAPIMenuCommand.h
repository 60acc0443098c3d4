#pragma once
// The C interface's menu command: one command of the menu-command language
// run by the UI manager.
#include "KrString.h"

// 5100 when the UI manager answered 5100 (a query's answer in `result`),
// else -5001; an empty command is -5001 without asking the manager, and so
// is a program without UI manager.
// The C interface's function table offers it with UTF-16 texts
// (KrAPIFunctionTable::menuCommand).
int KrAPIMenuCommand(const CKrString& command, CKrString& result);
