// The command library's controls and queries, on their own.
#include "KrUIControls.h"
#include "OdDbObject.h"
#include <doctest/doctest.h>

TEST_CASE("a control disables itself while a command runs only when told to")
{
    // The third argument makes it the redo control; the two null ones leave it without a
    // definition, which the trigger at the end relies on.
    CKrUndoRedoControl redo(nullptr, nullptr, true);
    CHECK(redo.IsRedo());
    redo.OnCommandRunning(true);
    CHECK(redo.isEnabled());
    redo.SetDisabledOnCommand(true);
    redo.OnCommandRunning(true);
    CHECK_FALSE(redo.isEnabled());
    redo.OnCommandRunning(false);
    CHECK(redo.isEnabled());
    redo.trigger(); // without definition nothing runs
}

TEST_CASE("group and table queries answer false until a handler is registered")
{
    // One object serves both interfaces, so it is registered twice, once with each class.
    struct Handler : CKrGroupHandler, CKrTableUtils
    {
        bool CanGroup(CKrDocument*) const override { return true; }
        bool CanUngroup(CKrDocument*) const override { return false; }
        bool SheetListTableMenuVisible(const OdDbObjectId&, int r0, int c0, int, int) const override
        {
            // Only the first row and column decide, so the call with 0, 0, 3, 2 below is answered
            // with true.
            return r0 == 0 && c0 == 0;
        }
        bool TableHasDataLink(const OdDbObjectId&, int r0, int, int, int) const override { return r0 == -1; }
    } handler;
    const OdDbObjectId table;
    CHECK_FALSE(CKrGroupHandler::canGroup(nullptr));
    // The same arguments give true once the handler is registered, so false here can only come
    // from its absence.
    CHECK_FALSE(CKrTableUtils::HasDataLink(table, -1, -1, -1, -1));
    CKrGroupHandler::Register(&handler);
    CKrTableUtils::Register(&handler);
    CHECK(CKrGroupHandler::canGroup(nullptr));
    CHECK_FALSE(CKrGroupHandler::canUngroup(nullptr));
    CHECK(CKrTableUtils::IsSheetListTableMenuVisible(table, 0, 0, 3, 2));
    CHECK(CKrTableUtils::HasDataLink(table, -1, -1, -1, -1));
    // The handler is a local object held by address; both registrations are cleared before it goes
    // out of scope.
    CKrGroupHandler::Register(nullptr);
    CKrTableUtils::Register(nullptr);
    CHECK_FALSE(CKrGroupHandler::canGroup(nullptr));
}

// --- the bound control's protocol -------------------------------------------------------------------

#include "KrDocumentManagerStub.h"
#include "KrDocumentStub.h"
#include "KrSystemServicesStub.h"
#include "KrTestSupport.h"
#include "KrUserIOStub.h"
#include "OdEdCommandStack.h"
#include <QCoreApplication>
#include <QPushButton>
#include <algorithm>
#include <vector>

