#pragma once
// The C interface's menu command: one command of the menu-command language
// run by the UI manager.
#include "KrString.h"

// 5100 when the UI manager answered 5100 (a query's answer in `result`),
// else -5001; an empty command is -5001 without asking the manager, and so
// is a program without UI manager.
// TODO(capi): the C interface's function table calls it as its menu-command
// function.
int KrAPIMenuCommand(const CKrString& command, CKrString& result);
