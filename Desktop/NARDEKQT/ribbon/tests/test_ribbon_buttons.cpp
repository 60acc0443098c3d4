// Ribbon buttons: a click's command reaches the command window after the
// click, with its usage record; the click handler's two events; Escape to
// the popped-up page first; the two style operations; a definition's
// button; the ribbon sizes of the buttons.
#include "KrCIPCommandsOrigin.h"
#include "KrCommandWindow.h"
#include "KrMainFrameStub.h"
#include "KrRibbonBarImpl.h"
#include "KrRibbonButtonImpl.h"
#include "KrRibbonSplitButtonImpl.h"
#include "KrDocumentStub.h"
#include "KrRibbonTestSupport.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <doctest/doctest.h>

using namespace KrRibbonTest;

namespace {
// Clicks real ribbon buttons against stub services, so both halves of a click can be seen: the
// usage count, and the command text that reaches ButtonServices::ran only once the event loop has
// turned. ButtonScope must exist before such a click, because it registers the services and hands
// out the command window through ButtonFrame. The usage recorder is global, so the cases take a
// count beforehand and compare differences. The case for styles and sizes runs no command and
// makes do with the plain Scope.
class ButtonFrame : public CKrMainFrameStub
{
public:
    CKrCommandWindow* GetCommandWindow() const override { return window; }
    // Not owned; null until the constructor of ButtonScope sets it.
    CKrCommandWindow* window = nullptr;
};

// Services that keep what the command window runs.
class ButtonServices : public Services
{
public:
    // Evaluates nothing: the text is kept exactly as it arrives, ^C^C prefix included, and the
    // result is a null pointer.
    OdResBufPtr ExecuteExpression(const CKrString& text, const CKrExpressionParserData*) override
    {
        ran << QString(text);
        return OdResBufPtr();
    }
    QStringList ran;
};

// The case's scope with those services and a command window.
struct ButtonScope : Scope
{
    ButtonServices buttonServices;
    ButtonFrame frame;
    CKrCommandWindow commandWindow;
    // The base Scope is complete before this body runs, so its ui and host can be lent to the new
    // services. Registration comes last, when the pointers are set.
    ButtonScope()
    {
        buttonServices.ui = &ui;
        buttonServices.host = &host;
        buttonServices.frame = &frame;
        frame.window = &commandWindow;
        SetKrSystemServices(&buttonServices);
    }
};

// Handler for definitions that are run by a context: it notes the id of each definition it is
// given and runs nothing.
class RecordingContext : public CKrUIContext
{
public:
    void Execute(CKrUIItemDefinition* definition) override { ran << QString(definition->GetId()); }
    QStringList ran;
};

// What a widget's parent heard of keys.
class KeyWitness : public QWidget
{
public:
    QStringList keys;
    // Optional. It is called while the key is being handled and its text is joined to the key's
    // name, so an entry such as "Esc uses 1" shows the state at that moment, not after the click.
    std::function<QString()> whenHeard;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        keys << QKeySequence(event->key()).toString() + (whenHeard ? whenHeard() : QString());
        // Left ignored, so Qt treats the key as unhandled, as it would be without the witness.
        event->ignore();
    }
};

// Gives the ribbon's count for a command, 0 if it has no entry. The key is not the macro as typed:
// "^C^C_LINE" is found under "_LINE", and "^C^C_ZOOM _E" under "_ZOOM_E", without its blank.
int ribbonUses(const char* command)
{
    const auto commands = GetCommandsOriginRecorder()->Commands(CKrCIPCommandsOriginRecorder::kRibbon);
    const auto at = commands.find(CKrString(command));
    return at == commands.end() ? 0 : at->second;
}
} // namespace

