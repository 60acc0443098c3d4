/*
 * Holds the state behind a group of start-up and shut-down peers of the application: flags,
 * singletons, document-manager reactors and registered interface pointers. Most start and stop
 * calls change their state first and then report their own name through told, so an observer that
 * looks back sees the new state. The reactors share one base that remembers which manager it
 * joined, and the dynamic-input one also ties trackers to documents. The last two functions keep
 * the last used template in a profile's settings.
 */
#include "KrApplicationPeers.h"
#include "KrDocumentManager.h"
#include "KrDynamicInputTracker.h"
#include "KrProfileManager.h"
#include "KrSettings.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include <QObject>
#include <QPointer>
#include <memory>
#include <mutex>

namespace {
// Guards g_observer alone; the other globals here have no lock of their own.
std::mutex g_observerMutex;
KrApplicationPeerObserver g_observer;

// Copies the observer under the lock and calls it after the lock is released, because the mutex is
// not recursive: an observer that replaced itself through SetKrApplicationPeerObserver would
// otherwise deadlock. An observer that was just replaced may thus still get a call already under
// way.
void told(const char* call)
{
    KrApplicationPeerObserver observer;
    {
        std::lock_guard<std::mutex> lock(g_observerMutex);
        observer = g_observer;
    }
    if (observer)
        observer(call);
}

bool g_eventProcessor = false;
std::unique_ptr<CKrTabletUtils> g_tablet;
CKrSheetSetInterface* g_sheetSets = nullptr;

// A reactor of the document manager that the registration keeps: added to
// the manager of the registered system services, removed from the same one.
class CKrRegisteredReactor : public CKrDocumentManagerReactor
{
public:
    void Register()
    {
        // A second Register must not add the same reactor to the manager twice.
        if (m_manager)
            return;
        if (CKrSystemServices* services = GetKrSystemServices()) {
            m_manager = &services->GetDocumentManager();
            m_manager->AddReactor(this);
        }
        // Set even when there are no services, so IsRegistered tells that registration was
        // requested, not that a manager was joined. As m_manager is still null then, a later
        // Register can join one.
        m_registered = true;
    }
    // Asks IsLive about the remembered pointer before using it, so a manager that is already gone,
    // or was never joined, is skipped.
    void Unregister()
    {
        // The manager outlives the main window, from which the reactors go.
        if (CKrDocumentManager::IsLive(m_manager))
            m_manager->RemoveReactor(this);
        // Forgetting the manager lets a later Register join whichever manager is current by then.
        m_manager = nullptr;
        m_registered = false;
    }
    bool IsRegistered() const { return m_registered; }

private:
    CKrDocumentManager* m_manager = nullptr;
    bool m_registered = false;
};

// Gives each document its dynamic-input tracker for its lifetime.
class CKrDynamicInputReactor : public CKrRegisteredReactor
{
public:
    void DocumentCreated(CKrDocument* document) override { CKrDynamicInputTracker::CreateFor(document, true); }
    void DocumentToBeDestroyed(CKrDocument* document) override { CKrDynamicInputTracker::DestroyFor(document); }
    // A cancelled creation drops the tracker as well, so it does not depend on a destroy
    // notification following.
    void DocumentCreateCanceled(CKrDocument* document) override { CKrDynamicInputTracker::DestroyFor(document); }
};

CKrDynamicInputReactor g_dynamicInput;
// Uses the base as it is, with no callback overridden, so joining and leaving the manager is all
// that this reactor adds.
CKrRegisteredReactor g_objects;
CKrRegisteredReactor g_signatures;
} // namespace

void SetKrApplicationPeerObserver(KrApplicationPeerObserver observer)
{
    std::lock_guard<std::mutex> lock(g_observerMutex);
    // An empty observer turns the reports off, since told tests it before calling.
    g_observer = std::move(observer);
}

void CKrEventProcessor::Init()
{
    g_eventProcessor = true;
    told("CKrEventProcessor::Init");
}

void CKrEventProcessor::Uninit()
{
    g_eventProcessor = false;
    told("CKrEventProcessor::Uninit");
}

bool CKrEventProcessor::IsInitialized()
{
    return g_eventProcessor;
}

// Repeated calls return the same object until Destroy, but each of them is reported to the
// observer.
CKrTabletUtils* CKrTabletUtils::Create()
{
    if (!g_tablet)
        g_tablet.reset(new CKrTabletUtils);
    told("CKrTabletUtils::Create");
    return g_tablet.get();
}

CKrTabletUtils* CKrTabletUtils::Get()
{
    return g_tablet.get();
}

void CKrTabletUtils::Destroy()
{
    // Pointers handed out by Create or Get are invalid from here on, and Get returns null until
    // the next Create.
    g_tablet.reset();
}

void CKrTabletUtils::InitializeTablet(QWidget* window)
{
    m_window = window;
    told("CKrTabletUtils::InitializeTablet");
}

void CKrTabletUtils::UnInitializeTablet()
{
    m_window = nullptr;
    told("CKrTabletUtils::UnInitializeTablet");
}

CKrDimPaleteManager& CKrDimPaleteManager::getInstance()
{
    static CKrDimPaleteManager manager;
    return manager;
}

void CKrDimPaleteManager::Initialize()
{
    m_initialized = true;
    told("CKrDimPaleteManager::Initialize");
}

void CKrDimPaleteManager::UnInitialize()
{
    // Goes through getInstance, so it is the shared manager's flag that is cleared, whichever way
    // the call was made.
    getInstance().m_initialized = false;
    told("CKrDimPaleteManager::UnInitialize");
}

CKrWordThreadConnector& CKrWordThreadConnector::GetInstance()
{
    static CKrWordThreadConnector connector;
    return connector;
}

