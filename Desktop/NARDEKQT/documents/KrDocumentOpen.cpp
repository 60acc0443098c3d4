// Opening a drawing: the two calls of OpenDocument (the first obtains the
// document and posts "._DOCINIT", the command's call back loads the file),
// the load from the database cache or through a progress task, the
// recovery, and the sniffing of a file's kind from its contents.
#include "KrAuditReport.h"
#include "KrCustBlockUtils.h"
#include "KrDbCache.h"
#include "KrDocumentManagerImpl.h"
#include "KrDocumentTransition.h"
#include "KrDocumentsSupport.h"
#include "KrFileData.h"
#include "KrFormatIO.h"
#include "KrHostAppServices.h"
#include "KrLogger.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrResources.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrThreadUtils.h"
#include "KrProgressor.h"
#include "OdDbHeaderSetters.h"
#include "OdFileKind.h"
#include "OdRxSystemServices.h"
#include <gsl/gsl>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// Turns a path and an open request into a document with its database attached. OpenDocument picks
// or makes the document and sends "._DOCINIT" as a chain of result buffers; the kOpenDocEnd
// request then goes through OpenDocumentEnd, which fills the document by LoadInto or RecoverInto.
// Both hand the database over with AttachDatabase, so OpenDocumentEnd judges success by whether
// the document has a database afterwards. A load error leaves as an OdError, while a failed
// recovery is told by a deferred alert. Plot-style conversion, activation and the reset of the
// change marks follow the load in that order.
const char* const kFunction = "CKrDocumentManagerImpl::OpenDocument";

// One record of the open to the system log.
void logStep(const QString& text)
{
    // LoadInto and RecoverInto log through here too, so their records also carry the name of
    // OpenDocument.
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", kFunction, 0x21, 1, text);
}

void logOpen(const char* step)
{
    logStep(QStringLiteral("CKrDocumentManagerImpl::OpenDocument ") + QLatin1String(step));
}

QString openTr(const char* text)
{
    // The context is fixed to "CKrDatabase": a text passed here must be translated under that
    // context, else it is shown as written.
    return QCoreApplication::translate("CKrDatabase", text);
}



// Answers false whenever a link of the chain services, profile, open-save preferences is absent or
// throws an OdError, so unreadable preferences leave the drawing's plot-style mode alone and do
// not stop the open.
bool forceColorDependentPlotStyles()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return false;
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        CKrPreferencesOpenSave* openSave = profile ? profile->GetPreferences().GetOpenSave() : nullptr;
        return openSave && openSave->GetForceOpenWithCtbPrintMode();
    } catch (const OdError&) {
        return false;
    }
}

// A database that is null or has no file data counts as not cloud, so the callers still check its
// external references.
bool isCloud(const CKrDatabase* database)
{
    const CKrFileData* data = database ? database->GetFileData() : nullptr;
    return data && data->IsCloudDrawing();
}


// The alert waits until the open has ended: its loop would run what waits
// (posted requests, the bus) in the middle of the open.
void recoveryFailed(const QString& why = QString())
{
    // The text is built now and captured by value, since the lambda runs after this function's
    // arguments are gone. The services are fetched anew inside it for the same reason: they may no
    // longer be there when the alert is due.
    const QString text = openTr("Unable to recover drawing file") + (why.isEmpty() ? QString() : QLatin1Char('\n') + why);
    KrDocumentTransition::RunAfter([text] {
        if (CKrSystemServices* services = GetKrSystemServices())
            services->ShowAlert(CKrString(text), CKrString(openTr("Recover Drawing")), 0x10);
    });
}
// A drawing is known by its absolute name, however it comes in (a start
// argument, a script, a command, automation, the C interface): a name
// relative to the folder the program started in would name another file
// once the name is stored (the recent list, a later save) or shown.
CKrString absoluteDrawingPath(const CKrString& path)
{
    const QString name = path;
    // Empty names, anything with "://" and absolute names pass through unchanged; joining a URL to
    // the current folder would spoil it.
    if (name.isEmpty() || name.contains(QLatin1String("://")) || !QFileInfo(name).isRelative())
        return path;
    // With /home/work as the current folder, "../a/b.dwg" is first joined to
    // "/home/work/../a/b.dwg" and then cleaned to "/home/a/b.dwg", so one file does not get
    // several spellings.
    return CKrString(QDir::cleanPath(QDir::current().absoluteFilePath(name)));
}
} // namespace

