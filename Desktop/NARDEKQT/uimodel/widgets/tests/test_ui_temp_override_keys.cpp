// The live temporary override keys: their shortcuts on the main window, the
// context that TEMPOVERRIDES switches, the typing of Shift plus a character
// into the command line while no command runs, and the submission of the
// down macro with the drawing kernel's handler.
#include "KrCommandLine.h"
#include "KrTestSupport.h"
#include "KrTempOverrideHandler.h"
#include "KrTempOverrideKey.h"
#include "KrUIGroupImpl.h"
#include "KrUILiveSide.h"
#include "KrUIMenuTestSupport.h"
#include "KrUIShortcuts.h"
#include "KrUITempOverrideKeyImpl.h"
#include <QKeyEvent>
#include <QTest>

namespace {
// Keeps the text of the key presses that reach an object.
class TokPresses : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            texts << static_cast<QKeyEvent*>(event)->text();
        return false;
    }
    QStringList texts;
};

class TokHandler : public CKrTempOverrideHandler
{
public:
    bool AcceptKey(CKrDocument*, const QKeySequence& key) override
    {
        asked << key.toString(QKeySequence::PortableText);
        return accept;
    }
    void MacroSubmitted(CKrDocument*) override { ++submitted; }

    bool accept = true;
    QStringList asked;
    int submitted = 0;
};

struct TokWorld : UIMenuWorld
{
    CKrUILiveSide* previous = KrUISetLiveSide(KrUIStandardLiveSide());
    ~TokWorld() { KrUISetLiveSide(previous); }

    // A key of the group, added, then given the sequence.
    CKrUITempOverrideKeyImpl* key(CKrUIGroupImpl* group, const QString& sequence, const QString& down)
    {
        auto* made = KrUITempOverrideKeyImpl(NewKrUITempOverrideKey(CKrString()));
        made->SetMacroDown(CKrString(down));
        REQUIRE(group->TempOverrideKeys().Add(made));
        made->SetKeySequence(QKeySequence(sequence));
        return made;
    }
    QStringList chains() const
    {
        QStringList out;
        for (const auto& command : services.sent)
            out << command.chain;
        return out;
    }
};
} // namespace

TEST_CASE("a live key lives on the main window, follows its item and takes the context it is given")
{
    TokWorld world;
    auto* main = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("MAIN")));
    CKrUITempOverrideKeyImpl* key = world.key(main, QStringLiteral("Shift+A"), QStringLiteral("'_ortho 1"));
    auto* live = qobject_cast<CKrTempOverrideKey*>(key->GetLiveKey());
    REQUIRE(live);
    CHECK(live->parent() == &world.frame.window);
    CHECK(live->context() == Qt::WindowShortcut);
    CHECK_FALSE(live->autoRepeat());

    // What TEMPOVERRIDES 0 and 1 give every key of the main group.
    key->SetShortcutContext(Qt::WidgetShortcut);
    CHECK(live->context() == Qt::WidgetShortcut);
    key->SetShortcutContext(Qt::WindowShortcut);
    CHECK(live->context() == Qt::WindowShortcut);

    // A new key makes a new live key; the old one goes.
    QPointer<QObject> old = live;
    key->SetKeySequence(QKeySequence(QStringLiteral("Shift+B")));
    CHECK(old.isNull());
    REQUIRE(key->GetLiveKey());

    // Without a main frame a key has no live key.
    world.services.frame = nullptr;
    CKrUITempOverrideKeyImpl* orphan = world.key(main, QStringLiteral("Shift+C"), QString());
    CHECK(orphan->GetLiveKey() == nullptr);
    world.services.frame = &world.frame;
}

TEST_CASE("a key whose window went first stays safe to use and to destroy")
{
    TokWorld world;
    auto* main = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("MAIN")));
    CKrUITempOverrideKeyImpl* key = world.key(main, QStringLiteral("Shift+D"), QString());
    REQUIRE(key->GetLiveKey());
    // What the window's going does to its children.
    delete key->GetLiveKey();
    CHECK(key->GetLiveKey() == nullptr);
    key->SetShortcutContext(Qt::WidgetShortcut);
    CHECK(main->TempOverrideKeys().Remove(key));
    delete key;
}

TEST_CASE("Shift plus a character of a MAIN key: typed while no command runs, run during a command" *
          KrRunnerOnly("the running program's windows answer the activation with the kernel's test drawing, which has no program variables"))
{
    TokWorld world;
    TokHandler handler;
    CKrTempOverrideHandler* previousHandler = CKrTempOverrideHandler::Set(&handler);
    auto* main = static_cast<CKrUIGroupImpl*>(world.group(QStringLiteral("MAIN")));
    world.key(main, QStringLiteral("Shift+A"), QStringLiteral("'_ortho 1"));
    UIModelDocument* document = world.services.documents.add(testDrawing(QStringLiteral("a.dxf")));
    TokPresses line, window;
    world.frame.commandWindow->GetCommandLine()->installEventFilter(&line);
    world.frame.window.installEventFilter(&window);
    QWidget& shown = world.frame.window;
    shown.show();
    shown.activateWindow();
    REQUIRE(QTest::qWaitForWindowActive(&shown));

    SUBCASE("no command: the character goes to the command line, no macro runs")
    {
        QTest::keyClick(&shown, Qt::Key_A, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        CHECK(line.texts.contains(QStringLiteral("A")));
        CHECK(world.chains().isEmpty());
        CHECK(handler.submitted == 0);
    }
    SUBCASE("during a command the down macro is submitted, and the handler told")
    {
        document->commandActive = true;
        QTest::keyClick(&shown, Qt::Key_A, Qt::ShiftModifier);
        CHECK(world.chains() == QStringList{QStringLiteral("1000 '_ortho 1")});
        CHECK(handler.asked == QStringList{QStringLiteral("Shift+A")});
        CHECK(handler.submitted == 1);
    }
    SUBCASE("a key the handler refuses is typed into the main window")
    {
        document->commandActive = true;
        handler.accept = false;
        QTest::keyClick(&shown, Qt::Key_A, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        CHECK(world.chains().isEmpty());
        // The character of the key's low 16 bits (after the Shift key's own
        // press, which has no text).
        CHECK(window.texts.filter(QStringLiteral("A")) == QStringList{QStringLiteral("A")});
    }
    SUBCASE("a key that left its collection runs nothing")
    {
        document->commandActive = true;
        CKrUITempOverrideKeyImpl* gone = main->TempOverrideKeys().Items()[0];
        REQUIRE(main->TempOverrideKeys().Remove(gone));
        QTest::keyClick(&shown, Qt::Key_A, Qt::ShiftModifier);
        CHECK(world.chains().isEmpty());
        delete gone;
    }
    CKrTempOverrideHandler::Set(previousHandler);
}
