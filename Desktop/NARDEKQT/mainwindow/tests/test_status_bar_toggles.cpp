// The status bar's layout, its drafting toggles, the way back from the
// variables and its context menus, against recording system services.
#include "KrCustomEvent.h"
#include "KrCustomOsnapManager.h"
#include "KrDimBoundingBoxes.h"
#include "KrInputPointManagerStub.h"
#include "KrMainWindowEventsWorld.h"
#include "KrStatusBar.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"
#include "OdGsView.h"
#include "OdSysVarDict.h"
#include <QAction>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QToolButton>
#include <doctest/doctest.h>
#include <functional>

namespace {
using namespace KrMainWindowEventsWorld;

// Host services whose SELECTIONCYCLING setter can refuse every value.
class SbHost : public CKrHostAppServicesImpl
{
public:
    // The throw comes before the call to the base, so a refused value never reaches the stored
    // one. The refusal test depends on that when it still reads 2 after the click.
    void setSELECTIONCYCLING(OdHostVarParam<OdInt16> value) override
    {
        if (refuseCycling)
            throw OdError_InvalidSysvarValue(OdString("SELECTIONCYCLING"));
        CKrHostAppServicesImpl::setSELECTIONCYCLING(value);
    }
    // Off by default, so writes go through unless a test turns it on. The value changes nothing
    // about reading the variable.
    bool refuseCycling = false;
};

// Records the events posted to the main widget.
class SbEventTarget : public QWidget
{
public:
    // The event type has to be checked before the cast, because static_cast verifies nothing and
    // other events are not CKrCustomEvent objects. Each event still goes on to QWidget afterwards.
    // Posted events arrive here only once the queue is delivered, so a test must call
    // sendPostedEvents before it looks at the list.
    bool event(QEvent* e) override
    {
        if (int(e->type()) == kEvtOrthoChanged)
            documents << static_cast<CKrCustomEvent*>(e)->GetDocument();
        return QWidget::event(e);
    }
    QList<CKrDocument*> documents;
};

class SbServices : public Services
{
public:
    // A const method that hands out a pointer to non-const, which is why sbHost is declared
    // mutable.
    CKrHostAppServices* GetHostAppServices() const override { return &sbHost; }
    void WriteToCommandLine(const CKrString& text, CKrDocument*) override { lines << QString(text); }
    // Flattens the chain into one string so that a test can compare it whole. A text item becomes
    // "1000:" plus its text, any other item just its type number, with a space between items. A
    // single text X is recorded as "1000:X". The returned buffer is null.
    OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData* data, const OdResBufPtr& chain) override
    {
        QStringList items;
        for (OdResBufPtr item = chain; item; item = item->next())
            items << (item->restype() == kDxfText ? QStringLiteral("1000:") + QString(item->getString())
                                                  : QString::number(item->restype()));
        commands << items.join(QLatin1Char(' '));
        // One entry per command, at the same index as in commands. Null data is recorded as false,
        // so true proves that data was passed and that it was not marked as command line text.
        menuMacro << (data && !data->IsCommandLineText());
        return {};
    }
    QWidget* GetMainWidget() override { return &eventTarget; }

    mutable SbHost sbHost;
    QStringList lines;
    QStringList commands;
    QList<bool> menuMacro;
    SbEventTarget eventTarget;
};

// A document whose database, view and input points each test can set. The view and points are
// borrowed pointers: the test owns the objects and has to keep them alive while the bar may ask
// for them.
class SbDocument : public Document
{
public:
    SbDocument() : Document(QStringLiteral("status.dwg")) {}
    OdDbDatabasePtr GetDatabase() const override { return database; }
    OdGsView* GetActiveView() const override { return view; }
    CKrInputPointManager* GetInputPointManager() const override { return points; }
    OdDbDatabasePtr database;
    OdGsView* view = nullptr;
    CKrInputPointManager* points = nullptr;
};

// A drawing variable of the test's own, in the variable dictionary for the
// scope (the previous entry comes back afterwards).
struct SbVariable
{
    // Both lambdas capture this, so the object must stay at its address for as long as its entry
    // is in the dictionary; copying or moving it would leave them pointing at the wrong object.
    // They ignore the database argument, so there is one value for all drawings.
    SbVariable(const char* variable, OdInt16 start, bool refuse = false) : name(variable), value(start)
    {
        // Has to be read before putInfo replaces the entry, or the destructor would have nothing
        // to put back.
        previous = odSysVarDictionary()->getInfo(name);
        odSysVarDictionary()->putInfo(
            name, OdSysVarInfo::createObject(
                      name, [this](OdDbDatabase*) { return OdResBuf::newRb(kRtShort, value); },
                      [this, refuse](OdDbDatabase*, const OdResBuf* v) {
                          // Throwing before the assignment keeps value at its start, so a test can
                          // tell a refused write from an accepted one.
                          if (refuse)
                              throw OdError_InvalidSysvarValue(name);
                          value = v->getInt16();
                      }));
    }
    // Two variables of the same name may be nested, as in the refusal test: the inner one saved
    // the outer one's entry as previous and puts it back first, since locals are destroyed in
    // reverse order.
    ~SbVariable()
    {
        if (previous)
            odSysVarDictionary()->putInfo(name, previous);
        else
            odSysVarDictionary()->remove(name);
    }
    OdString name;
    OdInt16 value;
    OdSysVarInfoPtr previous;
};

