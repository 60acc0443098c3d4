/*
 * Lets a case call the interface's screen functions and then read what reached the frame, the
 * status bar, the device and the host. Screen is the entry point: it installs itself as the system
 * services through its base, makes its document the active one and attaches the interface object.
 * Calls then flow from that object through the services or the document to the fixtures, which
 * answer from plain fields and note what they are told in logs, counters and lists.
 */
#pragma once
// Fixtures of the screen, colour and file-dialog cases of the C interface:
// host services that keep the variables they are given, a main frame with
// a status bar that records what it is told, a display device with a
// background, and a document that has them and an input point manager.
#include "KrCApiTestSupport.h"
#include "KrDisplayDevice.h"
#include "KrHostAppServices.h"
#include "KrInputPointManagerStub.h"
#include "KrMainFrameStub.h"
#include <QMap>
#include <QStringList>
#include <memory>

namespace KrCApiScreenTest {

// Host services whose GetVariable and SetVariable keep values by name; the
// program's pairs answer defaults.
struct Host : CKrHostAppServices
{
// These typed pairs are not linked to the values map: a setter drops its value, and a later getter
// still answers T().
#define KR_SCREEN_FAKE_PAIR_PUBLIC(NAME, T)    \
    T get##NAME() const override { return T(); } \
    void set##NAME(OdHostVarParam<T>) override {}
#define KR_SCREEN_FAKE_PAIR_HIDDEN(NAME, T)
#define KR_SCREEN_FAKE_PAIR(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS) KR_SCREEN_FAKE_PAIR_##ACCESS(NAME, T)
    KR_HOST_VARIABLES_PROGRAM(KR_SCREEN_FAKE_PAIR)
#undef KR_SCREEN_FAKE_PAIR
#undef KR_SCREEN_FAKE_PAIR_HIDDEN
#undef KR_SCREEN_FAKE_PAIR_PUBLIC

    bool GetMappedFontName(const CKrString&, CKrString&, bool) override { return false; }
    CKrString GetSettingsKey(const CKrString& name) const override { return name; }
    void LoadVariables(CKrSettings*) override {}
    void SaveVariables(CKrSettings*) override {}
    void InitVariableDefaults() override {}
    void PrintMessage(const OdString&) override {}
    bool ReplayVariableUndo(OdInt16, OdDbDwgFiler*) override { return false; }
    bool HasVariable(const OdString& name) const override { return values.contains(QString(name)); }
    OdResBufPtr GetVariable(const OdString& name) const override
    {
        // Checked first because QMap would answer a missing name with a null pointer, while
        // callers are to see the error eKeyNotFound.
        if (!values.contains(QString(name)))
            throw OdError(eKeyNotFound);
        return values.value(QString(name));
    }
    void SetVariable(const OdString& name, const OdResBufPtr& value) override
    {
        // Adds the name if it is new, so HasVariable is true from then on. The map keeps the smart
        // pointer and not a copy of the record. The log gains an entry for each call, even when
        // the same name is set again.
        values[QString(name)] = value;
        log << QString(name);
    }
    QStringList VariableNames() const override { return values.keys(); }
    int VariableKind(const char*) const override { return 0; }

    QMap<QString, OdResBufPtr> values;
    QStringList log;
};

struct StatusBar : CKrStatusBar
{
    void BeginProgress(const CKrString& caption) override { log << QStringLiteral("begin ") + QString(caption); }
    void EndProgress() override { log << QStringLiteral("end"); }
    void SetProgress(double percent) override { log << QStringLiteral("progress %1").arg(percent); }
    void SetText(const CKrString& text, bool left) override
    {
        log << QStringLiteral("text %1 %2").arg(QString(text)).arg(left);
    }
    QStringList log;
};

// Keeps a log of its own beside the bar's, so the order between a frame call and a status bar call
// cannot be read from them.
struct MainFrame : CKrMainFrameStub
{
    CKrStatusBar* GetStatusBar() override { return &bar; }
    bool IsCommandLineFocused() const override { return focused; }
    void ClearCommandHistory() override { log << QStringLiteral("clear"); }
    void ShowSecondCommandWindow(bool show) override { log << QStringLiteral("second %1").arg(show); }
    StatusBar bar;
    bool focused = false;
    QStringList log;
};

struct Device : CKrDisplayDeviceBase
{
    bool isViewportNumberAdded(OdInt16) const override { return false; }
    // Counted and not drawn, so a case can tell one refresh from two; Regenerate keeps the ids in
    // the order they came, repeats included.
    void Update() override { ++updates; }
    void Rebuild() override {}
    void Regenerate(const OdDbObjectId& id) override { regenerated.push_back(id); }
    void DropLayout(const OdDbObjectId&) override {}
    void SetCurrentLayout(const OdDbObjectId&) override {}
    OdDbObjectId GetCurrentLayout() const override { return OdDbObjectId(); }
    void RenderToImage(QImage&) override {}
    OdUInt32 GetBackgroundColor() const override { return background; }
    OdUInt32 background = 0xFF102030;
    int updates = 0;
    std::vector<OdDbObjectId> regenerated;
};

struct ScreenDocument : KrCApiTest::ApiDocument
{
    CKrInputPointManager* GetInputPointManager() const override { return &points; }
    CKrDisplayDeviceBase* GetDevice() const override { return &device; }
    OdGsView* GetActiveView() const override { return view; }
    // Mutable because the const getters hand out pointers through which the caller may change
    // these members.
    mutable CKrInputPointManagerStub points;
    mutable Device device;
    OdGsView* view = nullptr;
};

// Services with the host, the main frame and a screen document as the
// active one, its interface object attached.
struct Screen : KrCApiTest::ActiveDocument
{
    // The base is built first, with no document, and installs the services; the active document
    // can be set only here, once this class's own members exist.
    Screen()
    {
        database = OdRxObjectImpl<KrCApiTest::ApiDatabase>::createObject();
        database->initialize(OdDb::kEnglish);
        document->database = database;
        document->api = &api;
        manager.document = document;
        api.SetDocument(document.get());
    }
    // Detaches the interface object while the document and drawing are still there. The base's
    // destructor restores the earlier services afterwards, when these members are gone.
    ~Screen() override { api.SetDocument(nullptr); }
    CKrHostAppServices* GetHostAppServices() const override { return const_cast<Host*>(&host); }
    // Clearing withFrame makes the application look as if it had no main window, for cases about a
    // missing frame.
    CKrMainFrame* GetMainFrame() const override { return withFrame ? const_cast<MainFrame*>(&frame) : nullptr; }
    int Errno() const { return database->errorNumber; }

    Host host;
    MainFrame frame;
    bool withFrame = true;
    std::shared_ptr<ScreenDocument> document = std::make_shared<ScreenDocument>();
    OdSmartPtr<KrCApiTest::ApiDatabase> database;
    CHvtWrapper api;
};

} // namespace KrCApiScreenTest
