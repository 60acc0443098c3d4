// The module object of "ExtCommands": loading it registers the commands,
// watches the documents and starts the autosave; unloading takes them away.
#include "KrExtCommands.h"
#include "KrActiveDocument.h"
#include "KrExtCommandsSupport.h"
#include "KrHelp.h"
#include "KrLogger.h"
#include "KrRefEditHistory.h"
#include "OdDbDatabase.h"
#include "OdRxStandInModules.h"
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>

const char* const kKrExtCommandsModule = "ExtCommands";
// Command::groupName() answers with this same name, so one removeGroup() call takes the module's
// commands off the stack. Commands under another group name would stay there after unloading.
const char* const kKrExtCommandsGroup = "EXTCOMMANDS";

using namespace KrExt;

namespace {

// Points at the m_autoSave member of the loaded module and owns nothing. initApp() sets it and
// uninitApp() clears it, so it is null while the module is not loaded and has to be tested before
// use.
CKrExtAutoSave* g_autoSave = nullptr;

void autoSaveLog(const QString& text)
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "ExtCommands autosave", 0x21, 1, text);
}

// Builds new command objects on every call. initApp() puts one set on the command stack;
// KrExtCommandNames() builds another just to read the names, so the Add functions run for both.
std::vector<OdEdCommandPtr> makeCommands()
{
    std::vector<OdEdCommandPtr> commands;
    AddDocumentCommands(commands);
    AddViewCommands(commands);
    AddUndoCommands(commands);
    AddSelectCommands(commands);
    AddAnnotationCommands(commands);
    AddDrawCommands(commands);
    AddCornerCommands(commands);
    AddUcsCommands(commands);
    AddSolidCommands(commands);
    AddLayoutCommands(commands);
    AddBlockCommands(commands);
    AddInPlaceEditCommands(commands);
    AddPlotCommands(commands);
    AddActionCommands(commands);
    AddAddinCommands(commands);
    AddUICommands(commands);
    AddImageMenuCommands(commands);
    return commands;
}

// Once the first drawing shows, the autosave files that an earlier run
// left (a run that ended without saving its changes) are named in its
// command window and in the system log.
void reportLeftAutoSaves()
{
    CKrSystemServices* services = GetKrSystemServices();
    // HostText() answers an empty text when the variable cannot be read, and the listing of an
    // empty folder name is empty, so nothing is reported then.
    const QStringList files = KrExtAutoSaveFilesIn(HostText("SAVEFILEPATH"));
    if (!services || files.isEmpty())
        return;
    QStringList lines;
    lines << QCoreApplication::translate("ExtCommands",
                                         "The autosave files of drawings whose changes were not saved when the "
                                         "program last ended are kept for their recovery:");
    for (const QString& file : files) {
        lines << QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(file),
                                                 QFileInfo(file).lastModified().toString(Qt::ISODate));
        autoSaveLog(QStringLiteral("Autosave file left by an earlier run: \"%1\"").arg(file));
    }
    lines << QCoreApplication::translate("ExtCommands",
                                         "Each is a DXF drawing: copy it to a name ending in .dxf and open that.");
    // The system log gets one entry per file, the command window one joined message for the
    // document that is active when the timer fires, which need not be the one whose activation
    // started it.
    CKrDocument* active = services->GetDocumentManager().GetActiveDocument();
    services->WriteMessage(CKrString(lines.join(QLatin1Char('\n'))), active);
}

// The documents' end: an unchanged drawing's autosave goes with it (a
// drawing closed with changes, as at a shut-down that asks nothing, keeps
// it for the recovery); the previous views go in any case.
class ExtDocumentWatch : public CKrDocumentManagerReactor
{
public:
    void DocumentActivated(CKrDocument*) override
    {
        // One report per watch object. Without an application object there is no event loop to run
        // the timer, and m_reported stays false so that a later activation can still report.
        if (m_reported || !QCoreApplication::instance())
            return;
        m_reported = true;
        // After the activation, once the command window shows the drawing.
        QTimer::singleShot(0, QCoreApplication::instance(), [] { reportLeftAutoSaves(); });
    }

