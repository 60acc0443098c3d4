// The document commands: NEW, OPEN, SETACTIVEDOCUMENT, CLOSE, CLOSEALL,
// QSAVE, SAVE, SAVEAS, EXIT and QUIT; SETVAR, HELP and LOADSCRIPT.
#include "KrActiveDocument.h"
#include "KrExtCommands.h"
#include "KrExtCommandsSupport.h"
#include "KrEventHelperInfo.h"
#include "KrFileData.h"
#include "KrHelp.h"
#include "KrInterfaces.h"
#include "KrLogger.h"
#include "KrProfileManager.h"
#include "KrSaveFormats.h"
#include "KrSystemFiles.h"
#include "OdDbDatabase.h"
#include "OdDxfCodec.h"
#include "OdFileKind.h"
#include "OdSysVarDict.h"
#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QUrl>

using namespace KrExt;

QString KrExtCheckedPath(const QString& typed, QString* error)
{
    const auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    QString name = typed.trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    if (name.isEmpty())
        return refuse(tr("No file name was given."));
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return refuse(tr("A file name holds no control characters."));
    const QFileInfo info(QDir::current(), name);
    if (info.exists()) {
        const QString canonical = info.canonicalFilePath();
        if (canonical.isEmpty())
            return refuse(tr("%1 cannot be followed to a file.").arg(name));
        return canonical;
    }
    if (info.isSymLink()) // a link whose target does not exist
        return refuse(tr("%1 is a symbolic link to no file.").arg(name));
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return refuse(tr("The folder of %1 does not exist.").arg(name));
    return QDir(folder).filePath(info.fileName());
}

namespace {
// The DXF versions the drawing kit writes, newest first.
std::vector<OdDb::DwgVersion> savedVersions()
{
    std::vector<OdDb::DwgVersion> versions = odDxfWrittenVersions();
    std::reverse(versions.begin(), versions.end());
    return versions;
}

QString releaseName(OdInt32 version)
{
    return QLatin1String(odDxfReleaseName(OdDb::DwgVersion(version)));
}
} // namespace

bool KrExtFormatFromName(const QString& name, KrExtSaveFormat& format)
{
    const QString n = name.trimmed().toUpper();
    for (const OdDb::DwgVersion version : odDxfWrittenVersions())
        if (n == releaseName(version)) {
            format.fileType = CKrFileData::kDxf;
            format.version = version;
            return true;
        }
    if (n == QLatin1String("DWG")) {
        format.fileType = CKrFileData::kDwg;
        format.version = OdDb::kDHL_1032;
        return true;
    }
    return false;
}

QString KrExtSaveAsFileTypes()
{
    QStringList types;
    for (const OdDb::DwgVersion version : savedVersions())
        types << QStringLiteral("DXF %1 (*.dxf)").arg(releaseName(version));
    types << QStringLiteral("!dwg");
    return types.join(QLatin1Char(';'));
}

bool KrExtFormatOfFileType(int index, KrExtSaveFormat& format)
{
    const std::vector<OdDb::DwgVersion> versions = savedVersions();
    if (index < 0 || index >= int(versions.size()))
        return false;
    format.fileType = CKrFileData::kDxf;
    format.version = versions[size_t(index)];
    return true;
}

int KrExtFileTypeOfVersion(OdInt32 version)
{
    const std::vector<OdDb::DwgVersion> versions = savedVersions();
    const auto at = std::find(versions.begin(), versions.end(), OdDb::DwgVersion(version));
    return at == versions.end() ? 0 : int(at - versions.begin());
}

KrExtSaveFormat KrExtFormatForTarget(const QString& path, const KrExtSaveFormat& defaultFormat)
{
    KrExtSaveFormat format = defaultFormat;
    if (path.endsWith(QLatin1String(".dwg"), Qt::CaseInsensitive))
        format.fileType = CKrFileData::kDwg;
    else
        format.fileType = CKrFileData::kDxf;
    return format;
}

