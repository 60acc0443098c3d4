#pragma once
// What the host-services subsystem offers the rest of the program besides
// the kernel's interfaces: its objects, made here.
#include "KrHostAppServices.h"
#include "KrInterfaces.h"
#include <memory>

// The program's host application services, with every host variable at its
// default.
CKrHostAppServicesPtr CreateKrHostAppServices();
// The format modules (a CKrFormatIO).
std::unique_ptr<CKrIO> CreateKrIO();
// The module handler with no module blocked.
std::unique_ptr<CKrModuleHandler> CreateKrModuleHandler();
