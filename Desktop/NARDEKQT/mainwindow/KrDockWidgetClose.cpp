// What a dock does when it is closed, when a key is typed in it while it
// floats, and how a floating command window gives the focus back.
#include "KrActiveDocument.h"
#include "KrApplication.h"
#include "KrAutocomplete.h"
#include "KrCommandLine.h"
#include "KrCommandWindow.h"
#include "KrDynamicInputTracker.h"
#include "KrCommandToken.h"
#include "KrDockWidgetImpl.h"
#include "KrDocumentManager.h"
#include "KrMainFrame.h"
#include "KrMessageBox.h"
#include "KrSystemServices.h"
#include "OdError.h"
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>

namespace {
// The translation context is the class name, although these helpers are free functions, so the
// texts are looked up among that class's translations.
QString dockCloseTr(const char* text) { return QCoreApplication::translate("CKrDockWidgetImpl", text); }

// Missing services, an OdError from the lookup and a session without an active document all come
// out as null, so callers have a single case to test for.
CKrDocument* dockCloseActiveDocument(CKrSystemServices* services)
{
    if (!services)
        return nullptr;
    try {
        return services->GetDocumentManager().GetActiveDocument();
    } catch (const OdError&) {
        return nullptr;
    }
}

// The main window a dock belongs to: its parent, else the application's.
CKrMainFrame* dockCloseMainFrame(const QWidget* dock)
{
    if (auto* frame = dynamic_cast<CKrMainFrame*>(dock->parentWidget()))
        return frame;
    CKrApplication* app = GetKrApplication();
    return app ? app->GetMainFrame() : nullptr;
}

QWidget* dockCloseMainWindow(const QWidget* dock)
{
    CKrMainFrame* frame = dockCloseMainFrame(dock);
    return frame ? frame->GetWidget() : nullptr;
}
} // namespace

// The return value tells the dock's closeEvent whether to go on to the base class. The question
// comes before the closing message, so a refused close writes nothing to the command line.
bool KrDockWidgetOnClose(CKrDockWidgetImpl& dock, QCloseEvent* event)
{
    QWidget* widget = dock.GetWidget();
    // A dock that is already hidden closes without a question and without a message.
    if (widget->isHidden())
        return true;
    CKrSystemServices* services = GetKrSystemServices();
    CKrDocument* document = dockCloseActiveDocument(services);
    // GetName answers in lower case, so the literal has to be lower case too. Without an active
    // document the question is skipped and the dock simply closes.
    if (QString(dock.GetName()) == QLatin1String("commandwindow") && document) {
        CKrCommandContext* context = document->GetCommandContext();
        // A document without a command context counts as one where no LISP runs, so the question
        // is still asked.
        if (!context || !context->IsLISPActive()) {
            const QString text =
                dockCloseTr("Closing the command window means you will no longer see command line feedback. \n"
                            "Once closed, pressing %1 will display the command window again.\n"
                            "Do you want to proceed?")
                    .arg(QKeySequence(QStringLiteral("CTRL+9")).toString(QKeySequence::NativeText));
            // A fixed-size warning over the main window.
            const QMessageBox::StandardButton answer =
                CKrMessageBox::show(dockCloseMainWindow(widget), QMessageBox::Warning,
                                    dockCloseTr("Close Command Window"), text, QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::NoButton);
            // Any answer but Yes refuses the close. The ignored event tells Qt to keep the widget
            // open, and false keeps the caller from running the base closeEvent, so both are
            // needed.
            if (answer != QMessageBox::Yes) {
                event->ignore();
                return false;
            }
        }
    }
    // The content's own title names the palette; the dock's window title stands in when there is
    // no content widget or its title is empty.
    QString title;
    if (auto* content = qobject_cast<QWidget*>(dock.GetContentWidget()))
        title = content->windowTitle();
    if (title.isEmpty())
        title = widget->windowTitle();
    // The document may be null here, since docks can close while no drawing is open.
    if (services)
        services->WriteToCommandLine(CKrString(dockCloseTr("\"%1\" palette closed ").arg(title)), document);
    return true;
}

// False leaves the key to the dock's own base class. That happens for a docked widget, when there
// is no main window, and when the main window is the widget itself, which would otherwise be sent
// its own key again.
bool KrDockWidgetOnKeyPress(CKrDockWidgetImpl& dock, QKeyEvent* event)
{
    QWidget* widget = dock.GetWidget();
    QWidget* main = dockCloseMainWindow(widget);
    if (!widget->isWindow() || !main || main == widget)
        return false;
    // The layer manager stays the active window while its keys are passed on; other floating docks
    // give the activation up first.
    if (QString(dock.GetName()) != QLatin1String("layermanager"))
        main->activateWindow();
    // The event is delivered before sendEvent returns. Its result is not looked at, so the key
    // counts as taken even if the main window has no use for it.
    QCoreApplication::sendEvent(main, event);
    return true;
}

