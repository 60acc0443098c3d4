/*
 * Puts the accelerators' keys onto the windows as QShortcut objects, runs the bound command when
 * one fires, and gives the model its live toolbar actions and controls through one shared
 * live-side object. A shortcut is found again by its object name, the portable text of its key, so
 * creating, rebinding and removing all depend on that one spelling. Its owner tells which
 * accelerator made it. An activation is offered to an open text editor first, then to a table
 * editor, and only then becomes a command.
 */
#include "KrUIShortcuts.h"
#include "KrUIDefinitionControls.h"
#include "KrActiveDocument.h"
#include "KrCommandWindow.h"
#include "KrDocumentManager.h"
#include "KrInputPointManager.h"
#include "KrMainFrame.h"
#include "KrNoteEditorTracker.h"
#include "KrPredefinedShortcut.h"
#include "KrResBufList.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTableEditor.h"
#include "KrTempOverrideKey.h"
#include "KrToolBars.h"
#include "KrUI.h"
#include "KrUIActions.h"
#include "KrUILiveSide.h"
#include "KrUIModelServices.h"
#include "KrUtils.h"
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QWidgetAction>
#include <memory>

namespace {
// Portable text is the same in every interface language, unlike the native text shown to the user,
// so it can serve as a lookup name.
QString keyName(const QKeySequence& key)
{
    return key.toString(QKeySequence::PortableText);
}

// Tells the user (in the command line) that the binding lost its key.
void reportLostKey(const QKeySequence& key, CKrUIItem* lost, const CKrUIAccelerator& winner)
{
    CKrSystemServices* services = GetKrSystemServices();
    // Only a lost accelerator is reported; an item of another kind loses its key without a
    // message.
    auto* accelerator = dynamic_cast<CKrUIAccelerator*>(lost);
    if (!services || !accelerator)
        return;
    // A binding without a name of its own borrows its definition's: definition "Copy" with id
    // ID_Copy in group MAIN reads "Copy (ID_Copy) of MAIN".
    const auto label = [](const CKrUIAccelerator& binding) {
        const CKrUIItemDefinition* definition = binding.GetDefinition();
        QString text = binding.GetName();
        if (definition && text.isEmpty())
            text = definition->GetName();
        if (definition)
            text += QStringLiteral(" (") + definition->GetId() + QLatin1Char(')');
        if (const CKrUIGroup* group = binding.GetGroup())
            text += QCoreApplication::translate("CKrUIAcceleratorImpl", " of %1").arg(group->GetName());
        return text;
    };
    services->PrintString(CKrString(QCoreApplication::translate("CKrUIAcceleratorImpl",
                                                                "The key %1 now runs %2; it no longer runs %3.")
                                        .arg(key.toString(QKeySequence::NativeText), label(winner), label(*accelerator))));
}

// Deletes at once instead of later, so that the name lookup cannot find the old shortcut and a new
// one of the same key does not become ambiguous with it. This can happen while the shortcut's own
// OnShortcut is still running, which is why that method watches itself through a QPointer.
void deleteShortcut(QShortcut* shortcut)
{
    if (QWidget* window = shortcut->parentWidget())
        window->removeEventFilter(shortcut);
    shortcut->disconnect();
    delete shortcut;
}

// Fills gaps only: a function key that already has a shortcut on the window stays with it.
// Bindings must therefore be in place before this runs.
void completeFunctionKeys(QWidget* window)
{
    for (int key = Qt::Key_F1; key <= Qt::Key_F12; ++key)
        if (!KrUIFindShortcut(window, QKeySequence(key)))
            new CKrPredefinedShortcut(key, window, nullptr, nullptr, Qt::WindowShortcut);
}

// The window becomes the shortcut's parent and owns it. The accelerator is recorded as owner so
// that later calls can tell this binding's shortcut from another binding's of the same key.
CKrShortcut* makeShortcut(const CKrUIAccelerator& accelerator, const QKeySequence& key, QWidget* window)
{
    auto* shortcut = new CKrShortcut(accelerator.GetDefinition(), key, window, nullptr, nullptr, Qt::WindowShortcut,
                                     &accelerator);
    shortcut->setObjectName(keyName(key));
    return shortcut;
}

// Holds no state of its own; every call works on the item passed in and on the windows that exist
// at that moment.
class CKrUILiveSideImpl : public CKrUILiveSide
{
public:
    void UpdateActionText(CKrUIToolbarItem& item) override { KrUIUpdateActionText(item); }
    QObject* RefreshAction(CKrUIToolbarItem& item) override { return KrUIRefreshAction(item); }
    QObject* CreateAction(CKrUIItemDefinition& definition) override { return KrUICreateAction(&definition); }
    QObject* CreateControl(CKrUIItemDefinition& definition, QObject* parent) override
    {
        auto* widget = qobject_cast<QWidget*>(parent);
        // A null parent is accepted, but an object that is no widget is refused, since the failed
        // cast would otherwise pass it on as no parent.
        if (parent && !widget)
            return nullptr;
        return KrUICreateControl(&definition, widget, false);
    }