// Expects the suffix without its dot and matches it whole, in any case: "DWG" passes, ".dwg",
// "dwgx" and an empty suffix do not. RecoverInto looks at a file's contents only when this says
// no.
bool CKrDocumentManagerImpl::IsDrawingExtension(const QString& suffix)
{
    static const QRegularExpression extensions(QStringLiteral("^(dwg|dxf|dwt|qmz|qcd|shp|dws)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    return extensions.match(suffix).hasMatch();
}

// Reads at most the first 4096 bytes and tries the signatures from the strictest to the loosest.
// When it returns false, kind is empty, also if the file could not be opened.
bool CKrDocumentManagerImpl::SniffFileKind(const CKrString& path, CKrString& kind)
{
    kind.clear();
    // Never a named pipe or a device: its reads would wait for its other end.
    QFile file;
    if (!odOpenRegularFile(file, path, QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4096);
    file.close();
    if (odDbHasDwgSignature(head.constData(), std::size_t(head.size()))) {
        kind = CKrString(QStringLiteral("dwg"));
        return true;
    }
    if (head.startsWith("(DWF V")) {
        kind = CKrString(QStringLiteral("dwf"));
        return true;
    }
    // ASCII DXF: pairs of lines, a group code then its value; comments
    // (code 999) may come first, the first other group is 0 SECTION.
    const QList<QByteArray> lines = head.split('\n');
    // Steps by two so that i stays on a group code. For the lines "999", "made by hand", "0",
    // "SECTION" the first pair is skipped as a comment and the second gives dxf. Trimming takes
    // off the padding of the code and the carriage return of Windows line ends. Comments that fill
    // the whole 4096 bytes leave the file unrecognised.
    for (int i = 0; i + 1 < lines.size(); i += 2) {
        bool numeric = false;
        const int code = lines.at(i).trimmed().toInt(&numeric);
        // Leaves the loop only, not the function: a file whose first line is no number must still
        // reach the legacy test below.
        if (!numeric)
            break;
        if (code == 999)
            continue;
        if (code == 0 && lines.at(i + 1).trimmed() == "SECTION") {
            kind = CKrString(QStringLiteral("dxf"));
            return true;
        }
        break;
    }
    // The legacy format names itself among the letters and digits of its
    // first bytes.
    QString letters;
    // Dropping everything but letters and digits joins a name that is broken up by other bytes:
    // "Z.O-L T" becomes "ZOLT". The cast is needed because std::isalnum is undefined for negative
    // values, which bytes above 127 have where char is signed.
    for (const char c : head.left(100))
        if (std::isalnum(static_cast<unsigned char>(c)))
            letters += QLatin1Char(c);
    if (letters.contains(QLatin1String("ZOLT"), Qt::CaseInsensitive)) {
        kind = CKrString(QStringLiteral("qmz"));
        return true;
    }
    return false;
}

// Returns the document only if it is the active one when a "._DOCINIT" call ends, so null does not
// always mean that nothing was opened. The kOpenDocEnd call returns its document whether it is
// active or not. Flags that no branch takes give null.
CKrDocument* CKrDocumentManagerImpl::OpenDocument(const CKrString& given, const OdCodePageId* codePage,
                                                  const CKrOpenDocumentRequest& request, const OdString& password)
{
    const CKrString path = absoluteDrawingPath(given);
    logOpen("started.");
    logStep(QStringLiteral("Argument fileName is %1").arg(path));
    // Delivers the activation events that are still queued, so that m_activationAllowed and
    // m_active are read below in their settled state.
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, kActivationEvent);
    m_missingReferencesReported = false;
    if (!m_activationAllowed)
        return nullptr;
    OdInt32 flags = request.flags;
    logStep(QStringLiteral("flags is %1").arg(flags));
    logStep(QStringLiteral("krNumber is %1").arg(request.documentNumber));
    logStep(QStringLiteral("openMode is %1").arg(request.openMode));
    logStep(QStringLiteral("isCloudStorageFile is %1").arg(request.cloudStorage ? 1 : 0));
    logStep(QStringLiteral("openFlags is %1").arg(request.openFlags));

    // made is set only for a document created by this call, target for whichever document is used.
    // A failure cancels made alone; an active document reused in SDI mode must survive it.
    std::shared_ptr<CKrDocumentImpl> made;
    std::shared_ptr<CKrDocument> target;
    OdInt32 activeNumber = -1;
    // These values make the call find its own document. Others, such as 33 and 37, must bring one
    // in request.document.
    const bool obtains = (flags >= 0 && flags <= 3) || flags == 32 || flags == 34 || flags == 35 || flags == 36 ||
                         flags == 45;
    // The second call of a running open goes on; another open waits for
    // no switch, close or open that runs.
    if (flags != CKrOpenDocumentRequest::kOpenDocEnd &&
        !MayStartOpen(QCoreApplication::translate("CKrDocumentManagerImpl", "Cannot open %1").arg(path)))
        return nullptr;
    if (obtains) {
        logOpen("getting document object...");
        // In SDI mode the active document is reused and the flags are rewritten into the range of
        // the second branch: 0 and 32 become 33, 1 and 36 become 37, 2 and 34 become 35, and 45
        // stays 45. The branch for 0 to 3 therefore runs only when a new document was made.
        if (KrDocumentsSdiMode() && m_active) {
            logOpen("SDI mode.");
            target = GetDocumentRef(m_active);
            if (flags == 1 || flags == 3 || flags == 36)
                flags = (flags & 10) | 37;
            else
                flags = (flags & 14) | 33;
        } else {
            logOpen("non SDI mode.");
            made = MakeDocument();
            target = made;
        }
        activeNumber = m_active ? m_active->GetDocumentId() : -1;
        logOpen("document object is got.");
    } else {
        target = GetDocumentRef(request.document);
    }

    // Sends the chain to the target and tells whether the command ended well. Missing services, a
    // missing target and an empty result all count as kRtError, so the callers have a single
    // failure to handle.
    const auto execute = [&](const OdResBufPtr& chain) {
        logOpen("Sending string to execute...");
        CKrSystemServices::CKrExpressionParserData data;
        data.setFlag(0, 1);
        data.setFlag(1, 1);
        // The password travels as a secret: never echoed, kept, logged or
        // recorded, and taken as typed.
        data.SetSecret(true);
        data.SetLiteral(true);
        CKrSystemServices* services = GetKrSystemServices();
        const OdResBufPtr result =
            services && target ? services->SendStringToExecute(target.get(), &data, chain) : OdResBufPtr();
        const int type = result ? result->restype() : kRtError;
        logStep(QStringLiteral("CKrDocumentManagerImpl::OpenDocument SendStringToExecute done with result %1").arg(type));
        return type == kRtNorm || type == kRtNone;
    };
    // Compares at the moment of the call, after the command has run, because the command may have
    // made another document active.
    const auto activeOrNull = [&]() -> CKrDocument* { return target.get() == m_active ? target.get() : nullptr; };

    if (flags >= 0 && flags <= 3) {
        logOpen("eOpenDefault mode.");
        OdResBufPtr chain;
        OdResBufPtr tail;
        // The values carry a type but no name, so their order is the contract with the command.
        // The password is appended even when empty: leaving it out would move the path into
        // another position. A missing code page travels as -1.
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtString, OdString("._DOCINIT")));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtShort, OdInt16(41)));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtLong, activeNumber));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtLong, request.openMode));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtLong, codePage ? OdInt32(*codePage) : OdInt32(-1)));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtLong, request.openFlags));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtString, password));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtString, OdString()));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtString, OdString(path)));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtShort, OdInt16(request.cloudStorage ? 1 : 0)));
        if (!execute(chain)) {
            if (made)
                CancelDocumentCreation(made.get());
            return nullptr;
        }
        auto* document = static_cast<CKrDocumentImpl*>(target.get());
        // The shared pointer keeps the object alive, but the command may have closed the document;
        // Find makes sure the manager still has it before its database is asked for.
        if (!request.cloudStorage && Find(document))
            CheckAndReportXrefFileNotFound(document->GetKrDatabase());
        logOpen("finished.");
        return activeOrNull();
    }
    if ((flags >= 32 && flags <= 37) || flags == 45) {
        logOpen("CKrOpenNewFlags::kOpen mode.");
        if (!target)
            return nullptr;
        OdResBufPtr chain;
        OdResBufPtr tail;
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtString, OdString("._DOCINIT")));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtShort, OdInt16(flags)));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtLong, activeNumber));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtLong, request.openMode));
        // The path is optional in this chain; kRtNone closes it either way.
        if (!path.isEmpty())
            KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtString, OdString(path)));
        KrAppendResBuf(chain, tail, OdResBuf::newRb(kRtNone));
        if (!execute(chain)) {
            if (made)
                CancelDocumentCreation(made.get());
            logOpen("finished with nullptr.");
            return nullptr;
        }
        auto* document = static_cast<CKrDocumentImpl*>(target.get());
        CKrDatabase* database = Find(document) ? document->GetKrDatabase() : nullptr;
        if (database && !isCloud(database))
            CheckAndReportXrefFileNotFound(database);
        if (CKrCustBlockUtils* utils = CKrCustBlockUtils::Get())
            utils->DocumentOpened(document);
        logOpen("finished.");
        return activeOrNull();
    }
    if (flags == CKrOpenDocumentRequest::kOpenDocEnd) {
        // The request holds a plain pointer, so it is looked up among the manager's documents
        // before use; one that is gone ends the call with null.
        CKrDocumentImpl* document = Find(request.document);
        if (!document)
            return nullptr;
        return OpenDocumentEnd(document, path, codePage, request, password);
    }
    return nullptr;
}

