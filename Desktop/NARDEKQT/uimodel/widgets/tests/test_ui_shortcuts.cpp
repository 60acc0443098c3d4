// The live side of accelerators and toolbar buttons: one shortcut per key
// and window as bindings change, the binding that loses a key, the fixed
// function keys, what a pressed key runs, shortcuts on later windows, and
// the texts of a button's action.
#include "KrNoteEditorTracker.h"
#include "KrPredefinedShortcut.h"
#include "KrUIAcceleratorImpl.h"
#include "KrUIGroupImpl.h"
#include "KrUILiveSide.h"
#include "KrUIMenuTestSupport.h"
#include "KrUIShortcuts.h"
#include "KrUIToolbarItemImpl.h"
#include <QAction>
#include <QTest>
#include <QWidgetAction>

namespace {
// Drawings shown as top-level windows: one such window.
class TopLevelDocuments : public CKrDocumentWindowManager
{
public:
    bool IsTopLevelMode() const override { return topLevel; }
    QList<QWidget*> GetTopLevelWindows() const override { return {const_cast<QWidget*>(&window)}; }
    bool topLevel = false;
    QWidget window;
};

class ShortcutFrame : public UIMenuTestFrame
{
public:
    CKrDocumentWindowManager* GetDocumentWindowManager() const override
    {
        return const_cast<TopLevelDocuments*>(&documents);
    }
    TopLevelDocuments documents;
};

// The model's world with a main window and the live side installed (it
// goes before the window does).
struct ShortcutWorld : UIModelWorld
{
    ShortcutFrame frame;
    CKrUILiveSide* previous;
    ShortcutWorld() : previous(KrUISetLiveSide(KrUIStandardLiveSide())) { services.frame = &frame; }
    ~ShortcutWorld()
    {
        KrUISetLiveSide(previous);
        services.frame = nullptr;
    }

    CKrUIGroupImpl* groupNamed(const QString& name) { return static_cast<CKrUIGroupImpl*>(group(name)); }
    CKrUIItemDefinition* define(CKrUIGroup* in, const QString& id, const QString& command = QString())
    {
        CKrUIItemDefinition* definition = NewKrUIItemDefinition(CKrString(id), &ui.context_);
        definition->SetCommand(CKrString(command));
        definition->SetName(CKrString(id));
        REQUIRE(in->GetItemDefinitions()->Add(definition));
        return definition;
    }
    // An accelerator of the group, added, then given the key.
    CKrUIAcceleratorImpl* bind(CKrUIGroupImpl* in, CKrUIItemDefinition* definition, const QKeySequence& key)
    {
        auto* accelerator = KrUIAcceleratorImpl(NewKrUIAccelerator(CKrString()));
        accelerator->SetDefinition(definition);
        REQUIRE(in->Accelerators().Add(accelerator));
        accelerator->SetKeySequence(key);
        return accelerator;
    }
};

// The window's own shortcuts of the name.
QList<QShortcut*> shortcutsNamed(QWidget& window, const QString& name)
{
    return window.findChildren<QShortcut*>(name, Qt::FindDirectChildrenOnly);
}

class RecordingEditor : public CKrEditorTracker
{
public:
    void executeShortcut(const QKeySequence& key) override { keys << key; }
    QList<QKeySequence> keys;
};

const QKeySequence kCtrlK(Qt::CTRL | Qt::Key_K);
} // namespace

TEST_CASE("a key another binding holds: the later binding wins, the user reads which one lost it")
{
    ShortcutWorld world;
    CKrUIGroupImpl* main = world.groupNamed(QStringLiteral("Main"));
    CKrUIGroupImpl* partial = world.groupNamed(QStringLiteral("Partial"));
    CKrUIAcceleratorImpl* first = world.bind(main, world.define(main, QStringLiteral("ID_FIRST")), kCtrlK);
    REQUIRE(shortcutsNamed(world.frame.window, QStringLiteral("Ctrl+K")).size() == 1);

    CKrUIAcceleratorImpl* second = world.bind(partial, world.define(partial, QStringLiteral("ID_SECOND")), kCtrlK);
    // The first binding left its collection but lives on with its key.
    CHECK(main->Accelerators().GetCount() == 0);
    CHECK(main->Accelerators().Detached().size() == 1);
    CHECK(first->GetKeySequence() == kCtrlK);
    CHECK(partial->Accelerators().GetCount() == 1);
    const QList<QShortcut*> live = shortcutsNamed(world.frame.window, QStringLiteral("Ctrl+K"));
    REQUIRE(live.size() == 1);
    auto* shortcut = qobject_cast<CKrShortcut*>(live.front());
    REQUIRE(shortcut);
    CHECK(shortcut->GetOwner() == second);
    REQUIRE(world.services.printed.size() == 1);
    CHECK(world.services.printed.front().contains(QStringLiteral("ID_FIRST")));
    CHECK(world.services.printed.front().contains(QStringLiteral("Main")));

    // Rebinding the winner frees Ctrl+K; the loser's key is not live again.
    second->SetKeySequence(QKeySequence(Qt::CTRL | Qt::Key_J));
    CHECK(shortcutsNamed(world.frame.window, QStringLiteral("Ctrl+K")).isEmpty());
    CHECK(shortcutsNamed(world.frame.window, QStringLiteral("Ctrl+J")).size() == 1);

    // Without a main window nothing is dropped and no shortcut is made.
    world.services.frame = nullptr;
    CKrUIAcceleratorImpl* third = world.bind(main, world.define(main, QStringLiteral("ID_THIRD")),
                                             QKeySequence(Qt::CTRL | Qt::Key_J));
    CHECK(partial->Accelerators().GetCount() == 1);
    CHECK(third->GetKeySequence() == QKeySequence(Qt::CTRL | Qt::Key_J));
    CHECK(world.services.printed.size() == 1);
}

