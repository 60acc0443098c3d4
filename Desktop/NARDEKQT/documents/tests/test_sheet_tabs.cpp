// Sheet tabs: the tabs from the layouts, the "_.SHEET_CONTROL" chains they
// post (taken as typed by the command), the menu commands' names and
// positions, the mouse, the look and the sheet dialogs.
#include "KrDocumentWindowImpl.h"
#include "KrDocumentWindowsTestSupport.h"
#include "KrDlgLayoutMoveCopy.h"
#include "KrActionRecorder.h"
#include "KrDocumentMembers.h"
#include "KrDocumentsSupport.h"
#include "KrLayoutControl.h"
#include "KrLayoutRenameEditor.h"
#include "KrMessageBox.h"
#include "KrPlotSettings.h"
#include "KrProductStyle.h"
#include "KrSheetTabStyle.h"
#include "KrSheetTabWidget.h"
#include "KrVariableSources.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QStyleOptionTab>
#include <QTimer>

namespace {
// The editor of sheet names is the main window's; the tab bar's side of the
// contract is checked with this small one: it renames on Return, reports
// its text with the tab index and closes on Escape.
class SheetTabsTestEditor : public QLineEdit, public CKrLayoutRenameEditor
{
    Q_OBJECT
public:
    // The base class's textChanged knows no tab, so each change is sent on through the overload
    // below with the index fixed at creation. With deletion on close, close() is all it takes to
    // end an editor; the object goes with the deferred deletes, not at once.
    SheetTabsTestEditor(int index, QWidget* parent) : QLineEdit(parent), m_index(index)
    {
        setAttribute(Qt::WA_DeleteOnClose, true);
        setMaxLength(255);
        connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { emit textChanged(text, m_index); });
    }
    QLineEdit* GetLineEdit() override { return this; }
    // Keeps the name as the one to rename from; m_name does not follow later typing. It is set
    // before setText, whose change signal already reaches the tab.
    void SetStartName(const QString& name) override
    {
        m_name = name;
        setText(name);
    }

signals:
    void textChanged(const QString& text, int index);

protected:
    // Return renames first and closes only if the layout control agreed; a refused name, or no
    // active drawing, leaves the editor open with its text. Escape closes without trying a rename.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return) {
            CKrDocument* document = KrDocumentsActive();
            if (document && CKrLayoutControl::Rename(document->GetDatabase().get(), OdString(m_name), OdString(text()))) {
                QLineEdit::keyPressEvent(event);
                close();
            }
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    int m_index;
    QString m_name;
};

// The factory is one setting for the program. Taking it back in the destructor leaves the next
// case without this editor, also when a REQUIRE ends the case early.
struct SheetTabsTestEditorScope
{
    SheetTabsTestEditorScope()
    {
        KrSetLayoutRenameEditorFactory(
            [](int index, QWidget* parent) -> CKrLayoutRenameEditor* { return new SheetTabsTestEditor(index, parent); });
    }
    ~SheetTabsTestEditorScope() { KrSetLayoutRenameEditorFactory({}); }
};

// The command that the sheet tabs' chains run: it asks for the option and
// its arguments and keeps what it was given.
class SheetControlRecorder : public OdEdCommand
{
public:
    QList<QStringList> runs;
    const OdString groupName() const override { return OdString("KRDOCTEST"); }
    const OdString globalName() const override { return OdString("SHEET_CONTROL"); }
    void execute(OdEdCommandContext* ctx) override
    {
        auto* context = dynamic_cast<CKrCommandContext*>(ctx);
        QStringList got;
        // A string answer is kept as its text, another answer as its type number in angle brackets
        // and no answer as <0>. So a name that did not arrive as text can be told from one that
        // did.
        const auto ask = [&] {
            const OdResBufPtr answer = context->userIO()->GetString(CKrString());
            got << (answer && answer->restype() == kRtString ? QString(answer->getString())
                                                             : QStringLiteral("<%1>").arg(answer ? answer->restype() : 0));
        };
        ask();
        const QString option = got.value(0);
        // Asks for exactly what a chain of that option carries: _TABORDER a name and a position,
        // the two copies a name, the new name and a position, the rest one name. Asking once more
        // would request input the chain does not have.
        const int arguments = option == QLatin1String("_TABORDER") ? 2
                              : (option == QLatin1String("_COPY") || option == QLatin1String("_WITHCFGCOPY")) ? 3
                                                                                                              : 1;
        for (int i = 0; i < arguments; ++i)
            ask();
        runs << got;
    }
};

// A drawing window's world whose documents run "_.SHEET_CONTROL" through
// the recorder.
struct SheetTabsWorld : KrWindowsWorld
{
    SheetTabsWorld()
    {
        recorder = OdRxObjectImpl<SheetControlRecorder>::createObject();
        odedRegCmds()->addCommand(recorder.get());
        mainFrame.resize(900, 600);
    }
    ~SheetTabsWorld() override { odedRegCmds()->removeCmd(recorder.get()); }
    // Command texts for the active document are kept, not run.
    OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData* data, const OdResBufPtr& chain) override
    {
        // Keeps the target and a copy of the flags with the chain, so a case can check all three
        // after the caller's data are gone. Missing flags are stored as default ones.
        posts.push_back(Post{manager->GetActiveDocument(), data ? *data : CKrExpressionParserData(), chain});
        return OdResBuf::newRb(kRtNone);
    }

    // A new drawing whose window has finished starting up (it takes no
    // input during its start-up ticks).
    CKrDocument* newReadyDocument()
    {
        CKrDocument* document = newDocument();
        if (!document)
            return nullptr;
        QElapsedTimer timer;
        timer.start();
        while (windowOf(document)->IsStartupTimerRunning() && timer.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        REQUIRE_FALSE(windowOf(document)->IsStartupTimerRunning());
        REQUIRE(windowOf(document)->isEnabled());
        return document;
    }
    static CKrDocumentWindowImpl* windowOf(CKrDocument* document)
    {
        return static_cast<CKrDocumentImpl*>(document)->GetDrawingWindow();
    }
    static CKrSheetTabWidget* tabsOf(CKrDocument* document)
    {
        return windowOf(document)->findChild<CKrSheetTabWidget*>();
    }
    static CKrTabBar* barOf(CKrDocument* document) { return tabsOf(document)->GetTabBar(); }

    // Sets the tab order of the named layouts and adds those missing (sheets
    // of blocks of their own), then rebuilds the tabs.
    static void setLayouts(CKrDocument* document, const QList<QPair<QString, int>>& layouts)
    {
        OdDbDatabasePtr database = document->GetDatabase();
        OdDbObjectPtr object = database->getLayoutDictionaryId().openObject(OdDb::kForWrite);
        auto* dictionary = OdDbDictionary::cast(object.get());
        REQUIRE(dictionary);
        int block = 0;
        for (const auto& wanted : layouts) {
            const OdDbObjectId existing = database->findLayoutNamed(OdString(wanted.first));
            // A layout already there, such as the Layout1 of a new drawing, only gets its
            // position. Layouts that are not named in the call keep theirs and still have their
            // tabs.
            if (!existing.isNull()) {
                OdDbObjectPtr layout = existing.openObject(OdDb::kForWrite);
                OdDbLayout::cast(layout.get())->setTabOrder(OdInt16(wanted.second));
                continue;
            }
            auto record = OdDbBlockTableRecord::createObject(database.get(),
                                                             OdString(QStringLiteral("*Paper_Space%1").arg(block++)));
            OdSmartPtr<OdDbLayout> layout = OdRxObjectImpl<OdDbLayout>::createObject();
            layout->setLayoutName(OdString(wanted.first));
            layout->setTabOrder(OdInt16(wanted.second));
            layout->setBlockTableRecordId(record->objectId());
            dictionary->setAt(OdString(wanted.first), layout.get());
        }
        // Closes the dictionary, open for writing until here, before the tabs read the layouts
        // from the same database.
        object.release();
        tabsOf(document)->UpdateTabs();
    }
    // The sheet-control posts since `from`, each as option and arguments.
    QList<QStringList> sheetPosts(size_t from = 0) const
    {
        QList<QStringList> out;
        for (size_t i = from; i < posts.size(); ++i) {
            QStringList texts = KrWindowsWorld::texts(posts[i]);
            // Counts a post only if it begins with two cancels and the command, then drops these
            // three. Posts such as ^P_.PLOT are skipped, so the result can be shorter than the
            // number of posts.
            if (texts.size() >= 3 && texts[0] == QLatin1String("<cancel>") && texts[1] == QLatin1String("<cancel>") &&
                texts[2] == QLatin1String("_.SHEET_CONTROL"))
                out << texts.mid(3);
        }
        return out;
    }
    static QStringList tabTexts(CKrTabBar* bar)
    {
        QStringList out;
        for (int i = 0; i < bar->count(); ++i)
            out << bar->tabText(i);
        return out;
    }

    OdSmartPtr<SheetControlRecorder> recorder;
};

void sheetMouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A move has no causing button but the left one held, and a release has the left as cause with
    // none held; without the held button a move would not read as dragging.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

// Runs events for the whole time instead of stopping at a condition, because the cases use it to
// let a delayed activation come or to show that none does. Plain sleeping would keep the bar's
// timer from firing.
void sheetWait(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A short double-click interval for the case's life.
struct SheetClickInterval
{
    // Read by the member's initialiser, thus before the constructor's body sets the new interval;
    // the destructor gives it back, as the style hints belong to the whole application.
    const int previous = QApplication::styleHints()->mouseDoubleClickInterval();
    explicit SheetClickInterval(int ms) { QApplication::styleHints()->setMouseDoubleClickInterval(ms); }
    ~SheetClickInterval() { QApplication::styleHints()->setMouseDoubleClickInterval(previous); }
};
} // namespace

TEST_CASE("sheet tab names: display names, new sheet names, copy names and move positions")
{
    // Display names: shortened past 22 characters, the model's name
    // translated, collisions told apart by trailing blanks.
    const QString thirty = QStringLiteral("ABCDEFGHIJ0123456789abcdefghij");
    // Thirty characters become the first ten, three dots and the last ten, 23 in all. A name of
    // exactly 22 characters, checked below, stays whole.
    CHECK(CKrTabBar::DisplayNames({QStringLiteral("Model"), thirty}, false) ==
          QStringList({QStringLiteral("Model"), QStringLiteral("ABCDEFGHIJ...abcdefghij")}));
    CHECK(CKrTabBar::DisplayNames({QStringLiteral("Model")}, true) == QStringList({QStringLiteral("Sheet1")}));
    CHECK(CKrTabBar::DisplayNames({QStringLiteral("Modell"), QStringLiteral("Model")}, false) ==
          QStringList({QStringLiteral("Modell"), QStringLiteral("Model")})); // only position 0 is the model's
    // All three sheets shorten to the same 23 characters; the first keeps them, the second gets
    // one blank and the third two, so that no two tabs read the same.
    CHECK(CKrTabBar::DisplayNames({QStringLiteral("Model"), QStringLiteral("ABCDEFGHIJ-one-abcdefghij"),
                                   QStringLiteral("ABCDEFGHIJ-two-abcdefghij"), QStringLiteral("ABCDEFGHIJ...abcdefghij")},
                                  false) == QStringList({QStringLiteral("Model"), QStringLiteral("ABCDEFGHIJ...abcdefghij"),
                                                         QStringLiteral("ABCDEFGHIJ...abcdefghij "),
                                                         QStringLiteral("ABCDEFGHIJ...abcdefghij  ")}));
    CHECK(CKrTabBar::DisplayNames({QStringLiteral("Model"), QString(22, 'x')}, false).value(1) == QString(22, 'x'));

    // The word with more numbered sheets gives the new name: two Sheets against one Layout make
    // Sheet3, two Layouts against one Sheet make Layout3. The digits must follow the word directly
    // and end the name, so Layout1x and Sheet-2 are passed over, and without a match the name is
    // Sheet1.
    const struct
    {
        QStringList names;
        bool simplified;
        const char* expected;
    } newNames[] = {
        {{"Model", "Sheet1", "Sheet2", "Layout1"}, false, "Sheet3"},
        {{"Model", "Layout1", "Layout2", "Sheet1"}, false, "Layout3"},
        {{"Model", "Plan", "Section"}, false, "Sheet1"},
        {{"Model", "Sheet2"}, true, "Sheet3"}, // the model counts as Sheet1 in the simplified interface
        {{"Model", "layout1", "layout2"}, false, "Sheet1"}, // case-sensitive
        {{"Model", "Layout1", "Layout1x", "Sheet-2"}, false, "Layout2"},
    };
    for (const auto& c : newNames) {
        CAPTURE(c.names.join(','));
        CHECK(CKrTabBar::NewSheetName(c.names, c.simplified) == QString::fromLatin1(c.expected));
    }

    // A copy takes the number after the one in its name, or 2 if there is none, and goes on
    // counting while the name is taken: Plan (0) first comes to Plan (1), finds it taken and
    // becomes Plan (2). A number inside the name is cut out where it stood, and the blanks on both
    // sides of it stay.
    const struct
    {
        const char* name;
        QStringList taken;
        const char* expected;
    } copies[] = {
        {"Plan", {}, "Plan (2)"},
        {"Plan", {"Plan (2)"}, "Plan (3)"},
        {"Plan (7)", {}, "Plan (8)"},
        {"Plan (0)", {"Plan (1)"}, "Plan (2)"},
        {"A (5) B", {}, "A  B (6)"},
        {"Plan (1234)", {}, "Plan (1234) (2)"}, // four digits are no copy number
        {"Plan (9) (3)", {}, "Plan (10)"},      // the first number counts, every one goes
    };
    for (const auto& c : copies) {
        CAPTURE(c.name);
        CHECK(CKrTabBar::CopyName(QString::fromLatin1(c.name),
                                  [&](const QString& name) { return c.taken.contains(name); }) ==
              QString::fromLatin1(c.expected));
    }

    // The sheets are moved one after the other, and each move shifts the tabs behind it. To put 1
    // and 2 before 5, the first goes to 4; the second has then slipped to 1 and goes to 4 too,
    // pushing the first back to 3. They end at 3 and 4, in their old order.
    CHECK(CKrTabBar::MovePositions({1, 2}, 5) == QList<int>({4, 4}));
    // Towards the front nothing slips away, so the positions count up from the target.
    CHECK(CKrTabBar::MovePositions({4, 5}, 2) == QList<int>({2, 3}));
    // The sheet at 2 lies just before the target and is given 2, its own place; the one at 3 is
    // the target itself and gets -1 instead of a position; the one at 5 goes behind it to 4.
    CHECK(CKrTabBar::MovePositions({2, 3, 5}, 3) == QList<int>({2, -1, 4}));
}

