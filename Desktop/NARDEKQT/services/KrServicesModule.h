#pragma once
// What the system-services subsystem offers the layers above it: the
// services object, made with the parts that those layers make.
#include "KrSystemServices.h"
#include "KrString.h"
#include <functional>
#include <memory>

class CKrARX;
class CKrRibbonUI;
class CKrSecurity;
class CKrUI;
class OdEditorReactor;

// The parts of the services that the layers above them make; the services
// own them. A missing part leaves its steps out.
struct CKrSystemServicesParts
{
    using CommandContextMaker = std::function<std::unique_ptr<CKrExecutionContext>(CKrSystemServices*)>;
    using ExtendedApiLoader = std::function<CKrARX*(const CKrString& namePart)>;

    // The UI manager and the ribbon builder.
    std::unique_ptr<CKrUI> ui;
    std::unique_ptr<CKrRibbonUI> ribbonUI;
    // The editor reactor and the grip update reactor, added to the kit's
    // editor by the initialisation and removed by the shut-down.
    std::unique_ptr<OdEditorReactor> editorReactor;
    std::unique_ptr<OdEditorReactor> gripReactor;
    // The trusted-folder check (registered with the kernel while these are
    // the first services made).
    std::unique_ptr<CKrSecurity> security;
    // Makes the command execution context that runs queued input.
    CommandContextMaker makeCommandContext;
    // Loads the extended API module on first use and answers its API object.
    ExtendedApiLoader loadExtendedApi;
    // Asks for the performance-report consent (the product 2 edition asks
    // when the main window is ready).
    std::function<void()> askPerformanceConsent;
};

std::unique_ptr<CKrSystemServices> CreateKrSystemServices(CKrApplication* application,
                                                          CKrSystemServicesParts parts);
