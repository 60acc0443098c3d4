#pragma once
// Host services that make and read drawings of the program's database
// class, given to the system services for the scope, and the program's
// editor, without the whole start of the kit: new and open documents get
// their drawings, and closing them asks the editor's reactors.
#include "KrDatabaseModule.h"
#include "KrEditor.h"
#include "KrHostAppModule.h"
#include "KrSystemServicesImpl.h"
#include "OdaKit.h"

namespace KrShellTest {

class DrawingHost
{
public:
    explicit DrawingHost(CKrSystemServicesImpl& services) : m_services(services)
    {
        if (m_ownKit)
            odInitialize(&m_kitServices);
        if (m_ownClasses)
            KrRegisterDatabaseClasses();
        OdDbDatabase::desc()->setConstructor(odrxFindClass(OdString("CKrDatabaseImpl"))->constructor());
        m_previousHost = services.GetHostAppServices();
        m_host = CreateKrHostAppServices();
        services.SetHostAppServices(m_host.get());
        m_previousEditor = odedSetEditor(OdEditorPtr(CKrEditor::createObject()));
    }
    ~DrawingHost()
    {
        odedSetEditor(m_previousEditor);
        m_services.SetHostAppServices(m_previousHost.get());
        m_host.release();
        OdDbDatabase::desc()->setConstructor(m_previousConstructor);
        if (m_ownClasses)
            KrUnregisterDatabaseClasses();
        if (m_ownKit)
            odUninitialize();
    }
    DrawingHost(const DrawingHost&) = delete;
    DrawingHost& operator=(const DrawingHost&) = delete;

private:
    CKrSystemServicesImpl& m_services;
    OdStaticRxObject<OdRxSystemServices> m_kitServices;
    const bool m_ownKit = !odIsInitialized();
    const bool m_ownClasses = odrxFindClass(OdString("CKrDatabaseImpl")) == nullptr;
    OdRxClass::Constructor m_previousConstructor = OdDbDatabase::desc()->constructor();
    CKrHostAppServicesPtr m_previousHost;
    CKrHostAppServicesPtr m_host;
    OdEditorPtr m_previousEditor;
};

} // namespace KrShellTest
