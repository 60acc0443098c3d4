// The fixed function keys.
#include "KrInputTestWorld.h"
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrMainFrameStub.h"
#include "KrNoteEditorTracker.h"
#include "KrPredefinedShortcutKeys.h"
#include "KrTableEditor.h"
#include "OdSysVarDict.h"
#include <QApplication>
#include <QKeySequence>
#include "KrTestSupport.h"
#include <doctest/doctest.h>

namespace {
// Takes the place of a text editor open in the drawing and records the keys handed to it, without
// acting on them.
class FKeyEditor : public CKrEditorTracker
{
public:
    void executeShortcut(const QKeySequence& key) override { keys << key.toString(); }
    QStringList keys;
};

// Reads the drawing's current value at each call. The result is dereferenced directly, so the name
// must be one that the dictionary knows.
int fkeyValue(OdDbDatabase* db, const char* name)
{
    return int(odSysVarDictionary()->getValue(db, OdString(name))->getInt32());
}

// Looks at the first buffer of a posted chain only. A null chain gives type 0 and an empty string,
// so a check on it fails without a crash.
QString postedText(const OdResBufPtr& chain, int* type)
{
    *type = chain ? chain->restype() : 0;
    return chain ? QString(chain->getString()) : QString();
}
} // namespace

TEST_CASE("F5 steps through the isometric planes and names each on the command line" *
          KrRunnerOnly("the running program's variable table needs its own drawings, not the kernel's test drawing"))
{
    InputTestWorld world;
    OdDbDatabase* db = world.document->database.get();
    // Starting from 0 fixes the expected order: three presses name Top, Right and Left, and the
    // value is back at 0, so the cycle has three steps.
    odSysVarDictionary()->setValue(db, OdString("SNAPISOPAIR"), OdResBuf::newRb(kRtShort, OdInt16(0)).get());
    for (int i = 0; i < 3; ++i)
        KrRunPredefinedShortcut(Qt::Key_F5);
    // The line is expected as escaped markup, hence &lt; and &gt; around the name, and it ends in
    // a carriage return.
    CHECK(world.services.commandLine == QStringList({" &lt;IsometricPlane Top&gt;\r", " &lt;IsometricPlane Right&gt;\r",
                                                     " &lt;IsometricPlane Left&gt;\r"}));
    CHECK(fkeyValue(db, "SNAPISOPAIR") == 0);
}

TEST_CASE("F3, F4, F6, F7, F9 and F12 on the host's and the drawing's switches" *
          KrRunnerOnly("the running program's variable table needs its own drawings, not the kernel's test drawing"))
{
    InputTestWorld world;
    OdDbDatabase* db = world.document->database.get();
    int type = 0;

    // Without running snaps F3 opens the drafting settings.
    KrRunPredefinedShortcut(Qt::Key_F3);
    REQUIRE(world.services.posted.size() == 1);
    CHECK(postedText(world.services.posted.at(0), &type) == "^P'_+DRAFTINGOPTIONS 3");
    CHECK(type == 1000);

    KrRunPredefinedShortcut(Qt::Key_F4);
    CHECK(world.host.TABMODE == 1);
    KrRunPredefinedShortcut(Qt::Key_F4);
    CHECK(world.host.TABMODE == 0);
    // F6, F7 and F9 run the status bar's toggles with the negated state.
    struct Toggles : CKrMainFrameStub
    {
        void SwitchDrawingAid(const QString& name, bool on) override
        {
            switched << name + (on ? QStringLiteral(" on") : QStringLiteral(" off"));
        }
        QStringList switched;
    } frame;
    world.services.frame = &frame;
    world.host.UCSDETECT = 0;
    // Read before the keys are pressed, because the expected text is the opposite of the present
    // state: a GRIDMODE of 0 must give "GRID on".
    const int grid = fkeyValue(db, "GRIDMODE");
    const int snap = fkeyValue(db, "SNAPMODE");
    KrRunPredefinedShortcut(Qt::Key_F6);
    KrRunPredefinedShortcut(Qt::Key_F7);
    KrRunPredefinedShortcut(Qt::Key_F9);
    CHECK(frame.switched == QStringList({QStringLiteral("Dynamic CCS on"),
                                         QStringLiteral("GRID ") + (grid ? "off" : "on"),
                                         QStringLiteral("SNAP ") + (snap ? "off" : "on")}));
    // The frame is a local object, so the pointer is cleared before it goes; F12 below then has to
    // work with no frame at all.
    world.services.frame = nullptr;

    // F12 turns dynamic input on from 0 without the status bar.
    KrRunPredefinedShortcut(Qt::Key_F12);
    CHECK(world.host.DYNMODE == 1);
    // Still only the entry from F3: the other keys acted directly and posted nothing.
    CHECK(world.services.posted.size() == 1);
}

