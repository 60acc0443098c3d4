#pragma once
// Entry points of the automation server and of the OLE server, which the
// start-up and the shut-down call through these process-wide pointers. An
// empty pointer skips its step; the server module sets them when it is
// part of the program (InstallKrComServer).
struct KrComEntryPoints
{
    void (*registerRunningObject)() = nullptr;
    void (*revokeRunningObject)() = nullptr;
    void (*startOleServer)() = nullptr;
    void (*stopOleServer)() = nullptr;
};

KrComEntryPoints& GetKrComEntryPoints();