namespace KrUIControlTest {
// Keeps its reactors and hands its events to them, as the program's do.
struct Input : CKrUserIOStub
{
    std::vector<CKrInputContextReactor*> reactors;
    void AddInputContextReactor(CKrInputContextReactor* r) override { reactors.push_back(r); }
    void RemoveInputContextReactor(CKrInputContextReactor* r) override
    {
        // Removes every entry equal to r and does nothing when there is none, so removing twice is
        // harmless.
        reactors.erase(std::remove(reactors.begin(), reactors.end(), r), reactors.end());
    }
    void FireEndQuiescentState() override
    {
        // Goes through a copy, because a reactor may add or remove itself while it is being told,
        // which would invalidate the iterators of the original vector.
        for (CKrInputContextReactor* r : std::vector<CKrInputContextReactor*>(reactors))
            r->endQuiescentState(nullptr);
    }
};

struct Document : CKrDocumentStub
{
    OdDbDatabasePtr database = OdRxObjectImpl<OdDbDatabase>::createObject();
    // Mutable because GetUserIO is const but has to hand out a pointer through which reactors are
    // added.
    mutable Input input;
    OdDbDatabasePtr GetDatabase() const override { return database; }
    CKrUserIO* GetUserIO() const override { return &input; }
};

struct Documents : CKrDocumentManagerStub
{
    // Kept as plain pointers, so a control that failed to remove itself would still be found here
    // after its end.
    std::vector<CKrDocumentManagerReactor*> reactors;
    void AddReactor(CKrDocumentManagerReactor* r) override { reactors.push_back(r); }
    void RemoveReactor(CKrDocumentManagerReactor* r) override
    {
        reactors.erase(std::remove(reactors.begin(), reactors.end(), r), reactors.end());
    }
    bool HasReactor(CKrDocumentManagerReactor* r) const override
    {
        return std::find(reactors.begin(), reactors.end(), r) != reactors.end();
    }
};

struct Services : CKrSystemServicesStub
{
    Documents documents;
    CKrDocumentManager& GetDocumentManager() override { return documents; }
};

// Installs services with one active document for the length of a test. The member previous is
// initialised before the constructor body replaces the global, and the destructor body runs before
// the members are destroyed, so the global never points at dead services. Declare a Scope before
// the controls of a test: they are then destroyed first, while the services they must leave still
// exist.
struct Scope
{
    Services services;
    CKrSystemServices* previous = GetKrSystemServices();
    std::shared_ptr<Document> document = std::make_shared<Document>();
    Scope()
    {
        services.documents.document = document;
        SetKrSystemServices(&services);
    }
    ~Scope() { SetKrSystemServices(previous); }
};

// A control on a push button that counts its refreshes.
struct Control : QPushButton, CKrUIControl
{
    // With follow set the control registers with the document manager and the input service right
    // away; without it, registration waits until SetDisabledOnCommand(true).
    explicit Control(bool follow = true) : CKrUIControl(nullptr, follow) {}
    QObject* GetQObject() const override { return const_cast<Control*>(this); }
    void UpdateInternal() override
    {
        // Counts just the refreshes that come through UpdateInternal; a direct call of Update, as
        // the tests make to start from a valid state, is not counted.
        ++refreshes;
        Update();
    }
    int refreshes = 0;
};

struct Command : OdEdCommand
{
    const OdString groupName() const override { return OdString("TEST"); }
    const OdString globalName() const override { return OdString("UICONTROLTEST"); }
    // Records the control's state in the middle of the command, since the control is enabled again
    // by the time executeCommand returns.
    void execute(OdEdCommandContext*) override { enabledWhileRunning = control && control->isEnabled(); }
    Control* control = nullptr;
    // Starts as true, so a false after the run shows that execute was really reached.
    bool enabledWhileRunning = true;
};
} // namespace KrUIControlTest

TEST_CASE("a bound control's events invalidate it and lead to one refresh")
{
    using namespace KrUIControlTest;
    Scope scope;
    Control control;
    REQUIRE(control.IsRegistered());
    CHECK(scope.services.documents.HasReactor(&control));
    CHECK(scope.document->input.reactors.size() == 1);

    // Three rows call the control's handler directly; headerSysVarChanged and endQuiescentState go
    // through the database and the input service, and so also prove that the control is registered
    // there.
    const std::vector<std::pair<const char*, std::function<void()>>> events = {
        {"objectModified", [&] { control.objectModified(scope.document->database.get(), nullptr); }},
        {"headerSysVarChanged", [&] { scope.document->database->fireHeaderSysVarChanged(OdString("CLAYER")); }},
        {"DocumentActivated", [&] { control.DocumentActivated(scope.document.get()); }},
        {"OnSelectionEnded", [&] { control.OnSelectionEnded(); }},
        {"endQuiescentState", [&] { scope.document->input.FireEndQuiescentState(); }},
    };
    for (const auto& [name, fire] : events) {
        CAPTURE(name);
        // Makes the control valid first, so that its invalid state after the firing is the work of
        // this event.
        control.Update();
        REQUIRE(control.IsValid());
        control.refreshes = 0;
        // Three firings must end in one refresh: each leaves the control invalid, but the refresh
        // is posted and runs only in processEvents, which is why the counter is still 0 before it.
        fire();
        fire();
        fire();
        CHECK_FALSE(control.IsValid());
        CHECK(control.refreshes == 0);
        QCoreApplication::processEvents();
        CHECK(control.refreshes == 1);
        CHECK(control.IsValid());
    }

    // A refresh posted while the control's signals are blocked waits for
    // the next one.
    control.refreshes = 0;
    control.blockSignals(true);
    // The refresh comes up in the event loop while the signals are blocked and is passed over.
    // Unblocking does not bring it back, so a second Invalidate is needed below.
    control.Invalidate();
    QCoreApplication::processEvents();
    CHECK(control.refreshes == 0);
    control.blockSignals(false);
    control.Invalidate();
    QCoreApplication::processEvents();
    CHECK(control.refreshes == 1);
}