TEST_CASE("F1 posts help, also with no drawing, unless a text is edited in place")
{
    InputTestWorld world;
    int type = 0;
    FKeyEditor editor;
    // The document keeps a plain pointer to this local editor, so it is reset further down before
    // the editor goes out of scope.
    world.document->editor = &editor;
    KrRunPredefinedShortcut(Qt::Key_F1);
    CHECK(world.services.posted.isEmpty());
    CHECK(editor.keys == QStringList({"F1"}));
    // Other keys are the editor's own then.
    KrRunPredefinedShortcut(Qt::Key_F4);
    // TABMODE belongs to the host and could be switched, but an open editor keeps the key from
    // acting.
    CHECK(world.host.TABMODE == 0);

    world.document->editor = nullptr;
    world.services.manager.document.reset();
    KrRunPredefinedShortcut(Qt::Key_F1);
    REQUIRE(world.services.posted.size() == 1);
    CHECK(postedText(world.services.posted.at(0), &type) == "'_HELP");
    CHECK(type == 5005);
    // Unlike F1, this key needs a drawing: without one the host's switch stays as it was.
    KrRunPredefinedShortcut(Qt::Key_F4);
    CHECK(world.host.TABMODE == 0);
}

namespace {
// A table editor whose content manager takes the keys it is told to.
class FKeyTables : public CKrTableEditorManager, public CKrTableEditor, public KrContentManager
{
public:
    // The null test matters because editing is null at first; without it a missing document would
    // count as being edited.
    bool IsInTableEdit(CKrDocument* document) const override { return document && document == editing; }
    CKrTableEditor* GetActiveEditor() const override { return const_cast<FKeyTables*>(this); }
    KrContentManager* ContentManager() override { return this; }
    // The key is recorded before the answer is given, so the list also holds keys that were
    // offered and left.
    bool ProcessShortcuts(const QKeySequence& key) override
    {
        offered << key.toString();
        return take;
    }
    CKrDocument* editing = nullptr;
    bool take = true;
    QStringList offered;
};
} // namespace

TEST_CASE("a function key goes to the table being edited first, and acts only when the table editor leaves it")
{
    InputTestWorld world;
    FKeyTables tables;
    // The manager is global and tables is a local object, so the earlier one is kept and put back
    // at the end.
    CKrTableEditorManager* previous = GetKrTableEditorManager();
    SetKrTableEditorManager(&tables);
    // F4 takes effect twice in this test, once before and once after the key that is swallowed, so
    // the switch must end at this value.
    const int before = world.host.TABMODE;
    // No table edited: the key is not offered and acts.
    KrRunPredefinedShortcut(Qt::Key_F4);
    CHECK(tables.offered.isEmpty());
    const int toggled = world.host.TABMODE;
    CHECK(toggled != before);
    // Taken by the table editor: nothing else happens.
    tables.editing = world.document.get();
    KrRunPredefinedShortcut(Qt::Key_F4);
    CHECK(tables.offered == QStringList({"F4"}));
    CHECK(world.host.TABMODE == toggled);
    // Left by it: the key acts.
    tables.take = false;
    KrRunPredefinedShortcut(Qt::Key_F4);
    CHECK(tables.offered == QStringList({"F4", "F4"}));
    CHECK(world.host.TABMODE == before);
    SetKrTableEditorManager(previous);
}

namespace {
// Hands out a window that the test owns; until one is set the frame reports none.
class FKeyFrame : public CKrMainFrameStub
{
public:
    CKrCommandWindow* GetCommandWindow() const override { return window; }
    CKrCommandWindow* window = nullptr;
};
} // namespace

TEST_CASE("F2 shows the second command window, and hides it while it has the focus" *
          KrRunnerOnly("the running program's windows answer the activation with the kernel's test drawing, which has no program variables"))
{
    InputTestWorld world;
    CKrCommandWindow window;
    FKeyFrame frame;
    frame.window = &window;
    world.services.frame = &frame;
    KrRunPredefinedShortcut(Qt::Key_F2);
    CKrCommandWindow* second = window.GetSecondWindow();
    REQUIRE(second);
    CHECK(second->isVisible());
    // Focus changes arrive as events, so the window is activated, its command line focused and the
    // queue run before the focus is tested. Without the focus, the next F2 would not hide the
    // window.
    QApplication::setActiveWindow(second);
    second->GetCommandLine()->setFocus();
    QCoreApplication::processEvents();
    REQUIRE(window.SecondWindowHasFocus());
    KrRunPredefinedShortcut(Qt::Key_F2);
    CHECK_FALSE(second->isVisible());
    // Without the focus F2 shows it again.
    KrRunPredefinedShortcut(Qt::Key_F2);
    CHECK(second->isVisible());
    // Both the frame and the window are local objects, so the services must not keep pointing at
    // them.
    world.services.frame = nullptr;
}