    QObject* MakeTempOverrideKey(CKrUITempOverrideKey& key) override
    {
        CKrMainFrame* frame = KrUIMainFrame();
        QWidget* window = frame ? frame->GetWidget() : nullptr;
        return window ? new CKrTempOverrideKey(key.GetKeySequence(), window, &key.GetMacroDown()) : nullptr;
    }
    void SetTempOverrideKeyContext(QObject* live, int context) override
    {
        // The number is Qt's own enumeration value, for example 1 for WindowShortcut and 2 for
        // ApplicationShortcut.
        if (auto* shortcut = qobject_cast<QShortcut*>(live))
            shortcut->setContext(Qt::ShortcutContext(context));
    }

    void RebindShortcuts(CKrUIAccelerator& accelerator, const QKeySequence& key) override
    {
        const QList<QWidget*> windows = CollectShortcutWindows();
        // Read from the accelerator, so this must be called before the new key is stored in it;
        // otherwise old equals key and the former shortcuts would stay.
        const QKeySequence old = accelerator.GetKeySequence();
        CKrUI* ui = KrUIManager();
        bool freed = false;
        for (QWidget* window : windows) {
            if (!key.isEmpty())
                if (QShortcut* held = KrUIFindShortcut(window, key)) {
                    // Only a holder that is not this accelerator's own makes the model unbind the
                    // key, and the user is told only if that yields a losing item.
                    auto* own = qobject_cast<CKrShortcut*>(held);
                    if (!own || own->GetOwner() != &accelerator)
                        if (CKrUIItem* lost = ui ? ui->UnbindShortcut(key, &accelerator) : nullptr)
                            reportLostKey(key, lost, accelerator);
                    // The accelerator's own shortcut goes too, because a new one is made below and
                    // two of one key would be ambiguous.
                    deleteShortcut(held);
                }
            // The accelerator's shortcut of its former key goes; another
            // binding's shortcut of that key stays.
            if (!old.isEmpty() && old != key)
                if (auto* former = qobject_cast<CKrShortcut*>(KrUIFindShortcut(window, old));
                    former && former->GetOwner() == &accelerator) {
                    deleteShortcut(former);
                    freed = true;
                }
            // An empty key thus only unbinds: the former shortcut is gone and nothing replaces it.
            if (!accelerator.IsObsolete() && !key.isEmpty())
                makeShortcut(accelerator, key, window);
        }
        // Waits until every window has its new shortcut. Moving a binding from F5 to F6 deletes F5
        // and creates F6 first; then F5 gets its fixed shortcut back and F6 is skipped as taken.
        if (freed)
            CompleteFunctionKeys();
    }

    // Another binding's shortcut of the same key stays. Freed function keys are not refilled here;
    // that takes a separate call of CompleteFunctionKeys.
    void RemoveShortcuts(const CKrUIAccelerator& accelerator, const QKeySequence& key) override
    {
        if (key.isEmpty())
            return;
        for (QWidget* window : CollectShortcutWindows())
            if (auto* shortcut = qobject_cast<CKrShortcut*>(KrUIFindShortcut(window, key));
                shortcut && shortcut->GetOwner() == &accelerator)
                deleteShortcut(shortcut);
    }

    void CompleteFunctionKeys() override
    {
        for (QWidget* window : CollectShortcutWindows())
            completeFunctionKeys(window);
    }
};
} // namespace

// ---------------------------------------------------------------------------
// CKrShortcut

CKrShortcut::CKrShortcut(CKrUIItemDefinition* definition, const QKeySequence& key, QWidget* window,
                         const char* member, const char* ambiguousMember, Qt::ShortcutContext context,
                         const CKrUIItem* owner)
    : QShortcut(key, window, member, ambiguousMember, context), m_definition(definition),
      m_definitionObject(dynamic_cast<QObject*>(definition)),
      m_owner(owner)
{
    connect(this, &QShortcut::activated, this, &CKrShortcut::OnShortcut);
    // A key that another shortcut of the window (not one of the model's:
    // those are one per key) also claims still runs the binding.
    connect(this, &QShortcut::activatedAmbiguously, this, &CKrShortcut::OnShortcut);
    // The filter lets the shortcut see the key release that follows its activation; deleteShortcut
    // takes it off again.
    if (window)
        window->installEventFilter(this);
}