bool KrExtSaveDocument(CKrDocument* document, const QString& path, const KrExtSaveFormat& format, QString* error)
{
    CKrDatabase* database = DatabaseOf(document);
    if (!database) {
        if (error)
            *error = tr("the document has no drawing");
        return false;
    }
    const CKrFileDataPtr target = CKrFileData::Create(CKrString(path));
    target->SetFileType(format.fileType);
    target->SetFileVersion(format.version);
    bool saved = false;
    try {
        saved = database->SaveFile(target.get(), false);
    } catch (const OdError& e) {
        if (error)
            *error = e.description();
        return false;
    }
    if (!saved) {
        if (error) {
            *error = database->GetLastSaveFailure();
            if (error->isEmpty())
                *error = tr("the save failed");
        }
        return false;
    }
    database->setDBMOD(0);
    if (CKrDocumentWindow* window = document->GetDocumentWindow())
        window->UpdateTitle();
    if (CKrExtAutoSave* autoSave = KrExtAutoSaveInstance())
        autoSave->Forget(document);
    return true;
}

namespace {

// The preferences' default save format: its version as DXF.
KrExtSaveFormat defaultSaveFormat(const Run& run)
{
    KrExtSaveFormat format;
    format.version = CKrSaveFormats::PreferredDxfVersion(run.services).value_or(format.version);
    return format;
}

// The name SAVEAS offers: the drawing's file; for a drawing without one its
// name as a DXF file in the current folder.
QString offeredName(CKrDocument* document)
{
    CKrDatabase* database = DatabaseOf(document);
    QString name = document->GetFileName();
    if (database && database->IsTitled() && QFileInfo(name).isAbsolute())
        return name;
    QFileInfo info(name);
    return QDir::current().filePath(info.completeBaseName() + QStringLiteral(".dxf"));
}

// The path is the file the document's drawing was read from or saved to.
bool isOwnFile(CKrDocument* document, const QString& path)
{
    const QString own = QFileInfo(QString(document->GetFileName())).canonicalFilePath();
    return !own.isEmpty() && own == QFileInfo(path).canonicalFilePath();
}

// A save that failed says so in the command window and in an alert: the
// command line may be too small, or hidden, to show it.
void sayNotSaved(const Run& run, const QString& text)
{
    run.Say(text);
    // The command line has it already: where nobody sees the alert (a
    // script, FILEDIA 0, a client's call) it is only logged (and kept as a
    // client's reason), not said twice.
    const CKrEventHelperInfo::AlertCollector said;
    constexpr unsigned kOkWarning = 0x30;
    run.services->ShowAlert(CKrString(text), CKrString(tr("Save")), kOkWarning);
}

// The drawing that SAVEAS saves, as its file dialog's start folder needs it.
class SavedDrawing : public CKrDialogFolderContext
{
public:
    explicit SavedDrawing(CKrDocument* document) : m_document(document) {}
    CKrString GetFilePath() const override { return m_document->GetFileName(); }
    bool IsUntitled() const override
    {
        CKrDatabase* database = DatabaseOf(m_document);
        return !database || !database->IsTitled() || !QFileInfo(QString(m_document->GetFileName())).isAbsolute();
    }
    bool IsFromTemplate() const override { return false; }

private:
    CKrDocument* m_document;
};

// Asks for a name and a format and saves; false (having said why) when the
// drawing was not saved.
bool saveAs(const Run& run, CKrDocument* document)
{
    const QString offered = offeredName(document);
    const SavedDrawing saved(document);
    const KrExtSaveFormat preferred = defaultSaveFormat(run);
    KrExtSaveFormat chosen = preferred;
    bool formatChosen = false;
    // The dialog offers each DXF version the kit writes as a file type of
    // its own and refuses a DWG name before it closes; the command line
    // asks for a format by its release name.
    QStringList formatKeywords;
    for (const OdDb::DwgVersion version : odDxfWrittenVersions())
        formatKeywords << releaseName(version);
    formatKeywords << QStringLiteral("DWG");
    const QString newest = releaseName(odDxfWrittenVersions().back());
    for (;;) {
        Run::FileNameQuestion question;
        question.message = tr("Save drawing as");
        question.defaultName = QDir::toNativeSeparators(offered);
        question.save = true;
        question.keywords = QStringList{QStringLiteral("Format")};
        question.extensions = KrExtSaveAsFileTypes();
        question.filterIndex = KrExtFileTypeOfVersion(chosen.version);
        question.folderKind = 6;
        question.folderContext = &saved;
        const Run::FileNameAnswer answer = run.AskFileName(question);
        if (answer.keyword == QLatin1String("Format")) {
            const QString name =
                run.AskKeyword(tr("Enter file format [%1] <%2>: ").arg(formatKeywords.join(QLatin1Char('/')), newest),
                               formatKeywords, newest);
            formatChosen = KrExtFormatFromName(name, chosen);
            continue;
        }
        QString error;
        const QString path = KrExtCheckedPath(answer.name.isEmpty() ? offered : answer.name, &error);
        if (path.isEmpty()) {
            sayNotSaved(run, tr("The drawing was not saved: %1").arg(error));
            return false;
        }
        // A name typed on the command line that names another file asks
        // before that file is replaced (the file dialog asks by itself).
        if (!answer.dialog && QFileInfo::exists(path) && !isOwnFile(document, path)) {
            const QString replace =
                run.AskKeyword(tr("%1 already exists. Replace it? [Yes/No] <No>: ").arg(QDir::toNativeSeparators(path)),
                               {QStringLiteral("Yes"), QStringLiteral("No")}, QStringLiteral("No"));
            if (replace != QLatin1String("Yes")) {
                run.Say(tr("The drawing was not saved."));
                return false;
            }
        }
        KrExtSaveFormat format = formatChosen ? chosen : KrExtFormatForTarget(path, preferred);
        // The dialog's file type is the version.
        if (answer.dialog)
            KrExtFormatOfFileType(answer.filterIndex, format);
        if (!KrExtSaveDocument(document, path, format, &error)) {
            sayNotSaved(run, tr("The drawing was not saved to %1: %2").arg(QDir::toNativeSeparators(path), error));
            return false;
        }
        // The next save dialog starts where this drawing went.
        if (answer.dialog)
            run.services->SetDialogFolder(6, CKrString(path));
        return true;
    }
}

// Saves under the drawing's own name and format; a drawing without a file
// of its own (or one opened read-only) is saved as SAVEAS saves.
bool quickSave(const Run& run, CKrDocument* document)
{
    CKrDatabase* database = DatabaseOf(document);
    if (!database) {
        run.Say(tr("The document has no drawing to save."));
        return false;
    }
    const CKrFileData* data = database->GetFileData();
    if (!database->IsTitled() || !data || data->IsReadOnly() || !QFileInfo(QString(document->GetFileName())).isAbsolute())
        return saveAs(run, document);
    QString error;
    const QString path = KrExtCheckedPath(document->GetFileName(), &error);
    KrExtSaveFormat format;
    format.fileType = data->GetFileType() == CKrFileData::kDwg ? CKrFileData::kDxf : data->GetFileType();
    // The version the drawing was read in, or the oldest newer one the kit
    // writes when it does not write that one.
    const OdInt32 read = data->GetFileVersion();
    format.version = read >= OdDb::kDHL_1009 ? OdInt32(odDxfSaveVersionFor(OdDb::DwgVersion(read)))
                                             : OdInt32(OdDb::kDHL_1032);
    if (path.isEmpty() || !KrExtSaveDocument(document, path, format, &error)) {
        sayNotSaved(run, tr("The drawing was not saved: %1").arg(error));
        return false;
    }
    if (read >= OdDb::kDHL_1009 && format.version != read && !releaseName(read).isEmpty())
        run.Say(tr("%1 was read as version %2, which this program does not write; it was saved as version %3.")
                    .arg(ShownName(document), releaseName(read), releaseName(format.version)));
    return true;
}

// Asks about each changed document of the list and saves those the user
// keeps; false (nothing closed) when the user cancelled or a save failed.
// The drawings the user gave up are in `discarded`.
bool settleChanges(const Run& run, const std::vector<CKrDocument*>& documents, std::vector<CKrDocument*>& discarded)
{
    for (CKrDocument* document : documents) {
        if (!IsChanged(document))
            continue;
        const QString answer = run.AskYesNoCancel(tr("Save changes to %1?").arg(ShownName(document)));
        if (answer == QLatin1String("No")) {
            discarded.push_back(document);
            continue;
        }
        if (!quickSave(run, document)) {
            run.Say(tr("%1 stays open.").arg(ShownName(document)));
            return false;
        }
    }
    return true;
}

// Closes the documents, each through the document manager; false when one
// of them stayed open (a reactor refused the close).
bool closeDocuments(const Run& run, const std::vector<CKrDocument*>& documents,
                    const std::vector<CKrDocument*>& discarded)
{
    CKrDocumentManager& manager = run.Documents();
    CKrExtAutoSave* autoSave = KrExtAutoSaveInstance();
    for (CKrDocument* document : documents) {
        if (!manager.IsOpenDocument(document))
            continue;
        const bool gaveUp = std::find(discarded.begin(), discarded.end(), document) != discarded.end();
        // A drawing given up is closed normally: its autosave goes with it.
        if (gaveUp && autoSave)
            autoSave->Forget(document);
        manager.CloseDocument(document);
        if (manager.IsOpenDocument(document))
            return false;
    }
    return true;
}

std::vector<CKrDocument*> allDocuments(const Run& run)
{
    std::vector<CKrDocument*> documents;
    CKrDocumentManager& manager = run.Documents();
    for (int i = 0; i < manager.GetDocumentCount(); ++i)
        if (CKrDocument* document = manager.GetDocument(i))
            documents.push_back(document);
    return documents;
}

void logCommand(const QString& text)
{
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "ExtCommands", 0x21, 1, text);
}