TEST_CASE("a bound control that goes leaves no notifier pointing at it" *
          KrRunnerOnly("it runs a command of its own through the running program's command stack"))
{
    using namespace KrUIControlTest;
    Scope scope;
    // Held by pointer so that it can be destroyed in the middle of the test, with the scope and
    // its notifiers still alive.
    auto control = std::make_unique<Control>();
    // Makes the control follow commands as well, so the command run further down would reach it if
    // it were still registered.
    control->SetDisabledOnCommand(true);
    control->Invalidate(); // a refresh is posted for it
    control.reset();
    CHECK(scope.services.documents.reactors.empty());
    CHECK(scope.document->input.reactors.empty());
    // Every notifier fires after the control went; nothing reaches it.
    scope.document->input.FireEndQuiescentState();
    scope.document->database->fireHeaderSysVarChanged(OdString("CLAYER"));
    OdStaticRxObject<Command> command;
    odedRegCmds()->executeCommand(&command, nullptr);
    // Delivers what is still posted; the refresh asked for before the reset must not run on the
    // destroyed control.
    QCoreApplication::processEvents();

    // A document that goes first takes the control's input registration.
    Control kept;
    CHECK(scope.document->input.reactors.size() == 1);
    // Called by hand in place of a closing document. The control is destroyed later, when its
    // input registration is already gone.
    kept.DocumentToBeDestroyed(scope.document.get());
    CHECK(scope.document->input.reactors.empty());
}

TEST_CASE("a bound control told so is disabled while a command runs" *
          KrRunnerOnly("it runs a command of its own through the running program's command stack"))
{
    using namespace KrUIControlTest;
    Scope scope;
    Control control(false);
    CHECK_FALSE(control.IsRegistered());
    OdStaticRxObject<Command> command;
    command.control = &control;
    odedRegCmds()->executeCommand(&command, nullptr);
    // The first run is the comparison: until it is told otherwise, the control stays enabled
    // during a command.
    CHECK(command.enabledWhileRunning);
    // Turning the switch on also registers a control that was made without following, as it could
    // not hear of commands otherwise.
    control.SetDisabledOnCommand(true);
    CHECK(control.IsRegistered());
    odedRegCmds()->executeCommand(&command, nullptr);
    CHECK_FALSE(command.enabledWhileRunning);
    CHECK(control.isEnabled());
    CHECK(control.GetKrDatabase() == scope.document->database.get());
}

// --- the unit field -----------------------------------------------------------------------------------

#include "KrComboControls.h"

TEST_CASE("a unit field takes a value only within its bounds and its two acceptance switches")
{
    // The two switches are independent: refusing negatives still lets 0 through, and refusing zero
    // still lets -1 through. The value 11 fails on the range of -10 to 10 with both switches off.
    struct Case
    {
        bool refuseNegative;
        bool refuseZero;
        double value;
        bool taken;
    };
    const Case cases[] = {
        {false, false, -2.5, true}, {true, false, -2.5, false}, {true, false, 0.0, true},
        {false, true, 0.0, false},  {false, true, -1.0, true},  {true, true, 3.0, true},
        {false, false, 11.0, false}, // above the maximum
    };
    for (const Case& c : cases) {
        CAPTURE(c.value);
        CAPTURE(c.refuseNegative);
        CAPTURE(c.refuseZero);
        // Each row gets a new field that starts at 1, the value a refusal must leave in place; no
        // row uses 1 as its own value.
        CKrQtUnitLineEdit field(nullptr, 0, QStringLiteral("1"));
        field.setRange(-10, 10);
        field.setRefuseNegative(c.refuseNegative);
        field.setRefuseZero(c.refuseZero);
        CHECK(field.validateValue(QString::number(c.value)) == c.taken);
        CHECK(field.setValue(c.value) == c.taken);
        // A refused value leaves the field as it was.
        CHECK(field.value() == doctest::Approx(c.taken ? c.value : 1.0));
        CHECK(field.text() == (c.taken ? QString::number(c.value, 'g', 12) : QStringLiteral("1")));
    }
    // A field may be made with text that is no number; it then reports itself as invalid.
    CKrQtUnitLineEdit field(nullptr, 0, QStringLiteral("x"));
    CHECK_FALSE(field.isValid());
    CHECK_FALSE(field.validateValue(QStringLiteral("abc")));
}