// Registers the services, with an active document holding a drawing.
struct SbWorld
{
    SbServices services;
    // Initialised before the constructor body registers the new services, so it holds the ones
    // that were there before, and the destructor can put them back.
    CKrSystemServices* previous = GetKrSystemServices();
    OdStaticRxObject<OdDbHostAppServices> kit;
    std::shared_ptr<SbDocument> document = std::make_shared<SbDocument>();
    // The list shares ownership of the document while active is only a raw pointer to it. Tests
    // declare the world before the bar, so the services are registered when the bar is built and
    // still are when it is destroyed.
    SbWorld()
    {
        SetKrSystemServices(&services);
        document->database = kit.createDatabase();
        services.documents.list.push_back(document);
        services.documents.active = document.get();
    }
    ~SbWorld() { SetKrSystemServices(previous); }
    // Clears the active pointer only. The document and its database live on, so db() can still
    // show that a slot left the drawing alone.
    void noDocument() { services.documents.active = nullptr; }
    // Reads from the world's own document and not from the active one, which makes it usable after
    // noDocument().
    int db(const char* name) const
    {
        return int(odSysVarDictionary()->getValue(document->database.get(), OdString(name))->getInt32());
    }
    // The value is stored as a 16-bit short, so it has to fit into that range.
    void setDb(const char* name, int v)
    {
        odSysVarDictionary()->setValue(document->database.get(), OdString(name), OdResBuf::newRb(kRtShort, OdInt16(v)).get());
    }
};

// Gives null when the bar has no tool button of that name. Callers that dereference the result
// directly count on the button being there.
QToolButton* sbButton(CKrStatusBarImpl& bar, const char* name)
{
    return bar.findChild<QToolButton*>(QString::fromLatin1(name));
}

// The menu's entries as "text", "text-" (disabled), "text+" (checked) and "|" (separator).
QStringList sbEntries(QMenu* menu)
{
    QStringList entries;
    // The marks are appended in a fixed order, disabled before checked, so an entry that is both
    // would read "text-+". A separator gives "|" whatever its text or state.
    for (QAction* a : menu->actions())
        entries << (a->isSeparator() ? QStringLiteral("|")
                                     : a->text() + (a->isEnabled() ? QString() : QStringLiteral("-")) +
                                           (a->isChecked() ? QStringLiteral("+") : QString()));
    return entries;
}

// Compares the whole text and returns the first match, or null when no entry has it. The dots in
// "Settings..." are part of the text.
QAction* sbEntry(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// The object names of the tool buttons of a group frame, in layout order.
QStringList sbGroup(QFrame* frame)
{
    QStringList names;
    // Layout items without a widget, such as spacers and nested layouts, return null from widget()
    // and are skipped, so the list holds names only.
    for (int i = 0; i < frame->layout()->count(); ++i)
        if (QWidget* w = frame->layout()->itemAt(i)->widget())
            names << w->objectName();
    return names;
}

// A dimension bounding-box service for the scope.
struct SbBoxes : CKrDimBoundingBoxes
{
    // Registers itself on construction, so it has to exist before the bar that should show the
    // DBBSHOW button. The destructor sets the service to null and does not restore an earlier one.
    SbBoxes() { SetKrDimBoundingBoxes(this); }
    ~SbBoxes() override { SetKrDimBoundingBoxes(nullptr); }
    bool IsAvailable(OdDbDatabase*) const override { return available; }
    bool IsShown(OdDbDatabase*) const override { return shown; }
    void Show(OdDbDatabase*) override { shown = true; }
    void Hide(OdDbDatabase*) override { shown = false; }
    bool available = true;
    bool shown = false;
};
} // namespace

