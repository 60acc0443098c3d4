// In-place text editing: the editor's answers, the view brought to the text
// and back, the dock panels and the temporary override keys held off while
// it edits (and given back on every way out), the note-editor manager's
// path.
#include "KrApplication.h"
#include "KrInputTestWorld.h"
#include "KrNoteEditorTracker.h"
#include "KrTestSupport.h"
#include "KrUIModel.h"
#include "KrUILiveSide.h"
#include "KrUIStub.h"
#include "KrUserIOImpl.h"
#include "OdDbDrawables.h"
#include "OdGsModule.h"
#include "OdGsView.h"
#include <QKeyEvent>
#include <QUuid>
#include <doctest/doctest.h>
#include <functional>

namespace {
// One key press as plain data. NoteLoop::Run turns it into a QKeyEvent at the moment of delivery,
// so a case can list its keys and copy them freely.
struct NoteKey
{
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};
// The key code stays Key_unknown, so the character travels in the event's text alone.
NoteKey noteChar(const char* text) { return {Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(text)}; }
const NoteKey kNoteEnter{Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")};
// Same key code as kNoteEnter: the modifier and the empty text are what tell the two apart.
const NoteKey kNoteCtrlEnter{Qt::Key_Return, Qt::ControlModifier, QString()};
const NoteKey kNoteEscape{Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")};
const NoteKey kNoteBackspace{Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")};

// The application's input loop as the editor wait sees it: the keys of the
// case go to the editor in order (as the event filter hands them over);
// keys left when nothing ended the wait end it with a cancel.
struct NoteLoopScript
{
    // Run takes keys off the front, so what is left here afterwards was never delivered.
    std::vector<NoteKey> keys;
    // Called once per wait before the first key, so it sees the state the editing set up, with
    // nothing typed yet.
    std::function<void()> duringWait;
    bool throwInLoop = false;
    // Counted first thing in Run, so a wait that then throws counts too; 0 means the loop was
    // never entered.
    int waits = 0;
};

// Works on the application's script by reference, so a case can fill the script after the world is
// built and read the counters afterwards. The expression belongs to the loop itself, so no answer
// carries over from one loop to the next.
class NoteLoop : public CKrInputLoop
{
public:
    explicit NoteLoop(NoteLoopScript& script) : m_script(script) {}
    void SetDocument(CKrDocument*) override {}
    void SetPickOnPress(bool) override {}
    void SetPickOnRelease(bool) override {}
    void SetDelegate(bool on, CKrNoteEditorTracker* tracker) override { m_tracker = on ? tracker : nullptr; }
    int Run() override
    {
        ++m_script.waits;
        if (m_script.duringWait)
            m_script.duringWait();
        // Thrown after the hook and before any key, so the hook has already recorded the state
        // during the wait when the failure comes.
        if (m_script.throwInLoop)
            throw OdError(eInvalidInput);
        bool done = false;
        while (!done && m_tracker && !m_script.keys.empty()) {
            // A copy, because the erase on the next line would leave a reference pointing at the
            // wrong key or at none.
            const NoteKey key = m_script.keys.front();
            m_script.keys.erase(m_script.keys.begin());
            QKeyEvent event(QEvent::KeyPress, key.key, key.modifiers, key.text);
            // The editor reports through the last two arguments: done ends the loop, and the
            // expression holds the answer that GetExpression hands out. The return value plays no
            // part here.
            m_tracker->eventFilter(nullptr, &event, done, m_expression);
        }
        // Also reached when no tracker was set, so Run ends in that case as well instead of
        // waiting forever.
        if (!done)
            m_expression.SetBuffer(OdResBuf::newRb(kRtCancel));
        return 0;
    }
    const CKrCommandExpression& GetExpression() const override { return m_expression; }

private:
    NoteLoopScript& m_script;
    CKrNoteEditorTracker* m_tracker = nullptr;
    CKrCommandExpression m_expression;
};

class NoteApplication : public InputTestApplication
{
public:
    // The lambda keeps this, so the application has to stay at its address while makeLoop can be
    // called. The script is built after the base class but before anyone can ask for a loop.
    NoteApplication() { makeLoop = [this] { return std::make_unique<NoteLoop>(script); }; }
    NoteLoopScript script;
};

// The live keys record the context they are given.
class NoteLiveSide : public CKrUILiveSide
{
public:
    void UpdateActionText(CKrUIToolbarItem&) override {}
    void RebindShortcuts(CKrUIAccelerator&, const QKeySequence&) override {}
    void RemoveShortcuts(const CKrUIAccelerator&, const QKeySequence&) override {}
    void CompleteFunctionKeys() override {}
    QObject* MakeTempOverrideKey(CKrUITempOverrideKey&) override { return new QObject; }
    // Only the context is kept, not the key it was meant for. With the world's two keys, holding
    // both off adds 0, 0 and giving them back adds 1, 1.
    void SetTempOverrideKeyContext(QObject*, int context) override { contexts << context; }
    QList<int> contexts;
};

class NoteUI : public CKrUIStub
{
public:
    CKrUIGroup* GetMainGroup() const override { return main; }
    CKrString CreateUID() override { return CKrString(QUuid::createUuid().toString()); }
    CKrUIGroup* main = nullptr;
};

class NoteServices : public InputTestServices
{
public:
    CKrUI* GetUI() override { return ui; }
    // Keeps the first argument alone: a lock followed by its release reads {true, false}.
    void DisableUserInterface(bool disable, bool, bool, bool) override { locks << disable; }
    CKrUI* ui = nullptr;
    QList<bool> locks;
};

// Both pointers are borrowed from NoteWorld, which owns the view and the request object, and are
// null until its constructor sets them.
class NoteDocument : public InputTestDocument
{
public:
    OdGsView* GetActiveView() const override { return view; }
    CKrUserIO* GetUserIO() const override { return io; }
    OdGsView* view = nullptr;
    CKrUserIO* io = nullptr;
};

// A document with a plan view of 1000 × 800 pixels showing 100 × 80 units
// around the origin, a text "Hi" of height 2 in its model space, two
// temporary override keys in the main group and the application's loop.
struct NoteWorld
{
    // Declared first and so destroyed last: the destructor below puts its services back as the
    // global ones, and they must outlive every other member.
    InputTestWorld input;
    std::shared_ptr<NoteDocument> document = std::make_shared<NoteDocument>();
    NoteServices services;
    NoteUI ui;
    NoteLiveSide live;
    // Installs the live side while the members are being initialised, so it is in place before the
    // main group and its keys are made.
    CKrUILiveSide* oldLive = KrUISetLiveSide(&live);
    NoteApplication application;
    // Read here because the constructor body replaces the global application.
    CKrApplication* oldApplication = GetKrApplication();
    std::unique_ptr<CKrUIGroup> main{NewKrUIGroup(CKrString("MAIN"), CKrString())};
    OdGsDevicePtr device = OdRxObjectImpl<OdGsDevice>::createObject();
    OdGsViewPtr view;
    OdSmartPtr<OdDbText> text = OdRxObjectImpl<OdDbText>::createObject();
    std::unique_ptr<CKrUserIOImpl> io;

    NoteWorld()
    {
        services.host = &input.host;
        services.manager.document = document;
        services.ui = &ui;
        SetKrSystemServices(&services);
        SetKrApplication(&application);
        ui.main = main.get();
        // The number of keys matters: the expected context lists have two entries for each change
        // because there are two keys here.
        for (const char* sequence : {"Shift+E", "Shift+S"}) {
            CKrUITempOverrideKey* key = NewKrUITempOverrideKey(CKrString());
            key->SetKeySequence(QKeySequence(QString::fromLatin1(sequence)));
            REQUIRE(main->GetTempOverrideKeys()->Add(key));
        }
        device->onSize(OdGsDCRect(0, 1000, 0, 800));
        view = device->createView();
        device->addView(view.get());
        // Looks straight down at the origin, so x from -50 to 50 and y from -40 to 40 are visible.
        // 1000 / 100 and 800 / 80 both give 10 pixels per unit, so the field fits the device
        // without distortion.
        view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 100, 80);
        document->view = view.get();
        text->setPosition(OdGePoint3d(1, 1, 0));
        text->setHeight(2.0);
        text->setTextString(OdString("Hi"));
        OdDbObjectPtr space = document->database->getModelSpaceId().openObject(OdDb::kForWrite);
        dynamic_cast<OdDbBlockTableRecord*>(space.get())->appendEntity(text.get());
        io = std::make_unique<CKrUserIOImpl>(document.get());
        document->io = io.get();
        // Drops whatever was recorded during the set-up, so the cases can compare the whole list.
        live.contexts.clear();
    }
    ~NoteWorld()
    {
        // The order matters: the request object goes while the application and services it was
        // made under are still installed, and the main group with its keys goes before the live
        // side is handed back.
        io.reset();
        SetKrApplication(oldApplication);
        SetKrSystemServices(&input.services);
        main.reset();
        KrUISetLiveSide(oldLive);
    }
    // The globals, the document and the services hold addresses of this object's members, which a
    // copy would not take over.
    NoteWorld(const NoteWorld&) = delete;
    NoteWorld& operator=(const NoteWorld&) = delete;

    int edit(int mode = 0) { return io->EditNote(text, mode, 0, nullptr, nullptr, nullptr, false); }
    OdGePoint3d target() const { return view->target(); }
};

// A manager that claims mode 5; its editor ends as the case says.
class NoteManager : public CKrNoteEditorManager
{
public:
    bool HandlesMode(int mode) const override { return mode == 5; }
    void StartEditor(CKrDocument* document, OdDbEntity* entity, int mode, const OdGePlane&, int value, bool flag,
                     void* extra, const std::shared_ptr<CKrNoteEditorConfig>& config) override
    {
        // Logged before the possible throw, so a failed start leaves its entry too. The last two
        // fields are 1 when extra is the address of calls, and when document, entity and config
        // are all non-null.
        calls << QStringLiteral("start %1 %2 %3 %4 %5")
                     .arg(mode)
                     .arg(value)
                     .arg(flag)
                     .arg(extra == &calls)
                     .arg(document != nullptr && entity != nullptr && config != nullptr);
        if (failStart)
            throw OdError(eInvalidInput);
        // The tracker stays alive after EndEditor, which only logs; it goes with the manager or at
        // the next successful start.
        tracker = std::make_unique<CKrNoteEditorTracker>(OdDbEntityPtr(entity), mode, OdGePlane(), flag, value, config);
    }
    CKrNoteEditorTracker* GetEditorTracker() override { return tracker.get(); }
    void EndEditor() override { calls << QStringLiteral("end"); }
    QStringList calls;
    bool failStart = false;
    std::unique_ptr<CKrNoteEditorTracker> tracker;
};

// Puts the previous manager back in its destructor, so a REQUIRE that throws cannot leave a dead
// manager registered.
struct NoteManagerScope
{
    explicit NoteManagerScope(CKrNoteEditorManager* manager) : old(GetKrNoteEditorManager())
    {
        SetKrNoteEditorManager(manager);
    }
    ~NoteManagerScope() { SetKrNoteEditorManager(old); }
    CKrNoteEditorManager* old;
};
} // namespace

TEST_CASE("in-place text editing: the editor's answers, and the keys and panels given back on every way out" *
          kKrRunnerOnly)
{
    struct Row
    {
        const char* name;
        std::vector<NoteKey> keys;
        std::vector<OdResBufPtr> queued;
        bool throwInLoop;
        int result;
        const char* text; // the entity's text afterwards
        const char* echo; // the last line of the command window, or ""
    };
    // In the first row "Hi" becomes "Hi!", then "Hi!x", and the backspace takes the x off again
    // before Enter accepts. In the second the typed x is discarded with the Escape.
    const Row rows[] = {
        {"typed text and Enter", {noteChar("!"), noteChar("x"), kNoteBackspace, kNoteEnter}, {}, false, 5100, "Hi!", ""},
        {"Escape", {noteChar("x"), kNoteEscape}, {}, false, -5002, "Hi", "*Cancel*\n"},
        {"a point queued by a script", {}, {OdResBuf::newRb(kRt3dPoint, OdGePoint3d(50, 50, 0))}, false, 5000, "Hi", ""},
        {"an error queued", {}, {OdResBuf::newRb(kRtError)}, false, -5001, "Hi", "*Error*\n"},
        {"the wait fails with the kit's error", {}, {}, true, -5001, "Hi", ""},
    };
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        NoteWorld world;
        world.application.script.keys = row.keys;
        world.application.script.throwInLoop = row.throwInLoop;
        for (const OdResBufPtr& answer : row.queued)
            world.services.script.answers << answer;
        // Set inside the wait and checked after it, because by then the keys and panels have
        // already been given back.
        bool keysHeldOff = false, panelsLocked = false, requestAsked = false;
        world.application.script.duringWait = [&] {
            keysHeldOff = world.live.contexts == QList<int>({0, 0});
            panelsLocked = world.services.locks == QList<bool>({true});
            requestAsked = world.io->IsPending();
        };
        CHECK(world.edit() == row.result);
        CHECK(QString(world.text->textString()).toStdString() == row.text);
        // An empty echo means the command window is not looked at, not that it must be empty.
        if (*row.echo)
            CHECK(world.services.commandWindow.last().toStdString() == row.echo);
        // What the editing changed is back, whichever way it ended.
        CHECK(world.live.contexts == QList<int>({0, 0, 1, 1}));
        CHECK(world.services.locks == QList<bool>({true, false}));
        CHECK_FALSE(world.io->IsPending());
        CHECK(world.document->editor == nullptr);
        // The flags are set by duringWait alone, so only rows that leave the answer to the loop
        // are held to them. The throwing row is one of these, as the hook runs before the throw.
        if (row.queued.empty()) {
            CHECK(keysHeldOff);
            CHECK(panelsLocked);
            CHECK(requestAsked);
        }
    }

    // doctest runs the whole body again for each subcase, so the table above is worked through on
    // every pass.
    SUBCASE("without a drawing nothing is edited: an error, no request, nothing locked")
    {
        NoteWorld world;
        world.document->database.release();
        CHECK(world.edit() == -5001);
        CHECK(world.io->EditNoteWithConfig(world.text, nullptr, 0, nullptr, nullptr, nullptr, false) == -5001);
        CHECK_FALSE(world.io->IsPending());
        CHECK(world.services.locks.isEmpty());
        CHECK(world.live.contexts.isEmpty());
        CHECK(world.application.script.waits == 0);
    }
    SUBCASE("a multi-line configuration starts a paragraph on Enter and ends on Ctrl+Enter")
    {
        NoteWorld world;
        OdSmartPtr<OdDbMText> note = OdRxObjectImpl<OdDbMText>::createObject();
        note->setContents(OdString("a"));
        auto config = std::make_shared<CKrNoteEditorConfig>();
        config->multiLine = true;
        // With multiLine set, the first Enter must not end the wait: "a" grows to "ab", then a
        // paragraph break (\P in the contents), then "c", and Ctrl+Enter accepts.
        world.application.script.keys = {noteChar("b"), kNoteEnter, noteChar("c"), kNoteCtrlEnter};
        CHECK(world.io->EditNoteWithConfig(note, config, 0, nullptr, nullptr, nullptr, false) == 5100);
        CHECK(QString(note->contents()) == QStringLiteral("ab\\Pc"));
    }
}

TEST_CASE("in-place text editing: an off-screen text is brought into view and the view goes back" * kKrRunnerOnly)
{
    SUBCASE("a text on screen leaves the view alone")
    {
        NoteWorld world;
        OdGePoint3d during;
        world.application.script.duringWait = [&] { during = world.target(); };
        world.application.script.keys = {kNoteEnter};
        CHECK(world.edit() == 5100);
        CHECK(during == OdGePoint3d(0, 0, 0));
        CHECK(world.view->fieldWidth() == doctest::Approx(100));
    }
    struct Row
    {
        const char* name;
        int mode;
        bool withConfig;
        bool userPans;
        bool fitted;
        double targetX; // afterwards
    };
    // In the second row the view is fitted around x = 500 and the pan adds 10, hence 510; the
    // other rows end at the origin they started from.
    const Row rows[] = {
        {"EditNote fits, then goes back", 0, false, false, true, 0.0},
        {"EditNote keeps a view the user panned", 0, false, true, true, 510.0},
        {"mode 3 never moves the view", 3, false, false, false, 0.0},
        {"with a configuration the view goes back in any case", 0, true, true, true, 0.0},
    };
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        NoteWorld world;
        world.text->setPosition(OdGePoint3d(500, 0, 0)); // far right of the 100 units shown
        OdGePoint3d during;
        double fieldDuring = 0.0;
        world.application.script.duringWait = [&] {
            // Read before the pan below, so these hold the fitted view and not the user's change
            // to it.
            during = world.target();
            fieldDuring = world.view->fieldWidth();
            if (row.userPans)
                world.view->pan(OdGeVector3d(10, 0, 0));
        };
        world.application.script.keys = {kNoteEnter};
        // withConfig picks the method; the configuration passed is null, and row.mode is not used
        // on that path.
        const int result = row.withConfig
                               ? world.io->EditNoteWithConfig(world.text, nullptr, 0, nullptr, nullptr, nullptr, false)
                               : world.edit(row.mode);
        CHECK(result == 5100);
        if (row.fitted) {
            // The text's box is in the middle of the view, shown at half
            // the size (the field twice the box's).
            OdGeExtents3d box;
            REQUIRE(world.text->getGeomExtents(box) == eOk);
            // The tolerance is relative: 0.01 allows about 5 units near 500, far less than the
            // distance from the old target.
            CHECK(during.x == doctest::Approx((box.minPoint().x + box.maxPoint().x) / 2).epsilon(0.01));
            CHECK(fieldDuring < 100.0);
        } else {
            CHECK(during == OdGePoint3d(0, 0, 0));
        }
        // Near 510 the tolerance is about 25 units, which absorbs the text's own width; near 0 it
        // is only about 0.05, so a view that should go back must really be back.
        CHECK(world.target().x == doctest::Approx(row.targetX).epsilon(0.05));
    }
}

