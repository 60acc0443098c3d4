#pragma once
// The automation server's module: the process's COM life cycle. It counts
// the server locks (every live automation object holds one; a process
// started for embedding ends when the last one goes), writes and removes
// the server's registry entries (the registration switches), and registers
// the class objects of the three creatable classes (AcadApplication,
// AcadLayerStateManager, AcadSecurityParams) before the application's main
// runs.
//
// The process entry, in velmc's main:
//
//   return KrComRunServer(argc, argv, &KrMain);
//
// A registration switch ("-" or "/" and one of "UnregServer", "RegServer",
// "UnregServerPerUser", "RegServerPerUser", in any letter case, as an
// argument of its own) is handled and ends the process without a window:
// exit status 0 for success, 1 for a failure, whose HRESULT goes to stderr
// as "0x%08X". "RegServer" writes below the machine root's classes
// (Software\Classes; only root may write the machine's registry file),
// "RegServerPerUser" below the user root's. Each also writes, for every
// class with a class object, the session bus's activation file
// "org.velm.velmc.Class.C<class id>.service" (Exec: the program's absolute
// path and "/Embedding"): "RegServerPerUser" into
// "$XDG_DATA_HOME/dbus-1/services", "RegServer" into the services folder of
// the first of $XDG_DATA_DIRS (root only); the unregister switches remove
// them.
#include "KrComAtl.h"
#include "KrComRegistrar.h"
#include <QString>
#include <QStringList>
#include <vector>

class CKrCOMModule : public CAtlModule
{
public:
    // The program's module (installed by KrComRunServer).
    static CKrCOMModule& Instance();

    // When the count comes to 0 in a process started for embedding, the
    // program ends (KrComEndEmbedding; queued: only when the count is
    // still 0 then).
    LONG Unlock() override;

    // The replacements of the server's registrar scripts.
    HRESULT AddCommonRGSReplacements(KrComRegistrar& registrar) const;

    // The registration switches' work for the program file at modulePath.
    HRESULT RegisterServer(bool perUser, const QString& modulePath) const;
    HRESULT UnregisterServer(bool perUser, const QString& modulePath) const;
    // What the first start does in place of an installer: when neither the
    // user nor the machine has the server registered (neither the
    // application's class id nor the type library), the registration of
    // "RegServerPerUser" for the program file at modulePath. A
    // registration that exists, whatever it names, is kept. S_FALSE when
    // one existed, else the registration's result.
    HRESULT RegisterForUserWhenUnregistered(const QString& modulePath) const;

    // The class objects of the creatable classes: registered single use
    // and suspended, then resumed (when resuming fails they are revoked);
    // revoked in map order, stopping at the first failure.
    HRESULT RegisterClassObjects();
    HRESULT RevokeClassObjects();
    // The class ids whose class objects are registered.
    std::vector<CLSID> ClassObjectIds() const;

private:
    DWORD m_classCookies[3] = {};
    CLSID m_classIds[3] = {};
};

// The folder of the session bus's activation files of the user
// (perUser) or of the machine.
QString KrComBusServiceFolder(bool perUser);

// Whether the program was started for embedding (by a client, through COM).
bool KrComStartedForEmbedding();

// The end of a program started for embedding once its last client has gone
// (the lock count came to 0, or the bridge saw the last client let go),
// on the next pass of the event loop: at once, the drawings' changes given
// up, when the user cannot have seen them (the main window is hidden or
// minimised) or there are none; otherwise through the main window's close,
// which asks the user about each changed drawing as the user's own close
// does. Once per run.
void KrComEndEmbedding();

enum class KrComRegistrationSwitch
{
    kNone,
    kUnregServer,
    kRegServer,
    kUnregServerPerUser,
    kRegServerPerUser,
};

// The first registration switch among the arguments (the program's name
// not included).
KrComRegistrationSwitch KrComFindRegistrationSwitch(const QStringList& arguments);

// The work of a switch, for the program file at modulePath.
HRESULT KrComHandleRegistrationSwitch(KrComRegistrationSwitch which, const QString& modulePath);

// The process entry: a registration switch is handled (its exit status
// answered); otherwise the module is installed, the class objects are
// registered and main runs with the arguments as given.
int KrComRunServer(int argc, char** argv, int (*main)(int, char**));