TEST_CASE("status bar layout: the groups in order, optional buttons, tool tips and the read-out" *
          KrMainWindowEventsWorld::kRunnerOnly)
{
    SbWorld world;
    {
        // This bar lives in an inner scope, so it is gone before the variable and the service
        // below change which buttons a new bar gets.
        CKrStatusBarImpl bar;
        CHECK(bar.objectName() == QStringLiteral("statusBar"));
        CHECK(bar.LeftLabel()->objectName() == QStringLiteral("left_label"));
        CHECK(sbGroup(bar.Group1Frame()) == QStringList({"SNAP", "GRID", "ORTHO"}));
        CHECK(sbGroup(bar.Group2Frame()) ==
              QStringList({"POLAR", "ESNAP", "ETRACK", "QINPUT", "CYCLINGSELECTION", "LWT", "MODEL", "ANNOMONITOR"}));
        // Neither DEBUGMODE2 nor a bounding-box service has been set up yet, so both optional
        // buttons are absent and not merely hidden.
        CHECK_FALSE(bar.findChild<QToolButton*>(QStringLiteral("3DESNAP")));
        CHECK_FALSE(bar.findChild<QToolButton*>(QStringLiteral("DBBSHOW")));
        // The bar's own order: text, group 1, group 2, the annotation area,
        // the model and sheet buttons.
        CHECK(bar.LeftLabel()->x() <= bar.Group1Frame()->x());

        // LWT is the one button here with an empty tool tip. Its label and that of ANNOMONITOR
        // differ from their object names and are checked after the loop.
        const struct
        {
            const char* name;
            const char* tip;
        } tips[] = {{"SNAP", "Snap [F9]"},          {"GRID", "Grid [F7]"},
                    {"ORTHO", "Ortho [F8]"},        {"POLAR", "Polar [F10]"},
                    {"ESNAP", "ESnap [F3]"},        {"ETRACK", "ETrack [F11]"},
                    {"QINPUT", "QInput [F12]"},     {"CYCLINGSELECTION", "Cycling Selection [CTRL+W]"},
                    {"LWT", ""},                    {"ANNOMONITOR", "Annotation Monitor"}};
        for (const auto& t : tips) {
            CAPTURE(t.name);
            QToolButton* b = sbButton(bar, t.name);
            // REQUIRE ends the test when the button is missing, before the checks below would
            // dereference a null pointer.
            REQUIRE(b);
            CHECK(b->toolTip() == QString::fromLatin1(t.tip));
            CHECK(b->isCheckable());
            // With NoFocus a click on a toggle does not take the keyboard focus from the widget
            // that has it.
            CHECK(b->focusPolicy() == Qt::NoFocus);
        }
        CHECK(sbButton(bar, "LWT")->text() == QStringLiteral("LWeight"));
        CHECK(sbButton(bar, "ANNOMONITOR")->text() == QStringLiteral("AMonitor"));

        CKrStatusBar& face = bar;
        // Of the three indexes tried, only 1 leads to a label, the coordinate read-out. The
        // neighbours 0 and 2 give null, so a caller has to test the result.
        CHECK(face.GetLabel(1) == bar.CoordinatesLabel());
        CHECK(face.GetLabel(0) == nullptr);
        CHECK(face.GetLabel(2) == nullptr);
        CHECK(bar.CoordinatesLabel()->objectName() == QStringLiteral("right_label"));
        const QFontMetrics metrics(bar.CoordinatesLabel()->font());
        // The expected width is measured with the label's own font, so the check holds on machines
        // with other fonts. The label may be up to 20 pixels wider than the sample text.
        const int sample = metrics.horizontalAdvance(QStringLiteral("10000.0000, 10000.0000, 0.0000"));
        CHECK(bar.CoordinatesLabel()->minimumWidth() >= sample);
        CHECK(bar.CoordinatesLabel()->minimumWidth() <= sample + 20);
    }

    // DEBUGMODE2 0x800000 and a bounding-box service add their buttons.
    world.services.sbHost.setDEBUGMODE2(0x800000);
    // The service and the DEBUGMODE2 value must both be in place before the next bar is built,
    // since that bar is expected to have the extra buttons from the start: 3DESNAP after ESNAP and
    // DBBSHOW after ETRACK.
    SbBoxes boxes;
    CKrStatusBarImpl bar;
    CHECK(sbGroup(bar.Group2Frame()) == QStringList({"POLAR", "ESNAP", "3DESNAP", "ETRACK", "DBBSHOW", "QINPUT",
                                                     "CYCLINGSELECTION", "LWT", "MODEL", "ANNOMONITOR"}));
    CHECK(sbButton(bar, "3DESNAP")->toolTip() == QStringLiteral("3DESnap [F4]"));
    CHECK(sbButton(bar, "DBBSHOW")->toolTip() == QStringLiteral("Dimension Bounding Box"));
    world.services.sbHost.setDEBUGMODE2(0);
}