TEST_CASE("ribbon button click: the command runs after the click returns and counts as started from the ribbon; a "
          "click handler takes it instead")
{
    ButtonScope scope;
    CKrRibbonButtonImpl button;
    button.SetCommand(QStringLiteral("^C^C_LINE"));
    const int before = ribbonUses("_LINE");
    button.click();
    // Queued: nothing ran yet, the usage record is made.
    CHECK(scope.buttonServices.ran.isEmpty());
    CHECK(ribbonUses("_LINE") == before + 1);
    // Delivers the queued command; until the loop turns, ran stays empty.
    QApplication::processEvents();
    CHECK(scope.buttonServices.ran == QStringList({"^C^C_LINE"}));

    // With a click handler a command button reports twice, first on the
    // button's face with kind 0, then on the command button's with kind 1,
    // and posts nothing.
    Definition circle(QStringLiteral("ID_Circle"), QStringLiteral("Circle"), QStringLiteral("^C^C_CIRCLE"));
    CommandButton item(QStringLiteral("B_Circle"), &circle);
    CKrRibbonCommandButtonImpl command(nullptr, &item);
    struct Heard
    {
        std::vector<std::pair<int, CKrRibbonItem*>> events;
    } heard;
    CKrRibbonClickHandler handler;
    // A raw pointer, so heard must still exist at each click of a button that has this handler.
    handler.context = &heard;
    handler.function = [](void* context, CKrRibbonItem* item, CKrRibbonItemEvent* event) {
        static_cast<Heard*>(context)->events.emplace_back(event->kind, item);
    };
    // The handler is set through one face and found through the other on the next line, so both
    // share it.
    static_cast<CKrRibbonCommandButton&>(command).SetClickHandler(handler);
    CHECK(static_cast<CKrRibbonButton&>(command).GetClickHandler()->IsSet());
    const int circles = ribbonUses("_CIRCLE");
    scope.buttonServices.ran.clear();
    command.click();
    // Needed although nothing is expected: a command queued by mistake would reach ran only here.
    QApplication::processEvents();
    REQUIRE(heard.events.size() == 2);
    CHECK(heard.events[0].first == 0);
    // The item is reached by way of the button face here and of the command button face below,
    // which matches each event to the face that reported it.
    CHECK(heard.events[0].second == static_cast<CKrRibbonItem*>(static_cast<CKrRibbonButton*>(&command)));
    CHECK(heard.events[1].first == 1);
    CHECK(heard.events[1].second == static_cast<CKrRibbonItem*>(static_cast<CKrRibbonCommandButton*>(&command)));
    CHECK(scope.buttonServices.ran.isEmpty());
    CHECK(ribbonUses("_CIRCLE") == circles);
    // Both faces report the command button's kind.
    CHECK(static_cast<CKrRibbonButton&>(command).GetKind() == CKrRibbonItem::kCommandButton);
    CHECK(static_cast<CKrRibbonCommandButton&>(command).GetKind() == CKrRibbonItem::kCommandButton);

    // A plain button's handler hears kind 0 only.
    heard.events.clear();
    button.SetClickHandler(handler);
    button.click();
    REQUIRE(heard.events.size() == 1);
    CHECK(heard.events[0].first == 0);
}

// The witness parents take the place of the popped-up page. What they add to the key's name proves
// the order of Escape and usage record.
TEST_CASE("ribbon button and split button on a minimized ribbon: Escape goes to their parent before the command")
{
    ButtonScope scope;
    Qtitan::RibbonMainWindow window;
    auto* bar = static_cast<CKrRibbonBarImpl*>(scope.builder->CreateRibbonBar(&window));
    window.setRibbonBar(bar);
    scope.application.window = &window;
    KeyWitness parent;
    auto* button = new CKrRibbonButtonImpl(&parent);
    button->SetCommand(QStringLiteral("^C^C_ZOOM _E"));
    const int before = ribbonUses("_ZOOM_E");
    parent.whenHeard = [&] { return QStringLiteral(" uses %1").arg(ribbonUses("_ZOOM_E") - before); };
    // The ribbon is still shown in full, so this click sends no Escape but counts as the first
    // use. The second click sends Escape before making its own record, hence "Esc uses 1" and not
    // 2.
    button->click();
    CHECK(parent.keys.isEmpty());
    bar->SetMinimized(true);
    button->click();
    CHECK(parent.keys == QStringList({"Esc uses 1"}));
    // The loop has not been turned explicitly since the first click; afterwards both commands are
    // there.
    QApplication::processEvents();
    CHECK(scope.buttonServices.ran == QStringList({"^C^C_ZOOM _E", "^C^C_ZOOM _E"}));

    // An entry chosen from a split button's menu, with a drawing open: the
    // popped-up page closes first, then the entry's command runs.
    scope.buttonServices.documents.document = std::make_shared<CKrDocumentStub>();
    KeyWitness splitParent;
    auto* split = new CKrRibbonSplitButtonImpl(&splitParent);
    split->AddItem(QIcon(), QStringLiteral("Line"), QStringLiteral("^C^C_LINE"), QString());
    split->AddItem(QIcon(), QStringLiteral("Arc"), QStringLiteral("^C^C_ARC"), QString());
    const int arcs = ribbonUses("_ARC");
    splitParent.whenHeard = [&] { return QStringLiteral(" uses %1").arg(ribbonUses("_ARC") - arcs); };
    // Chooses Arc without showing the menu; index 1 relies on the actions standing in the order of
    // the AddItem calls.
    split->GetMenu()->actions()[1]->trigger();
    CHECK(splitParent.keys == QStringList({"Esc uses 0"}));
    QApplication::processEvents();
    CHECK(ribbonUses("_ARC") == arcs + 1);
    CHECK(scope.buttonServices.ran.last() == QStringLiteral("^C^C_ARC"));
    // The ribbon shown in full: no Escape.
    bar->SetMinimized(false);
    split->click();
    // The one entry is the Escape from the menu choice above, so an unchanged size means this
    // click added none.
    CHECK(splitParent.keys.size() == 1);
    scope.buttonServices.documents.document.reset();
}