    void DocumentToBeDestroyed(CKrDocument* document) override
    {
        // Comes before the test of g_autoSave, so the views are dropped even when there is no
        // autosave to tell.
        ForgetViews(document);
        if (!g_autoSave)
            return;
        // A document without a database counts as unchanged in IsChanged(), so it takes the
        // Forget() way and its autosave file is deleted.
        if (IsChanged(document))
            g_autoSave->Release(document);
        else
            g_autoSave->Forget(document);
    }

private:
    bool m_reported = false;
};

class ExtCommandsModule : public OdRxStandInModule
{
public:
    void initApp() override
    {
        OdEdCommandStackPtr stack = odedRegCmds();
        if (stack) {
            // Clears out commands of an earlier load first, so that loading again does not leave
            // two sets in the group.
            stack->removeGroup(OdString(kKrExtCommandsGroup));
            for (const OdEdCommandPtr& command : makeCommands())
                stack->addCommand(command.get());
        }
        g_autoSave = &m_autoSave;
        RegisterBlockEditor(true);
        m_watchMembership.JoinCurrent();
        if (QCoreApplication::instance()) {
            m_timer = std::make_unique<QTimer>();
            // The timer only polls, once a second; how long a drawing waits for its autosave is
            // decided in Tick() from SAVETIME.
            m_timer->setInterval(1000);
            // The lambda holds a bare pointer to this module, so the timer must not outlive it:
            // uninitApp() destroys the timer, and with it the connection.
            QObject::connect(m_timer.get(), &QTimer::timeout, [this] { m_autoSave.Tick(QDateTime::currentDateTimeUtc()); });
            m_timer->start();
        }
        // Help opens in the desktop's viewer of local files.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            // SetOpener() hands back the opener it replaces, which is kept so that uninitApp() can
            // put it back.
            m_previousOpener = GetKrHelp()->SetOpener([](const CKrHelp::Request& request, QWidget*) {
                const QFileInfo file(QString(request.file));
                // A file that does not exist answers false without the desktop being asked.
                return file.exists() && QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
            });
            m_openerSet = true;
        }
    }

    void uninitApp() override
    {
        // The timer goes first, so no Tick() can arrive while the rest is being taken down.
        m_timer.reset();
        // The flag is needed because the earlier opener may itself be empty: m_previousOpener
        // alone would not tell "nothing was set before" from "initApp() never replaced it".
        if (m_openerSet)
            GetKrHelp()->SetOpener(m_previousOpener);
        m_openerSet = false;
        m_watchMembership.Leave();
        RegisterBlockEditor(false);
        // Clears the pointer only if it is still this module's own; one that another module object
        // has set since is left alone.
        if (g_autoSave == &m_autoSave)
            g_autoSave = nullptr;
        if (OdEdCommandStackPtr stack = odedRegCmds())
            stack->removeGroup(OdString(kKrExtCommandsGroup));
    }

private:
    CKrExtAutoSave m_autoSave;
    // Declared before the membership that is given its address: members are destroyed in reverse
    // order, so the membership goes while the watch still exists. The timer below goes before
    // m_autoSave for the same reason.
    ExtDocumentWatch m_watch;
    // The document manager the watch joined.
    CKrDocumentManagerMembership m_watchMembership{&m_watch};
    std::unique_ptr<QTimer> m_timer;
    CKrHelp::Opener m_previousOpener;
    bool m_openerSet = false;
};

} // namespace

void KrRegisterExtCommandsModule()
{
    const OdString name(kKrExtCommandsModule);
    // Makes a repeated registration do nothing. The factory only creates the module object; the
    // commands are registered when initApp() runs.
    if (!odrxHasModuleFactory(name))
        odrxRegisterModuleFactory(
            name, [] { return OdRxModulePtr(OdRxObjectImpl<ExtCommandsModule>::createObject().get()); });
}

void KrUnregisterExtCommandsModule()
{
    odrxUnregisterModuleFactory(OdString(kKrExtCommandsModule));
}