TEST_CASE("status bar coordinates follow COORDS, and a bar without GUI suspends itself" *
          KrMainWindowEventsWorld::kRunnerOnly)
{
    SbWorld world;
    CKrStatusBarImpl bar;
    // The difference from point to second is (4-1, 6-2, 3-3) = (3, 4, 0), which is the relative
    // text expected with the @ sign in front.
    const OdGePoint3d point(1.0, 2.0, 3.0), second(4.0, 6.0, 3.0);
    const struct
    {
        int coords;
        // Relative text needs three things together: COORDS 2, this flag and a second point. The
        // rows take away one at a time, and each time the absolute point is shown.
        bool allowed;
        const OdGePoint3d* second;
        const char* shown;
    } rows[] = {
        {1, true, &second, "1.0000, 2.0000, 3.0000"},
        {2, true, &second, "@3.0000, 4.0000, 0.0000"},
        {2, false, &second, "1.0000, 2.0000, 3.0000"},
        {2, true, nullptr, "1.0000, 2.0000, 3.0000"}, // no second point: absolute
    };
    for (const auto& row : rows) {
        CAPTURE(row.coords);
        CAPTURE(row.allowed);
        world.services.sbHost.setCOORDS(OdInt16(row.coords));
        bar.SetCoordinates(point, row.allowed, row.second);
        CHECK(QString(bar.GetText(false)) == QString::fromLatin1(row.shown));
    }
    world.noDocument();
    // Without an active document the call is ignored, so the text of the last row stays and 9, 9,
    // 9 never appears.
    bar.SetCoordinates(OdGePoint3d(9, 9, 9), true, nullptr);
    CHECK(QString(bar.GetText(false)) == QStringLiteral("1.0000, 2.0000, 3.0000"));

    // Without GUI the first refresh suspends the bar; nothing changes on it
    // until a progress finds the GUI again.
    const QByteArray saved = qgetenv("ATFNOGUI");
    qputenv("ATFNOGUI", "1");
    bar.UpdateFromDocument(world.document.get());
    CHECK(bar.IsSuspended());
    // Both calls are made while the bar is suspended and must leave no trace: the status text
    // stays empty and GRID stays unchecked.
    bar.SetText(CKrString("later"), true);
    bar.SetGRIDChecked(true);
    CHECK(bar.GetStatusText().isEmpty());
    CHECK_FALSE(sbButton(bar, "GRID")->isChecked());
    // A progress started while the variable is still set neither starts nor ends the suspension.
    // The same call after the environment is restored does both.
    bar.BeginProgress(CKrString("still none"));
    CHECK_FALSE(bar.IsProgressOn());
    if (saved.isNull())
        qunsetenv("ATFNOGUI");
    else
        qputenv("ATFNOGUI", saved);
    bar.BeginProgress(CKrString("Loading"));
    CHECK_FALSE(bar.IsSuspended());
    CHECK(bar.IsProgressOn());
    bar.EndProgress();
}

