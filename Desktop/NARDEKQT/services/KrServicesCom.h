#pragma once
// Entry points of the automation server and of the OLE server, which the
// start-up and the shut-down call through these process-wide pointers. An
// empty pointer skips its step; the server module sets them when it is
// part of the program (InstallKrComServer).
struct IDispatch;

struct KrComEntryPoints
{
    // Makes the process-wide automation application and registers it as
    // the running application (at the end of the start-up), and undoes
    // that (at shut-down, after the OLE server has stopped).
    void (*registerAutomationServer)() = nullptr;
    void (*revokeAutomationServer)() = nullptr;
    // The automation application's IDispatch with a reference for the
    // caller, or null.
    IDispatch* (*getApplicationDispatch)() = nullptr;
    void (*startOleServer)() = nullptr;
    void (*stopOleServer)() = nullptr;
    // Offers the automation objects to other processes (once the
    // application object exists, before the event loop runs).
    void (*startAutomationBridge)() = nullptr;
};

KrComEntryPoints& GetKrComEntryPoints();
