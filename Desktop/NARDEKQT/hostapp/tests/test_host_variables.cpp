#include "KrHostAppServicesImpl.h"
#include "OdEditor.h"
#include "OdRxSystemServices.h"
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
struct Recorder : OdEditorReactor
{
    QStringList events;
    void sysVarWillChange(OdDbDatabase*, const OdString& name) override { events << QStringLiteral("will ") + name; }
    void sysVarChanged(OdDbDatabase*, const OdString& name) override { events << QStringLiteral("changed ") + name; }
};
} // namespace

TEST_CASE("host variables: typed access, checks and change events")
{
    // The kit runs inside the application; a runner of its own starts it here.
    OdStaticRxObject<OdRxSystemServices> kitServices;
    const bool ownKit = !odIsInitialized();
    if (ownKit)
        odInitialize(&kitServices);
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    Recorder recorder;
    OdEditorPtr editor = odedEditor();
    if (editor)
        editor->addReactor(&recorder);

    CHECK(host.getSECURELOAD() == 1);
    host.setSECURELOAD(2);
    CHECK(host.getSECURELOAD() == 2);
    CHECK_THROWS_AS(host.setSECURELOAD(3), OdError_InvalidSysvarValue);
    CHECK(host.getSECURELOAD() == 2);

    host.setOSMODE(host.getOSMODE()); // unchanged: no events
    host.setWSCURRENT(OdString("Drafting"));
    CHECK(host.getWSCURRENT() == "Drafting");
    CHECK(host.GetVariable(OdString("wscurrent"))->getString() == "Drafting");

    QTemporaryDir dir;
    host.setLOGFILEPATH(OdString(dir.path()));
    CHECK_THROWS_AS(host.setLOGFILEPATH(OdString(dir.path() + "/missing")), OdError_InvalidSysvarValue);
    host.setLOGFILEPATH(OdString());

    CHECK_THROWS_AS(host.SetVariable(OdString("OSMODE"), OdResBuf::newRb(kRtString, "x")), OdError_InvalidSysvarValue);
    CHECK_THROWS_AS(host.SetVariable(OdString("NOSUCHVAR"), OdResBuf::newRb(kRtShort, OdInt16(1))), OdError);
    host.SetVariable(OdString("LANGUAGE"), OdResBuf::newRb(kRtShort, OdInt16(3)));
    CHECK(host.getLANGUAGE() == 3);
    CHECK(host.GetVariable(OdString("LANGUAGE"))->restype() == kRtLong);

    REQUIRE(editor);
    {
        editor->removeReactor(&recorder);
        CHECK(recorder.events == QStringList({"will SECURELOAD", "changed SECURELOAD", "will WSCURRENT",
                                               "changed WSCURRENT", "will LOGFILEPATH", "changed LOGFILEPATH",
                                               "will LOGFILEPATH", "changed LOGFILEPATH", "will LANGUAGE",
                                               "changed LANGUAGE"}));
    }
    editor.release();
    if (ownKit)
        odUninitialize();
}
