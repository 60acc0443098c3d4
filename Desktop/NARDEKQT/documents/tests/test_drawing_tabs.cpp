// The drawing tabs above the MDI area: the tab bar, its context menu and
// commands, the pointer over it, the tab control with its document list,
// the layout preview popup and "Open Containing Folder".
#include "KrContainingFolder.h"
#include "test_drawing_tabs.h"
#include "KrDocumentTabBar.h"
#include "KrInkShare.h"
#include "KrDocumentWindowsTestSupport.h"
#include "KrDrawingPreview.h"
#include "KrDrawingTabCtrl.h"
#include "KrStartPage.h"
#include "OdDbDictionary.h"
#include "OdDbSymbolTables.h"
#include "OdGsDevices.h"
#include "KrRasterImage.h"
#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QResource>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QWidgetAction>
#include <deque>

namespace {
// The program's pictures (lock icon, arrows, check marks).
void tabsResources()
{
    // The function-local static makes the registration run once per process, however many worlds
    // the tests build. The result is not examined: a missing resource file shows up later, in the
    // checks that load icons from ":/images".
    static const bool registered = QResource::registerResource(QStringLiteral(KR_PROGRAM_RESOURCES));
    (void)registered;
}

// Switches the start page on or off for one scope and puts the former setting back. Declare it
// before the world: the setting is then in force while the world is built, and since locals are
// destroyed in reverse order it lasts until the world has gone.
struct KrTabsStartPage
{
    // The initialiser reads the old setting before the body overwrites it, so the destructor
    // restores what the process had before.
    explicit KrTabsStartPage(bool on) : was(KrStartPage::IsEnabled()) { KrStartPage::SetEnabled(on); }
    ~KrTabsStartPage() { KrStartPage::SetEnabled(was); }
    bool was;
};

// The windows' world whose posts, once recording, are kept and not run.
class KrTabsWorld : public KrWindowsWorld
{
public:
    KrTabsWorld() { tabsResources(); }
    ~KrTabsWorld() override { record = false; }

    // With recording off the post goes to the base class, which the tests rely on while they open
    // drawings. With it on, the post is only stored and the sender gets the result made up by
    // keep().
    OdResBufPtr SendStringToExecute(CKrDocument* document, const CKrExpressionParserData* data,
                                    const OdResBufPtr& chain) override
    {
        if (!record)
            return KrWindowsWorld::SendStringToExecute(document, data, chain);
        return keep(document, data, chain, false);
    }
    // With recording off a post to the active document is dropped and answered with a null
    // pointer. With it on, the document active at this moment is stored as the target, so a later
    // switch does not alter the record.
    OdResBufPtr SendStringToActiveDocument(const CKrExpressionParserData* data, const OdResBufPtr& chain) override
    {
        return record ? keep(manager->GetActiveDocument(), data, chain, true) : OdResBufPtr();
    }
    int GetColorTheme() const override { return 0; }

    // Stores a post and makes up its result. posts and toActive grow together, so the same index
    // in both describes one post. A null data pointer is stored as default data, which lets the
    // tests read the data of a post without a null check.
    OdResBufPtr keep(CKrDocument* document, const CKrExpressionParserData* data, const OdResBufPtr& chain,
                     bool active)
    {
        posts.push_back(Post{document, data ? *data : CKrExpressionParserData(), chain});
        toActive.push_back(active);
        // Looks only at the first buffer of the chain and compares the whole text, so the cancel
        // posts sent ahead of a close and the "^C^C_CLOSEALL" macro use up no answer. With
        // closeAnswers = {kRtCancel} the first close is answered kRtCancel and the next one
        // kRtNone.
        if (chain && chain->restype() == kDxfText && QString(chain->getString()) == QLatin1String("^C^C_CLOSE") &&
            !closeAnswers.empty()) {
            const int answer = closeAnswers.front();
            closeAnswers.pop_front();
            return OdResBuf::newRb(answer);
        }
        return OdResBuf::newRb(kRtNone);
    }
    // The texts of the posts, each as "a|b|c", with "@" in front of those
    // posted to the active document.
    QStringList postTexts() const
    {
        QStringList out;
        // posts is a member of the base class, so the index is checked against toActive before its
        // flag is read. A post without a flag is written without "@".
        for (size_t i = 0; i < posts.size(); ++i)
            out << (i < toActive.size() && toActive[i] ? QStringLiteral("@") : QString()) + texts(posts[i]).join('|');
        return out;
    }
    // Both lists must be emptied together, or new posts would be paired with old flags.
    // closeAnswers is left alone, so a test that has set it clears it itself.
    void clearPosts()
    {
        posts.clear();
        toActive.clear();
    }
    CKrDocumentTabBar* bar() const { return workspace()->GetDrawingTabCtrl()->GetTabBar(); }
    // Writes a drawing file into the folder and opens it through the document manager. The tests
    // call this before they set record, so that the opening is handled by the base class. A failed
    // open comes back as null, which the callers check with REQUIRE.
    CKrDocumentImpl* open(const QTemporaryDir& dir, const QString& name, bool readOnly = false)
    {
        const QString path = writeDrawing(dir.filePath(name));
        CKrOpenDocumentRequest request;
        request.flags = CKrOpenDocumentRequest::kOpen;
        if (readOnly) // an open mode carries its flags to the second call
            request = CKrOpenDocumentRequest::FromMode(CKrOpenDocumentRequest::kReadOnly);
        return static_cast<CKrDocumentImpl*>(manager->OpenDocument(CKrString(path), nullptr, request, OdString()));
    }

