#include "KrGuiApplication.h"
#include <QMainWindow>
#include "KrCustomEvent.h"
#include "KrDebugSettings.h"
#include "KrDocumentManager.h"
#include "KrEventFilter.h"
#include "KrMainFrame.h"
#include "KrProfileManager.h"
#include "KrSystemFiles.h"
#include "KrUtils.h"
#include "KrWindowsStyle.h"
#include "OdaKit.h"
#include <QDialog>
#include <QFileInfo>
#include <QThread>
#include <QWidget>

CKrGuiApplication::CKrGuiApplication(int& argc, char** argv)
    : CKrSingleApplication(argc, argv, QStringLiteral("CAD Application")), CKrApplicationImpl(argc, argv)
{
    addLibraryPath(applicationDirPath());
    // The original reads the Windows message font; here the platform font's
    // size is kept with the program's family.
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Tahoma"));
    QApplication::setFont(font);
    if (!qobject_cast<CKrWindowsStyle*>(QApplication::style()))
        QApplication::setStyle(new CKrWindowsStyle);
    connect(this, &QCoreApplication::aboutToQuit, this, [this] { m_aboutToQuit = true; });
}

CKrGuiApplication::~CKrGuiApplication() = default;

void CKrGuiApplication::delayHandleMessage(const QString& message, bool& result)
{
    m_pendingMessages << message;
    result = true;
}

void CKrGuiApplication::ReplayPendingMessages()
{
    const QStringList messages = m_pendingMessages;
    m_pendingMessages.clear();
    for (const QString& message : messages) {
        bool result = false;
        emit messageReceived(message, result);
    }
}

bool CKrGuiApplication::notify(QObject* receiver, QEvent* event)
{
    if (QThread::currentThread() != thread()) {
        if (!m_aboutToQuit)
            KrPostDocumentRelease(this);
        return QApplication::notify(receiver, event);
    }
    WriteHeartbeat();
    // The active document stays alive for the dispatch.
    std::shared_ptr<CKrDocument> active;
    if (GetKrSystemServices())
        active = GetSystemServices().GetDocumentManager().GetActiveDocumentRef();

    switch (int(event->type())) {
    case 1287:
    case 1288:
    case 1293:
    case 1513:
        if (QMainWindow* window = GetMainWindow())
            return QApplication::notify(window, event);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        if (event->spontaneous() && receiver->isWidgetType()) {
            // Input for a window that a modal native window has disabled.
            for (auto* w = static_cast<QWidget*>(receiver); w; w = w->parentWidget()) {
                if (w->isWindow() && !w->isEnabled() && !qobject_cast<QDialog*>(w))
                    return true;
                if (w->isWindow())
                    break;
            }
        }
        break;
    default:
        break;
    }
    return QApplication::notify(receiver, event);
}

bool CKrGuiApplication::event(QEvent* event)
{
    if (int(event->type()) == kEvtStartupFiles) {
        OpenStartupFiles();
        return true;
    }
    return QApplication::event(event);
}

void CKrGuiApplication::OpenStartupFiles()
{
    CKrSystemServices& services = GetSystemServices();
    CKrDocumentManager& documents = services.GetDocumentManager();
    const bool sheetGroupLoaded = services.IsModuleLoaded(CKrString(QStringLiteral("KrSheetGroupManager")));
    CKrStartupSwitches& switches = GetStartupSwitches();
    const QStringList drawings = switches.GetDrawingFiles();

    bool opened = false;
    QStringList sheetSets;
    for (const QString& name : drawings) {
        if (name.isEmpty())
            continue;
        const CKrString found = services.FindFile(name);
        if (found.isEmpty()) {
            services.ShowAlert(CKrString(QCoreApplication::translate("CKrStartupSwitches", "Cannot find drawing %1.")
                                             .arg(name)),
                               CKrString(QCoreApplication::translate("CKrStartupSwitches", "Error")), 0x10);
            continue;
        }
        const QString suffix = QFileInfo(found).suffix().toLower();
        if (suffix == QLatin1String("dst") && sheetGroupLoaded) {
            sheetSets << name;
            continue;
        }
        if (documents.OpenDocument(name) || documents.GetActiveDocument())
            opened = true;
    }

    if (!opened && !CKrDebugSettings::IsValueSet(CKrString(QStringLiteral("startpage")))) {
        CKrString templateFile = switches.GetTemplateFile();
        if (templateFile.isEmpty()) {
            CKrProfile* profile = services.GetProfileManager().GetCurrentProfile();
            if (CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr) {
                const CKrString smartNew = files->GetSmartNewTemplateFile();
                if (QFileInfo(smartNew).isFile())
                    templateFile = smartNew;
            }
        }
        if (services.IsAutoNew() && !templateFile.isEmpty()) {
            const QFileInfo info(templateFile);
            documents.NewDocument(CKrString(info.absolutePath() + QLatin1Char('/') + info.fileName()));
        } else {
            documents.NewDocument(CKrString());
        }
    }

    QCoreApplication::instance()->installNativeEventFilter(this);

    for (const QString& name : sheetSets) {
        if (CKrDocument* active = documents.GetActiveDocument()) {
            CKrExpressionParserData data;
            data.setOption(3, 1);
            OdResBufPtr chain = OdResBuf::newRb(kRtString, OdString("._SSMATTACHDST"));
            chain->setNext(OdResBuf::newRb(kRtString, OdString(name)));
            services.SendStringToExecute(active, &data, chain);
        }
    }
}
