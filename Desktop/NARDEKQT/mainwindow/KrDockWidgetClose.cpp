// What a dock does when it is closed and when a key is typed in it while
// it floats.
#include "KrApplication.h"
#include "KrCommandToken.h"
#include "KrDockWidgetImpl.h"
#include "KrDocumentManager.h"
#include "KrMainFrame.h"
#include "KrMessageBox.h"
#include "KrSystemServices.h"
#include "OdError.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>

namespace {
QString dockCloseTr(const char* text) { return QCoreApplication::translate("CKrDockWidgetImpl", text); }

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

QWidget* dockCloseMainWindow(const QWidget* dock)
{
    if (auto* frame = dynamic_cast<CKrMainFrame*>(dock->parentWidget()))
        return frame->GetWidget();
    CKrApplication* app = GetKrApplication();
    CKrMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetWidget() : nullptr;
}
} // namespace

bool KrDockWidgetOnClose(CKrDockWidgetImpl& dock, QCloseEvent* event)
{
    QWidget* widget = dock.GetWidget();
    if (widget->isHidden())
        return true;
    CKrSystemServices* services = GetKrSystemServices();
    CKrDocument* document = dockCloseActiveDocument(services);
    if (QString(dock.GetName()) == QLatin1String("commandwindow") && document) {
        CKrCommandContext* context = document->GetCommandContext();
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
            if (answer != QMessageBox::Yes) {
                event->ignore();
                return false;
            }
        }
    }
    QString title;
    if (auto* content = qobject_cast<QWidget*>(dock.GetContentWidget()))
        title = content->windowTitle();
    if (title.isEmpty())
        title = widget->windowTitle();
    if (services)
        services->WriteToCommandLine(CKrString(dockCloseTr("\"%1\" palette closed ").arg(title)), document);
    return true;
}

bool KrDockWidgetOnKeyPress(CKrDockWidgetImpl& dock, QKeyEvent* event)
{
    QWidget* widget = dock.GetWidget();
    QWidget* main = dockCloseMainWindow(widget);
    if (!widget->isWindow() || !main || main == widget)
        return false;
    if (QString(dock.GetName()) != QLatin1String("layermanager"))
        main->activateWindow();
    QCoreApplication::sendEvent(main, event);
    return true;
}
