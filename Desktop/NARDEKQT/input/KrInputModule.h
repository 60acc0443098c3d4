#pragma once
// What the user-input subsystem offers the rest of the program besides the
// kernel's user-input interface: the user-input service of a new document.
#include "KrUserIO.h"
#include <memory>

std::unique_ptr<CKrUserIO> CreateKrUserIO(CKrDocument* document);
