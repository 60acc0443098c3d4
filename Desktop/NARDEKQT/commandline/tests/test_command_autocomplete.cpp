// The command line's autocomplete list and the keys the line swallows.
#include "KrAutocomplete.h"
#include "KrCommandNameList.h"
#include "KrCommandWindowTestSupport.h"
#include "KrHostAppServicesImpl.h"
#include "KrInputPointManagerStub.h"
#include "KrTableEditor.h"
#include "KrTestSupport.h"
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QListView>
#include <QTemporaryDir>
#include <doctest/doctest.h>

using namespace KrCommandWindowTest;

namespace {
void acKey(QWidget* widget, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
}

void acType(QWidget* widget, const char* text)
{
    for (const char* c = text; *c; ++c)
        acKey(widget, Qt::Key_A + (QChar(*c).toUpper().unicode() - 'A'), QString(QChar(*c)));
}

// The names of a temporary alias file (with the commands and variables
// of the process) are the list's entries.
struct AutocompleteNames
{
    QTemporaryDir folder;
    AutocompleteNames()
    {
        QFile file(folder.path() + QStringLiteral("/alias.xml"));
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("<aliases><record alias='qzone'/><record alias='qztwo'/><record alias='qxray'/></aliases>");
        file.close();
        CKrCommandNameList::Instance().Reset();
        CKrCommandNameList::Instance().Load(folder.path());
    }
    ~AutocompleteNames() { CKrCommandNameList::Instance().Reset(); }
};

class SkippingPoints : public CKrInputPointManagerStub
{
public:
    bool GetSkipKeyboardInput() const override { return skip; }
    void UpdateTrackers(QEvent*) override { ++seen; }
    bool skip = false;
    int seen = 0;
};

class TableContent : public KrContentManager
{
public:
    bool ProcessShortcuts(const QKeySequence&) override { return false; }
    bool GetSkipLastKeyboardInput() const override { return true; }
};

class TableEditor : public CKrTableEditor
{
public:
    KrContentManager* ContentManager() override { return &content; }
    TableContent content;
};

class TableManager : public CKrTableEditorManager
{
public:
    bool IsInTableEdit(CKrDocument* document) const override { return document == editing; }
    CKrTableEditor* GetActiveEditor() const override { return const_cast<TableEditor*>(&editor); }
    CKrDocument* editing = nullptr;
    TableEditor editor;
};
} // namespace

TEST_CASE_FIXTURE(WinFixture, "the autocomplete list follows the typed name; keys choose from it" * kKrRunnerOnly)
{
    AutocompleteNames names;
    CKrCommandWindow window;
    window.resize(600, 200);
    window.SetDocument(document.get());
    window.PutString(CKrString(""), document.get()); // the idle prompt
    window.show();
    CKrCommandLine* line = window.GetCommandLine();
    line->setFocus();
    CKrAutocompleteHandler* handler = CKrAutocompleteHandler::instance();
    REQUIRE(handler);

    acType(line, "qz");
    CKrAutocompleteContainer* container = handler->getContainer();
    REQUIRE(container);
    CHECK(container->GetAttachedWidget() == line);
    // The search text is the line without the idle prompt "Command: ".
    CHECK(line->toPlainText() == QStringLiteral("Command: qz"));
    CHECK(container->GetSearchData() == QStringLiteral("qz"));
    CHECK(container->isListVisible());
    CHECK(container->GetShownEntries() == QStringList({"QZONE", "QZTWO"}));

    // Down moves into the list: the entry replaces the input, the part the
    // list added is selected.
    acKey(line, Qt::Key_Down);
    CHECK(line->GetInputText() == QStringLiteral("QZONE"));
    CHECK(line->textCursor().selectedText() == QStringLiteral("ONE"));
    acKey(line, Qt::Key_Down);
    CHECK(line->GetInputText() == QStringLiteral("QZTWO"));
    CHECK(container->isListVisible()); // the list kept the keys

    // Enter takes the chosen name and puts the list away.
    acKey(line, Qt::Key_Return);
    CHECK_FALSE(container->isListVisible());
    CHECK(container->GetRemovedNotifications() == 1);
    REQUIRE_FALSE(services.posts.isEmpty());
    CHECK(services.posts.last().text == QStringLiteral("QZTWO\n"));

    // A text that no name begins with shows no list; Escape puts a shown
    // list away without choosing.
    line->SetInputText(CKrString(), true);
    acType(line, "qq");
    CHECK_FALSE(container->isListVisible());
    line->SetInputText(CKrString(), true);
    acType(line, "qx");
    CHECK(container->GetShownEntries() == QStringList({"QXRAY"}));
    CHECK(container->isListVisible());
    const int posted = services.posts.size();
    acKey(line, Qt::Key_Escape);
    CHECK_FALSE(container->isListVisible());
    CHECK(services.posts.size() == posted + 1); // the cancel only
    CHECK(services.posts.last().type == kRtCancel);

    // Backspace erases: the selection the list makes then does not replace
    // the input.
    line->SetInputText(CKrString(), true);
    acType(line, "qzt");
    acKey(line, Qt::Key_Backspace);
    CHECK(line->GetInputText() == QStringLiteral("qz"));
    CHECK(container->GetShownEntries() == QStringList({"QZONE", "QZTWO"}));
    window.hide();
}