CKrShortcut::~CKrShortcut()
{
    disconnect();
}

CKrUIItemDefinition* CKrShortcut::GetDefinition() const
{
    // A definition that is no QObject gives null here, and OnShortcut then sends no command.
    return m_definitionObject ? m_definition : nullptr;
}

void CKrShortcut::OnShortcut()
{
    CKrDocument* document = ACTIVE_DOCUMENT();
    // While a text editor is open it gets the key and the binding's command is not run, whatever
    // the editor does with it.
    if (document)
        if (CKrEditorTracker* tracker = document->GetEditorTrackerObject()) {
            tracker->executeShortcut(key());
            return;
        }
    // Unlike the text editor, a table editor may decline: a key its content does not process goes
    // on to the command.
    if (CKrTableEditorManager* tables = GetKrTableEditorManager(); tables && tables->IsInTableEdit(document)) {
        CKrTableEditor* editor = tables->GetActiveEditor();
        KrContentManager* content = editor ? editor->ContentManager() : nullptr;
        if (content && content->ProcessShortcuts(key()))
            return;
    }
    CKrUIItemDefinition* definition = GetDefinition();
    CKrMainFrame* frame = KrUIMainFrame();
    CKrSystemServices* services = GetKrSystemServices();
    if (!definition || !frame || !services)
        return;
    // Without a document, only definitions that do not require one may run.
    if (!document && definition->RequiresDocument())
        return;
    // A further press is dropped while the frame is still processing the full screen change.
    if (definition->GetId().compare(QLatin1String("ID_CleanScreen"), Qt::CaseInsensitive) == 0 &&
        frame->IsProcessingFullScreen())
        return;
    if (document && !document->GetDatabase())
        return;
    QPointer<CKrShortcut> self(this);
    // The earlier value is restored, not simply false, because the key can fire again during the
    // command: the inner call saves true and puts true back, and only the outer one returns to
    // false.
    const bool running = m_running;
    m_running = true;
    CKrExpressionParserData data;
    services->SendCommandArgs(&data, BuildResBufList(1000, definition->GetCommand(), 5000));
    // The command may have rebound the keys (and deleted this shortcut).
    if (self)
        m_running = running;
}

bool CKrShortcut::eventFilter(QObject* /*watched*/, QEvent* event)
{
    // Acts on the first key release after the activation, such as letting go of Ctrl while the
    // command runs, and then clears the flag so that later releases are ignored. Returning false
    // lets the window handle the event as usual.
    if (m_running && event->type() == QEvent::KeyRelease)
        if (CKrDocument* document = ACTIVE_DOCUMENT()) {
            if (CKrInputPointManager* points = document->GetInputPointManager())
                points->UpdateTrackers(event);
            m_running = false;
        }
    return false;
}

// ---------------------------------------------------------------------------
// Shortcut windows

QList<QWidget*> CollectShortcutWindows()
{
    QList<QWidget*> windows;
    CKrMainFrame* frame = KrUIMainFrame();
    if (!frame)
        return windows;
    // A window reached by two routes is listed once, so callers do not treat it twice.
    const auto add = [&windows](QWidget* window) {
        if (window && !windows.contains(window))
            windows << window;
    };
    add(frame->GetWidget());
    CKrCommandWindow* commandWindow = frame->GetCommandWindow();
    if (commandWindow)
        add(commandWindow->GetSecondWindow());
    CKrDocumentWindowManager* documents = frame->GetDocumentWindowManager();
    // These shortcuts have window context and fire only within their own top-level window, so
    // windows that stand apart from the main window need copies of their own.
    if (documents && documents->IsTopLevelMode()) {
        add(commandWindow);
        add(frame->GetPropertiesWindow());
        if (CKrMatrixToolbar* matrix = frame->GetMatrixToolbar())
            add(matrix->GetWidget());
        for (QWidget* window : documents->GetTopLevelWindows())
            add(window);
    }
    return windows;
}

QShortcut* KrUIFindShortcut(QWidget* window, const QKeySequence& key)
{
    // An empty key has no name to search by and finds nothing.
    const QString name = keyName(key);
    if (!window || name.isEmpty())
        return nullptr;
    // Only the window's own: a shortcut window may hold another (the
    // command window docked in the main window), whose shortcuts are its
    // own business.
    return window->findChild<QShortcut*>(name, Qt::FindDirectChildrenOnly);
}