TEST_CASE("status bar toggles: the variables they write and the notices" * KrMainWindowEventsWorld::kRunnerOnly)
{
    SbWorld world;
    SbHost& host = world.services.sbHost;
    // Declared before the bar, so the variable is in the dictionary for the bar's whole life.
    SbVariable annomonitor("ANNOMONITOR", 0);
    CKrStatusBarImpl bar;
    using Slot = void (CKrStatusBarImpl::*)(bool);
    // Returns a reader for one host variable. The name is copied into the inner lambda, because n
    // is a local that is gone by the time the reader runs. Names not listed fall through to
    // 3DOSMODE, so ANNOMONITOR must not be asked for here.
    const auto hostValue = [&host](const char* name) -> std::function<int()> {
        const QByteArray n(name);
        return [&host, n] {
            if (n == "DYNMODE")
                return int(host.getDYNMODE());
            if (n == "SELECTIONCYCLING")
                return int(host.getSELECTIONCYCLING());
            if (n == "DYNASNAP")
                return int(host.getDYNASNAP());
            return int(host.get3DOSMODE());
        };
    };
    // Any name not listed goes to the ANNOMONITOR variable, so a new row with another host
    // variable needs its own branch here and in hostValue.
    const auto setHost = [&host, &annomonitor](const char* name, int v) {
        const QByteArray n(name);
        if (n == "DYNMODE")
            host.setDYNMODE(OdInt16(v));
        else if (n == "SELECTIONCYCLING")
            host.setSELECTIONCYCLING(OdInt16(v));
        else if (n == "DYNASNAP")
            host.setDYNASNAP(OdInt16(v));
        else if (n == "3DOSMODE")
            host.set3DOSMODE(OdInt16(v));
        else
            annomonitor.value = OdInt16(v);
    };
    // Off keeps the DYNMODE amount and makes it negative, so on can bring it back: 3 becomes -3,
    // and -2 becomes 2. From 0 there is nothing to bring back and on gives 3. In DYNASNAP each
    // button changes one bit: 16 + 8 = 24 for POLAR on, 24 - 16 = 8 for ETRACK off. For 3DOSMODE
    // the lowest bit means off, so on turns 3 into 2.
    const struct
    {
        Slot slot;
        const char* variable;
        int before;
        bool on;
        int after;
        // Compared as the bar writes it, with the angle brackets already escaped as entities.
        const char* notice;
    } rows[] = {
        {&CKrStatusBarImpl::OnDYNButton, "DYNMODE", -2, true, 2, "&lt;QInput On&gt;"},
        {&CKrStatusBarImpl::OnDYNButton, "DYNMODE", 0, true, 3, "&lt;QInput On&gt;"},
        {&CKrStatusBarImpl::OnDYNButton, "DYNMODE", 3, false, -3, "&lt;QInput Off&gt;"},
        {&CKrStatusBarImpl::OnDYNButton, "DYNMODE", -3, false, -3, "&lt;QInput Off&gt;"},
        // The notice follows the argument also when the state was there.
        {&CKrStatusBarImpl::OnDYNButton, "DYNMODE", 3, true, 3, "&lt;QInput On&gt;"},
        {&CKrStatusBarImpl::OnCYCSELButton, "SELECTIONCYCLING", 0, true, 2, "&lt;Cycling Selection On&gt;"},
        {&CKrStatusBarImpl::OnANNOMONITORButton, "ANNOMONITOR", 0, true, 2, "&lt;Annotation Monitor On&gt;"},
        {&CKrStatusBarImpl::OnANNOMONITORButton, "ANNOMONITOR", 0, false, 0, "&lt;Annotation Monitor Off&gt;"},
        {&CKrStatusBarImpl::OnANNOMONITORButton, "ANNOMONITOR", -2, false, -2, "&lt;Annotation Monitor Off&gt;"},
        {&CKrStatusBarImpl::OnPOLARButton, "DYNASNAP", 16, true, 24, "&lt;Polar On&gt;"},
        {&CKrStatusBarImpl::OnENTTRACKButton, "DYNASNAP", 24, false, 8, "&lt;ETrack Off&gt;"},
        {&CKrStatusBarImpl::On3DENTSNAPButton, "3DOSMODE", 3, true, 2, "&lt;3DESnaps On&gt;"},
    };
    for (const auto& row : rows) {
        CAPTURE(row.variable);
        CAPTURE(row.before);
        CAPTURE(row.on);
        // The start value is set anew for each row, so rows do not depend on each other. The slot
        // is then called directly and not through a click, which lets a row ask for on or off
        // whatever the button shows.
        setHost(row.variable, row.before);
        world.services.lines.clear();
        (bar.*row.slot)(row.on);
        const int after = QByteArray(row.variable) == "ANNOMONITOR" ? annomonitor.value : hostValue(row.variable)();
        CHECK(after == row.after);
        CHECK(world.services.lines == QStringList({QString::fromLatin1(row.notice)}));
    }

    // Without a document SNAP, ORTHO and LWT write only their notice.
    const int snap = world.db("SNAPMODE");
    world.noDocument();
    world.services.lines.clear();
    bar.OnSNAPButton(!snap);
    bar.OnORTHOButton(true);
    bar.OnLWTButton(true);
    // Three slots ran but only two lines are expected: without a document OnLWTButton adds none.
    CHECK(world.services.lines == QStringList({snap ? "&lt;Snap Off&gt;" : "&lt;Snap On&gt;", "&lt;Ortho On&gt;"}));
    CHECK(world.db("SNAPMODE") == snap);
    // With the document active again, the same slots now reach the drawing, which shows that the
    // missing document was what held them back.
    world.services.documents.active = world.document.get();
    bar.OnSNAPButton(true);
    bar.OnORTHOButton(true);
    CHECK(world.db("SNAPMODE") == 1);
    CHECK(world.db("ORTHOMODE") == 1);
}

TEST_CASE("status bar GRID in a view too dense for the grid: on, checked and a warning" *
          KrMainWindowEventsWorld::kRunnerOnly)
{
    SbWorld world;
    CKrStatusBarImpl bar;
    OdGsView view;
    view.setDeviceSize(200, 100);
    world.document->view = &view;
    // Starts from off, so that the first click is the one that turns the grid on.
    world.setDb("GRIDMODE", 0);
    QToolButton* grid = sbButton(bar, "GRID");

    // A grid of 10 units over 1000 units on 200 pixels: 2 pixels apart.
    odSysVarDictionary()->setValue(world.document->database.get(), OdString("GRIDUNIT"),
                                   OdResBuf::newRb(10, OdGePoint2d(10.0, 10.0)).get());
    view.setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 1000.0, 500.0);
    // click() toggles the button and emits its signals, so the slot runs just as it does for a
    // user.
    grid->click();
    // The notice comes first and the warning second. The space at the end of the warning belongs
    // to the expected text. The warning does not stop the switch: GRIDMODE is 1 and the button
    // stays checked.
    CHECK(world.services.lines == QStringList({"&lt;Grid On&gt;", "Grid too dense to display "}));
    CHECK(world.db("GRIDMODE") == 1);
    CHECK(grid->isChecked());
    // The next click turns it off.
    world.services.lines.clear();
    grid->click();
    CHECK(world.db("GRIDMODE") == 0);
    CHECK_FALSE(grid->isChecked());
    CHECK(world.services.lines == QStringList({"&lt;Grid Off&gt;"}));

    // Zoomed in, the grid draws: no warning.
    view.setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 100.0, 50.0);
    world.services.lines.clear();
    // Now 100 units cover the 200 pixels, so the 10-unit grid lines are 20 pixels apart instead of
    // 2.
    grid->click();
    CHECK(world.services.lines == QStringList({"&lt;Grid On&gt;"}));
    CHECK(world.db("GRIDMODE") == 1);
}