namespace {
bool dockIsCommandWindow(const CKrDockWidgetImpl& dock)
{
    return QString(dock.GetName()) == QLatin1String("commandwindow");
}

// The active document's dynamic-input tracker while dynamic input is on.
CKrDynamicInputTracker* dockDynamicInput(CKrDocument* document)
{
    // Zero and negative values both count as off: DYNMODE at -3 or 0 gives null, at 3 it gives the
    // document's tracker.
    if (!document || KrReadVariableNumber("DYNMODE") <= 0)
        return nullptr;
    return CKrDynamicInputTracker::GetTracker(document);
}

void dockHideAutocomplete()
{
    if (CKrAutocompleteHandler* handler = CKrAutocompleteHandler::instance())
        if (CKrAutocompleteContainer* container = handler->getContainer())
            container->hideList();
}
} // namespace

// Only the shortcut override can give true. The palette docks run their own handling whatever the
// answer is, while CKrDockWidgetMac stops at true.
bool KrDockWidgetOnEvent(CKrDockWidgetImpl& dock, QEvent* event)
{
    QWidget* widget = dock.GetWidget();
    if (!widget || !event)
        return false;
    switch (event->type()) {
    case QEvent::Leave:
    case QEvent::NonClientAreaMouseButtonRelease:
        KrDockWidgetReturnFocus(dock);
        return false;
    // Qt sends this event before it matches a key against shortcuts, which is the moment to bring
    // the main window's shortcuts into play.
    case QEvent::ShortcutOverride: {
        QWidget* main = dockCloseMainWindow(widget);
        if (!widget->isWindow() || !main || main == widget)
            return false;
        CKrDynamicInputTracker* tracker = dockDynamicInput(dockCloseActiveDocument(GetKrSystemServices()));
        const bool focus = widget->hasFocus();
        // The first case holds for any floating dock that has the focus, the second only for the
        // command window. With dynamic input off the tracker is null, so a focused dock stays
        // active, yet the event still goes to the main window below.
        if ((focus && tracker && !tracker->isEditorAvailableToCatchFocus()) ||
            (!focus && dockIsCommandWindow(dock))) {
            main->activateWindow();
            // The window system activates the main window later; the key
            // being matched now must already find the main window's
            // shortcuts, so the application takes it as active at once.
            QApplication::setActiveWindow(main);
        }
        return QCoreApplication::sendEvent(main, event);
    }
    // The list is put away as soon as the frame is pressed, before a drag can move the window away
    // from it.
    case QEvent::NonClientAreaMouseButtonPress:
        if (widget->isWindow() && dockIsCommandWindow(dock))
            dockHideAutocomplete();
        return false;
    default:
        return false;
    }
}

// Runs when the pointer leaves a dock or a frame button is released, so it is called often and
// returns early for docked widgets and for docks other than the command window.
void KrDockWidgetReturnFocus(CKrDockWidgetImpl& dock)
{
    QWidget* widget = dock.GetWidget();
    if (!widget || !widget->isWindow() || !dockIsCommandWindow(dock))
        return;
    CKrSystemServices* services = GetKrSystemServices();
    CKrDocument* document = dockCloseActiveDocument(services);
    if (!document)
        return;
    // A missing frame, command window or line is treated like an empty line, so the focus is still
    // handed back.
    CKrMainFrame* frame = dockCloseMainFrame(widget);
    CKrCommandWindow* window = frame ? frame->GetCommandWindow() : nullptr;
    CKrCommandLine* line = window ? window->GetCommandLine() : nullptr;
    // What the user typed keeps the focus where it is.
    if (line && !line->GetInputText().isEmpty())
        return;
    QWidget* main = dockCloseMainWindow(widget);
    if (!main || main == widget)
        return;
    // The window is activated before it takes the focus, because Qt gives a widget the keyboard
    // focus only once its window is active.
    main->activateWindow();
    main->setFocus();
    if (CKrDynamicInputTracker* tracker = dockDynamicInput(document))
        tracker->setFocusToCmdExternally(false);
}

// The three dock classes connect their visibilityChanged signal to this. For a QDockWidget that
// signal also reports false when another tab covers the dock, so switching tabs hides the list
// too.
void KrDockWidgetOnVisibilityChanged(bool visible)
{
    if (!visible)
        dockHideAutocomplete();
}