TEST_CASE_FIXTURE(WinFixture, "keys are swallowed for the trackers and an in-place table editor" * kKrRunnerOnly)
{
    CKrCommandWindow window;
    window.SetDocument(document.get());
    CKrCommandLine* line = window.GetCommandLine();
    SkippingPoints points;
    document->points = &points;

    acKey(line, Qt::Key_Q, QStringLiteral("q"));
    CHECK(points.seen == 1); // the manager's trackers saw the key first
    CHECK(line->GetInputText() == QStringLiteral("q"));
    points.skip = true;
    acKey(line, Qt::Key_W, QStringLiteral("w"));
    acKey(line, Qt::Key_Return);
    CHECK(line->GetInputText() == QStringLiteral("q"));
    CHECK(services.posts.isEmpty());
    points.skip = false;

    TableManager tables;
    tables.editing = document.get();
    CKrTableEditorManager* previous = GetKrTableEditorManager();
    SetKrTableEditorManager(&tables);
    acKey(line, Qt::Key_E, QStringLiteral("e"));
    CHECK(line->GetInputText() == QStringLiteral("q"));
    tables.editing = nullptr; // another document's table: the line types
    acKey(line, Qt::Key_E, QStringLiteral("e"));
    CHECK(line->GetInputText() == QStringLiteral("qe"));
    SetKrTableEditorManager(previous);
    document->points = nullptr;
}

namespace {
// A ribbon bar whose key tips show or not.
struct TipRibbon : QWidget, CKrRibbonBar
{
    QWidget* GetWidget() override { return this; }
    bool IsFrameThemeEnabled() const override { return false; }
    void SetFrameThemeEnabled(bool) override {}
    bool IsTitleBarVisible() const override { return false; }
    void SetTitleBarVisible(bool) override {}
    bool IsKeyTipsEnabled() const override { return true; }
    void SetKeyTipsEnabled(bool) override {}
    void UpdateEnable(bool) override {}
    bool IsRibbonEnabled() const override { return true; }
    bool IsKeyTipsShowing() const override { return showing; }
    bool showing = false;
};

struct TipRibbonUI : CKrRibbonUI
{
    CKrRibbonBar* CreateRibbonBar(QMainWindow*) override { return nullptr; }
    CKrRibbonBar* AsRibbonBar(QWidget* widget) const override { return dynamic_cast<TipRibbon*>(widget); }
    void CreateBEditUIReactor() override {}
    void DestroyBEditUIReactor() override {}
};
} // namespace

TEST_CASE_FIXTURE(WinFixture, "keys are swallowed while the ribbon shows its key tips, Escape excepted" * kKrRunnerOnly)
{
    CKrCommandWindow window;
    window.SetDocument(document.get());
    CKrCommandLine* line = window.GetCommandLine();
    TipRibbon ribbon;
    TipRibbonUI ribbonUI;
    CKrRibbonUI* previous = GetKrRibbonUI();
    SetKrRibbonUI(&ribbonUI);
    services.ui.ribbon = &ribbon;

    // Enabled but not shown: the line types.
    acKey(line, Qt::Key_Q, QStringLiteral("q"));
    CHECK(line->GetInputText() == QStringLiteral("q"));
    ribbon.showing = true;
    acKey(line, Qt::Key_W, QStringLiteral("w"));
    CHECK(line->GetInputText() == QStringLiteral("q"));
    // Escape still reaches the line (it cancels).
    services.posts.clear();
    acKey(line, Qt::Key_Escape);
    CHECK_FALSE(services.posts.isEmpty());
    line->SetInputText(CKrString(), false);
    // The classic menus (DEBUGMODE 0x40000000) have no key tips.
    CKrHostAppServicesImpl host;
    services.host = &host;
    host.setDEBUGMODE(0x40000000);
    acKey(line, Qt::Key_E, QStringLiteral("e"));
    CHECK(line->GetInputText() == QStringLiteral("e"));
    services.host = nullptr;

    services.ui.ribbon = nullptr;
    SetKrRibbonUI(previous);
}