// Second half of an open, for a document that already exists. The document gets its database
// first, and the later steps all rely on it. Errors from LoadInto pass through to the caller.
CKrDocument* CKrDocumentManagerImpl::OpenDocumentEnd(CKrDocumentImpl* target, const CKrString& path,
                                                     const OdCodePageId* codePage,
                                                     const CKrOpenDocumentRequest& request, const OdString& password)
{
    logOpen("CKrOpenNewFlags::kOpenDocEnd mode.");
    // From the load to the activation, the open is one change.
    const KrDocumentTransition::Scope opening;
    // Keeps the document alive while reactors and the switch run, since either may lead to its
    // being let go elsewhere.
    const std::shared_ptr<CKrDocument> hold = GetDocumentRef(target);
    Deliver([&](CKrDocumentManagerReactor* r) {
        // Here a missing code page is told as 0, not as the -1 of the "._DOCINIT" chain.
        r->DocumentPreOpen(target, path, codePage ? int(*codePage) : 0, request.openFlags);
    });
    // The load switches undo recording off; it is on again however the
    // open ends.
    OdDbDatabasePtr undoOff;
    // Holds undoOff by reference, so it sees the database assigned later. It also runs on the
    // early return and on an exception, and does nothing when undoOff was never set, as after a
    // recovery.
    const auto undoBack = gsl::finally([&undoOff] {
        if (undoOff)
            undoOff->disableUndoRecording(false);
    });
    if (request.openFlags & CKrOpenDocumentRequest::kRecover) {
        RecoverInto(target, path, request, password);
    } else {
        LoadInto(target, path, codePage, request, password);
        // LoadInto has switched recording off on this very database; remembering it here is what
        // lets undoBack switch it on again.
        undoOff = target->GetDatabase();
    }
    CKrDatabase* database = target->GetKrDatabase();
    // Null after a load that gave nothing or a recovery that failed; the recovery has already
    // arranged its own alert.
    if (!database)
        return nullptr;
    // Must come before the change marks are cleared below, or a newly opened drawing would count
    // as modified because of the conversion.
    if (forceColorDependentPlotStyles()) {
        logOpen("bForceOpenWithCtbPrintMode true started.");
        if (!odDbGetPSTYLEMODE(database))
            MakePlotStylesColorDependent(database);
        logOpen("bForceOpenWithCtbPrintMode true finished.");
    }
    if (!(KrDocumentsSdiMode() && m_active)) {
        logOpen("fdi mode started.");
        FireDocumentCreated(target);
        // Asked again because the load and the reactors may have changed it since OpenDocument
        // tested it. The created notice goes out before the switch, so listeners know the document
        // before it becomes active.
        if (m_activationAllowed && target != m_active)
            SwitchTo(target);
        // Comes after the notice and the switch, so that whatever these changed in the drawing is
        // neither undoable nor a reason to ask for saving.
        database->clearUndo();
        database->setDBMOD(0);
        logOpen("fdi mode finished.");
    }
    if (!isCloud(database)) {
        logOpen("CheckAndReportXrefFileNotFound starting...");
        CheckAndReportXrefFileNotFound(database);
        logOpen("CheckAndReportXrefFileNotFound finished.");
    }
    logOpen("finished.");
    return target;
}