TEST_CASE("a sheet tab bar stops listening to its manager when its drawing closes, not when its window goes" *
          kKrRunnerOnly)
{
    SheetTabsWorld w;
    CKrDocument* document = w.newDocument();
    REQUIRE(document);
    // Kept as the reactor pointer, since after the bar is gone only its address is compared with
    // the manager's list and nothing is called through it.
    CKrDocumentManagerReactor* listener = SheetTabsWorld::barOf(document);
    REQUIRE(listener);
    CHECK(w.manager->HasReactor(listener));
    w.manager->CloseDocument(document);
    CHECK_FALSE(w.manager->HasReactor(listener));
    // The window goes later, here while no services are current.
    SetKrSystemServices(nullptr);
    // Qt holds deferred deletes back from ordinary event processing at this level, so they are
    // sent by hand; here the window and its bar are destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetKrSystemServices(&w);
    CHECK_FALSE(w.manager->HasReactor(listener));
    // The manager's notices reach no freed bar.
    CKrDocument* next = w.newDocument();
    REQUIRE(next);
    // Opening and closing another document makes the manager notify its listeners; a leftover
    // pointer to the first bar would be called here.
    w.manager->CloseDocument(next);
}

TEST_CASE("sheet tabs show the layouts in tab order and post activations as literal sheet-control chains" *
          kKrRunnerOnly)
{
    SheetTabsWorld w;
    CKrDocument* document = w.newReadyDocument();
    REQUIRE(document);
    CKrTabBar* bar = SheetTabsWorld::barOf(document);
    REQUIRE(bar);
    const QString thirty = QStringLiteral("ABCDEFGHIJ0123456789abcdefghij");
    // The order numbers have gaps and a tie. Gaps do not matter, and the tie between Beta and
    // Alpha at 1 is settled by name, so Alpha comes first although it was added later.
    SheetTabsWorld::setLayouts(document, {{"Layout1", 5}, {"Beta", 1}, {"Alpha", 1}, {thirty, 9}});
    CHECK(SheetTabsWorld::tabTexts(bar) == QStringList({QStringLiteral("Model"), QStringLiteral("Alpha"),
                                                        QStringLiteral("Beta"), QStringLiteral("Layout1"),
                                                        QStringLiteral("ABCDEFGHIJ...abcdefghij")}));
    CHECK(bar->tabToolTip(4) == thirty);
    CHECK(bar->currentIndex() == 0); // a new drawing shows the model
    CHECK(bar->GetSelection() == QList<int>({0}));
    const size_t start = w.posts.size();
    SheetTabsWorld::tabsOf(document)->UpdateTabs();
    CHECK(w.posts.size() == start); // rebuilding posts nothing

    // The sheets' order as the layouts say.
    const auto layouts = bar->CollectLayouts();
    REQUIRE(layouts.size() == 5);
    CHECK(QString(OdDbLayout::cast(layouts.at(1).openObject().get())->getLayoutName()) == QLatin1String("Alpha"));

    bar->setCurrentIndex(2);
    REQUIRE(w.posts.size() == start + 1);
    const auto& post = w.posts[start];
    // Two cancels come first to end a running command; the command, the option and the layout's
    // name follow as separate texts.
    CHECK(SheetTabsWorld::texts(post) == QStringList({"<cancel>", "<cancel>", "_.SHEET_CONTROL", "_ACTIVATE", "Beta"}));
    CHECK(post.target == document);
    CHECK(post.data.flag(8) == 1);
    CHECK(post.data.flag(11) == 1);
    CHECK(post.data.IsLiteral());
    CHECK(w.recorder->runs == QList<QStringList>({{"_ACTIVATE", "Beta"}}));
    CHECK(bar->GetSelection() == QList<int>({2}));
    // The active layout (the model) is remembered as the previous one.
    CHECK(bar->GetPreviousLayout() == layouts.at(0));

    // Ctrl+PageUp from the model goes to the last sheet; Ctrl+PageDown from
    // the last sheet back to the model; each posts one activation.
    {
        // Blocking the signals moves the current tab without a post, so the posts counted below
        // come from the key presses alone.
        const QSignalBlocker blocker(bar);
        bar->setCurrentIndex(0);
    }
    // The keys go to the drawing window, not to the bar; the bar reacts to them from its
    // document's activation until DocumentToBeDeactivated, after which the same key changes
    // nothing.
    bar->DocumentActivated(document);
    const size_t before = w.posts.size();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_PageUp, Qt::ControlModifier);
    QCoreApplication::sendEvent(w.windowOf(document), &up);
    CHECK(bar->currentIndex() == 4);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::ControlModifier);
    QCoreApplication::sendEvent(w.windowOf(document), &down);
    CHECK(bar->currentIndex() == 0);
    // The activation carries the layout's full name, not the shortened text on the tab.
    CHECK(w.sheetPosts(before) == QList<QStringList>({{"_ACTIVATE", thirty}, {"_ACTIVATE", "Model"}}));
    bar->DocumentToBeDeactivated(document);
    QKeyEvent ignored(QEvent::KeyPress, Qt::Key_PageUp, Qt::ControlModifier);
    QCoreApplication::sendEvent(w.windowOf(document), &ignored);
    CHECK(bar->currentIndex() == 0);
}

TEST_CASE("a layout named like a LISP expression reaches the sheet-control command as text, never evaluated" *
          kKrRunnerOnly)
{
    SheetTabsWorld w;
    CKrDocument* document = w.newReadyDocument();
    REQUIRE(document);
    // A valid LISP call, so an evaluation would be noticed: it would raise an alert, and the
    // command would not receive this text.
    const QString crafted = QStringLiteral("(alert \"x\")");
    SheetTabsWorld::setLayouts(document, {{crafted, 2}});
    CKrTabBar* bar = SheetTabsWorld::barOf(document);
    REQUIRE(bar->count() == 3);
    REQUIRE(bar->tabText(2) == crafted);

    // A click on its tab, as a person does it.
    SheetClickInterval interval(30);
    const QPoint at = bar->tabRect(2).center();
    sheetMouse(bar, QEvent::MouseButtonPress, at);
    sheetMouse(bar, QEvent::MouseButtonRelease, at);
    // Well beyond the interval of 30 ms, after which a single click activates its tab.
    sheetWait(150);
    CHECK(w.recorder->runs == QList<QStringList>({{"_ACTIVATE", crafted}}));
    CHECK(w.alerts.isEmpty());

    // Without the literal mark the same chain would evaluate the name: the
    // command gets no text (this is what the mark prevents).
    w.recorder->runs.clear();
    OdResBufPtr head = OdResBuf::newRb(kRtCancel), tail = head;
    // Builds the chain by hand as a linked list: one cancel, the command, the option and the name.
    // The tail moves along, so each element is appended behind the last.
    for (const QString& item : {QStringLiteral("_.SHEET_CONTROL"), QStringLiteral("_ACTIVATE"), crafted}) {
        const OdResBufPtr next = OdResBuf::newRb(kRtString, OdString(item));
        tail->setNext(next);
        tail = next;
    }
    CKrExpressionParserData unmarked;
    // Flag 8 is set as in the bar's own posts; what is left out is the literal mark.
    unmarked.setFlag(8, 1);
    w.SendStringToExecute(document, &unmarked, head);
    REQUIRE(w.recorder->runs.size() == 1);
    CHECK(w.recorder->runs[0].value(1) != crafted);

    // The copy, move and delete chains carry the name the same way.
    w.recorder->runs.clear();
    bar->CopySheets({2}, 3, {});
    bar->MoveSheets({2}, 1);
    bar->DeleteSheets({2});
    // The deletion is read as the last run, apart from the first two, because deleting the current
    // sheet would put a neighbour's activation before it.
    CHECK(w.recorder->runs.mid(0, 2) == QList<QStringList>({{"_COPY", crafted, crafted + " (2)", "3"},
                                                            {"_TABORDER", crafted, "1"}}));
    CHECK(w.recorder->runs.last() == QStringList({"_DELETE", crafted}));
}

