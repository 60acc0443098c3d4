// The special toggles: group selection by PICKSTYLE, the palettes by their
// dock widgets, the 3D mouse modes, the reference manager and the block
// visibility mode.
#include "KrRibbonControlTestSupport.h"
#include "KrRibbonSpecialToggles.h"
#include "KrVariableSources.h"
#include <QApplication>
#include <QDockWidget>
#include <doctest/doctest.h>

namespace KrRibbonSpecialTogglesTest {
using namespace KrRibbonControlTest;

// A palette with a real dock widget, so that showing and hiding it raises Qt's own visibility
// signals. GetName() gives the name in lower case while the widget's object name keeps its
// capitals.
class Dock : public CKrDockWidget
{
public:
    explicit Dock(const QString& objectName) : name(objectName.toLower()) { window.setObjectName(objectName); }
    CKrString GetName() const override { return CKrString(name); }
    // The interface asks for a writable object from a const method, hence the cast.
    QObject* GetDockWidget() const override { return const_cast<QDockWidget*>(&window); }
    QObject* GetContentWidget() const override { return nullptr; }
    QString name;
    QDockWidget window;
};

// Hands out the docks a case puts in its list; the rest of the interface answers with nothing. The
// list holds plain pointers, so the docks must outlive its use.
class Window : public CKrMainWindowState
{
public:
    QList<CKrDockWidget*> GetDockWidgets() const override { return docks; }
    QObject* GetPropertiesWindow() const override { return nullptr; }
    QObject* GetCommandWindow() const override { return nullptr; }
    bool HasRibbonMenuBarControls() const override { return false; }
    void SetSystemMenuBarVisible(bool) override {}
    void SetMenuBarActionText(const QString&) override {}
    QList<CKrDockWidget*> docks;
};

void setHost(ControlScope& world, const char* name, int value)
{
    // Stored as a 16-bit short, so the values a case passes must fit that range.
    world.scope.host.SetVariable(OdString(name), OdResBuf::newRb(kRtShort, OdInt16(value)));
}

int hostValue(ControlScope& world, const char* name)
{
    return int(world.scope.host.GetVariable(OdString(name))->getInt64());
}

// What BVMODE was when the editor announced each modeless operation.
class BVModeWatch : public OdEditorReactor
{
public:
    // The value is read while the event is being delivered, not afterwards, so the notes show on
    // which side of each event the change was made.
    void modelessOperationWillStart(const OdString& text) override { seen << Note("start", text); }
    void modelessOperationEnded(const OdString& text) override { seen << Note("end", text); }
    QString Note(const char* what, const OdString& text) const
    {
        // The first arg() fills both texts in one pass and the second puts the number in, giving
        // for example "start TOGGLE_BVMODE 0".
        return QStringLiteral("%1 %2 %3").arg(QLatin1String(what), QString(CKrString(text))).arg(hostValue(*world, "BVMODE"));
    }
    // Must be set before the watch is added to the editor, because Note() uses it on the first
    // event.
    ControlScope* world = nullptr;
    QStringList seen;
};
} // namespace KrRibbonSpecialTogglesTest

using namespace KrRibbonSpecialTogglesTest;

TEST_CASE("special toggles: group selection follows PICKSTYLE and a click switches the group bit")
{
    ControlScope world;
    // 2 is binary 10: the group bit, the lowest one, is clear and the other bit is set, so a click
    // has something it must preserve.
    setHost(world, "PICKSTYLE", 2);
    CKrGroupSelectionToggleButton toggle(nullptr, 3);
    toggle.UpdateCheckState();
    CHECK_FALSE(toggle.isChecked());
    CHECK(toggle.toolTip() == QStringLiteral("Enable EntityGroup selection"));
    // Two objects have to be selected beforehand, or the later count of 0 would not show that the
    // click cleared them.
    REQUIRE(world.document->selection->GetCount() == 2);
    toggle.click();
    CHECK(hostValue(world, "PICKSTYLE") == 3);
    CHECK(toggle.isChecked());
    CHECK(toggle.toolTip() == QStringLiteral("Disable EntityGroup selection"));
    CHECK(world.document->selection->GetCount() == 0);
    // 3 becomes 2, 0 becomes 1.
    toggle.click();
    CHECK(hostValue(world, "PICKSTYLE") == 2);
    CHECK_FALSE(toggle.isChecked());
    setHost(world, "PICKSTYLE", 0);
    toggle.click();
    CHECK(hostValue(world, "PICKSTYLE") == 1);
    CHECK(toggle.isChecked());
}