// A named pipe, a device or a socket is never read (its reads would wait for
// its other end): the command says so at once, with what the file is, on
// the command line and in the system log. Whether path was one.
bool refusedSpecialFile(const Run& run, const QString& path, const QString& what)
{
    const QString special = odNotRegularFileText(path);
    if (special.isEmpty())
        return false;
    const QString text = what.arg(QDir::toNativeSeparators(path)) + QLatin1Char('\n') + special;
    logCommand(text);
    run.Say(text);
    return true;
}

// --- the commands ----------------------------------------------------------------

// Runs a script file: its lines are replayed as typed input once the
// command has ended. A name without a suffix is taken with ".scr"; a name
// not found as typed is looked for along the support paths.
void loadScriptCommand(const Run& run)
{
    Run::FileNameQuestion question;
    question.message = tr("Enter script file name");
    question.folderKind = 4;
    question.extensions = QStringLiteral("scr");
    const QString typed = run.AskFileName(question).name;
    if (typed.isEmpty())
        return;
    QString name = typed;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".scr");
    QString error;
    QString path = KrExtCheckedPath(name, &error);
    if (!path.isEmpty() && !QFileInfo(path).isFile() && QFileInfo(name).isRelative()) {
        const QString found = run.services->FindFile(CKrString(name));
        if (!found.isEmpty())
            path = KrExtCheckedPath(found, &error);
    }
    if (refusedSpecialFile(run, path, tr("Cannot run script %1.")))
        throw OdError(eCantOpenFile, OdString(path));
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        run.Say(path.isEmpty() ? error : tr("Cannot find script %1").arg(QDir::toNativeSeparators(name)));
        throw OdError(eFileNotFound, OdString(path.isEmpty() ? error : name));
    }
    CKrScriptEngine* engine = GetKrScriptEngine();
    // The engine refuses a file the security settings do not trust, and
    // one it cannot read.
    if (!engine || !engine->RunScript(CKrString(path))) {
        CKrSecurity* security = GetKrSecurity();
        QString why = security ? QString(security->RefusalReason(CKrString(path))) : QString();
        if (why.isEmpty())
            why = engine ? tr("it cannot be read") : tr("no script engine runs scripts here");
        const QString text = tr("Cannot run script %1: %2.").arg(QDir::toNativeSeparators(path), why);
        logCommand(text);
        run.Say(text);
        throw OdError(eCantOpenFile, OdString(path));
    }
}

