// The status bar's context menus: On, Off and Settings... of the drafting
// buttons, the snap type, the custom object snaps, the coordinate display
// of the read-out and the layout tabs of the model and sheet buttons.
#include "KrCommandExpression.h"
#include "KrCustomOsnapManager.h"
#include "KrDocumentManager.h"
#include "KrInputPointManager.h"
#include "KrMainFrame.h"
#include "KrMenu.h"
#include "KrStatusBar.h"
#include "KrStatusBarVariables.h"
#include "KrSystemServices.h"
#include "OdError.h"
#include "OdResBuf.h"
#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QToolButton>

using namespace KrStatusBarVariables;

// Finds the macro that opens a button's settings by the button's object name: "POLAR" gives
// "^P'_+DRAFTINGOPTIONS 2 ". A name that is not in the table gives a null QString, which
// PostSettingsCommand drops without posting. The match is exact and case-sensitive, so renaming a
// button means changing its entry here too.
QString CKrStatusBarImpl::SettingsCommand(const QString& buttonName)
{
    static const struct
    {
        const char* button;
        const char* command;
    } commands[] = {{"SNAP", "^P'_+DRAFTINGOPTIONS 0 "},
                    {"GRID", "^P'_+DRAFTINGOPTIONS 1 "},
                    {"POLAR", "^P'_+DRAFTINGOPTIONS 2 "},
                    {"ESNAP", "^P'_+DRAFTINGOPTIONS 3 "},
                    {"ETRACK", "^P'_+DRAFTINGOPTIONS 4 "},
                    {"QINPUT", "^P'_+DRAFTINGOPTIONS 5 "},
                    {"CYCLINGSELECTION", "^P'_+DRAFTINGOPTIONS 6 "},
                    {"LWT", "^P'_LINEWEIGHT "},
                    {"DBBSHOW", "^P'_+DRAWINGSETTINGS 7 "}};
    for (const auto& c : commands)
        if (buttonName == QLatin1String(c.button))
            return QString::fromLatin1(c.command);
    return QString();
}

// Does nothing without the system services or with an empty command, so the result of
// SettingsCommand can be handed in unchecked.
void CKrStatusBarImpl::PostSettingsCommand(const QString& command)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || command.isEmpty())
        return;
    // Menu-macro text (parser flag byte 4 clear), so that the posting tells
    // such settings commands from typed input.
    CKrSystemServices::CKrExpressionParserData data;
    data.SetCommandLineText(false);
    OdResBufPtr chain = OdResBuf::newRb(kDxfText, OdString(command));
    chain->setNext(OdResBuf::newRb(5000));
    services->SendCommandArgs(&data, chain);
}

namespace {
// The labels are kept untranslated; QT_TRANSLATE_NOOP only marks them for the translation tool.
// BuildContextMenu shows tr() of a constant and OnAction compares the chosen text with tr() of the
// same constant, so both must go on using these and the context must stay CKrStatusBarImpl.
const char* const kOn = QT_TRANSLATE_NOOP("CKrStatusBarImpl", "On");
const char* const kOff = QT_TRANSLATE_NOOP("CKrStatusBarImpl", "Off");
const char* const kSettings = QT_TRANSLATE_NOOP("CKrStatusBarImpl", "Settings...");
const char* const kGridSnap = QT_TRANSLATE_NOOP("CKrStatusBarImpl", "Grid Snap On");
const char* const kPolarSnap = QT_TRANSLATE_NOOP("CKrStatusBarImpl", "Polar Snap On");
const char* const kLayoutTabs = QT_TRANSLATE_NOOP("CKrStatusBarImpl", "Display Sheet and Model Tabs");
const char* const kRelative = QT_TRANSLATE_NOOP("CKrStatusBarImpl", "Relative");
const char* const kAbsolute = QT_TRANSLATE_NOOP("CKrStatusBarImpl", "Absolute");
} // namespace