TEST_CASE("special toggles: a palette's toggle follows its dock widget and LAYERDLGMODE")
{
    ControlScope world;
    // The command has to exist before the toggle is made, since the toggle's text and command are
    // taken from it.
    world.Define("ID_LAYER", "Layers", "^C^C_LAYER");
    Window window;
    Dock layers(QStringLiteral("LayerManager"));
    Dock other(QStringLiteral("Other"));
    // The wanted dock comes second, so a toggle that took the first dock without matching it would
    // fail here.
    window.docks = {&other, &layers};
    SetKrMainWindowState(&window);
    layers.window.show();
    setHost(world, "LAYERDLGMODE", 1);

    CKrRibbonDockWidgetToggleButtonImpl toggle(nullptr, 7, 3);
    CHECK(toggle.text() == QStringLiteral("Layers"));
    CHECK(QString(toggle.GetCommand()) == QStringLiteral("^C^C_LAYER"));
    // Checked straight after construction, with no update call in between: the toggle reads the
    // dock and LAYERDLGMODE when it is made.
    CHECK(toggle.isChecked());
    // Hiding the dock unchecks at once, showing checks.
    layers.window.hide();
    CHECK_FALSE(toggle.isChecked());
    layers.window.show();
    CHECK(toggle.isChecked());
    // Another dock does not count.
    other.window.show();
    other.window.hide();
    CHECK(toggle.isChecked());

    // LAYERDLGMODE 0: unchecked and not checkable; 1 again: the dock decides.
    setHost(world, "LAYERDLGMODE", 0);
    CHECK_FALSE(toggle.isChecked());
    CHECK_FALSE(toggle.isCheckable());
    setHost(world, "LAYERDLGMODE", 1);
    // Qt drops the check mark when a button's checkable state changes, so the toggle has to read
    // the dock again here. The dock stayed visible all along.
    CHECK(toggle.isCheckable());
    CHECK(toggle.isChecked());

    // A palette number outside the table sets nothing up.
    CKrRibbonDockWidgetToggleButtonImpl none(nullptr, 25, 3);
    CHECK(none.GetDockWidgetName().isEmpty());
    CHECK(none.text().isEmpty());
    layers.window.hide();
    // The window state is a local object, so the global pointer to it is cleared before the case
    // ends.
    SetKrMainWindowState(nullptr);
}

TEST_CASE("special toggles: 3D mouse modes, the reference manager and the block visibility mode")
{
    ControlScope world;
    world.Define("ID_3DM_DOMINANT", "Dominant");
    world.Define("ID_3DM_PANZOOM", "Pan and zoom");
    world.Define("ID_3DM_ROTATE", "Rotate");
    // 4 is binary 100, which sets the bit of mode 2 alone.
    setHost(world, "3DMOPTIONS", 4);
    const struct
    {
        int mode;
        int mask;
        const char* text;
        // The mask is one bit for each mode: 0 gives 1, 1 gives 2 and 2 gives 4. Mode 5 lies past
        // these and is treated like mode 2 instead of getting 32. Checked means that the mask
        // meets the variable: 4 & 2 is 0, 4 & 4 is not.
        bool checked;
    } modes[] = {{0, 1, "Dominant", false}, {1, 2, "Pan and zoom", false}, {2, 4, "Rotate", true}, {5, 4, "Rotate", true}};
    for (const auto& m : modes) {
        CAPTURE(m.mode);
        CKrRibbon3DMouseToggleButtonImpl toggle(nullptr, m.mode);
        CHECK(toggle.GetMask() == m.mask);
        CHECK(toggle.text() == QString::fromLatin1(m.text));
        CHECK(toggle.isChecked() == m.checked);
    }

    // The reference manager: ERSTATE and the command that the tracker ignores.
    CKrRibbonExternalRefManagerToggleButtonImpl references(nullptr);
    CHECK_FALSE(references.isChecked());
    references.click();
    REQUIRE(world.services.commands.size() == 1);
    // The state before the click picks the command: off sends the showing one, and the next click,
    // from on, sends the hiding one. ERSTATE and the check mark must change along with it.
    CHECK(world.services.commands[0].strings == QStringList({"_REFERENCES"}));
    CHECK(world.services.commands[0].data.flag(6) == 1);
    CHECK(hostValue(world, "ERSTATE") == 1);
    CHECK(references.isChecked());
    references.click();
    REQUIRE(world.services.commands.size() == 2);
    CHECK(world.services.commands[1].strings == QStringList({"_HIDEREFERENCES"}));
    CHECK(hostValue(world, "ERSTATE") == 0);

    // Block visibility: BVMODE flips between the editor's two events.
    OdStaticRxObject<BVModeWatch> watch;
    watch.world = &world;
    world.scope.editor->addReactor(&watch);
    CKrRibbonBVisibilityStateToggleButtonImpl visibility(nullptr);
    // Outside the block editor it is off.
    CHECK_FALSE(visibility.isEnabled());
    // The slot is called directly because Qt ignores click() on a disabled button.
    visibility.OnClick();
    // The start event still sees 0 and the end event already sees 1, so the variable changes
    // between them.
    CHECK(watch.seen == QStringList({"start TOGGLE_BVMODE 0", "end TOGGLE_BVMODE 1"}));
    CHECK(visibility.isChecked());
    visibility.OnClick();
    CHECK(hostValue(world, "BVMODE") == 0);
    CHECK_FALSE(visibility.isChecked());
    // The editor must let go of the watch before it goes out of scope.
    world.scope.editor->removeReactor(&watch);

    // Without the kit's editor the click stops before the change, and the
    // error stays inside the slot.
    OdEditorPtr kept = odedSetEditor(OdEditorPtr());
    visibility.OnClick();
    // Still 0 from the click before, so the missing editor was met before BVMODE was written.
    CHECK(hostValue(world, "BVMODE") == 0);
    odedSetEditor(kept);
}