TEST_CASE("status bar way back: setters and refresh set buttons without their slots; refusals are told" *
          KrMainWindowEventsWorld::kRunnerOnly)
{
    SbWorld world;
    SbHost& host = world.services.sbHost;
    // A negative value counts as off, so the refresh below has to leave ANNOMONITOR unchecked
    // although the variable is not zero.
    SbVariable annomonitor("ANNOMONITOR", -2);
    QMainWindow window;
    // The bar belongs to the window, which deletes it, so the test keeps a plain pointer and never
    // frees it.
    CKrStatusBarImpl* bar = CKrStatusBarImpl::ForMainWindow(&window);
    REQUIRE(bar);
    CHECK(window.statusBar() == bar);

    // Each button is set both ways, so the check does not pass merely because the button already
    // had that state. SetToggleChecked returns true for a name it knows and false for an unknown
    // one.
    for (const char* name : {"SNAP", "GRID", "ORTHO", "POLAR", "ESNAP", "ETRACK", "QINPUT", "LWT"}) {
        CAPTURE(name);
        CHECK(bar->SetToggleChecked(QString::fromLatin1(name), true));
        CHECK(sbButton(*bar, name)->isChecked());
        CHECK(bar->SetToggleChecked(QString::fromLatin1(name), false));
        CHECK_FALSE(sbButton(*bar, name)->isChecked());
    }
    CHECK_FALSE(bar->SetToggleChecked(QStringLiteral("NOSUCH"), true));
    CHECK(world.services.lines.isEmpty()); // no slot ran

    // The refresh from the active document: ORTHO clears POLAR.
    world.setDb("ORTHOMODE", 1);
    world.setDb("GRIDMODE", 1);
    world.setDb("SNAPMODE", 0);
    host.setDYNMODE(-3);
    host.setSELECTIONCYCLING(2);
    // setChecked on the button itself emits its signal and may run the slot, unlike
    // SetToggleChecked. The lines are therefore cleared afterwards, so that the empty list below
    // speaks for the refresh alone.
    sbButton(*bar, "POLAR")->setChecked(true);
    world.services.lines.clear();
    bar->UpdateFromDocument(world.document.get());
    CHECK(sbButton(*bar, "ORTHO")->isChecked());
    CHECK_FALSE(sbButton(*bar, "POLAR")->isChecked());
    CHECK(sbButton(*bar, "GRID")->isChecked());
    CHECK_FALSE(sbButton(*bar, "SNAP")->isChecked());
    CHECK_FALSE(sbButton(*bar, "QINPUT")->isChecked());
    CHECK(sbButton(*bar, "CYCLINGSELECTION")->isChecked());
    CHECK_FALSE(sbButton(*bar, "ANNOMONITOR")->isChecked());
    CHECK(world.services.lines.isEmpty());
    // Another document than the active one changes nothing.
    Document other(QStringLiteral("other.dwg"));
    // The drawing now says off while the button still says on. If the refresh for the other
    // document were not ignored, GRID would become unchecked.
    world.setDb("GRIDMODE", 0);
    bar->UpdateFromDocument(&other);
    CHECK(sbButton(*bar, "GRID")->isChecked());

    // A setter that refuses the value: the message, and the button shows
    // the variable again.
    host.refuseCycling = true;
    QToolButton* cycling = sbButton(*bar, "CYCLINGSELECTION");
    cycling->click(); // on -> off, refused
    CHECK(host.getSELECTIONCYCLING() == 2);
    CHECK(cycling->isChecked());
    // Exactly one line, so the refusal message is not followed by a notice that the toggle was
    // switched. REQUIRE also guards the access to the first element.
    REQUIRE(world.services.lines.size() == 1);
    CHECK(world.services.lines.at(0).contains(QStringLiteral("SELECTIONCYCLING")));
    // Switched back so that the next refusal can only come from the drawing variable.
    host.refuseCycling = false;
    // The same for a drawing variable.
    SbVariable refused("ANNOMONITOR", -2, true);
    world.services.lines.clear();
    QToolButton* monitor = sbButton(*bar, "ANNOMONITOR");
    // The button was unchecked, so this is a real change: it emits the signal, the slot tries to
    // write, and the throw makes the bar read -2 again and uncheck the button.
    monitor->setChecked(true);
    CHECK(refused.value == -2);
    CHECK_FALSE(monitor->isChecked());
    CHECK(world.services.lines.size() == 1);
}