void CKrWordThreadConnector::signal_Initialize()
{
    m_loaded = true;
    told("CKrWordThreadConnector::signal_Initialize");
}

void CKrWordThreadConnector::signal_unloadWordFromMemory()
{
    // Clears the flag of the shared connector, the one that GetInstance hands out.
    GetInstance().m_loaded = false;
    told("CKrWordThreadConnector::signal_unloadWordFromMemory");
}

void CKrNoteSpell::UnInitialize()
{
    told("CKrNoteSpell::UnInitialize");
}

void CKrDynamicInputDocumentManagerReactor::Create()
{
    // Joining the manager comes before the walk over the open documents, so later documents are
    // covered by the callback and earlier ones by the loop.
    g_dynamicInput.Register();
    // Documents opened before the reactor get theirs now.
    if (CKrSystemServices* services = GetKrSystemServices()) {
        CKrDocumentManager& manager = services->GetDocumentManager();
        for (int i = 0; i < manager.GetDocumentCount(); ++i)
            CKrDynamicInputTracker::CreateFor(manager.GetDocument(i));
    }
    told("CKrDynamicInputDocumentManagerReactor::Create");
}

void CKrDynamicInputDocumentManagerReactor::Destroy()
{
    // Leaves the manager first, so that no document created afterwards gets a tracker once
    // DestroyAll has run.
    g_dynamicInput.Unregister();
    CKrDynamicInputTracker::DestroyAll();
    told("CKrDynamicInputDocumentManagerReactor::Destroy");
}

bool CKrDynamicInputDocumentManagerReactor::Exists()
{
    return g_dynamicInput.IsRegistered();
}

void CKrObjectDocumentManagerReactor::Create()
{
    g_objects.Register();
    told("CKrObjectDocumentManagerReactor::Create");
}

void CKrObjectDocumentManagerReactor::Destroy()
{
    g_objects.Unregister();
    told("CKrObjectDocumentManagerReactor::Destroy");
}

bool CKrObjectDocumentManagerReactor::Exists()
{
    return g_objects.IsRegistered();
}

CKrDigitalSignatureReactor& CKrDigitalSignatureReactor::getInstance()
{
    static CKrDigitalSignatureReactor reactor;
    return reactor;
}

void CKrDigitalSignatureReactor::Initialize()
{
    // The registration state lives in g_signatures and not in the singleton, which is why
    // IsInitialized asks that reactor.
    g_signatures.Register();
    told("CKrDigitalSignatureReactor::Initialize");
}

void CKrDigitalSignatureReactor::UnInitialize()
{
    g_signatures.Unregister();
    told("CKrDigitalSignatureReactor::UnInitialize");
}

bool CKrDigitalSignatureReactor::IsInitialized() const
{
    return g_signatures.IsRegistered();
}

CKrSheetSetInterface* GetKrSheetSetInterface()
{
    return g_sheetSets;
}

void SetKrSheetSetInterface(CKrSheetSetInterface* sheetSets)
{
    // Stores the pointer without taking ownership; the caller passes null before the object goes
    // away.
    g_sheetSets = sheetSets;
}

namespace {
CKrToolPaletteManager* g_toolPalettes = nullptr;
// The handler may go on its own (it is a QObject of the block library).
QPointer<QObject>& blockLibraryHandler()
{
    // QPointer turns null by itself when the QObject is destroyed, so the getter returns null and
    // not a dangling pointer. Being local to the function, it is built on first use and does not
    // depend on the order of static initialisation.
    static QPointer<QObject> handler;
    return handler;
}
} // namespace

CKrToolPaletteManager* GetKrToolPaletteManager()
{
    return g_toolPalettes;
}

void SetKrToolPaletteManager(CKrToolPaletteManager* manager)
{
    g_toolPalettes = manager;
}

QObject* GetBlockLibEventHandlerInterface()
{
    return blockLibraryHandler().data();
}

void SetBlockLibEventHandlerInterface(QObject* handler)
{
    blockLibraryHandler() = handler;
}

namespace {
const char* const kNewDrawingGroup = "NewDrawing";
const char* const kLastTemplateFolder = "LastTemplateFolder";
const char* const kLastTemplateName = "LastTemplateName";
} // namespace

bool GetLastNewFileTemplatePath(CKrProfile* profile, CKrString& folder, CKrString& name)
{
    // Both results are emptied first, so a null profile does not leave the caller's old values in
    // place.
    folder = CKrString();
    name = CKrString();
    if (!profile)
        return false;
    CKrSettings& settings = profile->GetSettings();
    const CKrString group{QLatin1String(kNewDrawingGroup)};
    folder = CKrString(settings.GetVariant(group, CKrString(QLatin1String(kLastTemplateFolder))).toString());
    name = CKrString(settings.GetVariant(group, CKrString(QLatin1String(kLastTemplateName))).toString());
    // Only the name decides the answer: with a stored folder "Templates" and no stored name, the
    // result is false although folder holds "Templates".
    return !name.isEmpty();
}

void SetLastNewFileTemplatePath(CKrProfile* profile, const CKrString& folder, const CKrString& name)
{
    if (!profile)
        return;
    CKrSettings& settings = profile->GetSettings();
    const CKrString group{QLatin1String(kNewDrawingGroup)};
    // Written as plain QString under the same group and keys that GetLastNewFileTemplatePath reads
    // back with toString, so the two functions must change together.
    settings.SetVariant(group, CKrString(QLatin1String(kLastTemplateFolder)), QString(folder));
    settings.SetVariant(group, CKrString(QLatin1String(kLastTemplateName)), QString(name));
}