TEST_CASE("sheet tab workers post one chain per sheet with its position" * kKrRunnerOnly)
{
    SheetTabsWorld w;
    CKrDocument* document = w.newReadyDocument();
    REQUIRE(document);
    // Orders 1 to 5 beside the model at 0, so here a tab's index equals its order number. The
    // recorder changes no layout, so the drawing keeps these six tabs through all the calls below.
    SheetTabsWorld::setLayouts(document, {{"Layout1", 1}, {"S2", 2}, {"S3", 3}, {"S4", 4}, {"S5", 5}});
    CKrTabBar* bar = SheetTabsWorld::barOf(document);
    REQUIRE(bar->count() == 6);

    size_t from = w.posts.size();
    bar->MoveSheets({1, 2}, 5);
    // The repeated 4 is right for moves made in turn, as in MovePositions({1, 2}, 5).
    CHECK(w.sheetPosts(from) == QList<QStringList>({{"_TABORDER", "Layout1", "4"}, {"_TABORDER", "S2", "4"}}));
    from = w.posts.size();
    bar->MoveSheets({4, 5}, 2);
    CHECK(w.sheetPosts(from) == QList<QStringList>({{"_TABORDER", "S4", "2"}, {"_TABORDER", "S5", "3"}}));
    from = w.posts.size();
    bar->MoveSheets({1}, 7); // beyond the tab count: nothing
    bar->CopySheets({1}, 7, {});
    CHECK(w.posts.size() == from);

    // One flag for each sheet: only S2 asks for its configuration and gets _WITHCFGCOPY. Unlike
    // moved sheets, copies leave no gap behind, so the positions simply rise from 2 to 4.
    bar->CopySheets({1, 2, 3}, 2, {false, true, false});
    CHECK(w.sheetPosts(from) == QList<QStringList>({{"_COPY", "Layout1", "Layout1 (2)", "2"},
                                                    {"_WITHCFGCOPY", "S2", "S2 (2)", "3"},
                                                    {"_COPY", "S3", "S3 (2)", "4"}}));

    // New: the name from the drawing's layouts.
    from = w.posts.size();
    // Both commands get Layout2: Layout1 is the only name here made of a counted word and a
    // number, and the recorder creates no sheet in between.
    bar->OnNewLayout();
    bar->OnFromTemplate();
    CHECK(w.sheetPosts(from) == QList<QStringList>({{"_NEW", "Layout2"}, {"_TEMPLATE", "Layout2"}}));

    // Delete of the active sheet: the neighbour's activation comes first,
    // then the deletions; the previous layout is forgotten.
    {
        const QSignalBlocker blocker(bar);
        bar->setCurrentIndex(3);
    }
    bar->SetPressedTab(3);
    // The selection includes the model at 0, which is left out of the deletion. That leaves two
    // sheets, deleted from the higher position down.
    bar->SetSelection({3, 0, 4});
    QStringList asked;
    // The hook answers in place of a message box, which would otherwise wait for a click. It
    // writes to a local list and is therefore removed right after the call.
    CKrMessageBox::SetHook([&](QMessageBox::Icon, const QString&, const QString& text, QMessageBox::StandardButtons) {
        asked << text;
        return QMessageBox::Ok;
    });
    from = w.posts.size();
    bar->OnDelete();
    CKrMessageBox::SetHook(nullptr);
    REQUIRE(asked.size() == 1);
    CHECK(asked[0].startsWith(QStringLiteral("The selected layouts will be permanently deleted.")));
    const QList<QStringList> deleting = w.sheetPosts(from);
    // One activation and two deletions: the current sheet S3 is among those deleted, so another
    // tab must become active first.
    REQUIRE(deleting.size() == 3);
    CHECK(deleting[0].value(0) == QLatin1String("_ACTIVATE"));
    CHECK(deleting.mid(1) == QList<QStringList>({{"_DELETE", "S4"}, {"_DELETE", "S3"}}));
    CHECK(bar->GetPreviousLayout().isNull());

    // Cancel deletes nothing.
    CKrMessageBox::SetHook([](QMessageBox::Icon, const QString&, const QString&, QMessageBox::StandardButtons) {
        return QMessageBox::Cancel;
    });
    // No post at all is expected, not even the neighbour's activation, so the question has to come
    // before the first chain.
    from = w.posts.size();
    bar->SetSelection({1});
    bar->SetPressedTab(1);
    bar->OnDelete();
    CKrMessageBox::SetHook(nullptr);
    CHECK(w.posts.size() == from);
}