TEST_CASE("status bar object snap: the settings when no mode is chosen, the suppression bit otherwise" *
          KrMainWindowEventsWorld::kRunnerOnly)
{
    SbWorld world;
    SbHost& host = world.services.sbHost;
    CKrStatusBarImpl bar;
    QToolButton* esnap = sbButton(bar, "ESNAP");
    // The suppression bit, 16384 in decimal. It lies apart from the bits of the modes, so setting
    // it keeps the chosen modes.
    const int off = 0x4000;

    // Both values have no mode bit set, one without and one with the suppression bit. There is
    // nothing to switch on in either case, so the click asks for the settings and leaves OSMODE as
    // it was.
    for (int osmode : {0, off}) {
        CAPTURE(osmode);
        host.setOSMODE(OdInt16(osmode));
        world.services.commands.clear();
        world.services.menuMacro.clear();
        world.services.lines.clear();
        esnap->click(); // on
        CHECK(world.services.commands == QStringList({"1000:^P'_+DRAFTINGOPTIONS 3 5000"}));
        CHECK(world.services.menuMacro == QList<bool>({true}));
        CHECK_FALSE(esnap->isChecked()); // sprang back
        CHECK(int(host.getOSMODE()) == osmode);
        CHECK(world.services.lines.isEmpty());
    }

    host.setOSMODE(37);
    // Sets the button without running its slot, so that the click below means off. Without it the
    // first click would mean on.
    bar.SetESNAPChecked(true);
    world.services.lines.clear();
    esnap->click(); // off
    // 37 + 16384 = 16421: the modes are kept and only the bit is added. The next click takes the
    // bit away and gets 37 back.
    CHECK(int(quint16(host.getOSMODE())) == 37 + off);
    CHECK(world.services.lines == QStringList({"&lt;ESnaps Off&gt;"}));
    // The event is posted and not sent, so it has to be delivered by hand before the list is read.
    // The single entry also shows that the two clicks that sprang back announced nothing.
    QCoreApplication::sendPostedEvents(&world.services.eventTarget, kEvtOrthoChanged);
    CHECK(world.services.eventTarget.documents == QList<CKrDocument*>({world.document.get()}));
    esnap->click(); // on again
    CHECK(int(host.getOSMODE()) == 37);
}