TEST_CASE("removing the accelerator of F2 brings back the fixed F2 in every shortcut window")
{
    ShortcutWorld world;
    world.frame.documents.topLevel = true;
    CKrUIGroupImpl* main = world.groupNamed(QStringLiteral("Main"));
    QWidget* windows[] = {&world.frame.window, &world.frame.documents.window, world.frame.commandWindow};
    REQUIRE(CollectShortcutWindows() == QList<QWidget*>{windows[0], windows[2], windows[1]});

    // Reading a section completes the fixed keys.
    REQUIRE(main->Accelerators().ReadXML(nullptr, main, false));
    for (QWidget* window : windows)
        CHECK(window->findChildren<CKrPredefinedShortcut*>(QString(), Qt::FindDirectChildrenOnly).size() == 12);

    CKrUIAcceleratorImpl* f2 = world.bind(main, world.define(main, QStringLiteral("ID_F2")), QKeySequence(Qt::Key_F2));
    for (QWidget* window : windows) {
        const QList<QShortcut*> live = shortcutsNamed(*window, QStringLiteral("F2"));
        REQUIRE(live.size() == 1);
        CHECK(qobject_cast<CKrShortcut*>(live.front()));
    }
    CHECK(world.services.printed.isEmpty());

    REQUIRE(main->Accelerators().Remove(f2));
    for (QWidget* window : windows) {
        const QList<QShortcut*> live = shortcutsNamed(*window, QStringLiteral("F2"));
        REQUIRE(live.size() == 1);
        CHECK(qobject_cast<CKrPredefinedShortcut*>(live.front()));
    }
    delete f2;
}

TEST_CASE("pressing an accelerator's key")
{
    ShortcutWorld world;
    CKrUIGroupImpl* main = world.groupNamed(QStringLiteral("Main"));
    world.bind(main, world.define(main, QStringLiteral("ID_LINE"), QStringLiteral("^C^C_LINE")), kCtrlK);
    world.bind(main, world.define(main, QStringLiteral("ID_OPEN"), QStringLiteral("^C^C_OPEN")),
               QKeySequence(Qt::CTRL | Qt::Key_O));
    QWidget& window = world.frame.window;
    window.show();
    window.activateWindow();
    REQUIRE(QTest::qWaitForWindowActive(&window));
    // The submitted argument lists (their end marker closes the chain).
    const auto chains = [&world] {
        QStringList out;
        for (const auto& command : world.services.sent)
            out << command.chain;
        return out;
    };

    SUBCASE("with a drawing open the macro is submitted once")
    {
        world.services.documents.add(testDrawing(QStringLiteral("a.dxf")));
        QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
        CHECK(chains() == QStringList{QStringLiteral("1000 ^C^C_LINE")});
    }
    SUBCASE("the note editor in place takes the key")
    {
        RecordingEditor editor;
        world.services.documents.add(testDrawing(QStringLiteral("a.dxf")))->tracker = &editor;
        QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
        CHECK(chains().isEmpty());
        CHECK(editor.keys == QList<QKeySequence>{kCtrlK});
    }
    SUBCASE("without a drawing only a definition that needs none runs")
    {
        QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
        CHECK(chains().isEmpty());
        QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
        CHECK(chains() == QStringList{QStringLiteral("1000 ^C^C_OPEN")});
    }
    SUBCASE("an open document without drawing runs nothing")
    {
        world.services.documents.add();
        QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
        CHECK(chains().isEmpty());
    }
    window.hide();
}