// With one drawing at a time (SDI) a new or opened drawing takes the active
// one's place: its changes are settled first, as a close settles them.
bool settledForOneDrawing(const Run& run)
{
    if (KrReadVariableNumber("SDI", 0) == 0 || !run.document || !run.Documents().IsOpenDocument(run.document))
        return true;
    std::vector<CKrDocument*> discarded;
    return settleChanges(run, {run.document}, discarded);
}

void newCommand(const Run& run)
{
    if (!settledForOneDrawing(run))
        return;
    // The document manager takes the template the preferences name, or its
    // default drawing.
    if (!run.Documents().NewDocument(CKrString()))
        run.Say(tr("No new drawing was made."));
}

void openCommand(const Run& run)
{
    Run::FileNameQuestion question;
    question.message = tr("Enter name of drawing to open");
    question.folderKind = 0;
    question.keywords = QStringList{QStringLiteral("Read-only")};
    question.keywordsInPrompt = true;
    // The program's autosave files are drawings too: a user recovers work
    // by opening one.
    question.extensions = QStringLiteral("dxf;dwg;") + tr("Autosave files (*.sv$)");
    Run::FileNameAnswer answer = run.AskFileName(question);
    const bool readOnly = answer.keyword == QLatin1String("Read-only");
    if (readOnly) {
        question.message = tr("Enter name of drawing to open read-only");
        question.keywords.clear();
        answer = run.AskFileName(question);
    }
    const QString typed = answer.name;
    if (typed.isEmpty())
        return;
    QString error;
    const QString path = KrExtCheckedPath(typed, &error);
    if (refusedSpecialFile(run, path, tr("Cannot open drawing %1.")))
        throw OdError(eCantOpenFile, OdString(path));
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        run.Say(path.isEmpty() ? error : tr("Cannot find drawing %1.").arg(QDir::toNativeSeparators(path)));
        throw OdError(eFileNotFound, OdString(path.isEmpty() ? error : path));
    }
    CKrDocumentManager& manager = run.Documents();
    if (CKrDocument* open = manager.FindDocumentByPath(CKrString(path))) {
        run.Say(tr("%1 is open already.").arg(QDir::toNativeSeparators(path)));
        manager.ActivateDocument(open);
        return;
    }
    if (!settledForOneDrawing(run))
        return;
    CKrOpenDocumentRequest request;
    request.flags = CKrOpenDocumentRequest::kOpen | (readOnly ? 2 : 0);
    request.openFlags = readOnly ? CKrOpenDocumentRequest::kReadOnly : 0;
    if (!manager.OpenDocument(CKrString(path), nullptr, request, OdString())) {
        run.Say(tr("Cannot open drawing %1.").arg(QDir::toNativeSeparators(path)));
        throw OdError(eCantOpenFile, OdString(path));
    }
}