namespace KrColorComboTest {
// A list over one remembered colour, or a mixed selection.
class Shown : public CKrQtColorComboBox
{
public:
    Shown() : CKrQtColorComboBox(nullptr, nullptr, false) {}
    bool OnGetCmColor(OdCmColor& color) override
    {
        // False says that there is no common colour, which the list shows as its mixed item.
        if (mixed)
            return false;
        color = value;
        return true;
    }
    void OnSetCmColor(const OdCmColor& color) override
    {
        // Stores the pick as the new value, so the list shows it when it next asks for the colour.
        value = color;
        ++writes;
    }
    OdCmColor value;
    bool mixed = false;
    int writes = 0;
};
} // namespace KrColorComboTest

TEST_CASE("the colour list shows drawing colours by name, the mixed item only while the values differ, and hands a "
          "pick on as a drawing colour")
{
    using KrColorComboTest::Shown;
    // Unfilled, the list is its owner's to draw.
    Shown plain;
    plain.Update();
    CHECK(plain.count() == 0);

    Shown list;
    list.FillStandardColors();
    // Filling a second time must add nothing: the count of nine is checked after both calls.
    list.FillStandardColors();
    REQUIRE(list.count() == 9);
    const struct
    {
        OdCmEntityColor color;
        const char* name;
    } shown[] = {
        {OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer), "ByLayer"},
        {OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock), "ByBlock"},
        {OdCmEntityColor::byACI(1), "Red"},
        {OdCmEntityColor::byACI(7), "White"},
        {OdCmEntityColor::byACI(250), "Color 250"},
        {OdCmEntityColor(10, 20, 30), "10,20,30"},
    };
    for (const auto& s : shown) {
        CAPTURE(s.name);
        list.value = OdCmColor(s.color);
        list.Update();
        CHECK(list.currentText() == QLatin1String(s.name));
        OdCmColor back;
        // The way back from the shown item to the colour, so a right name on an item with the
        // wrong colour would fail.
        REQUIRE(list.ItemColor(list.currentIndex(), back));
        CHECK(back.entityColor() == s.color);
    }
    const int listed = list.count(); // the two extra colours stay listed
    // Nine standard items plus Color 250 and 10,20,30, which were added when they were first
    // shown; the other four rows found their item in the standard list.
    CHECK(listed == 11);

    list.mixed = true;
    list.Update();
    CHECK(list.currentText() == QStringLiteral("*VARIES*"));
    OdCmColor none;
    CHECK_FALSE(list.ItemColor(list.currentIndex(), none));
    // Picking the mixed item writes nothing; a colour is handed on.
    emit list.activated(list.currentIndex());
    CHECK(list.writes == 0);
    list.mixed = false;
    // The signal is emitted by hand because QComboBox sends activated only for a choice made by
    // the user, not when the index is set from code.
    emit list.activated(list.FindColor(OdCmColor(OdCmEntityColor::byACI(5))));
    CHECK(list.writes == 1);
    CHECK(list.value.entityColor() == OdCmEntityColor::byACI(5));
    // The test calls neither Update nor setCurrentIndex after the pick, so the list has brought
    // itself in line with the new value.
    CHECK(list.currentText() == QStringLiteral("Blue"));
    // Back to 11: the mixed item is gone now that there is one colour again, and Blue was already
    // listed.
    CHECK(list.count() == listed);
}