// Returns without attaching anything when the loader gives neither a database nor an error;
// OpenDocumentEnd notices the missing database. A cached database is used as it is, without the
// code page or the password.
void CKrDocumentManagerImpl::LoadInto(CKrDocumentImpl* target, const CKrString& path, const OdCodePageId* codePage,
                                      const CKrOpenDocumentRequest& request, const OdString& password)
{
    logOpen("non eOpenRecover mode.");
    CKrDatabasePtr database;
    if (OdDbDatabasePtr cached = GetDbCache()->Find(path)) {
        auto* own = dynamic_cast<CKrDatabase*>(cached.get());
        // Thrown before Remove, so an entry of the wrong class stays in the cache. A fitting one
        // is held by the local pointers before the cache gives it up, and from then on belongs to
        // this open.
        if (!own)
            throw OdError_NotThatKindOfClass(cached->isA(), CKrDatabase::desc());
        database = CKrDatabasePtr(own);
        GetDbCache()->Remove(path);
    } else {
        const QString name = QFileInfo(path).fileName();
        logOpen("loading file...");
        // Carries an OdError out of the task: it is caught inside, kept, and thrown again once the
        // task has ended. The lambda works on locals by reference, and database and kept are read
        // right after the call, so the task must be finished when RunInlineTask returns.
        OdError kept(eOk);
        KrThreadUtils::RunInlineTask(
            [&] {
                KrThreadUtils::Task::UpdateStaticProgressor(
                    [](KrProgressorUtils::Progressor& progressor) { progressor.BeginNestedRange(20); });
                try {
                    database = CKrDatabase::LoadFile(path, codePage, password);
                } catch (const OdError& error) {
                    kept = error;
                }
            },
            CKrString(QCoreApplication::translate("CKrDatabase", "Opening:") + QLatin1Char(' ') + name),
            CKrString(QCoreApplication::translate("CKrDatabase", "Loading...")), 2, CKrString(), 0, true, false);
        logOpen("file has been loaded.");
        if (kept.code() != eOk)
            throw kept;
    }
    if (!database)
        return;
    logOpen("attaching to database...");
    CKrFileData* data = database->GetFileData();
    if (request.openFlags & CKrOpenDocumentRequest::kReadOnly) {
        logOpen("setting read only mode...");
        if (data)
            data->SetReadOnly(true);
        database->LockFile(false);
        logOpen("read only mode is set.");
    }
    if (request.cloudStorage) {
        logOpen("setting cloud storage data...");
        if (data)
            data->SetCloudData({{QStringLiteral("placeholder"), QStringLiteral("placeholder")}});
        logOpen("cloud storage data is set.");
    }
    logOpen("attaching document to database...");
    // Switched off before AttachDatabase so that what attaching does is not recorded for undo.
    // OpenDocumentEnd switches it on again; another caller of LoadInto would have to do the same.
    database->disableUndoRecording(true);
    target->AttachDatabase(database);
    if (!request.cloudStorage) {
        logOpen("checking xref...");
        CheckAndReportXrefFileNotFound(database.get());
    }
    logOpen("attached to database.");
}

