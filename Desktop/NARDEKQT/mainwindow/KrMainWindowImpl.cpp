#include "KrMainWindowImpl.h"
#include "KrStatusBar.h"
#include "KrApplication.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrStartupSwitches.h"
#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QStatusBar>

CKrMainWindowImpl::CKrMainWindowImpl(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    setObjectName(QStringLiteral("MainWindow"));
    if (CKrResources* resources = GetKrResources())
        setWindowTitle(resources->appProgramNamePretty());
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setViewMode(QMdiArea::TabbedView);
    setCentralWidget(m_mdiArea);
    statusBar();
    resize(1024, 720);
    if (CKrApplication* app = GetKrApplication())
        app->SetMainWindow(this);
}

CKrMainWindowImpl::~CKrMainWindowImpl()
{
    if (CKrApplication* app = GetKrApplication())
        if (app->GetMainWindow() == this)
            app->SetMainWindow(nullptr);
}

CKrStatusBar* CKrMainWindowImpl::GetStatusBar()
{
    return CKrStatusBarImpl::ForMainWindow(this);
}

void CKrMainWindowImpl::handleMessage(const QString& message, bool& result)
{
    result = false;
    // "arg0" "arg1" ... : drop the outer quotes and split at quote-blank-quote.
    // The blank after the closing quote would otherwise stay on the last
    // argument and hide a switch given last.
    QString text = message;
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    const int first = text.indexOf(QLatin1Char('"'));
    if (first >= 0)
        text.remove(first, 1);
    const int last = text.lastIndexOf(QLatin1Char('"'));
    if (last >= 0)
        text.remove(last, 1);
    const QStringList args = text.split(QStringLiteral("\" \""));
    CKrStartupSwitches switches(args.size(), nullptr, args);

    CKrApplication* app = GetKrApplication();
    if (!switches.GetDrawingFiles().isEmpty() && !switches.GetDrawingFiles().first().isEmpty()) {
        if (app && !m_busy) {
            OdResBufPtr cancel = OdResBuf::newRb(kRtCancel);
            cancel->setNext(OdResBuf::newRb(kRtNone));
            app->GetSystemServices().SendCommandArgs(nullptr, cancel);
        }
        m_drawingsToOpen << switches.GetDrawingFiles();
        QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kOpenHandedOverEvent)));
        result = true;
        emit needToShow();
        return;
    }
    if (message == QLatin1String("ResetAppUi")) {
        // The user interface keeps no saved layout yet: nothing to reset.
        result = true;
    }
}

bool CKrMainWindowImpl::event(QEvent* event)
{
    if (int(event->type()) == kOpenHandedOverEvent) {
        OpenHandedOverDrawings();
        return true;
    }
    return QMainWindow::event(event);
}

void CKrMainWindowImpl::OpenHandedOverDrawings()
{
    CKrApplication* app = GetKrApplication();
    const QStringList drawings = m_drawingsToOpen;
    m_drawingsToOpen.clear();
    if (!app)
        return;
    for (const QString& name : drawings)
        app->GetSystemServices().GetDocumentManager().OpenDocument(CKrString(name));
}