// The style number can be set through the CKrRibbonButton face or through CKrRibbonButtonBaseImpl,
// and each keeps its own value. Every row therefore uses two buttons, one for each way.
TEST_CASE("ribbon button styles and sizes: the faces' style makes icon-only buttons, the base's changes the icon "
          "size alone; a large icon-only button is half the rows high wide")
{
    Scope scope;
    const QSize big = CKrUtils::GetRibbonBigButtonSize();
    const QSize small = CKrUtils::GetRibbonSmallButtonSize();
    CHECK(big == QSize(32, 32));
    CHECK(small == QSize(20, 20));
    const struct
    {
        int style;
        // The Qt style expected after setting through the face; the next field is the one for the
        // base class. They differ for styles 2 and 4 only: icon only through the face, text beside
        // the icon through the base. Style 1 puts the text under the icon both ways.
        Qt::ToolButtonStyle face;
        Qt::ToolButtonStyle base;
        QSize icon;
    } cases[] = {
        {1, Qt::ToolButtonTextUnderIcon, Qt::ToolButtonTextUnderIcon, big},
        {2, Qt::ToolButtonIconOnly, Qt::ToolButtonTextBesideIcon, big},
        {3, Qt::ToolButtonTextBesideIcon, Qt::ToolButtonTextBesideIcon, small},
        {4, Qt::ToolButtonIconOnly, Qt::ToolButtonTextBesideIcon, small},
        {7, Qt::ToolButtonTextBesideIcon, Qt::ToolButtonTextBesideIcon, small},
    };
    for (const auto& c : cases) {
        CAPTURE(c.style);
        CKrRibbonButtonImpl viaFace, viaBase;
        // Both buttons start with text beside the icon, so the rows that expect this style show
        // that it is in place afterwards, not that the call set it.
        viaFace.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        viaBase.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        static_cast<CKrRibbonButton&>(viaFace).SetButtonStyle(c.style);
        // The qualified name calls the base class's own version, whatever a derived class declares
        // under that name.
        viaBase.CKrRibbonButtonBaseImpl::SetButtonStyle(c.style);
        CHECK(viaFace.toolButtonStyle() == c.face);
        CHECK(viaFace.iconSize() == c.icon);
        CHECK(static_cast<CKrRibbonButton&>(viaFace).GetButtonStyle() == c.style);
        // The face's number is not passed on: the base still reads 0.
        CHECK(viaFace.CKrRibbonButtonBaseImpl::GetButtonStyle() == 0);
        CHECK(viaBase.toolButtonStyle() == c.base);
        CHECK(viaBase.iconSize() == c.icon);
        CHECK(viaBase.CKrRibbonButtonBaseImpl::GetButtonStyle() == c.style);
    }

    // Sizes at 96 dpi with the kit's three rows of 22 pixels.
    CKrRibbonButtonImpl tall;
    tall.setIcon(SquareIcon());
    tall.setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Set through the base, style 2 gives the large icon size and leaves the icon-only style of
    // the line above alone.
    tall.CKrRibbonButtonBaseImpl::SetButtonStyle(2);
    // Three rows of 22 make a height of 66; the width is half of that plus 2, which is 35.
    CHECK(tall.sizeHint() == QSize(66 / 2 + 2, 66));
    CKrRibbonButtonImpl row;
    row.setToolButtonStyle(Qt::ToolButtonIconOnly);
    // No style number was set, so the button takes one row: 24 wide, 22 high.
    CHECK(row.sizeHint() == QSize(22 + 2, 22));
    // Text under the icon in an instant pop-up: with a menu and a one-line
    // text no room for the menu's arrow, else room for it.
    QMenu menu;
    // Each measurement gets a fresh button, so no text or menu carries over. Only the menu is
    // shared; setMenu does not pass ownership, so deleting the button leaves it alone.
    const auto underIcon = [&](const char* text, bool withMenu) {
        auto* b = new CKrRibbonButtonImpl;
        b->setIcon(SquareIcon());
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        if (withMenu)
            b->setMenu(&menu);
        b->setPopupMode(QToolButton::InstantPopup);
        b->setText(QString::fromLatin1(text));
        const QSize size = b->sizeHint();
        delete b;
        return size;
    };
    CHECK(underIcon("Hatch", true).height() == 66);
    CHECK(underIcon("Hatch", true).width() < underIcon("Hatch", false).width());
    // The blank lets the text break into two lines, and then the menu makes no difference to the
    // width. "Hatch" has no place to break.
    CHECK(underIcon("Ha tch", true).width() == underIcon("Ha tch", false).width());
}

