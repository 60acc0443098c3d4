#pragma once
// What the UI-manager subsystem offers the rest of the program besides the
// kernel's interfaces: the UI manager (held by the system services).
#include "KrUI.h"
#include <memory>

std::unique_ptr<CKrUI> CreateKrUI();