// Attaches a database only on success. Failures inside the try block end in one alert and a normal
// return; a recovered database of a foreign class is thrown to the caller.
void CKrDocumentManagerImpl::RecoverInto(CKrDocumentImpl* target, const CKrString& path,
                                         const CKrOpenDocumentRequest& request, const OdString& password)
{
    logOpen("eOpenRecover mode.");
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = KrDocumentsHost();
    OdDbDatabasePtr database;
    bool told = false;
    // Several places may report the same failure, and the first one wins. When recoverFile throws,
    // the catch below tells its description and the later null test calls this again without
    // effect.
    const auto failed = [&told](const QString& why = QString()) {
        if (!told)
            recoveryFailed(why);
        told = true;
    };
    // A named pipe, a device or a socket is never read: refused at once.
    const QString special = odNotRegularFileText(path);
    if (!special.isEmpty()) {
        logStep(QStringLiteral("CKrDocumentManagerImpl::OpenDocument refused: %1").arg(special));
        failed(special);
        return;
    }
    // Gathers name, type, version and read-only state while there is no database yet; they are
    // copied into the recovered database's own file data at the end.
    const CKrFileDataPtr data = CKrFileData::Create();
    try {
        data->SetFileName(path);
        if (request.openFlags & CKrOpenDocumentRequest::kReadOnly) {
            data->SetReadOnly(true);
            data->Unlock();
        }
        QString kind = QFileInfo(path).suffix().toLower();
        bool sniffed = false;
        // A known suffix is believed without reading the file. For "plan.bak" the contents decide;
        // if they tell nothing, kind keeps the suffix, which is how "dae" reaches its branch
        // below.
        if (!IsDrawingExtension(kind)) {
            CKrString found;
            if (SniffFileKind(path, found)) {
                kind = found;
                sniffed = true;
            }
        }
        const CKrResources& resources = KrResourcesOrDefault();
        // Drops the leading dot of the extension, since kind comes from QFileInfo::suffix, which
        // has none.
        const QString native = QString(resources.legacyFormatExtension()).mid(1);
        if (kind == QLatin1String("dwg") || kind == QLatin1String("dxf") || kind == QLatin1String("dwt") ||
            kind == QLatin1String("dws")) {
            // A dwt template is recorded as kDwg; only dxf and dws keep a type of their own.
            data->SetFileType(kind == QLatin1String("dxf")   ? CKrFileData::kDxf
                              : kind == QLatin1String("dws") ? CKrFileData::kDws
                                                             : CKrFileData::kDwg);
            OdRxSystemServices* system = odrxSystemServices();
            if (!system)
                throw OdError(eNullPtr, OdString("No system services open files"));
            const OdStreamBufPtr stream =
                system->createFile(OdString(path), Oda::kFileRead, Oda::kShareDenyNo, Oda::kOpenExisting);
            // audit is given a plain pointer to the report, and report, declared later, is
            // destroyed first. The device is therefore taken away on the normal path and in the
            // catch before the file can go.
            CKrAuditInfoOnlyToFile audit;
            std::unique_ptr<QFile> report;
            if (host && host->getAUDITCTL() != 0) {
                // A new report beside the drawing; an existing file of the
                // name is never emptied.
                QString failure;
                report = KrOpenAuditReport(path, failure);
                // A report that cannot be made only costs a message; the recovery goes on without
                // one.
                if (report)
                    audit.SetDevice(report.get());
                else if (services)
                    services->WriteMessage(CKrString(failure), target);
            }
            if (host) {
                try {
                    // The host services choose by the file's suffix; a file
                    // known by its contents only goes to the kit's recovery.
                    database = sniffed ? host->OdDbHostAppServices2::recoverFile(stream.get(), &audit, password)
                                       : host->recoverFile(stream.get(), &audit, password);
                } catch (...) {
                    audit.SetDevice(nullptr);
                    throw;
                }
            }
            if (!database)
                failed();
            audit.SetDevice(nullptr);
            report.reset();
            if (services) {
                services->PrintString(CKrString());
                services->WriteToCommandLine(CKrString(), target);
            }
            if (database)
                data->SetFileVersion(OdInt32(database->originalFileVersion()));
        } else {
            CKrFormatIO* modules = services ? services->GetFormatIO() : nullptr;
            if (resources.legacyFormatEnabled() && !native.isEmpty() &&
                kind.compare(native, Qt::CaseInsensitive) == 0) {
                data->SetFileType(CKrFileData::kQmz);
                // The version that is recorded unless ReadQmzFile sets another.
                OdInt32 version = 14;
                database = modules ? modules->ReadQmzFile(path, version) : OdDbDatabasePtr();
                data->SetQmzVersion(version);
            } else if (kind == QLatin1String("shp")) {
                // A shape file stays one (saving writes it back as such).
                data->SetFileType(CKrFileData::kShp);
                database = modules ? modules->ReadShpFile(path) : OdDbDatabasePtr();
            } else if (host && (OdUInt32(host->getDEBUGMODE2()) & 0x1u) && kind == QLatin1String("dae")) {
                data->SetFileType(CKrFileData::kCollada);
                database = modules ? modules->ReadColladaFile(path) : OdDbDatabasePtr();
            }
        }
    } catch (const OdError& error) {
        // Drops a database obtained before the error, for instance when reading its version threw,
        // so that the null test below ends the recovery.
        database.release();
        failed(error.description());
    }
    // A kind that nothing recovers fails the same way.
    if (!database) {
        failed();
        return;
    }
    auto* own = dynamic_cast<CKrDatabase*>(database.get());
    if (!own)
        throw OdError_NotThatKindOfClass(database->isA(), CKrDatabase::desc());
    // Ends the reading from the file before the document takes the database over; the stream was a
    // local of the try block.
    database->closeInput();
    if (CKrFileData* ownData = own->GetFileData())
        ownData->CopyFrom(*data);
    target->AttachDatabase(CKrDatabasePtr(own));
    CheckAndReportXrefFileNotFound(own);
}

void CKrDocumentManagerImpl::MakePlotStylesColorDependent(CKrDatabase* database)
{
    // The kit keeps no plot style table of a layout and no plot style name
    // of an entity (drawing files' named plot styles are not read): the
    // drawing's plot-style mode is all there is to convert.
    odDbSetPSTYLEMODE(database, true);
}