TEST_CASE("ribbon command button: what it shows of its definition, a definition run by its handler, the id as "
          "control id")
{
    ButtonScope scope;
    RecordingContext context;
    const QIcon icon = SquareIcon();
    Definition line(QStringLiteral("ID_Line"), QStringLiteral("Line"), QStringLiteral("^C^C_LINE"), icon);
    line.SetDescription(CKrString("Creates straight line segments: LINE"));
    Definition handled(QStringLiteral("ID_Handled"), QStringLiteral("Handled"), QString(), icon);
    // With a context and an empty command, a click ends in context.Execute and no command text is
    // posted.
    handled.context = &context;
    const struct
    {
        const char* name;
        Definition* definition;
        int style;
        // When empty, the definition's name is shown: "" gives "Line", while "Segments" replaces
        // it.
        const char* itemText;
        const char* text;
        const char* command;
        // The definition's description if it has one, else the shown text, as with "Run". Without
        // a definition it is empty, even though the text is "Alone".
        const char* tip;
        // The size last asked of the definition: 32 for styles 1 and 2, 20 for style 3. A 0 skips
        // the check, which would need a definition.
        int iconSize;
        bool defaultAction;
    } cases[] = {
        {"large with a command", &line, 1, "", "Line", "^C^C_LINE", "Creates straight line segments: LINE", 32, false},
        {"small with its own text", &line, 3, "Segments", "Segments", "^C^C_LINE", "Creates straight line segments: LINE",
         20, false},
        {"run by its handler", &handled, 2, "Run", "Run", "", "Run", 32, true},
        {"no definition", nullptr, 1, "Alone", "Alone", "", "", 0, false},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        if (c.definition)
            c.definition->sizes.clear();
        CommandButton item(QStringLiteral("B"), c.definition, c.style, QString::fromLatin1(c.itemText));
        CKrRibbonCommandButtonImpl button(nullptr, &item);
        CHECK(button.text() == QLatin1String(c.text));
        CHECK(button.GetCommand() == QLatin1String(c.command));
        CHECK(button.toolTip() == QLatin1String(c.tip));
        CHECK(button.GetHelpText() == QLatin1String(c.tip));
        CHECK(button.GetDefinition() == c.definition);
        // The constructor sets the item's style on the base class, so the face still reads 0 on
        // the next line.
        CHECK(button.CKrRibbonButtonBaseImpl::GetButtonStyle() == (c.definition ? c.style : 0));
        CHECK(static_cast<CKrRibbonCommandButton&>(button).GetButtonStyle() == 0);
        if (c.iconSize)
            CHECK(c.definition->sizes.back() == c.iconSize);
        CHECK(bool(button.defaultAction()) == c.defaultAction);
    }

    // A definition without command: the click asks its handler and records
    // the definition's (empty) command for the ribbon.
    CommandButton item(QStringLiteral("B"), &handled, 3);
    CKrRibbonCommandButtonImpl button(nullptr, &item);
    button.click();
    QApplication::processEvents();
    CHECK(context.ran == QStringList({"ID_Handled"}));
    CHECK(scope.buttonServices.ran.isEmpty());

    // Bound afterwards: the definition's command, and its icon at the size
    // of the button face's style.
    CKrRibbonCommandButtonImpl bound;
    CKrRibbonCommandButton& face = bound;
    // Must come before SetDefinition, which picks the icon size by this style: 2 leads to the 32
    // checked below.
    static_cast<CKrRibbonButton&>(bound).SetButtonStyle(2);
    line.sizes.clear();
    face.SetDefinition(&line);
    CHECK(face.GetDefinition() == &line);
    CHECK(bound.GetCommand() == QStringLiteral("^C^C_LINE"));
    CHECK(bound.text() == QStringLiteral("Line"));
    CHECK(line.sizes.back() == 32);
    face.SetDefinition(nullptr);
    CHECK(face.GetDefinition() == nullptr);

    // The id is the object name and the control id.
    face.SetId(CKrString("ID_LineButton"));
    CHECK(bound.objectName() == QStringLiteral("ID_LineButton"));
    CHECK(bound.GetControlId() == QStringLiteral("ID_LineButton"));
    CHECK(face.GetId() == QStringLiteral("ID_LineButton"));
    // Both faces work on the same text, so what the command button face sets is read back through
    // the button face.
    face.SetText(CKrString("Lines"));
    CHECK(static_cast<CKrRibbonButton&>(bound).GetText() == QStringLiteral("Lines"));
    face.SetToolTip(CKrString("Draws lines"));
    CHECK(face.GetToolTip() == QStringLiteral("Draws lines"));
}