TEST_CASE("in-place text editing through the note-editor manager" * kKrRunnerOnly)
{
    NoteWorld world;
    NoteManager manager;
    // Declared after the manager and so destroyed before it: the manager is unregistered while it
    // still exists.
    const NoteManagerScope registered(&manager);

    SUBCASE("a mode the manager claims goes to it with the caller's arguments")
    {
        world.application.script.keys = {noteChar("!"), kNoteEnter};
        // No configuration is passed in, yet the last 1 in the expected entry requires the manager
        // to receive one.
        CHECK(world.io->EditNote(world.text, 5, 7, &manager.calls, nullptr, nullptr, true) == 5100);
        CHECK(manager.calls == QStringList({"start 5 7 1 1 1", "end"}));
        CHECK(QString(world.text->textString()) == QStringLiteral("Hi!"));
        CHECK(world.live.contexts == QList<int>({0, 0, 1, 1}));
        CHECK(world.services.locks == QList<bool>({true, false}));
    }
    SUBCASE("a failed start ends with an error, the editor closed and the keys given back")
    {
        manager.failStart = true;
        CHECK(world.io->EditNote(world.text, 5, 0, nullptr, nullptr, nullptr, false) == -5001);
        // The "start" entry is there as well, logged before the throw, so the last entry is the
        // one that shows the editor was closed.
        CHECK(manager.calls.last() == QStringLiteral("end"));
        CHECK(world.live.contexts == QList<int>({0, 0, 1, 1}));
        CHECK(world.services.locks == QList<bool>({true, false}));
        CHECK_FALSE(world.io->IsPending());
        CHECK(world.application.script.waits == 0);
    }
    SUBCASE("a point ends the manager's editing with 5000")
    {
        world.services.script.answers << OdResBuf::newRb(kRt3dPoint, OdGePoint3d(1, 1, 0));
        CHECK(world.io->EditNote(world.text, 5, 0, nullptr, nullptr, nullptr, false) == 5000);
    }
    SUBCASE("a mode it does not claim is edited by the module's own editor")
    {
        world.application.script.keys = {kNoteEnter};
        CHECK(world.edit(0) == 5100);
        CHECK(manager.calls.isEmpty());
    }
    SUBCASE("without a drawing the manager is not asked")
    {
        world.document->database.release();
        // Mode 5 is one the manager claims, so only the missing database can account for its empty
        // call list.
        CHECK(world.io->RunNoteEditor(world.text, 5, 0, nullptr, nullptr, nullptr, false) == -5001);
        CHECK(manager.calls.isEmpty());
        CHECK_FALSE(world.io->IsPending());
    }
}