// Goes by key alone and ignores the owner, unlike the live side's method of the same name, so a
// shortcut of any binding can go.
void RemoveShortcuts(const QKeySequence& key)
{
    for (QWidget* window : CollectShortcutWindows())
        if (QShortcut* shortcut = KrUIFindShortcut(window, key))
            deleteShortcut(shortcut);
}

// Meant for a window that has no shortcuts yet: nothing existing is looked up or replaced, so a
// second call would double each key.
void KrUICreateShortcuts(QWidget* window)
{
    CKrUI* ui = KrUIManager();
    if (!window || !ui)
        return;
    // Every group's accelerators, in the groups' order: two bindings of one
    // key give two shortcuts of one name (either signal runs its command,
    // so an ambiguous key still runs one of them).
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(ui->GetGroups());
    for (; groups && !groups->IsDone(); groups->Next()) {
        CKrUIAcceleratorsCollection* accelerators = groups->Current()->GetAccelerators();
        for (unsigned i = 0; i < accelerators->GetCount(); ++i) {
            const CKrUIAccelerator* accelerator = accelerators->GetAt(i);
            const QKeySequence key = accelerator->GetKeySequence();
            if (accelerator->IsObsolete() || key.isEmpty())
                continue;
            makeShortcut(*accelerator, key, window);
        }
    }
    // The main window's fixed function keys work on this window too: a key
    // the main window keeps as a fixed one (found at any depth) is copied.
    CKrMainFrame* frame = KrUIMainFrame();
    QWidget* main = frame ? frame->GetWidget() : nullptr;
    if (!main || main == window)
        return;
    // The main window must have its fixed keys by now. If F3 is bound to an accelerator there, the
    // cast fails and no fixed F3 is made; this window got the binding's shortcut in the loop
    // above.
    for (int key = Qt::Key_F1; key <= Qt::Key_F12; ++key)
        if (qobject_cast<CKrPredefinedShortcut*>(main->findChild<QShortcut*>(keyName(QKeySequence(key)))))
            new CKrPredefinedShortcut(key, window, nullptr, nullptr, Qt::WindowShortcut);
}

// ---------------------------------------------------------------------------
// Toolbar buttons

void KrUIUpdateActionText(CKrUIToolbarItem& item)
{
    // Puts the item's own name in place of the definition's on the action. An item without a name
    // leaves the action as it is.
    auto* action = qobject_cast<QAction*>(item.GetQtObject());
    if (!action || item.GetName().isEmpty())
        return;
    const CKrUIItemDefinition* definition = item.GetDefinition();
    // In the plain debug mode, or without a definition, the text is left alone and the name
    // appears only as the tooltip.
    if (!(KrUIDebugMode() & kKrDebugModePlainUI) && definition) {
        action->setText(item.GetName());
        action->setToolTip(definition->GetDescription());
    } else {
        action->setToolTip(item.GetName());
    }
}

// Brings a button's action up to date with its definition. It sets the definition's name as text,
// so an item's own name has to be applied again afterwards with KrUIUpdateActionText.
QObject* KrUIRefreshAction(CKrUIToolbarItem& item)
{
    // A control is handed back untouched; item types other than control and button have nothing to
    // refresh and give null.
    if (item.GetType() == CKrUIToolbarItem::kControl)
        return item.GetQtObject();
    if (item.GetType() != CKrUIToolbarItem::kButton)
        return nullptr;
    QObject* object = item.GetQtObject();
    if (!object)
        return nullptr;
    auto* action = qobject_cast<QAction*>(object);
    CKrUIItemDefinition* definition = item.GetDefinition();
    // For a widget action the definition stored in the action's data replaces the item's, even
    // when it is null; then the action is returned unchanged.
    if (qobject_cast<QWidgetAction*>(object))
        definition = reinterpret_cast<CKrUIItemDefinition*>(KrUIActionData(action));
    if (definition && action) {
        action->setIcon(definition->GetIcon(CKrUtils::GetToolbarsIconSize()));
        if (!(KrUIDebugMode() & kKrDebugModePlainUI)) {
            action->setText(definition->GetName());
            action->setToolTip(definition->GetDescription());
        } else {
            action->setToolTip(definition->GetName());
        }
        action->setStatusTip(definition->GetDescription());
    }
    return action;
}

CKrUILiveSide* KrUIStandardLiveSide()
{
    // Created at the first call and shared by all callers, who must not delete it.
    static CKrUILiveSideImpl side;
    return &side;
}