void setActiveDocumentCommand(const Run& run)
{
    QString typed;
    const QString keyword =
        run.AskKeyword(tr("Enter document number or [Number]: "), {QStringLiteral("Number")}, QString(), &typed);
    if (keyword == QLatin1String("Number"))
        typed = run.Ask(tr("Enter document number: "));
    bool ok = false;
    const int number = typed.toInt(&ok);
    CKrDocument* document = ok && number >= 0 && number <= 32767 ? run.Documents().GetDocumentById(OdInt16(number)) : nullptr;
    if (!document) {
        run.Say(tr("No document has the number %1.").arg(typed));
        return;
    }
    run.Documents().ActivateDocument(document);
}

void closeCommand(const Run& run)
{
    std::vector<CKrDocument*> discarded;
    const std::vector<CKrDocument*> closing{run.document};
    if (!settleChanges(run, closing, discarded))
        return;
    if (!closeDocuments(run, closing, discarded))
        run.Say(tr("The drawing was not closed."));
}

void closeAllCommand(const Run& run)
{
    std::vector<CKrDocument*> discarded;
    const std::vector<CKrDocument*> closing = allDocuments(run);
    if (!settleChanges(run, closing, discarded))
        return;
    if (!closeDocuments(run, closing, discarded))
        run.Say(tr("Not every drawing was closed."));
}

void exitCommand(const Run& run)
{
    std::vector<CKrDocument*> discarded;
    const std::vector<CKrDocument*> closing = allDocuments(run);
    if (!settleChanges(run, closing, discarded))
        return;
    CKrSystemServices* services = run.services;
    if (!closeDocuments(run, closing, discarded))
        return; // the program goes on with the drawing that stayed
    logCommand(QStringLiteral("EXIT: every drawing is closed; the program ends"));
    services->Quit(0);
}