TEST_CASE("sheet tab menus: entries and their states" * kKrRunnerOnly)
{
    SheetTabsWorld w;
    CKrDocument* document = w.newReadyDocument();
    REQUIRE(document);
    SheetTabsWorld::setLayouts(document, {{"Layout1", 1}, {"S2", 2}});
    CKrTabBar* bar = SheetTabsWorld::barOf(document);
    // Writes a menu as texts, with a mark for separators and one for disabled entries, so one
    // comparison covers order, wording and state.
    const auto entries = [](QMenu* menu) {
        QStringList out;
        for (QAction* action : menu->actions())
            out << (action->isSeparator() ? QStringLiteral("-")
                                          : action->text() + (action->isEnabled() ? QString() : QStringLiteral("/off")));
        return out;
    };
    QMenu* model = bar->BuildSheetMenu(bar->tabRect(0).center());
    REQUIRE(model);
    CHECK(model->objectName() == QLatin1String("CKrMenu_CKrTabBar_Main"));
    CHECK(entries(model) == QStringList({"New", "From Template...", "Delete/off", "Rename/off", "Move or Copy.../off",
                                         "Select All Sheets", "-", "Activate Previous Sheet/off", "-",
                                         "Page Layout Manager...", "Print...", "-", "Hide Sheet and Model Tabs"}));
    // A multiple selection that holds the model tab enables Delete there.
    bar->SetSelection({0, 2});
    // Delete and Move or Copy follow the whole selection. Rename does not: on the model's tab it
    // stays off although a sheet is selected too.
    CHECK(entries(bar->BuildSheetMenu(bar->tabRect(0).center())).mid(2, 3) ==
          QStringList({"Delete", "Rename/off", "Move or Copy..."}));
    // A QPointer turns null when its menu is deleted, so the next BuildSheetMenu can be seen to
    // destroy the old menu. A raw pointer could not show this.
    QPointer<QMenu> previous = bar->GetContextMenu();
    // A sheet's menu while a sheet is current: Activate Model Tab is there;
    // printing needs the pressed tab current and one selected.
    bar->setCurrentIndex(2);
    // Tab 2 is current and the menu is for tab 1, so the page layout manager and printing are off.
    QMenu* sheet = bar->BuildSheetMenu(bar->tabRect(1).center());
    CHECK(previous.isNull()); // the menu before is gone
    CHECK(entries(sheet).mid(6) == QStringList({"-", "Activate Previous Sheet/off", "Activate Model Tab", "-",
                                                "Page Layout Manager.../off", "Print.../off", "-",
                                                "Hide Sheet and Model Tabs"}));
    CHECK(bar->BuildSheetMenu(QPoint(-50, -50)) == nullptr);

    // Print configurations: the manager's entry and command follow the mode.
    CKrPlotSettingsBase::setDefaultStorageType(CKrPlotSettingsBase::kPrintConfigurations);
    CKrSheetTabWidget print(document, nullptr);
    CHECK(print.GetTabBar()->GetAction(CKrTabBar::kPageSetupManager)->text() ==
          QLatin1String("Print Configuration Manager..."));
    size_t from = w.posts.size();
    // The command is chosen by the storage type in force at the call: PRINTCONFIGURATION here, and
    // PAGELAYOUT once the type is back to 0.
    print.GetTabBar()->OnPageSetupManager();
    CKrPlotSettingsBase::setDefaultStorageType(0);
    bar->OnPageSetupManager();
    bar->OnPlot();
    // These posts are not sheet-control chains and sheetPosts would skip them, so they are read
    // straight from the list, which must have grown by three.
    REQUIRE(w.posts.size() == from + 3);
    CHECK(SheetTabsWorld::texts(w.posts[from]) == QStringList({"^P_.PRINTCONFIGURATION", "<end>"}));
    CHECK(w.posts[from].chain->restype() == kDxfText);
    CHECK(SheetTabsWorld::texts(w.posts[from + 1]) == QStringList({"^P_.PAGELAYOUT", "<end>"}));
    CHECK(SheetTabsWorld::texts(w.posts[from + 2]) == QStringList({"^P_.PLOT", "<end>"}));
    CHECK(w.posts[from + 2].data.flag(4) == 0);

    // The "New Sheet" button: a click posts New; its menu has three entries.
    CKrSheetTabWidget* tabs = SheetTabsWorld::tabsOf(document);
    CHECK(tabs->GetAddButton()->objectName() == QLatin1String("CKrTabWidget_AddButton"));
    CHECK(tabs->GetAddButton()->toolTip() == QLatin1String("New Sheet"));
    from = w.posts.size();
    tabs->GetAddButton()->click();
    CHECK(w.sheetPosts(from) == QList<QStringList>({{"_NEW", "Layout2"}}));
    QMenu* add = bar->BuildAddButtonMenu();
    CHECK(add->objectName() == QLatin1String("CKrMenu_CKrTabBar_AddButton"));
    CHECK(entries(add) == QStringList({"New", "From Template...", "Select All Sheets"}));
    bar->OnSelectAll();
    CHECK(bar->GetSelection() == QList<int>({1, 2}));

    // Hide: the profile's preference goes off, and the window's tabs with it.
    w.windowProfiles.profile.preferences.GetDisplay()->SetDisplayLayoutTabs(true);
    bar->OnHide();
    CHECK_FALSE(w.windowProfiles.profile.preferences.GetDisplay()->GetDisplayLayoutTabs());
}