QStringList KrExtCommandNames()
{
    // Reads the names from objects made for the purpose, so the list is available whether or not
    // the module is loaded.
    QStringList names;
    for (const OdEdCommandPtr& command : makeCommands())
        names << QString(command->globalName());
    return names;
}

CKrExtAutoSave* KrExtAutoSaveInstance()
{
    return g_autoSave;
}

// --- autosave ---------------------------------------------------------------------------

QStringList KrExtAutoSaveFilesIn(const QString& folder)
{
    // QDir takes an empty path as the current directory; without this test the autosave files
    // lying there would be listed.
    if (folder.isEmpty())
        return QStringList();
    QStringList files;
    const QDir dir(folder);
    // QDir::Time puts the newest first, and Reversed turns that round: the oldest file heads the
    // list.
    for (const QString& name : dir.entryList({QStringLiteral("*.sv$")}, QDir::Files, QDir::Time | QDir::Reversed))
        files << dir.filePath(name);
    return files;
}

QString KrExtAutoSavePath(CKrDocument* document, const QString& folder)
{
    // An empty result means "no path"; Write() treats it as a reason to skip the drawing.
    if (!document || folder.isEmpty())
        return QString();
    const QString name = document->GetFileName();
    const QFileInfo info(name);
    // A drawing with a file of its own is known by its path; one without by
    // its name in this process.
    const QString key = info.isAbsolute() ? info.absoluteFilePath()
                                          : QStringLiteral("%1|%2|%3")
                                                .arg(name)
                                                .arg(QCoreApplication::applicationPid())
                                                .arg(document->GetDocumentId());
    // Eight hex digits of the hash keep drawings of the same name from different folders apart,
    // while the same absolute path gives the same tag in every run. A drawing "Plan.v2.dwg"
    // becomes "Plan.v2_" plus the eight digits plus ".sv$", and each autosave replaces the one
    // before.
    const QString tag =
        QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    // The base name is empty for a name such as ".dwg", which has nothing before its only dot.
    const QString base = info.completeBaseName().isEmpty() ? QStringLiteral("Drawing") : info.completeBaseName();
    return QDir(folder).filePath(base + QLatin1Char('_') + tag + QStringLiteral(".sv$"));
}

// Goes once through the open documents and answers how many it wrote. A drawing is written when it
// has been seen changed for SAVETIME minutes: with 10, one first seen changed at 12:00:00 is
// written at the first tick from 12:10:00 on.
int CKrExtAutoSave::Tick(const QDateTime& now)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return 0;
    CKrDocumentManager& manager = services->GetDocumentManager();
    // Entries of documents that went without telling.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry& e) { return !manager.IsOpenDocument(e.document); }),
                    m_entries.end());
    // Read on each tick, so a new setting holds from the next one. Zero or less stops the writing
    // but leaves the entries and their start times in place.
    const int minutes = KrReadVariableNumber("SAVETIME", 10);
    if (minutes <= 0)
        return 0;
    const QString folder = HostText("SAVEFILEPATH");
    int written = 0;
    for (int i = 0; i < manager.GetDocumentCount(); ++i) {
        CKrDocument* document = manager.GetDocument(i);
        CKrDatabase* database = DatabaseOf(document);
        if (!database)
            continue;
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [document](const Entry& e) { return e.document == document; });
        // A saved drawing stops its clock but keeps its entry, because the file name in it is what
        // Forget() needs to delete the autosave later.
        if (!IsChanged(document)) {
            if (it != m_entries.end())
                it->changedSince = QDateTime();
            continue;
        }
        if (it == m_entries.end()) {
            // The push_back may move the entries and leaves the iterator unusable, so the round
            // for this document ends here.
            m_entries.push_back(Entry{document, now, QString()});
            continue;
        }
        if (!it->changedSince.isValid()) {
            it->changedSince = now;
            continue;
        }
        // The multiplication is done in 64 bits: 40000 minutes would be 2,400,000,000
        // milliseconds, more than a 32-bit int holds.
        if (it->changedSince.msecsTo(now) < qint64(minutes) * 60000)
            continue;
        // Never in the middle of a command or a transaction: the drawing is
        // written as it stands between commands.
        CKrCommandContext* context = document->GetCommandContext();
        // changedSince is not touched here, so a busy drawing is tried again on the next tick
        // instead of waiting a whole interval.
        if ((context && !context->IsQuiescent()) || database->numActiveTransactions() > 0)
            continue;
        // Set before the write and whatever its result, so a failing write is repeated after
        // SAVETIME minutes and not every second.
        it->changedSince = now;
        if (Write(document, folder, it->file))
            ++written;
    }
    return written;
}