TEST_CASE("a window made later gets every group's shortcuts, a key of two groups twice, and the main window's fixed "
          "function keys")
{
    ShortcutWorld world;
    CKrUIGroupImpl* main = world.groupNamed(QStringLiteral("Main"));
    CKrUIGroupImpl* partial = world.groupNamed(QStringLiteral("Partial"));
    // Added without live windows, so both keep Ctrl+K.
    world.services.frame = nullptr;
    CKrUIAcceleratorImpl* first = world.bind(main, world.define(main, QStringLiteral("ID_A")), kCtrlK);
    CKrUIAcceleratorImpl* later = world.bind(partial, world.define(partial, QStringLiteral("ID_B")), kCtrlK);
    world.bind(partial, world.define(partial, QStringLiteral("ID_C")), QKeySequence(Qt::Key_F3));
    world.services.frame = &world.frame;

    // The main window keeps no fixed key: none is copied.
    {
        QWidget window;
        KrUICreateShortcuts(&window);
        const QList<QShortcut*> live = shortcutsNamed(window, QStringLiteral("Ctrl+K"));
        REQUIRE(live.size() == 2);
        CHECK(static_cast<CKrShortcut*>(live.at(0))->GetOwner() == first);
        CHECK(static_cast<CKrShortcut*>(live.at(1))->GetOwner() == later);
        CHECK(qobject_cast<CKrShortcut*>(shortcutsNamed(window, QStringLiteral("F3")).value(0)));
        CHECK(window.findChildren<CKrPredefinedShortcut*>().isEmpty());
    }
    // A fixed F1 of the main window (here on a child of it) is copied; F2,
    // which the main window holds as an ordinary shortcut, is not.
    QWidget child(&world.frame.window);
    new CKrPredefinedShortcut(Qt::Key_F1, &child);
    (new QShortcut(QKeySequence(Qt::Key_F2), &world.frame.window))->setObjectName(QStringLiteral("F2"));
    QWidget window;
    KrUICreateShortcuts(&window);
    const QList<CKrPredefinedShortcut*> fixed = window.findChildren<CKrPredefinedShortcut*>();
    REQUIRE(fixed.size() == 1);
    CHECK(fixed.front()->GetKey() == Qt::Key_F1);
    CHECK(fixed.front()->objectName() == QStringLiteral("F1"));
    CHECK(fixed.front()->context() == Qt::WindowShortcut);
    // The main window itself gets no second copy of its own keys.
    const int before = world.frame.window.findChildren<CKrPredefinedShortcut*>().size();
    KrUICreateShortcuts(&world.frame.window);
    CHECK(world.frame.window.findChildren<CKrPredefinedShortcut*>().size() == before);
}

TEST_CASE("a toolbar button's action shows the item's texts and refreshes from its definition")
{
    ShortcutWorld world;
    CKrUIGroupImpl* main = world.groupNamed(QStringLiteral("Main"));
    CKrUIItemDefinition* line = world.define(main, QStringLiteral("ID_LINE"));
    line->SetName(CKrString("Line"));
    line->SetDescription(CKrString("Draws lines"));
    struct Case
    {
        int debugMode;
        bool definition;
        const char* text;
        const char* toolTip;
    };
    const Case cases[] = {{0, true, "Button", "Draws lines"},
                          {0x40000000, true, "", "Button"},
                          {0, false, "", "Button"}};
    for (const Case& c : cases) {
        CAPTURE(c.debugMode);
        CAPTURE(c.definition);
        world.host.debugMode = c.debugMode;
        CKrUIToolbarItemImpl item;
        item.SetDefinition(c.definition ? line : nullptr);
        item.SetName(CKrString("Button"));
        QAction action(nullptr);
        item.SetAction(&action);
        CHECK(action.text() == QLatin1String(c.text));
        CHECK(action.toolTip() == QLatin1String(c.toolTip));
    }

    world.host.debugMode = 0;
    CKrUIToolbarItemImpl item;
    CHECK(KrUIRefreshAction(item) == nullptr);
    item.SetDefinition(line);
    QAction action(nullptr);
    item.SetAction(&action);
    CHECK(KrUIRefreshAction(item) == &action);
    CHECK(action.text() == QStringLiteral("Line"));
    CHECK(action.statusTip() == QStringLiteral("Draws lines"));
    // A control's widget is handed back untouched; other kinds give null.
    QWidget widget;
    item.SetType(CKrUIToolbarItem::kControl);
    item.SetWidget(&widget);
    CHECK(KrUIRefreshAction(item) == &widget);
    item.SetType(5);
    CHECK(KrUIRefreshAction(item) == nullptr);
}