TEST_CASE("sheet tab mouse: delayed activation, Ctrl and Shift selection, drag and drop, renaming in place" *
          kKrRunnerOnly)
{
    SheetTabsWorld w;
    // Must live as long as the case, since the double clicks below have the bar create its editor
    // through the factory.
    SheetTabsTestEditorScope editors;
    CKrDocument* document = w.newReadyDocument();
    REQUIRE(document);
    SheetTabsWorld::setLayouts(document, {{"Layout1", 1}, {"S2", 2}, {"S3", 3}, {"S4", 4}, {"S5", 5}});
    CKrTabBar* bar = SheetTabsWorld::barOf(document);
    REQUIRE(bar->count() == 6);
    SheetClickInterval interval(80);

    // A click activates only after the double-click interval.
    size_t from = w.posts.size();
    sheetMouse(bar, QEvent::MouseButtonPress, bar->tabRect(4).center());
    sheetMouse(bar, QEvent::MouseButtonRelease, bar->tabRect(4).center());
    // Right after the release nothing has happened yet: the bar waits 80 ms for a possible second
    // click. The 200 ms waited next are more than that.
    CHECK(bar->currentIndex() == 0);
    CHECK(w.posts.size() == from);
    sheetWait(200);
    CHECK(bar->currentIndex() == 4);
    CHECK(w.sheetPosts(from) == QList<QStringList>({{"_ACTIVATE", "S4"}}));

    // Shift: the range from the current tab; Ctrl toggles. Neither changes
    // the current tab.
    from = w.posts.size();
    sheetMouse(bar, QEvent::MouseButtonPress, bar->tabRect(2).center(), Qt::ShiftModifier);
    sheetMouse(bar, QEvent::MouseButtonRelease, bar->tabRect(2).center(), Qt::ShiftModifier);
    // The list begins with the current tab 4 and runs down to the clicked one; the Ctrl click then
    // takes 3 out of the middle and leaves 4 and 2.
    CHECK(bar->GetSelection() == QList<int>({4, 3, 2}));
    sheetMouse(bar, QEvent::MouseButtonPress, bar->tabRect(3).center(), Qt::ControlModifier);
    sheetMouse(bar, QEvent::MouseButtonRelease, bar->tabRect(3).center(), Qt::ControlModifier);
    CHECK(bar->GetSelection() == QList<int>({4, 2}));
    // Gives a delayed activation the time to show itself, so the unchanged tab and post count
    // below mean that none was pending.
    sheetWait(200);
    CHECK(bar->currentIndex() == 4);
    CHECK(w.posts.size() == from);

    // Dragging a sheet of the selection: no wait. Over the model tab no
    // arrow; the left half of tab 3 drops before it, the right half after.
    const auto drag = [&](int tab, const QPoint& to, Qt::KeyboardModifiers modifiers) {
        // Pressed without modifiers, which keeps the selection set before; Ctrl comes only with
        // the moves and the release, where it turns the move into a copy.
        sheetMouse(bar, QEvent::MouseButtonPress, bar->tabRect(tab).center());
        sheetMouse(bar, QEvent::MouseMove, bar->tabRect(0).center(), modifiers);
        const bool arrowOverModel = bar->GetArrow()->isVisible();
        sheetMouse(bar, QEvent::MouseMove, to, modifiers);
        sheetMouse(bar, QEvent::MouseButtonRelease, to, modifiers);
        return arrowOverModel;
    };
    const QRect three = bar->tabRect(3);
    bar->SetSelection({5});
    from = w.posts.size();
    CHECK_FALSE(drag(5, QPoint(three.left() + 2, three.center().y()), Qt::NoModifier));
    // Left of the middle of tab 3 the target is 3, right of it 4. As S5 comes from behind, both
    // are also its final positions.
    CHECK(w.sheetPosts(from) == QList<QStringList>({{"_TABORDER", "S5", "3"}}));
    from = w.posts.size();
    bar->SetSelection({5});
    drag(5, QPoint(three.right() - 2, three.center().y()), Qt::NoModifier);
    CHECK(w.sheetPosts(from) == QList<QStringList>({{"_TABORDER", "S5", "4"}}));
    from = w.posts.size();
    bar->SetSelection({1, 2});
    drag(2, QPoint(bar->tabRect(5).left() + 2, three.center().y()), Qt::ControlModifier);
    // Copies go in before tab 5 and push it back, so they get 5 and 6. Moving the same two sheets
    // there would give 4 twice.
    CHECK(w.sheetPosts(from) == QList<QStringList>({{"_COPY", "Layout1", "Layout1 (2)", "5"},
                                                    {"_COPY", "S2", "S2 (2)", "6"}}));
    CHECK(bar->GetArrow()->isHidden());
    // The model tab is never dragged.
    from = w.posts.size();
    bar->SetSelection({0});
    drag(0, QPoint(three.left() + 2, three.center().y()), Qt::NoModifier);
    CHECK(w.posts.size() == from);

    // A double click on a sheet: activation and the in-place editor.
    bar->SetSelection({bar->currentIndex()});
    // Qt delivers a double click as press, release, double click and release. The sequence is sent
    // in full, because the first click already starts the bar's delay.
    sheetMouse(bar, QEvent::MouseButtonPress, bar->tabRect(2).center());
    sheetMouse(bar, QEvent::MouseButtonRelease, bar->tabRect(2).center());
    sheetMouse(bar, QEvent::MouseButtonDblClick, bar->tabRect(2).center());
    sheetMouse(bar, QEvent::MouseButtonRelease, bar->tabRect(2).center());
    CHECK(bar->currentIndex() == 2);
    auto* editor = bar->findChild<SheetTabsTestEditor*>();
    REQUIRE(editor);
    CHECK(editor->text() == QLatin1String("S2"));
    CHECK(editor->maxLength() == 255);
    CHECK(editor->font().weight() == 75);
    // Typing follows on the tab; Return renames.
    editor->setText(QStringLiteral("Plan"));
    // setText reports through the editor's signal with the tab index, and the bar writes the text
    // on tab 2 before anything is renamed.
    CHECK(bar->tabText(2) == QLatin1String("Plan"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &enter);
    // The editor closes during the key event but is only marked for deletion; the deferred delete
    // has to be sent before findChild can come back empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CHECK(bar->findChild<SheetTabsTestEditor*>() == nullptr);
    CHECK_FALSE(document->GetDatabase()->findLayoutNamed(OdString("Plan")).isNull());
    CHECK(bar->tabText(2) == QLatin1String("Plan"));
    // Escape closes without renaming.
    sheetMouse(bar, QEvent::MouseButtonPress, bar->tabRect(2).center());
    sheetMouse(bar, QEvent::MouseButtonDblClick, bar->tabRect(2).center());
    sheetMouse(bar, QEvent::MouseButtonRelease, bar->tabRect(2).center());
    editor = bar->findChild<SheetTabsTestEditor*>();
    REQUIRE(editor);
    editor->setText(QStringLiteral("Other"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CHECK(document->GetDatabase()->findLayoutNamed(OdString("Other")).isNull());

    // A double click on the model tab only activates it. (The recording
    // command switches no layout: the tabs show the model again after each
    // rebuild, so a sheet is made current first, once the clicks before
    // have run out.)
    sheetWait(200);
    {
        // Makes tab 3 current without a post, so going to the model is a real change and its
        // activation the one post counted.
        const QSignalBlocker blocker(bar);
        bar->setCurrentIndex(3);
    }
    from = w.posts.size();
    sheetMouse(bar, QEvent::MouseButtonPress, bar->tabRect(0).center());
    sheetMouse(bar, QEvent::MouseButtonRelease, bar->tabRect(0).center());
    sheetMouse(bar, QEvent::MouseButtonDblClick, bar->tabRect(0).center());
    sheetMouse(bar, QEvent::MouseButtonRelease, bar->tabRect(0).center());
    CHECK(bar->currentIndex() == 0);
    CHECK(bar->findChild<SheetTabsTestEditor*>() == nullptr);
    CHECK(w.sheetPosts(from) == QList<QStringList>({{"_ACTIVATE", "Model"}}));
}

TEST_CASE("renaming a layout: refusals keep the name, the rename dialog records what it renamed" * kKrRunnerOnly)
{
    SheetTabsWorld w;
    CKrDocument* document = w.newReadyDocument();
    REQUIRE(document);
    SheetTabsWorld::setLayouts(document, {{"Layout1", 1}, {"S2", 2}});
    OdDbDatabasePtr database = document->GetDatabase();
    // The rename dialogs below get a name and no drawing, so they work on the active document.
    w.manager->ActivateDocument(document);
    REQUIRE(KrDocumentsActive() == document);

    // The rows build on each other: the refused ones must leave Layout1 as it is for the next, and
    // the last row starts from layout1, which the row before made.
    const struct
    {
        const char* from;
        QString to;
        bool renamed;
    } renames[] = {
        {"Layout1", QStringLiteral("   "), false},
        {"Layout1", QStringLiteral("s2"), false},     // another layout's name, case aside
        {"Model", QStringLiteral("Plan"), false},
        {"Missing", QStringLiteral("Plan"), false},
        {"Layout1", QString(256, 'x'), false},
        {"Layout1", QStringLiteral("layout1"), true}, // only the case changes
        {"layout1", QStringLiteral("Plan"), true},
    };
    for (const auto& c : renames) {
        CAPTURE(c.from);
        CAPTURE(c.to);
        const int alerts = w.alerts.size();
        CHECK(CKrLayoutControl::Rename(database.get(), OdString(c.from), OdString(c.to)) == c.renamed);
        CHECK(w.alerts.size() == alerts + (c.renamed ? 0 : 1));
        // Looks under the new name after a success and under the old one after a refusal. The
        // layout's own name is then compared exactly, which matters for layout1, where only the
        // case changed.
        const OdDbObjectId found = database->findLayoutNamed(OdString(c.renamed ? c.to : QString::fromLatin1(c.from)));
        if (c.renamed)
            CHECK(QString(OdDbLayout::cast(found.openObject().get())->getLayoutName()) == c.to);
        else if (QString::fromLatin1(c.from) != QLatin1String("Missing"))
            CHECK_FALSE(found.isNull());
    }
    // The dictionary entry follows the name.
    OdDbObjectPtr object = database->getLayoutDictionaryId().openObject();
    CHECK(OdDbDictionary::cast(object.get())->has(OdString("Plan")));
    CHECK_FALSE(OdDbDictionary::cast(object.get())->has(OdString("Layout1")));
    object.release();

    CKrActionRecorder* recorder = document->GetActionRecorder();
    REQUIRE(recorder);
    // The custom actions recorded since the last look, each as its kind and
    // its texts.
    const auto customActions = [recorder] {
        // Stopping hands over the records and recording starts anew at once, so each look covers
        // only what happened since the last one. The cast drops records of other kinds.
        CKrActionRecordArray records;
        recorder->StopRecording(records);
        recorder->StartRecording(true, 0);
        QList<QStringList> actions;
        for (const CKrActionRecordPtr& record : records)
            if (auto* action = dynamic_cast<CKrCustomAction*>(record.get())) {
                QStringList texts{QString::number(action->GetKind())};
                for (int i = 0; i < action->GetDataCount(); ++i)
                    texts << action->GetDataAt(i).value;
                actions << texts;
            }
        return actions;
    };
    recorder->StartRecording(true, 0);
    {
        // Unchanged: accepted, nothing renamed or recorded.
        CKrDlgLayoutRename dialog(CKrString("Plan"), nullptr);
        CHECK(dialog.windowTitle() == QLatin1String("Rename Sheet"));
        CHECK(dialog.GetCopyConfigurationBox()->isHidden());
        // The slot is called directly in place of a click on the button, so the dialog needs no
        // event loop and its result can be read at once.
        dialog.on_buttonBox_accepted();
        CHECK(dialog.result() == QDialog::Accepted);
        CHECK(customActions().isEmpty());
    }
    {
        // Refused: the dialog stays open with the text as typed.
        CKrDlgLayoutRename dialog(CKrString("Plan"), nullptr);
        dialog.GetNameField()->setText(QStringLiteral("S2"));
        dialog.on_buttonBox_accepted();
        CHECK(dialog.result() != QDialog::Accepted);
        CHECK(dialog.GetNameField()->text() == QLatin1String("S2"));
        CHECK(customActions().isEmpty());
    }
    {
        CKrDlgLayoutRename dialog(CKrString("Plan"), nullptr);
        dialog.GetNameField()->setText(QStringLiteral("Section"));
        dialog.on_buttonBox_accepted();
        CHECK(dialog.result() == QDialog::Accepted);
        // The kind, then the old and the new name. Both dialogs before left Plan in place, or this
        // one would find nothing to rename.
        CHECK(customActions() == QList<QStringList>({{"13", "Plan", "Section"}}));
        CHECK_FALSE(database->findLayoutNamed(OdString("Section")).isNull());
    }
    CKrActionRecordArray rest;
    recorder->StopRecording(rest);
}

TEST_CASE("the move/copy dialog lists the sheets in tab order and offers the print configuration only when it has one" *
          kKrRunnerOnly)
{
    SheetTabsWorld w;
    CKrDocument* document = w.newReadyDocument();
    REQUIRE(document);
    // The order numbers differ from the order of this list, so a dialog that listed the sheets as
    // they were added would fail: expected are B, C, Layout1.
    SheetTabsWorld::setLayouts(document, {{"Layout1", 3}, {"B", 1}, {"C", 2}});
    OdDbDatabasePtr database = document->GetDatabase();
    const OdDbObjectId b = database->findLayoutNamed(OdString("B"));
    const OdDbObjectId c = database->findLayoutNamed(OdString("C"));

    const auto rows = [](QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    };
    {
        CKrDlgLayoutMoveCopy dialog(document, {b, c}, nullptr);
        CHECK(dialog.windowTitle() == QLatin1String("Move/Copy"));
        CHECK(rows(dialog.GetList()) == QStringList({"B", "C", "Layout1", "(move to end)"}));
        CHECK(dialog.GetTargetRow() == 0);
        CHECK(dialog.GetCopyConfigurationBox()->isHidden());
        CHECK_FALSE(dialog.IsCopy());
        dialog.GetCopyBox()->setChecked(true);
        CHECK(dialog.IsCopy());
        CHECK(dialog.GetCopyConfigurationFlags() == QList<bool>({false, false}));
    }

    CKrPlotSettingsBase::setDefaultStorageType(CKrPlotSettingsBase::kPrintConfigurations);
    CKrPlotSettingsManager* manager = CKrPlotSettingsManager::GetManager();
    {
        // No sheet configuration in the drawing: the box stays off.
        manager->SetActiveConfiguration(c, CKrString("A3"));
        CKrDlgLayoutMoveCopy dialog(document, {b, c}, nullptr);
        // The box is shown, but the active name A3 alone is not enough: the drawing has no
        // configuration yet, so even Copy does not enable it.
        CHECK_FALSE(dialog.GetCopyConfigurationBox()->isHidden());
        dialog.GetCopyBox()->setChecked(true);
        CHECK_FALSE(dialog.GetCopyConfigurationBox()->isEnabled());
    }
    // The second argument marks a configuration for the model; only A3 is one for sheets.
    manager->AddConfiguration(database.get(), CKrPlotSettingsBase(CKrString("ModelOnly"), true));
    manager->AddConfiguration(database.get(), CKrPlotSettingsBase(CKrString("A3"), false));
    {
        CKrDlgLayoutMoveCopy dialog(document, {b, c}, nullptr);
        // Now the box depends on Copy: off before it is checked, on while it is, off again after.
        CHECK_FALSE(dialog.GetCopyConfigurationBox()->isEnabled());
        dialog.GetCopyBox()->setChecked(true);
        CHECK(dialog.GetCopyConfigurationBox()->isEnabled());
        CHECK(dialog.GetCopyConfigurationFlags() == QList<bool>({false, false})); // not checked yet
        dialog.GetCopyConfigurationBox()->setChecked(true);
        // Only the sheet c has an active configuration, so b stays false even with the box
        // checked.
        CHECK(dialog.GetCopyConfigurationFlags() == QList<bool>({false, true}));
        dialog.GetCopyBox()->setChecked(false);
        CHECK_FALSE(dialog.GetCopyConfigurationBox()->isEnabled());
    }
    // The rename dialog shows its box for a sheet with an active configuration.
    w.manager->ActivateDocument(document);
    CHECK_FALSE(CKrDlgLayoutRename(CKrString("C"), nullptr).GetCopyConfigurationBox()->isHidden());
    CHECK(CKrDlgLayoutRename(CKrString("B"), nullptr).GetCopyConfigurationBox()->isHidden());
    CHECK(CKrLayout(CKrString("C"), database.get()).GetPlotSettingsName() == QLatin1String("A3"));
    // Drops what the manager holds for this drawing, the list as well as the active names, before
    // the drawing itself goes.
    manager->ReleaseDatabase(database.get());
    CHECK(CKrPlotSettingsBase::availablePlotSettings(false, database.get()).empty());
    CHECK(manager->GetActiveConfigurationName(c).isEmpty());
    // The storage type is shared by the program; left at print configurations it would change the
    // menus and dialogs of later cases.
    CKrPlotSettingsBase::setDefaultStorageType(0);
}

TEST_CASE("sheet tabs look: trapezoid tabs, white selected sheets on grey, a bold current label, a red drop arrow" *
          kKrRunnerOnly)
{
    // The outline of a tab of height 20: e = 6; the flanks step in by 6, 8
    // and 9 pixels over the last three rows.
    const QPolygon outline = CKrTabBarCommonStyle::TabOutline(80, 20);
    // Checked first, since the points are taken by index. The right flank mirrors the left: with a
    // width of 80 the last column is 79, so 9 pixels in give 70.
    REQUIRE(outline.size() == 10);
    CHECK(outline[2] == QPoint(6, 17));
    CHECK(outline[3] == QPoint(8, 18));
    CHECK(outline[4] == QPoint(9, 19));
    CHECK(outline[5] == QPoint(79 - 9, 19));
    CHECK(outline[8] == QPoint(79, 0));

    SheetTabsWorld w;
    w.mainFrame.show();
    CKrDocument* document = w.newReadyDocument();
    REQUIRE(document);
    SheetTabsWorld::setLayouts(document, {{"Layout1", 1}, {"Second", 2}, {"Third", 3}});
    CKrTabBar* bar = SheetTabsWorld::barOf(document);
    REQUIRE(bar->count() == 4);
    // Without a shift the selected tab stays level with the others, so the probes below can use
    // one offset for all of them.
    CHECK(bar->style()->pixelMetric(QStyle::PM_TabBarTabShiftVertical, nullptr, bar) == 0);
    CHECK(bar->style()->pixelMetric(QStyle::PM_TabBarTabShiftHorizontal, nullptr, bar) == 0);
    {
        const QSignalBlocker blocker(bar);
        bar->setCurrentIndex(1);
    }
    // Tab 3 is selected without being current, so white is checked for the selection and not only
    // for the current tab.
    bar->SetSelection({1, 3});
    bar->resize(bar->sizeHint());
    const QImage shot = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Probe each tab's fill beside its label, in the upper part.
    const auto fillOf = [&](int tab) {
        // Steps past the slanted flank: for a height of 20 the offset is 6 + 3 = 9 pixels, as far
        // as the outline steps in at its lowest row, so the probe lands in the fill.
        const QRect r = bar->tabRect(tab);
        return QColor(shot.pixel(r.left() + r.height() / 3 + 3, r.top() + 3));
    };
    CHECK(fillOf(1) == QColor(Qt::white));
    CHECK(fillOf(3) == QColor(Qt::white));
    CHECK(fillOf(0) == QColor(200, 200, 200));
    CHECK(fillOf(2) == QColor(200, 200, 200));
    // Below the bottom edge's ends the tab is open: the widget's own
    // background, not the fill.
    const QRect second = bar->tabRect(2);
    CHECK(QColor(shot.pixel(second.left() + 1, second.bottom() - 1)) != QColor(200, 200, 200));

    // The current label is bold: the same text drawn as the current tab
    // takes more ink.
    const auto ink = [&](bool current) {
        // Draws the label alone on white, without the tab's shape, so the dark pixels are those of
        // the text.
        QImage image(160, 24, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionTab option;
        // initFrom sets rectangle, palette and state from the bar, so it has to come before the
        // lines that replace them.
        option.initFrom(bar);
        option.rect = QRect(0, 0, 160, 24);
        option.text = QStringLiteral("Second");
        option.palette.setColor(QPalette::WindowText, Qt::black);
        option.state = QStyle::State_Enabled | (current ? QStyle::State_Selected : QStyle::State_None);
        bar->style()->drawControl(QStyle::CE_TabBarTabLabel, &option, &painter, bar);
        painter.end();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    CHECK(ink(true) > ink(false));
    // Without this, a plain label that is not drawn at all would also pass the comparison above.
    CHECK(ink(false) > 0);

    // The arrow: a red triangle pointing down, 15 by 8.
    CKrTabBar::ArrowWidget* arrow = bar->GetArrow();
    CHECK(arrow->size() == QSize(15, 8));
    // On a transparent picture and without the window's background, the pixels beside the triangle
    // keep an alpha of 0, which the corner checks rely on.
    QImage arrowShot(arrow->size(), QImage::Format_ARGB32);
    arrowShot.fill(Qt::transparent);
    arrow->render(&arrowShot, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor top(arrowShot.pixel(7, 1));
    CHECK(top.red() == 255);
    CHECK(top.green() == 0);
    CHECK(top.blue() == 0);
    CHECK(QColor(arrowShot.pixel(7, 6)).red() > 200);
    CHECK(qAlpha(arrowShot.pixel(0, 7)) == 0); // outside the triangle
    CHECK(qAlpha(arrowShot.pixel(14, 7)) == 0);

    // Dragging places the arrow's tip on the target's left edge (before),
    // or its right edge (after).
    SheetClickInterval interval(30);
    bar->SetSelection({1});
    const QRect target = bar->tabRect(3);
    sheetMouse(bar, QEvent::MouseButtonPress, bar->tabRect(1).center());
    sheetMouse(bar, QEvent::MouseMove, QPoint(target.left() + 2, target.center().y()));
    bar->grab();
    CHECK(arrow->isVisible());
    // The tip is 7 pixels in and 8 down from the arrow's corner, the middle of its 15 columns and
    // just below its 8 rows. The positions are global, as the arrow is placed on the screen and
    // not inside the bar.
    CHECK(arrow->pos() + QPoint(7, 8) == bar->mapToGlobal(QPoint(target.left(), target.top())));
    sheetMouse(bar, QEvent::MouseMove, QPoint(target.right() - 2, target.center().y()));
    bar->grab();
    // QRect's right() is the last column inside, so the edge is one further.
    CHECK(arrow->pos() + QPoint(7, 8) == bar->mapToGlobal(QPoint(target.right() + 1, target.top())));
    sheetMouse(bar, QEvent::MouseButtonRelease, QPoint(target.right() - 2, target.center().y()));
    CHECK(arrow->isHidden());
}

TEST_CASE("a sheet tab's label stands out from its fill in both colour schemes")
{
    const QColor light = KrProductStyle::GetQuorelColor(7), dark = KrProductStyle::GetQuorelColor(8);
    // Only the first row replaces its colour: light text on the light fill of a selected tab would
    // hardly show, so the dark one is used. The others already stand out and stay.
    const struct
    {
        const char* name;
        QColor text, fill, shown;
    } rows[] = {
        // The dark scheme's text on its selected (light) and other (dark) tabs.
        {"light text, selected tab of the dark scheme", light, CKrTabBarCommonStyle::TabFill(true, 3), dark},
        {"light text, other tab of the dark scheme", light, CKrTabBarCommonStyle::TabFill(false, 3), light},
        // The light scheme keeps its dark text.
        {"dark text, selected tab of the light scheme", dark, CKrTabBarCommonStyle::TabFill(true, 0), dark},
        {"dark text, other tab of the light scheme", dark, CKrTabBarCommonStyle::TabFill(false, 0), dark},
        {"black on white stays", Qt::black, Qt::white, Qt::black},
    };
    for (const auto& row : rows) {
        CAPTURE(row.name);
        CHECK(CKrTabBarCommonStyle::LabelColor(row.text, row.fill) == row.shown);
    }
}

TEST_CASE("the sheet tab widget fits its width to the window" * kKrRunnerOnly)
{
    bool buttons = false;
    // The first value is the width the tabs ask for, the second the room there is. Enough room
    // gives the 300 without scroll buttons; a room of 200 gives 200 with them.
    CHECK(CKrSheetTabWidget::FitRule(300, 500, true, 0, 0, &buttons) == 300);
    CHECK_FALSE(buttons);
    CHECK(CKrSheetTabWidget::FitRule(300, 200, true, 0, 0, &buttons) == 200);
    CHECK(buttons);
    // A third width takes part too: 250 less 15 and the 40 is 195, smaller than both 300 and 900,
    // so the buttons are needed.
    CHECK(CKrSheetTabWidget::FitRule(300, 900, true, 250, 40, &buttons) == 195); // 250 - 15 - 40
    CHECK(buttons);
    // 10 - 15 - 40 is negative, which is no width, so the 300 are kept.
    CHECK(CKrSheetTabWidget::FitRule(300, 900, true, 10, 40, &buttons) == 300); // nothing left: the hint
    CHECK(CKrSheetTabWidget::FitRule(300, 0, false, 0, 0, &buttons) == 300);
    CHECK_FALSE(buttons);

    SheetTabsWorld w;
    CKrDocument* document = w.newReadyDocument();
    REQUIRE(document);
    QStringList many;
    QList<QPair<QString, int>> layouts;
    // Thirty long names ask for more than the 300 pixels used below, which the last check
    // confirms.
    for (int i = 0; i < 30; ++i)
        layouts << qMakePair(QStringLiteral("A long sheet name %1").arg(i), i + 1);
    SheetTabsWorld::setLayouts(document, layouts);
    CKrSheetTabWidget* tabs = SheetTabsWorld::tabsOf(document);
    CHECK(tabs->width() <= tabs->parentWidget()->width());
    // The window narrowed to 300: 15 and the scroll bar's width less.
    tabs->FitWidth(300);
    CHECK(tabs->GetTabBar()->usesScrollButtons());
    const QScrollBar* scroll = SheetTabsWorld::windowOf(document)->GetHorizontalScrollBar();
    // The scroll bar counts only while it is visible: with it hidden the result is 285.
    CHECK(tabs->width() == 300 - 15 - (scroll->isVisible() ? scroll->width() : 0));
    // Wide enough again: the hint's width, no buttons.
    tabs->FitWidth(20000);
    CHECK_FALSE(tabs->GetTabBar()->usesScrollButtons());
    CHECK(tabs->width() > 300);
}

#include "test_sheet_tabs.moc"