// Sets the file argument only after a successful write; on each failure it keeps the name of the
// last good autosave, which Forget() and Release() go by.
bool CKrExtAutoSave::Write(CKrDocument* document, const QString& folder, QString& file)
{
    CKrDatabase* database = DatabaseOf(document);
    if (!database)
        return false;
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        autoSaveLog(QStringLiteral("Autosave of \"%1\" skipped: no autosave folder (SAVEFILEPATH \"%2\")")
                        .arg(QString(document->GetFileName()), folder));
        return false;
    }
    // The folder has to exist by now, hence mkpath() above: canonicalFilePath() answers an empty
    // text for a missing one, and the path would come out empty too.
    const QString path = KrExtAutoSavePath(document, QFileInfo(folder).canonicalFilePath());
    // Empty for a drawing that has no file on disk. The comparison is then left out, since the
    // autosave's canonical path is also empty until its first write and two empty texts would
    // match.
    const QString own = QFileInfo(QString(document->GetFileName())).canonicalFilePath();
    if (path.isEmpty() || (!own.isEmpty() && QFileInfo(path).canonicalFilePath() == own)) {
        autoSaveLog(QStringLiteral("Autosave of \"%1\" skipped: it would write over the drawing").arg(own));
        return false;
    }
    try {
        // Like a save, without the working copies of an edit still open.
        database->writeFile(OdString(path), OdDb::kDxf, OdDb::kDHL_1032, false, 16, KrGetObjectsLeftOutOfFile(database));
        file = path;
        autoSaveLog(QStringLiteral("Autosaved drawing \"%1\" to \"%2\"").arg(QString(document->GetFileName()), path));
        return true;
    } catch (const OdError& e) {
        // The error ends here as a log entry, so a failed write neither leaves the timer's call
        // nor keeps Tick() from the other documents.
        autoSaveLog(QStringLiteral("Autosave of \"%1\" to \"%2\" failed: %3")
                        .arg(QString(document->GetFileName()), path, QString(e.description())));
        return false;
    }
}

void CKrExtAutoSave::Forget(CKrDocument* document)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [document](const Entry& e) { return e.document == document; });
    if (it == m_entries.end())
        return;
    if (!it->file.isEmpty() && QFile::exists(it->file)) {
        if (QFile::remove(it->file))
            autoSaveLog(QStringLiteral("Autosave file \"%1\" removed").arg(it->file));
    }
    // The entry goes even when the file could not be removed; only a real removal is logged.
    m_entries.erase(it);
}

void CKrExtAutoSave::Release(CKrDocument* document)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [document](const Entry& e) { return e.document == document; });
    // A copy, empty for a document that has no entry yet. Write() can fill it, so even a drawing
    // changed since the last tick gets a file at quitting; if the write fails, the earlier name
    // stays and is logged as kept.
    QString file = it == m_entries.end() ? QString() : it->file;
    // The program quits without asking (a close signal): the changes as
    // they are now are what the next start offers back.
    CKrSystemServices* services = GetKrSystemServices();
    if (services && services->IsQuitting() && KrReadVariableNumber("SAVETIME", 10) > 0)
        Write(document, HostText("SAVEFILEPATH"), file);
    if (!file.isEmpty())
        autoSaveLog(QStringLiteral("Autosave file \"%1\" kept: the drawing closed with changes").arg(file));
    if (it != m_entries.end())
        m_entries.erase(it);
}

QString CKrExtAutoSave::FileOf(CKrDocument* document) const
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [document](const Entry& e) { return e.document == document; });
    // Empty both for an unknown document and for one that has not been written yet.
    return it == m_entries.end() ? QString() : it->file;
}