// Builds the menu for the widget that asked for it, or returns null when that widget has none.
// Entries are greyed by the present state, so that a choice already in force cannot be picked
// again. The caller has to see to the menu's deletion; its parent, if there is one, is the main
// frame's widget, which lives much longer than a popup.
QMenu* CKrStatusBarImpl::BuildContextMenu(QWidget* sender)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    auto* menu = new CKrMenu(frame ? frame->GetWidget() : nullptr);
    // The entries belong to the menu, which goes when it closes.
    const auto add = [this, menu, sender](const char* label, bool enabled) {
        auto* action = new QAction(tr(label), menu);
        action->setToolTip(action->text());
        // The widget travels as a plain number. OnAction compares it with the bar's present
        // children instead of turning it back into a pointer, so an entry that outlives its widget
        // does no harm.
        action->setData(QVariant::fromValue<quint64>(quint64(quintptr(sender))));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, &CKrStatusBarImpl::OnAction);
        menu->addAction(action);
        return action;
    };

    // Only tool buttons inside this bar pass; isAncestorOf also accepts those nested in a group
    // widget or frame.
    if (auto* b = qobject_cast<QToolButton*>(sender); b && b->parent() && isAncestorOf(b)) {
        if (b == m_modelButton || b == m_sheetButton) {
            add(kLayoutTabs, true);
            return menu;
        }
        const bool checked = b->isChecked();
        if (b == m_snapButton) {
            const int snapType = HostInt("SNAPTYPE", 0);
            // With the button checked and SNAPTYPE 0, Grid Snap is greyed and Polar Snap can be
            // chosen; with SNAPTYPE 1 it is the reverse. With the button unchecked both can be
            // chosen.
            add(kGridSnap, !(checked && snapType == 0));
            add(kPolarSnap, !(checked && snapType == 1));
        } else {
            if (b == m_esnapButton) {
                CKrCustomOsnapManager* manager = GetKrCustomOsnapManager();
                const QStringList modes = manager ? manager->getAllModes() : QStringList();
                // Custom modes are shown under the names the manager gives, without tr(), because
                // OnAction uses the entry's text to look the mode up again. The manager is not
                // null inside the loop, since without one the list is empty.
                for (const QString& mode : modes) {
                    auto* action = new QAction(mode, menu);
                    action->setToolTip(mode);
                    action->setCheckable(true);
                    action->setChecked(manager->isActive(CKrString(mode)));
                    action->setData(QVariant::fromValue<quint64>(quint64(quintptr(sender))));
                    connect(action, &QAction::triggered, this, &CKrStatusBarImpl::OnAction);
                    menu->addAction(action);
                }
                if (!modes.isEmpty())
                    menu->addSeparator();
            }
            add(kOn, !checked);
        }
        add(kOff, checked);
        menu->addSeparator();
        // Ortho keeps the entry for an even look of the menus but greyed, as SettingsCommand has
        // no macro for it.
        add(kSettings, b != m_orthoButton);
        return menu;
    }
    if (sender && sender == m_coordinatesLabel) {
        // COORDS is 0 for off, 1 for absolute and 2 for relative, the same numbers OnAction
        // writes.
        const int coords = HostInt("COORDS", 1);
        CKrDocument* document = ActiveDocument();
        const bool command = document && document->IsCommandActive();
        OdGePoint3d base;
        CKrInputPointManager* points = document ? document->GetInputPointManager() : nullptr;
        const bool hasBase = points && points->GetBasePoint(base);
        // Relative needs a running command with a base point to measure from. Without a command,
        // Absolute is offered only from 0: at COORDS 2 and no command, both Relative and Absolute
        // are greyed and only Off is left.
        add(kRelative, command && hasBase && coords != 2);
        add(kAbsolute, command ? coords != 1 : coords == 0);
        add(kOff, coords != 0);
        return menu;
    }
    // The sender has no menu. Nobody else holds this one yet, so it is deleted here and
    // DisplayContextMenu shows nothing.
    delete menu;
    return nullptr;
}

// Slot shared by the widgets with a context menu; sender() tells which one asked, so a direct call
// that is not made through a signal finds no widget and shows nothing.
void CKrStatusBarImpl::DisplayContextMenu(const QPoint& /*position*/)
{
    QMenu* menu = BuildContextMenu(qobject_cast<QWidget*>(sender()));
    if (!menu)
        return;
    // The menu can hide before the chosen entry has been triggered. deleteLater waits for the
    // event loop, so the entry is still there when OnAction runs.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    m_lastMenu = menu;
    // popup returns at once, unlike exec, so the menu must not be deleted at the end of this
    // method.
    menu->popup(QCursor::pos());
}

// Handles the entries of all the menus built above. The stored number gives the widget, then the
// entry's visible text gives the choice; a text that fits no branch for that widget does nothing.
void CKrStatusBarImpl::OnAction()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    // The widget the entry was made for, when it is still one of the bar's
    // (a stale value names nothing and is never followed).
    const quintptr wanted = quintptr(action->data().value<quint64>());
    QWidget* target = nullptr;
    for (QWidget* w : findChildren<QWidget*>())
        if (quintptr(w) == wanted)
            target = w;
    if (!target)
        return;
    const QString text = action->text();
    try {
        if (auto* b = qobject_cast<QToolButton*>(target)) {
            // Tested before the single buttons, so Settings... works alike for each of them and
            // the branches below need not deal with it.
            if (text == tr(kSettings)) {
                PostSettingsCommand(SettingsCommand(b->objectName()));
            } else if (b == m_snapButton) {
                if (text == tr(kGridSnap))
                    SetHostInt("SNAPTYPE", 0);
                else if (text == tr(kPolarSnap))
                    SetHostInt("SNAPTYPE", 1);
                else if (text == tr(kOn) || text == tr(kOff))
                    b->toggle();
            } else if (b == m_modelButton || b == m_sheetButton) {
                if (text == tr(kLayoutTabs))
                    SetDisplayLayoutTabs(true);
            } else if (b == m_esnapButton) {
                CKrCustomOsnapManager* manager = GetKrCustomOsnapManager();
                const CKrString mode(text);
                // The custom modes are looked up first; On and Off count as such only when no mode
                // has that name.
                if (manager && manager->getCustomOsnapMode(mode)) {
                    // The manager's state decides, not the entry's check mark, because Qt has
                    // already flipped a checkable entry when triggered arrives.
                    if (manager->isActive(mode))
                        manager->deactivateOsnapMode(mode);
                    else
                        manager->activateOsnapMode(mode);
                } else if (text == tr(kOn) || text == tr(kOff)) {
                    b->toggle();
                }
            } else if (text == tr(kOn) || text == tr(kOff)) {
                // BuildContextMenu enables On only for an unchecked button and Off only for a
                // checked one, so flipping the button gives the named state. toggle() emits
                // toggled, which setChecked of this class holds back.
                b->toggle();
            }
        } else if (target == m_coordinatesLabel) {
            if (text == tr(kRelative))
                SetHostInt("COORDS", 2);
            else if (text == tr(kAbsolute))
                SetHostInt("COORDS", 1);
            else if (text == tr(kOff))
                SetHostInt("COORDS", 0);
        }
    } catch (const OdError& error) {
        // A refused value is told; nothing leaves the menu's handler.
        if (CKrSystemServices* services = GetKrSystemServices())
            services->WriteToCommandLine(CKrString(QString(error.description())), ActiveDocument());
    }
}
