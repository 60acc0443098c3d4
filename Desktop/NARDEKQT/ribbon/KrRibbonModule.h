#pragma once
// What the ribbon subsystem offers the rest of the program besides the
// kernel's interfaces: the ribbon builder (held by the system services).
#include "KrUI.h"
#include <memory>

std::unique_ptr<CKrRibbonUI> CreateKrRibbonUI();