    bool record = false;
    // Parallel to posts: true at the index of a post that was sent to the active document rather
    // than to a named one.
    std::vector<bool> toActive;
    // Result codes for the coming "^C^C_CLOSE" posts, used from the front. Once the queue is
    // empty, a close is answered kRtNone like other posts.
    std::deque<int> closeAnswers;
};

// The event is delivered with sendEvent, so the widget's handler has finished when this returns
// and its effects can be checked at once.
void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button = Qt::NoButton)
{
    // The fifth argument is the set of buttons held down after the event. A released button is no
    // longer held and the moves here are made with no button down, so both pass NoButton, while a
    // press reports its own button.
    QMouseEvent event(type, at, widget->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A right click on the tab: the bar opens its menu for it.
void rightClick(QTabBar* bar, int tab)
{
    const QPoint at = bar->tabRect(tab).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
    QCoreApplication::sendEvent(bar, &event);
}

// Chooses the entry of the open menu by its text; false when it has none.
bool choose(QMenu* menu, const QString& text)
{
    // The text must match exactly, including the dots of "Save As...". The menu is hidden before
    // the action is triggered, as after a real click, so the command does not run under an open
    // popup.
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->text() == text) {
            menu->hide();
            action->trigger();
            return true;
        }
    // The menu is closed on failure too, so a missing entry does not leave a popup open for the
    // tests that follow.
    menu->hide();
    return false;
}

QStringList menuTexts(QMenu* menu)
{
    // Separators are written as "-", so comparing one list checks the entries, their order and
    // their grouping.
    QStringList out;
    for (QAction* action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

QImage iconImage(const QIcon& icon)
{
    // A fixed size and format make QImage's == a plain comparison of pixels. Two icons that yield
    // no pixels would also compare equal, so the lock test first requires that the tab's icon is
    // not null.
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A sheet layout with its own paper-space block.
OdDbObjectId addSheet(OdDbDatabase* database, const QString& name, int order)
{
    // The block record is added to the block table first, because the layout refers to it by the
    // id that add() returns. The layout is then filed in the layout dictionary under its own name,
    // and the id of that entry is the result.
    OdDbObjectPtr table = database->getBlockTableId().openObject(OdDb::kForWrite);
    auto record = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
    record->setName(OdString(QStringLiteral("*Paper_Space_") + name));
    const OdDbObjectId block = OdDbSymbolTable::cast(table.get())->add(record.get());
    OdDbLayoutPtr layout = OdRxObjectImpl<OdDbLayout>::createObject();
    layout->setLayoutName(OdString(name));
    layout->setTabOrder(OdInt16(order));
    layout->setBlockTableRecordId(block);
    OdDbObjectPtr dictionary = database->getLayoutDictionaryId().openObject(OdDb::kForWrite);
    return OdDbDictionary::cast(dictionary.get())->setAt(OdString(name), layout.get());
}

// Leaves only the Model layout.
void keepOnlyModel(OdDbDatabase* database)
{
    OdDbObjectPtr object = database->getLayoutDictionaryId().openObject(OdDb::kForWrite);
    auto* dictionary = OdDbDictionary::cast(object.get());
    // The names are collected first and removed in a second loop, so that the dictionary does not
    // change while its entries are being walked. Only dictionary entries go; the paper-space
    // blocks stay in the block table.
    QStringList names;
    for (const OdDbDictionary::Entry& entry : dictionary->entries())
        if (QString(entry.name).compare(QLatin1String("Model"), Qt::CaseInsensitive) != 0)
            names << QString(entry.name);
    for (const QString& name : names)
        dictionary->remove(OdString(name));
}
} // namespace

TEST_CASE("drawing tabs: the start page tab first, one equal-width tab per drawing, modified marks, lock icons and "
          "the start page found by its id after a move" *
          kKrRunnerOnly)
{
    KrTabsStartPage startPage(true);
    KrTabsWorld w;
    QTemporaryDir dir;
    CKrDocumentImpl* one = w.open(dir, QStringLiteral("one.dxf"));
    CKrDocumentImpl* two = w.open(dir, QStringLiteral("two.dxf"), true);
    REQUIRE(one);
    REQUIRE(two);
    CKrDocumentTabBar* bar = w.bar();
    // Two drawings and the start page. The tests below address tabs by index, so this count is
    // required before they go on.
    REQUIRE(bar->count() == 3);
    CHECK(bar->GetDocumentIdAt(0) == -42);
    CHECK(bar->tabText(0) == QStringLiteral("Start Page"));
    CHECK(bar->tabButton(0, QTabBar::RightSide) == nullptr);
    CHECK(bar->tabButton(1, QTabBar::RightSide) != nullptr);
    CHECK(bar->GetDocumentIdAt(1) == one->GetDocumentId());
    CHECK(bar->GetDocumentIdAt(2) == two->GetDocumentId());
    CHECK(bar->tabText(1) == QStringLiteral("one.dxf"));
    CHECK(bar->tabText(2) == QStringLiteral("two.dxf"));
    // The width depends on the bar's font and not on the tab's text: with a "W" 12 pixels wide,
    // each tab would ask for 240 pixels.
    const int expectedWidth = 20 * bar->fontMetrics().horizontalAdvance(QLatin1Char('W'));
    for (int i = 0; i < 3; ++i)
        CHECK(bar->tabSizeHint(i).width() == expectedWidth);
    // The read-only drawing (a full path) shows the lock.
    CHECK(bar->tabIcon(1).isNull());
    REQUIRE_FALSE(bar->tabIcon(2).isNull());
    CHECK(iconImage(bar->tabIcon(2)) == iconImage(QIcon(QStringLiteral(":/images/lockfile.png"))));

    // "*" after the next command of a modified drawing (not after a switch).
    REQUIRE(w.manager->GetActiveDocument() == two);
    // A change through the drawing marks it modified.
    REQUIRE(two->GetKrDatabase()->setCIRCLERAD(2.0));
    // The drawing is modified from here on, yet its tab has no "*": the bar renews the mark when a
    // command ends.
    REQUIRE(two->GetKrDatabase()->getDBMOD() != 0);
    // The end of a document switch must leave the mark as it is, although DBMOD is already
    // nonzero.
    w.editor->fire_commandEnded(OdString("SETACTIVEDOCUMENT"));
    CHECK(bar->tabText(2) == QStringLiteral("two.dxf"));
    // No line is drawn. The event alone makes the bar look at the modified state set above and add
    // the "*".
    w.editor->fire_commandEnded(OdString("LINE"));
    CHECK(bar->tabText(2) == QStringLiteral("two.dxf*"));

    // "Make First Tab" puts drawing 2 before the start page tab: pressing
    // it activates the drawing, and only the start page tab answers -42.
    w.record = true;
    // Recording has to be on before the menu is used, so that what the bar posts is kept instead
    // of being carried out.
    w.clearPosts();
    rightClick(bar, 2);
    REQUIRE(choose(bar->GetContextMenu(), QStringLiteral("Make First Tab")));
    // The start page tab slides from index 0 to 1. Code that took index 0 for the start page would
    // now treat the drawing as the start page, which is why the id decides.
    CHECK(bar->GetDocumentIdAt(0) == two->GetDocumentId());
    CHECK(bar->GetDocumentIdAt(1) == -42);
    CHECK(bar->GetTabIndexOf(-42) == 1);
    // Drops whatever the menu command has posted, since the click below must account for exactly
    // one post.
    w.clearPosts();
    const QPoint first = bar->tabRect(0).center();
    sendMouse(bar, QEvent::MouseMove, first);
    sendMouse(bar, QEvent::MouseButtonPress, first, Qt::LeftButton);
    sendMouse(bar, QEvent::MouseButtonRelease, first, Qt::LeftButton);
    REQUIRE(w.posts.size() == 1);
    CHECK(w.postTexts().first() ==
          QStringLiteral("@<cancel>|<cancel>|_SETACTIVEDOCUMENT|_NU|%1|<end>").arg(two->GetDocumentId()));
    CHECK(w.posts.front().data.flag(8) == 1);
}

TEST_CASE("drawing tab menu and commands: entries by tab, posted macros, closing others and tabs whose drawing has "
          "gone" *
          kKrRunnerOnly)
{
    KrTabsStartPage startPage(true);
    KrTabsWorld w;
    QTemporaryDir dir;
    CKrDocumentImpl* one = w.open(dir, QStringLiteral("one.dxf"));
    CKrDocumentImpl* two = w.open(dir, QStringLiteral("two.dxf"), true);
    CKrDocumentImpl* three = w.open(dir, QStringLiteral("three.dxf"));
    REQUIRE((one && two && three));
    CKrDocumentTabBar* bar = w.bar();
    // The start page is at index 0, then come one, two and three in the order they were opened.
    // Drawing two is read-only.
    REQUIRE(bar->count() == 4);
    const QStringList all = {QStringLiteral("New..."),        QStringLiteral("Open..."),
                             QStringLiteral("-"),             QStringLiteral("Save"),
                             QStringLiteral("Save All"),      QStringLiteral("Save As..."),
                             QStringLiteral("-"),             QStringLiteral("Close"),
                             QStringLiteral("Close All"),     QStringLiteral("Close Other Drawings"),
                             QStringLiteral("-"),             QStringLiteral("Make First Tab"),
                             QStringLiteral("Make Last Tab"), QStringLiteral("-"),
                             QStringLiteral("Open Containing Folder")};
    // removeOne takes out the first match only. That is enough for the named entries, which occur
    // once; a "-" passed here would lose just the first separator.
    auto without = [&all](const QStringList& gone) {
        QStringList out = all;
        for (const QString& g : gone)
            out.removeOne(g);
        return out;
    };
    // The expected menu by tab index. Tab 1 has the full list, including "Make First Tab",
    // although only the start page stands before it. Tab 2 is read-only and lacks "Save", and tab
    // 3 is the last one and lacks "Make Last Tab".
    const struct
    {
        int tab;
        QStringList expected;
    } menus[] = {
        {0, {QStringLiteral("New..."), QStringLiteral("Open..."), QStringLiteral("-")}},
        {1, all},
        {2, without({QStringLiteral("Save")})},
        {3, without({QStringLiteral("Make Last Tab")})},
    };
    for (const auto& m : menus) {
        CAPTURE(m.tab);
        rightClick(bar, m.tab);
        CHECK(menuTexts(bar->GetContextMenu()) == m.expected);
        bar->GetContextMenu()->hide();
    }
    // A drawing tab at index 0 has no "Make First Tab".
    bar->moveTab(1, 0);
    rightClick(bar, 0);
    CHECK_FALSE(menuTexts(bar->GetContextMenu()).contains(QStringLiteral("Make First Tab")));
    bar->GetContextMenu()->hide();
    // Puts drawing one back at index 1, where the rest of the test looks for it.
    bar->moveTab(0, 1);

    w.record = true;
    w.clearPosts();
    // The post that goes to the active document ahead of a macro aimed at one drawing: it cancels
    // what is running there before the save or close is sent.
    const QString cancels = QStringLiteral("@<cancel>|<cancel>|<end>");
    // For each entry, the posts in order and the drawing the last one must be aimed at. The target
    // is null for macros sent to the active document, and then it is not checked.
    const struct
    {
        const char* entry;
        QStringList posts;
        CKrDocument* target;
    } commands[] = {
        {"New...", {QStringLiteral("@^C^C_NEW|<end>")}, nullptr},
        {"Open...", {QStringLiteral("@^C^C_OPEN|<end>")}, nullptr},
        {"Save", {cancels, QStringLiteral("^C^C_SAVE")}, one},
        {"Close", {cancels, QStringLiteral("^C^C_CLOSE")}, one},
        {"Close All", {QStringLiteral("@^C^C_CLOSEALL|<end>")}, nullptr},
    };
    for (const auto& c : commands) {
        CAPTURE(c.entry);
        w.clearPosts();
        // choose() hides the menu each time, so it is opened anew for drawing one before each
        // command.
        rightClick(bar, 1);
        REQUIRE(choose(bar->GetContextMenu(), QString::fromLatin1(c.entry)));
        CHECK(w.postTexts() == c.posts);
        REQUIRE(!w.posts.empty());
        CHECK(w.posts.back().chain->restype() == kDxfText);
        if (c.target)
            CHECK(w.posts.back().target == c.target);
    }

    // Closing the others stops at the first close the user cancels.
    w.clearPosts();
    // Drawing two is the first of the others and its close is answered with a cancel. The posts
    // therefore end with that one "^C^C_CLOSE", and drawing three is not asked to close.
    w.closeAnswers = {kRtCancel};
    rightClick(bar, 1);
    REQUIRE(choose(bar->GetContextMenu(), QStringLiteral("Close Other Drawings")));
    CHECK(w.postTexts() == QStringList({cancels, cancels, QStringLiteral("^C^C_CLOSE")}));
    CHECK(w.posts.back().target == two);
    w.clearPosts();
    // With no answers queued, both closes return kRtNone and the loop goes through two and three,
    // which gives two close posts.
    w.closeAnswers.clear();
    rightClick(bar, 1);
    REQUIRE(choose(bar->GetContextMenu(), QStringLiteral("Close Other Drawings")));
    CHECK(w.postTexts().count(QStringLiteral("^C^C_CLOSE")) == 2);

    // The menu's drawing goes while the menu is open: its tab leaves and
    // the next drawing's tab takes its place, yet the entries act on the
    // drawing the menu was opened for, not on the tab now there.
    CHECK(bar->CloseDocument(777) == kRtNone); // no such drawing: nothing posted
    rightClick(bar, 1);
    QMenu* menu = bar->GetContextMenu();
    // The id is read while the drawing is still open; after CloseDocument the pointer one must not
    // be used any more.
    const int gone = one->GetDocumentId();
    w.manager->CloseDocument(one);
    REQUIRE(bar->GetTabIndexOf(gone) == -1);
    REQUIRE(bar->GetDocumentIdAt(1) == two->GetDocumentId());
    w.clearPosts();
    for (const char* entry : {"Save", "Close", "Save As...", "Make First Tab", "Make Last Tab"}) {
        CAPTURE(entry);
        // choose() has hidden the menu, so it is shown again directly. A new right click would tie
        // it to the drawing that now has tab 1 and defeat the check.
        menu->popup(QPoint(0, 0));
        REQUIRE(choose(menu, QString::fromLatin1(entry)));
        // Not even the cancel post may be sent when the menu's drawing has gone, since it would
        // interrupt the active drawing for nothing.
        CHECK(w.posts.empty());
    }
    // "Make First Tab" and "Make Last Tab" must not have moved the tabs that are left.
    CHECK(bar->GetDocumentIdAt(1) == two->GetDocumentId());
    CHECK(bar->GetDocumentIdAt(2) == three->GetDocumentId());
    menu->popup(QPoint(0, 0));
    REQUIRE(choose(menu, QStringLiteral("Close Other Drawings")));
    // With its own drawing gone, the menu counts the remaining drawings as "others". Posts whose
    // chain begins with text are the close macros; the cancel posts begin with another type and
    // are skipped. The ids must come in tab order.
    QStringList closed;
    for (const auto& post : w.posts)
        if (post.chain->restype() == kDxfText)
            closed << QString::number(post.target->GetDocumentId());
    CHECK(closed == QStringList({QString::number(two->GetDocumentId()), QString::number(three->GetDocumentId())}));
}

TEST_CASE("drawing tab pointer: the path tool tip after a second, long paths shortened, middle clicks close drawings "
          "only" *
          kKrRunnerOnly)
{
    // Names of up to nine characters stay whole. A longer one keeps its first six and last two
    // characters around "~", again nine in all: "tencharsAB" gives "tencha" + "~" + "AB".
    const struct
    {
        const char* name;
        const char* shortened;
    } names[] = {{"short", "short"}, {"ninechars", "ninechars"}, {"tencharsAB", "tencha~AB"},
                 {"averyverylongfoldername", "averyv~me"}};
    for (const auto& n : names)
        CHECK(CKrDocumentTabBar::ShortenFolderName(QString::fromLatin1(n.name)) == QString::fromLatin1(n.shortened));
    // This path has 57 + 60 + 9 = 126 characters. Only its folders are shortened, the file name is
    // kept, and folders such as "short" stay as they are.
    const QString longPath = QStringLiteral("/home/averyverylongfoldername/short/anotherlongfolder123/") +
                             QString(60, QLatin1Char('x')) + QStringLiteral("/file.dxf");
    REQUIRE(longPath.size() > 100);
    CHECK(CKrDocumentTabBar::ToolTipPath(longPath) ==
          QStringLiteral("/home/averyv~me/short/anothe~23/xxxxxx~xx/file.dxf"));
    // Only 38 characters in all, so the path is shown in full even though one of its folders is
    // longer than nine characters.
    const QString shortPath = QStringLiteral("/home/averyverylongfoldername/file.dxf");
    CHECK(CKrDocumentTabBar::ToolTipPath(shortPath) == shortPath);

    KrTabsStartPage startPage(true);
    KrTabsWorld w;
    w.mainFrame.show();
    QTemporaryDir dir;
    CKrDocumentImpl* one = w.open(dir, QStringLiteral("one.dxf"));
    REQUIRE(one);
    CKrDocumentTabBar* bar = w.bar();
    REQUIRE(bar->count() == 2);
    w.record = true;
    w.clearPosts();

    // The start page tab: no tool tip, and a middle click closes nothing.
    const QPoint start = bar->tabRect(0).center();
    sendMouse(bar, QEvent::MouseMove, start);
    CHECK_FALSE(bar->GetToolTipTimer()->isActive());
    sendMouse(bar, QEvent::MouseButtonPress, start, Qt::MiddleButton);
    sendMouse(bar, QEvent::MouseButtonRelease, start, Qt::MiddleButton);
    // The filter matches any text containing "_CLOSE", so "_CLOSEALL" would be caught too, while
    // posts of other kinds are allowed.
    CHECK(w.postTexts().filter(QStringLiteral("_CLOSE")).isEmpty());

    // A drawing tab: the timer of a second, then the path.
    const QPoint drawing = bar->tabRect(1).center();
    sendMouse(bar, QEvent::MouseMove, drawing);
    REQUIRE(bar->GetToolTipTimer()->isActive());
    CHECK(bar->GetToolTipTimer()->interval() == 1000);
    // The text is already set when the timer starts. The comparison with the full path holds as
    // long as the temporary folder's path is short enough not to be shortened.
    CHECK(bar->GetToolTipText() == dir.filePath(QStringLiteral("one.dxf")));
    // Called directly instead of waiting a second for the timer.
    bar->showToolTip();
    CHECK(QToolTip::isVisible());
    CHECK(QToolTip::text() == dir.filePath(QStringLiteral("one.dxf")));
    // The tool tip belongs to the whole application, so it is taken down before the test goes on.
    QToolTip::hideText();

    w.clearPosts();
    sendMouse(bar, QEvent::MouseButtonPress, drawing, Qt::MiddleButton);
    sendMouse(bar, QEvent::MouseButtonRelease, drawing, Qt::MiddleButton);
    // Other posts may go along with the close, so only the close macros are counted. Press and
    // release together must give exactly one.
    const QStringList closes = w.postTexts().filter(QStringLiteral("^C^C_CLOSE"));
    REQUIRE(closes.size() == 1);
    CHECK(w.posts.back().target == one);
}

TEST_CASE("layout preview popup: tiles by layout, gaps in tab orders, short names, placeholders, the name list, "
          "sliding and the literal layout name" *
          kKrRunnerOnly)
{
    KrTabsWorld w;
    w.mainFrame.show();
    QTemporaryDir dir;
    CKrDocumentImpl* document = w.open(dir, QStringLiteral("layouts.dxf"));
    REQUIRE(document);
    CKrDocumentTabBar* bar = w.bar();
    // The popup comes from a static accessor and not from this test's world, so its state can
    // carry over. The tests therefore set its document first and dismiss it when they are done.
    CKrDrawingPreview* preview = CKrDrawingPreview::Instance();
    REQUIRE(preview);
    OdDbDatabase* database = document->GetDatabase().get();
    // The low byte is red: 0x00FF8040 means red 0x40, green 0x80 and blue 0xFF, the colour
    // expected at the middle of the Model picture below.
    w.windowProfiles.profile.preferences.GetDisplay()->SetGraphicsWinModelBackgrndColor(0x00FF8040);

    // Only the Model layout: one tile, 180 wide, no arrows.
    keepOnlyModel(database);
    preview->SetDocument(document);
    bar->RefreshLayoutPictures(document);
    CHECK(preview->GetLayoutCount() == 1);
    // One tile of 160 and a gap of 10 on either side: 160 + 2 * 10 = 180. The width for three
    // tiles further down follows the same rule.
    CHECK(preview->GetPopupWidth() == 180);
    CHECK(preview->GetVisibleCount() >= 1);
    // The pictures are keyed by the id of the layout's block. value() returns a null image for an
    // unknown key, so a missing picture fails the size check that follows.
    const QImage model = preview->GetLayoutPictures().value(database->getModelSpaceId());
    REQUIRE(model.size() == QSize(140, 140));
    // The corner and the middle of the bottom edge have the surrounding colour and the centre has
    // the window background, so the picture is fitted into the square and does not fill it.
    CHECK(QColor(model.pixel(0, 0)) == QColor(46, 48, 50));
    CHECK(QColor(model.pixel(70, 70)) == QColor(0x40, 0x80, 0xFF));
    CHECK(QColor(model.pixel(70, 139)) == QColor(46, 48, 50));

    // Tab orders 1 and 3: three tiles, and the popup shows and stays.
    addSheet(database, QStringLiteral("First"), 1);
    // Order 2 is left out on purpose. Tiles are counted by layouts, so there must be three and not
    // the four that the highest order would suggest.
    addSheet(database, QStringLiteral("A name of twenty-one!"), 3);
    preview->SetDocument(document);
    bar->RefreshLayoutPictures(document);
    REQUIRE(preview->GetLayoutCount() == 3);
    CHECK(preview->GetLayoutPictures().size() == 3);
    preview->SetAnchorPoint(QPoint(300, 100));
    // The call with arguments places the popup and starts the one-second timer. The call without
    // arguments further down shows it at once, which spares the test the wait.
    preview->Show(QPoint(300, 80), QPoint(300, 100), AnchorBelow, false, 0);
    CHECK(preview->GetShowTimer()->isActive());
    CHECK(preview->GetShowTimer()->interval() == 1000);
    preview->Show();
    REQUIRE(preview->isVisible());
    CHECK(preview->GetPopupWidth() == 3 * 160 + 4 * 10);
    // repaint() paints before it returns, so the next check shows that painting does not close the
    // popup.
    preview->repaint();
    CHECK(preview->isVisible());
    preview->Dismiss(true, true);

    // Twenty characters still fit. The name of 21 keeps its first nine and last eight around
    // "...", and 9 + 3 + 8 is again 20, so both results have that length.
    const struct
    {
        const char* name;
        const char* shown;
    } names[] = {{"twenty characters ok", "twenty characters ok"},
                 {"A name of twenty-one!", "A name of...nty-one!"}};
    for (const auto& n : names) {
        CHECK(CKrDrawingPreview::ShortLayoutName(QString::fromLatin1(n.name)) == QString::fromLatin1(n.shown));
        CHECK(CKrDrawingPreview::ShortLayoutName(QString::fromLatin1(n.name)).size() == 20);
    }

    // FILETABPREVIEW 0: the name list instead, the active layout checked.
    w.host->setFILETABPREVIEW(0);
    preview->Show(QPoint(300, 80), QPoint(300, 100), AnchorBelow, true, 120);
    preview->Show();
    CKrLayoutListWidget* list = preview->GetLayoutList();
    REQUIRE(list->isVisible());
    REQUIRE(list->count() == 3);
    CHECK(list->item(0)->text() == QStringLiteral("Model"));
    CHECK(list->item(2)->text() == QStringLiteral("A name of...nty-one!"));
    const QImage checked = iconImage(QIcon(QStringLiteral(":/images/icons/command/checkmark.png")));
    int checkedRows = 0;
    // Each comparison adds 0 or 1, so the sum is the number of rows whose icon is the check mark.
    for (int i = 0; i < list->count(); ++i)
        checkedRows += iconImage(list->item(i)->icon()) == checked;
    CHECK(checkedRows == 1);
    CHECK(iconImage(list->item(0)->icon()) == checked); // Model is the current layout
    list->hide();
    // Turned back on, because the sliding test below needs the tiles and not the name list.
    w.host->setFILETABPREVIEW(1);

    // More layouts than tiles: hovering the right arrow slides one tile
    // every 500 ms.
    for (int i = 0; i < 12; ++i)
        addSheet(database, QStringLiteral("Sheet %1").arg(i), 10 + i);
    // Now there are 3 + 12 = 15 layouts, and their tiles would need 15 * 160 + 16 * 10 = 2560
    // pixels. If all of them were visible there would be nothing to slide, so the test stops
    // there.
    bar->RefreshLayoutPictures(document);
    REQUIRE(preview->GetLayoutCount() > preview->GetVisibleCount());
    preview->Show(QPoint(300, 80), QPoint(300, 100), AnchorBelow, false, 0);
    preview->Show();
    REQUIRE(preview->isVisible());
    // The arrow's place is read only after the popup is visible and laid out for the new tiles.
    const QPoint right = preview->RightArrowRect().center();
    QMouseEvent move(QEvent::MouseMove, right, preview->mapToGlobal(right), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(preview, &move);
    CHECK(preview->GetSlideTimer()->isActive());
    CHECK(preview->GetSlideTimer()->interval() == 500);
    CHECK(preview->GetFirstVisible() == 0);
    // Stands for one tick of the slide timer: the first visible tile goes from 0 to 1, and the
    // first slot then holds layout 1.
    preview->SlideTiles();
    CHECK(preview->GetFirstVisible() == 1);
    CHECK(preview->GetSlots().front() == 1);
    preview->Dismiss(true, true);

    // A tile's layout name reaches the sheet command as a literal answer.
    const OdDbObjectId odd = addSheet(database, QStringLiteral("(alert \"x\")"), 2);
    (void)odd;
    preview->SetDocument(document);
    preview->ReloadLayouts();
    w.record = true;
    w.clearPosts();
    w.clearPosts();
    preview->ActivateLayout(2); // Model, First, then the odd one (order 2)
    REQUIRE(!w.posts.empty());
    CHECK(w.postTexts().last() == QStringLiteral("<cancel>|<cancel>|_.SHEET_CONTROL|_ACTIVATE|(alert \"x\")"));
    CHECK(w.posts.back().data.IsLiteral());
    CHECK(w.posts.back().data.flag(8) == 1);
    CHECK(w.posts.back().data.flag(11) == 1);
}

TEST_CASE("drawing tab control: buttons laid out by the fit of the tabs, the document list and the small menu" *
          kKrRunnerOnly)
{
    // There is no start page guard here. The empty bar at the start and the two tabs later on hold
    // with the start page off.
    KrTabsWorld w;
    CKrDrawingTabCtrl* control = w.workspace()->GetDrawingTabCtrl();
    REQUIRE(control);
    CKrDocumentTabBar* bar = control->GetTabBar();
    QWidget* area = w.workspace();

    // No tab: the new-drawing button at the left end; the small menu's
    // "Save All" and "Close All" are disabled.
    control->UpdateLayout();
    CHECK(control->GetNewButton()->x() == 0);
    control->displaySmallContextMenu();
    QStringList disabled;
    for (QAction* action : control->GetSmallContextMenu()->actions())
        if (!action->isEnabled())
            disabled << action->text();
    CHECK(disabled == QStringList({QStringLiteral("Save All"), QStringLiteral("Close All")}));
    control->GetSmallContextMenu()->hide();

    QTemporaryDir dir;
    CKrDocumentImpl* one = w.open(dir, QStringLiteral("one.dxf"));
    CKrDocumentImpl* two = w.open(dir, QStringLiteral("two.dxf"), true);
    REQUIRE((one && two));
    // No command end is fired after this change, yet the document list below must show the "*" for
    // this drawing.
    REQUIRE(one->GetKrDatabase()->setCIRCLERAD(2.0)); // a change marks it modified
    REQUIRE(one->GetKrDatabase()->getDBMOD() != 0);
    const int H = control->height();
    const int tabWidth = bar->tabSizeHint(0).width();

    // All tabs fit: no arrows, no list button, the button at w - 3.
    control->UpdateLayout();
    CHECK(bar->width() == 2 * tabWidth);
    // The main frame is not shown in this test, so isVisible() would be false for every child.
    // isVisibleTo() tells whether the widget would be visible if the control were.
    CHECK_FALSE(control->GetLeftArrow()->isVisibleTo(control));
    CHECK_FALSE(control->GetListButton()->isVisibleTo(control));
    CHECK(control->GetNewButton()->x() == 2 * tabWidth - 3);

    // One tab does not fit: both arrows and the list button, the bar grows
    // by H and the button stands at w - 10.
    area->resize(2 * tabWidth + 35 + control->GetNewButton()->width() + control->GetListButton()->width() - 10, 800);
    // The area has been made a little too narrow for both tabs next to the buttons. The control
    // does its layout when told to, so it is asked again after the resize.
    control->UpdateLayout();
    CHECK(control->GetLeftArrow()->isVisibleTo(control));
    CHECK(control->GetRightArrow()->isVisibleTo(control));
    CHECK(control->GetListButton()->isVisibleTo(control));
    // The bar takes the width of one tab plus the control's height instead of two tabs. With tabs
    // of 240 and a height of 30 the bar would be 270 wide and the button would stand at 260.
    CHECK(bar->width() == tabWidth + H);
    CHECK(control->GetNewButton()->x() == tabWidth + H - 10);

    // The document list: "*" and " ( Read Only )"; opened twice, one list
    // action; the list menu goes with the control.
    control->ShowDocumentList();
    CKrDocumentList* list = control->GetDocumentList();
    REQUIRE(list);
    REQUIRE(list->count() == 2);
    CHECK(list->item(0)->text() == QStringLiteral("one.dxf*"));
    CHECK(list->item(1)->text().endsWith(QStringLiteral(" ( Read Only )")));
    CHECK(list->item(1)->toolTip() == QStringLiteral("two.dxf ( Read Only )"));
    // The row carries the document's id, which ties it to its drawing whatever text it shows.
    CHECK(list->item(1)->data(Qt::UserRole + 1).toInt() == two->GetDocumentId());
    control->GetListMenu()->hide(); // its closing flips the flag back
    CHECK_FALSE(control->IsListShown());
    control->ShowDocumentList();
    CHECK(control->GetListMenu()->actions().size() == 1);
    // findChildren searches all levels, so a list action left over from the first opening would be
    // found even if the menu no longer showed it.
    CHECK(control->findChildren<QWidgetAction*>().size() == 1);
    control->GetListMenu()->hide();
    // A QPointer becomes null when its object is destroyed, so it can be tested after the control
    // has gone. The plain pointers control, bar and list must not be used after the next line.
    QPointer<QMenu> menu = control->GetListMenu();
    w.workspace()->DestroyDrawingTabCtrl();
    // Objects released with deleteLater() go only when their DeferredDelete event is delivered. No
    // event loop runs here, so those events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CHECK(menu.isNull());
}

TEST_CASE("drawing tab bar: next tab wraps both ways, the neighbour after a close, saves that leave the tab" *
          kKrRunnerOnly)
{
    KrTabsStartPage startPage(true);
    KrTabsWorld w;
    QTemporaryDir dir;
    CKrDocumentImpl* one = w.open(dir, QStringLiteral("one.dxf"));
    CKrDocumentImpl* two = w.open(dir, QStringLiteral("two.dxf"));
    REQUIRE((one && two));
    CKrDocumentTabBar* bar = w.bar();
    REQUIRE(bar->count() == 3);
    w.record = true;
    w.clearPosts();
    // The tabs are the start page at 0, one at 1 and two at 2. Forward from 2 and back from 1 both
    // land on the start page, which is written as an empty target. Back from 0 wraps round to two.
    const struct
    {
        int current;
        bool forward;
        QString target;
    } steps[] = {
        {0, true, QString::number(one->GetDocumentId())},  {0, false, QString::number(two->GetDocumentId())},
        {2, true, QString()},                               {1, false, QString()},
        {1, true, QString::number(two->GetDocumentId())},
    };
    for (const auto& s : steps) {
        CAPTURE(s.current);
        CAPTURE(s.forward);
        {
            // Blocks currentChanged while the starting tab is set, so this preparation triggers no
            // switch of its own. The inner scope ends the block before ActivateNextTab is called.
            const QSignalBlocker block(bar);
            bar->setCurrentIndex(s.current);
        }
        w.clearPosts();
        bar->ActivateNextTab(s.forward);
        if (s.target.isEmpty()) // the start page: nothing posted
            CHECK(w.posts.empty());
        else
            CHECK(w.postTexts() ==
                  QStringList(QStringLiteral("@<cancel>|<cancel>|_SETACTIVEDOCUMENT|_NU|%1|<end>").arg(s.target)));
    }
    // The tab to the right takes over. Drawing two is the last tab, so its neighbour on the left
    // is used; a null document has no neighbour.
    CHECK(bar->GetNextDocumentAfterClose(one) == two);
    CHECK(bar->GetNextDocumentAfterClose(two) == one);
    CHECK(bar->GetNextDocumentAfterClose(nullptr) == nullptr);

    // Saves: an automatic save into SAVEFILEPATH and a temporary one keep
    // the tab; a save under a new name renames it.
    const QString autosave = dir.filePath(QStringLiteral("autosave"));
    QDir().mkpath(autosave);
    w.host->setSAVEFILEPATH(OdString(autosave + QLatin1Char('/')));
    REQUIRE(two->GetKrDatabase()->setCIRCLERAD(3.0));
    w.editor->fire_commandEnded(OdString("LINE"));
    REQUIRE(bar->tabText(2) == QStringLiteral("two.dxf*"));
    // The temporary extension comes from the preferences, so the second path counts as a temporary
    // save whatever is set there.
    const QString extension(w.windowProfiles.profile.preferences.GetOpenSave()->GetTempFileExtension());
    const QString saves[] = {autosave + QStringLiteral("/two_1_2.dxf"),
                             dir.filePath(QStringLiteral("two.") + extension)};
    for (const QString& saved : saves) {
        CAPTURE(saved);
        // The event is fired by hand and no file is written. The "*" must stay together with the
        // name, because such a save does not put the changes into the drawing's own file.
        w.editor->fire_saveComplete(two->GetDatabase().get(), OdString(saved));
        CHECK(bar->tabText(2) == QStringLiteral("two.dxf*"));
    }
    // This path is outside the autosave folder and has an ordinary extension, so it counts as a
    // real save: the tab takes the new name and loses its "*".
    w.editor->fire_saveComplete(two->GetDatabase().get(), OdString(dir.filePath(QStringLiteral("renamed.dxf"))));
    CHECK(bar->tabText(2) == QStringLiteral("renamed.dxf"));

    // With only the start page beside it, a drawing has no neighbour.
    w.record = false;
    // Recording is off again, so the drawing is closed with the base class handling the posts. Its
    // tab leaves the bar, and start page and two remain.
    w.manager->CloseDocument(one);
    REQUIRE(bar->count() == 2);
    CHECK(bar->GetNextDocumentAfterClose(two) == nullptr);
}

TEST_CASE("Open Containing Folder: the file manager's D-Bus service gets the file's URI; without it the folder opens" *
          kKrRunnerOnly)
{
    // A bus of the test's own keeps the desktop's real file manager out of it and lets the test
    // decide whether that service exists.
    QProcess daemon;
    // --nofork keeps the daemon as the direct child of this QProcess, so terminate() reaches it.
    // --print-address=1 writes the bus address to standard output, where it is read below.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000)) {
        MESSAGE("dbus-daemon is missing");
        REQUIRE(false);
    }
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    // Ends the daemon however the test is left: a failing REQUIRE throws, and the destructor still
    // runs. The wait keeps the QProcess from being destroyed with its child still running.
    struct Stop
    {
        QProcess& p;
        ~Stop()
        {
            p.terminate();
            p.waitForFinished(3000);
        }
    } stop{daemon};
    // Caller and service get connections of their own, under different names, so the request
    // really travels over the bus.
    QDBusConnection caller = QDBusConnection::connectToBus(address, QStringLiteral("kr-tabs-caller"));
    REQUIRE(caller.isConnected());

    // The folder: a local handler of file URLs stands in for the desktop.
    QTemporaryDir dir;
    // The space, quote, semicolon and "$(" must arrive unchanged, as plain characters of a path.
    // Only the folder is created below and the file itself never exists, so neither route may
    // depend on it.
    const QString path = dir.filePath(QStringLiteral("a folder/we\"ird; $(name).dxf"));
    QDir().mkpath(QFileInfo(path).path());

    // Without a file manager on the bus: the folder is opened.
    KrTabsFolderOpener opener;
    // From here QDesktopServices hands file URLs to the opener's "open" slot, so no real folder
    // window appears.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    KrShowFileInFolder(path, caller);
    QElapsedTimer clock;
    clock.start();
    // The folder is opened only after the attempt over D-Bus has failed, which may need the event
    // loop. The loop therefore handles events until a URL arrives or five seconds have passed.
    while (opener.urls.isEmpty() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    REQUIRE(opener.urls.size() == 1);
    CHECK(opener.urls.first() == QUrl::fromLocalFile(QFileInfo(path).absolutePath()));

    // A file manager on the bus gets the URI of the file and nothing opens.
    QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("kr-tabs-file-manager"));
    KrTabsFileManager manager;
    // The object is registered before the service name, so that whoever sees the name on the bus
    // also finds the object behind it.
    REQUIRE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                   QDBusConnection::ExportAllSlots));
    REQUIRE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    opener.urls.clear();
    KrShowFileInFolder(path, caller);
    clock.restart();
    while (manager.items.isEmpty() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Goes on handling events after the request has arrived, so that a folder opened in addition
    // would be noticed by the last check.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    REQUIRE(manager.items.size() == 1);
    // The service expects a URI and not a path, so the name is sent percent-encoded, the space as
    // "%20" and the quote as "%22". The next check turns it back into the same path.
    CHECK(manager.items.first() == QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    CHECK(QUrl(manager.items.first()).toLocalFile() == path);
    CHECK(opener.urls.isEmpty());
    // The handler is a local object, so it has to be taken out before it goes out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDBusConnection::disconnectFromBus(QStringLiteral("kr-tabs-file-manager"));
    QDBusConnection::disconnectFromBus(QStringLiteral("kr-tabs-caller"));
}

TEST_CASE("the layout preview shows the drawing's picture made by the bitmap device" * kKrRunnerOnly)
{
    KrTabsWorld w;
    w.mainFrame.show();
    QTemporaryDir dir;
    CKrDocumentImpl* document = w.open(dir, QStringLiteral("shown.dxf"));
    REQUIRE(document);
    OdDbDatabasePtr database = document->GetDatabase();
    keepOnlyModel(database.get());
    {
        // The block is open for writing only within these braces, so both entities are in place
        // and the block is released before the drawing is rendered.
        OdDbObjectPtr model = database->getModelSpaceId().openObject(OdDb::kForWrite);
        auto* space = OdDbBlockTableRecord::cast(model.get());
        auto line = OdRxObjectImpl<OdDbLine>::createObject();
        line->setStartPoint(OdGePoint3d(0, 0, 0));
        line->setEndPoint(OdGePoint3d(100, 100, 0));
        line->setColorIndex(1);
        space->appendEntity(line.get());
        auto circle = OdRxObjectImpl<OdDbCircle>::createObject();
        circle->setCenter(OdGePoint3d(50, 50, 0));
        circle->setRadius(30);
        circle->setColorIndex(3);
        space->appendEntity(circle.get());
    }
    // The layout's stored picture, as the bitmap device draws the drawing.
    OdGsPictureOptions options;
    // A black background lets the test tell drawn pixels from empty ones by brightness alone.
    options.background = ODRGB(0, 0, 0);
    // Twice the 140-pixel side of the pictures the bar makes, so the popup has to scale this one.
    const QImage drawn = odgsPicture(database.get(), QSize(280, 280), options);
    REQUIRE_FALSE(drawn.isNull());
    {
        OdDbObjectPtr object = database->currentLayoutId().openObject(OdDb::kForWrite);
        auto* layout = OdDbLayout::cast(object.get());
        REQUIRE(layout);
        OdSmartPtr<CKrRasterImage> stored = OdRxObjectImpl<CKrRasterImage>::createObject();
        stored->Fill(drawn, 4);
        layout->setPreviewImage(stored);
        layout->setExtents(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 100, 0));
    }
    CKrDocumentTabBar* bar = w.bar();
    CKrDrawingPreview* preview = CKrDrawingPreview::Instance();
    REQUIRE(preview);
    preview->SetDocument(document);
    bar->RefreshLayoutPictures(document);
    // Refreshing pictures the current layout anew, as its window shows it:
    // the popup shows that stored picture.
    QImage pictured;
    {
        // Read back after the refresh and not taken from the image stored above, because the
        // refresh may have replaced it. If there is no picture, or one of another class, the cast
        // yields null, pictured stays empty and the REQUIRE below stops the test.
        OdDbObjectPtr object = database->currentLayoutId().openObject();
        const OdRxObjectPtr image = OdDbLayout::cast(object.get())->getPreviewImage();
        if (const auto* access = dynamic_cast<const CKrRasterImageAccess*>(image.get()))
            pictured = access->GetImage();
    }
    REQUIRE_FALSE(pictured.isNull());
    preview->Show(QPoint(200, 80), QPoint(200, 100), AnchorBelow, false, 0);
    preview->Show();
    REQUIRE(preview->isVisible());
    // Gives the window system and the paint events time, so that the popup is on the screen before
    // it is photographed.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const QRect area = preview->PictureRect(0);
    QImage shot;
    // On X11 the pixels are taken from the screen itself, in global coordinates, so the test sees
    // what a user would see. On other platforms the widget renders itself into an image.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QPoint at = preview->mapToGlobal(area.topLeft());
        shot = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), area.width(), area.height()).toImage();
    } else {
        shot = preview->grab(area).toImage();
    }
    shot = shot.convertToFormat(QImage::Format_RGB32);
    // Scaled the way the popup should do it. The sizes agree only if the picture has the same
    // proportions as its place in the tile, which the next check requires.
    QImage expected = pictured.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_RGB32);
    REQUIRE(shot.size() == expected.size());
    // The frame of the current layout covers the picture's outer pixels.
    const QRect inner = QRect(QPoint(0, 0), area.size()).adjusted(3, 3, -3, -3);
    shot = shot.copy(inner);
    expected = expected.copy(inner);
    // Ink: pixels away from the black background; each picture's ink lies
    // within 2 pixels of the other's.
    auto ink = [](QRgb p) { return qRed(p) + qGreen(p) + qBlue(p) > 120; };
    // The comparison is made both ways: the first finds lines missing from the popup, the second
    // finds ink in the popup that the picture does not have.
    const auto expectedInk = KrInkShare(expected, shot, ink);
    const auto shownInk = KrInkShare(shot, expected, ink);
    // Guards against two blank images, for which a share of matching ink would say nothing.
    CHECK(expectedInk.first > 100);
    CHECK(expectedInk.second >= 0.97);
    CHECK(shownInk.second >= 0.97);
    // The frame of the current layout around the picture.
    const QImage whole = preview->grab().toImage();
    // Samples the pixel just left of the picture at half its height, which lies outside the area
    // compared above.
    CHECK(QColor(whole.pixel(area.left() - 1, area.center().y())) == QColor(116, 137, 168));
    preview->Dismiss(true, true);
}