TEST_CASE("status bar context menus: entries, their states and what they do" * KrMainWindowEventsWorld::kRunnerOnly)
{
    // doctest runs the test case from the top for each SUBCASE, so every one of them starts with a
    // fresh world and bar.
    SbWorld world;
    SbHost& host = world.services.sbHost;
    CKrStatusBarImpl bar;

    SUBCASE("SNAP: the snap types, Off and Settings")
    {
        world.setDb("SNAPMODE", 1);
        bar.SetSNAPChecked(true);
        host.setSNAPTYPE(0);
        // The caller owns the menu that BuildContextMenu returns, hence the unique_ptr. An
        // existing menu does not follow later changes, so the tests build a new one after changing
        // a state.
        std::unique_ptr<QMenu> menu(bar.BuildContextMenu(sbButton(bar, "SNAP")));
        REQUIRE(menu);
        // The entry for the present state is disabled: with snap on and SNAPTYPE 0 that is Grid
        // Snap On. Once snap is off, Off is the disabled one and both types can be chosen.
        CHECK(sbEntries(menu.get()) == QStringList({"Grid Snap On-", "Polar Snap On", "Off", "|", "Settings..."}));
        CHECK(sbEntry(menu.get(), "Polar Snap On")->toolTip() == QStringLiteral("Polar Snap On"));

        bar.SetSNAPChecked(false);
        world.setDb("SNAPMODE", 0);
        menu.reset(bar.BuildContextMenu(sbButton(bar, "SNAP")));
        CHECK(sbEntries(menu.get()) == QStringList({"Grid Snap On", "Polar Snap On", "Off-", "|", "Settings..."}));
        // Choosing a type while snap is off writes SNAPTYPE only. It does not switch snap on, as
        // SNAPMODE and the button show.
        sbEntry(menu.get(), "Polar Snap On")->trigger();
        CHECK(host.getSNAPTYPE() == 1);
        CHECK(world.db("SNAPMODE") == 0);
        CHECK_FALSE(sbButton(bar, "SNAP")->isChecked());
        sbEntry(menu.get(), "Settings...")->trigger();
        CHECK(world.services.commands == QStringList({"1000:^P'_+DRAFTINGOPTIONS 0  5000"}));
    }
    SUBCASE("ORTHO and GRID: On, Off and their settings")
    {
        std::unique_ptr<QMenu> menu(bar.BuildContextMenu(sbButton(bar, "ORTHO")));
        // ORTHO has no settings to open, so its Settings entry is there but disabled.
        CHECK(sbEntries(menu.get()) == QStringList({"On", "Off-", "|", "Settings...-"}));
        sbEntry(menu.get(), "On")->trigger(); // toggles the button, which runs its slot
        CHECK(sbButton(bar, "ORTHO")->isChecked());
        CHECK(world.db("ORTHOMODE") == 1);
        CHECK(world.services.lines == QStringList({"&lt;Ortho On&gt;"}));

        menu.reset(bar.BuildContextMenu(sbButton(bar, "GRID")));
        sbEntry(menu.get(), "Settings...")->trigger();
        CHECK(world.services.commands == QStringList({"1000:^P'_+DRAFTINGOPTIONS 1  5000"}));
        CHECK(world.services.menuMacro == QList<bool>({true}));
    }
    SUBCASE("ESNAP: the custom snap modes first")
    {
        // The manager is shared by the whole process, so the modes added here have to be removed
        // at the end or other tests would find them in their menus.
        CKrCustomOsnapManager* manager = GetKrCustomOsnapManager();
        REQUIRE(manager->addCustomOsnapMode(CKrString("Thread")));
        REQUIRE(manager->addCustomOsnapMode(CKrString("Axis")));
        manager->activateOsnapMode(CKrString("Axis"));
        host.setOSMODE(37);
        bar.SetESNAPChecked(true);
        std::unique_ptr<QMenu> menu(bar.BuildContextMenu(sbButton(bar, "ESNAP")));
        CHECK(sbEntries(menu.get()) == QStringList({"Thread", "Axis+", "|", "On-", "Off", "|", "Settings..."}));
        CHECK(sbEntry(menu.get(), "Thread")->isCheckable());
        // Custom modes are kept by the manager and not in OSMODE, so choosing one leaves 37 and
        // the ESNAP button alone.
        sbEntry(menu.get(), "Thread")->trigger();
        CHECK(manager->isActive(CKrString("Thread")));
        CHECK(host.getOSMODE() == 37);
        CHECK(sbButton(bar, "ESNAP")->isChecked());
        manager->removeCustomOsnapMode(CKrString("Thread"));
        manager->removeCustomOsnapMode(CKrString("Axis"));
    }
    SUBCASE("the coordinate read-out: Relative, Absolute and Off by COORDS, command and base point")
    {
        host.setCOORDS(1);
        std::unique_ptr<QMenu> menu(bar.BuildContextMenu(bar.CoordinatesLabel()));
        // Absolute is disabled because COORDS 1 is the present state, Relative because there is
        // neither a command running nor a base point.
        CHECK(sbEntries(menu.get()) == QStringList({"Relative-", "Absolute-", "Off"}));
        CKrInputPointManagerStub points;
        const OdGePoint3d base(1, 2, 0);
        points.SetBasePoint(&base);
        world.document->points = &points;
        world.document->commandActive = true;
        menu.reset(bar.BuildContextMenu(bar.CoordinatesLabel()));
        CHECK(sbEntries(menu.get()) == QStringList({"Relative", "Absolute-", "Off"}));
        sbEntry(menu.get(), "Relative")->trigger();
        CHECK(host.getCOORDS() == 2);
        sbEntry(menu.get(), "Off")->trigger();
        CHECK(host.getCOORDS() == 0);
        // The document only borrows the manager, which is about to go out of scope, so the pointer
        // is cleared first.
        world.document->points = nullptr;
    }
    SUBCASE("right clicks: MODEL and ANNOMONITOR have no menu, the layout buttons one entry")
    {
        // The signal is emitted directly, so no mouse event and no visible bar are needed.
        // LastContextMenu stays null for a button without a menu.
        emit sbButton(bar, "MODEL")->customContextMenuRequested(QPoint());
        emit sbButton(bar, "ANNOMONITOR")->customContextMenuRequested(QPoint());
        CHECK_FALSE(bar.LastContextMenu());
        emit sbButton(bar, "LWT")->customContextMenuRequested(QPoint());
        REQUIRE(bar.LastContextMenu());
        CHECK(sbEntries(bar.LastContextMenu()) == QStringList({"On", "Off-", "|", "Settings..."}));
        // A right click shows the menu, unlike BuildContextMenu, so it has to be hidden again.
        bar.LastContextMenu()->hide();
        std::unique_ptr<QMenu> menu(bar.BuildContextMenu(bar.SheetButton()));
        CHECK(sbEntries(menu.get()) == QStringList({"Display Sheet and Model Tabs"}));
        // An entry whose widget is gone does nothing.
        QAction* stale = sbEntry(menu.get(), "Display Sheet and Model Tabs");
        // Replaces the entry's data with a number that belongs to no widget. No check follows: the
        // test passes when the trigger returns without touching anything.
        stale->setData(QVariant::fromValue<quint64>(quint64(1)));
        stale->trigger();
    }
}