void qsaveCommand(const Run& run)
{
    if (!quickSave(run, run.document))
        throw OdError(eFileWriteError, OdString("The drawing was not saved"));
}

void saveAsCommand(const Run& run)
{
    if (!saveAs(run, run.document))
        throw OdError(eFileWriteError, OdString("The drawing was not saved"));
}

void setVarCommand(const Run& run)
{
    const QString name = run.Ask(tr("Enter variable name: "));
    if (name.isEmpty())
        return;
    const OdSysVarDictionaryPtr variables = odSysVarDictionary();
    const OdString key = variables->findName(OdString(name));
    if (key.isEmpty() || !variables->getInfo(key)) {
        run.Say(tr("Unknown variable name %1.").arg(name));
        return;
    }
    // The variable's own command asks for the value (the one that typing
    // the variable's name runs).
    const CKrCommandToken token{CKrString(QString(key))};
    if (!token.IsSetVarCommand() || !token.GetCommand()) {
        run.Say(tr("%1 is not set here: its name is a command's.").arg(QString(key)));
        return;
    }
    token.GetCommand()->execute(run.context);
}

void helpCommand(const Run& run)
{
    CKrString file;
    try {
        CKrProfile* profile = run.services->GetProfileManager().GetActiveProfile();
        if (CKrSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr)
            file = files->GetHelpFile();
    } catch (const OdError&) {
    }
    const QString path = file;
    const QUrl url(path);
    // Help is local: an address of the network is never opened.
    const bool remote = url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1 && !url.isLocalFile();
    if (path.isEmpty() || remote || !QFileInfo::exists(path)) {
        run.Say(tr("No help is at hand: help is looked for in the file or folder that the Help File location of "
                   "the options names (now %1).")
                    .arg(path.isEmpty() ? tr("none") : QDir::toNativeSeparators(path)));
        return;
    }
    GetKrHelp()->OpenHelp(CKrString(QFileInfo(path).absoluteFilePath()), true, run.services->GetMainWidget(), 0);
}

} // namespace

namespace KrExt {
void AddDocumentCommands(std::vector<OdEdCommandPtr>& commands)
{
    // Commands that change documents or leave the program are no undo steps.
    const OdInt32 noMarker = OdEdCommand::kNoUndoMarker;
    const OdInt32 anywhere = noMarker | kRunsWithoutDocument;
    commands.push_back(MakeCommand("NEW", newCommand, anywhere));
    // The new drawings of the user-interface reset: SMARTNEW with no
    // drawing open, REPLACENEW (RNEW) with drawings open.
    commands.push_back(MakeCommand("SMARTNEW", newCommand, anywhere));
    commands.push_back(MakeCommand("REPLACENEW", newCommand, anywhere));
    // RNEW is the short name of REPLACENEW.
    commands.push_back(MakeAlias("RNEW", "REPLACENEW", anywhere));
    commands.push_back(MakeCommand("OPEN", openCommand, anywhere));
    commands.push_back(MakeCommand("SETACTIVEDOCUMENT", setActiveDocumentCommand, noMarker));
    commands.push_back(MakeCommand("CLOSE", closeCommand, noMarker));
    commands.push_back(MakeCommand("CLOSEALL", closeAllCommand, anywhere));
    commands.push_back(MakeCommand("QSAVE", qsaveCommand, noMarker));
    commands.push_back(MakeCommand("SAVE", saveAsCommand, noMarker));
    commands.push_back(MakeCommand("SAVEAS", saveAsCommand, noMarker));
    commands.push_back(MakeCommand("EXIT", exitCommand, anywhere));
    commands.push_back(MakeCommand("QUIT", exitCommand, anywhere));
    commands.push_back(MakeCommand("SETVAR", setVarCommand, OdEdCommand::kTransparent));
    commands.push_back(MakeCommand("HELP", helpCommand, OdEdCommand::kTransparent | anywhere));
    commands.push_back(MakeCommand("LOADSCRIPT", loadScriptCommand, anywhere));
}
} // namespace KrExt
