// Reading drawings: the reader by extension, the repairs after a read, the
// messages of read errors, the recovery with its audit report, and the
// explicit recovery entry of the kit.
#include "KrAuditReport.h"
#include "KrApplicationPeers.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrEditor.h"
#include "KrEventHelperInfo.h"
#include "KrFileData.h"
#include "KrFormatIO.h"
#include "KrHostAppServicesImpl.h"
#include "KrHostProgressor.h"
#include "KrInterfaces.h"
#include "KrKitExtensions.h"
#include "KrLogger.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrResources.h"
#include "KrSaveLog.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrThreadUtils.h"
#include "KrTimer.h"
#include "OdDxfCodec.h"
#include "OdEditor.h"
#include "OdRxSystemServices.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>
#include <unistd.h>

namespace {
const QString kLogPrefix = QStringLiteral("CKrHostAppServicesImpl::readFile - ");

void saveLog(const QString& step)
{
    KrSaveLog::Write(CKrString(kLogPrefix + step));
}

QString tr(const char* text)
{
    return QCoreApplication::translate("CKrDatabase", text);
}

// The one system-log record of a drawing's read: opened or recovered with
// its version, its number of objects and the time taken, or refused with
// the reason.
void drawingRecord(const QString& fileName, const OdDbDatabasePtr& db, bool recovered, const QString& refusal,
                   const QElapsedTimer& clock)
{
    QString text;
    if (db) {
        const OdDb::DwgVersion version = db->originalFileVersion();
        const char* name = odDxfVersionName(version);
        text = QStringLiteral("%1 drawing \"%2\": version %3, %4 objects, %5 ms")
                   .arg(recovered ? QStringLiteral("Recovered") : QStringLiteral("Opened"), fileName,
                        name && *name ? QString::fromLatin1(name) : QString::number(int(version)))
                   .arg(db->objectIds().size())
                   .arg(clock.elapsed());
        // What the read mended, each repair with its line.
        QStringList repairs;
        for (const OdString& repair : db->readAudit())
            repairs << QString(repair);
        if (!repairs.isEmpty())
            text += QStringLiteral("; %1 repairs: %2").arg(repairs.size()).arg(repairs.join(QStringLiteral("; ")));
    } else {
        text = QStringLiteral("Refused drawing \"%1\": %2 (%3 ms)").arg(fileName, refusal).arg(clock.elapsed());
    }
    KR_LOG("vc-system-logfile", "vc_system_logfile.log", "CKrHostAppServicesImpl::readFile", 0, 0, text);
}

// Every message, question and notification of a read runs on the main
// thread, and the reading thread waits for it; the main thread keeps its
// event loop running while it waits for a load (KrThreadUtils::RunInlineTask).
void onMainThread(const std::function<void()>& f)
{
    if (GetKrDbCoreExtension())
        CKrDbCoreExtension::StaticExecuteInMainThread(f);
    else
        KrThreadUtils::Task::StaticExecuteInMainThread(f);
}

void writeMessage(const QString& text)
{
    onMainThread([&text] {
        if (CKrSystemServices* services = GetKrSystemServices())
            services->WriteMessage(CKrString(text), nullptr);
    });
}

int showAlert(const QString& text, const QString& caption, unsigned flags)
{
    int answer = 0;
    onMainThread([&] {
        if (CKrSystemServices* services = GetKrSystemServices())
            answer = services->ShowAlert(CKrString(text), CKrString(caption), flags);
    });
    return answer;
}

constexpr unsigned kAlertError = 16;
constexpr unsigned kAlertWarning = 48;
constexpr unsigned kAlertYesNoWarning = 52;
constexpr int kAnswerYes = 6;

// A call from an automation client or a running script gets the error
// itself; nobody is asked then.
bool errorsGoToCaller()
{
    if (CKrEventHelperInfo::Get().IsInsideCOM())
        return true;
    CKrScriptEngine* scripts = GetKrScriptEngine();
    return scripts && scripts->IsScriptActive();
}

// The open/save preference "TryRecovery"; true without profiles.
bool tryRecovery()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return true;
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        CKrPreferencesOpenSave* openSave = profile ? profile->GetPreferences().GetOpenSave() : nullptr;
        return !openSave || openSave->GetTryRecovery();
    } catch (const OdError&) {
        return true;
    }
}

CKrFormatIO* formatModules()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetFormatIO() : nullptr;
}

// Only the program's databases carry the record of their file.
CKrDatabase* programDatabase(const OdDbDatabasePtr& db)
{
    if (!db)
        return nullptr;
    auto* program = dynamic_cast<CKrDatabase*>(db.get());
    if (!program)
        throw OdError_NotThatKindOfClass(db->isA(), CKrDatabase::desc());
    return program;
}

bool canWrite(const QString& fileName)
{
    OdRxSystemServices* system = odrxSystemServices();
    return system ? system->accessFile(OdString(fileName), Oda::kFileWrite) : QFileInfo(fileName).isWritable();
}

// Records what was read into the database's own record of its file.
void recordFile(const OdDbDatabasePtr& db, CKrFileData& data, bool partial)
{
    data.SetFileVersion(OdInt32(db->originalFileVersion()));
    const bool writable = canWrite(data.GetFileName());
    data.SetReadOnly(!writable);
    if (!partial)
        db->closeInput();
    // Files have no share modes here, so nobody shares a file that could be
    // opened for writing: the write access follows from that alone.
    data.SetWriteAccess(writable);
    if (CKrFileData* own = programDatabase(db)->GetFileData())
        own->CopyFrom(data);
}

// Whether the drawing carries objects of the mechanical edition: its class
// list names an application of that edition.
bool KrIsMechanicalDrawing(const OdDbDatabase* db)
{
    const OdDxfGroupList& classes = db->dxfClassDefinitions();
    for (int i = 0; i < classes.size(); ++i)
        if (classes.code(i) == 3 && QString(classes.string(i)).contains(QLatin1String("Mechanical"), Qt::CaseInsensitive))
            return true;
    return false;
}

// The first bytes of every drawing the kit writes.
constexpr char kWrittenDrawingStart[] = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n";

// The temporary file that a save of the drawing left when it was cut short
// (the program ended while it wrote) goes when the drawing is opened again:
// only a file of the user, no link, that begins as the kit's drawings
// begin, and only while no other session holds the drawing (whose save may
// be running). The path removed, or empty.
QString removeStaleSaveTemporary(const QString& fileName)
{
    if (fileName.isEmpty())
        return QString();
    const QString temp = CKrFileData::SaveTemporaryPath(CKrString(fileName));
    const QFileInfo info(temp);
    if (info.isSymLink() || !info.isFile() || info.ownerId() != ::getuid())
        return QString();
    if (CKrFileData::Create(CKrString(fileName))->IsInUse())
        return QString();
    QFile file(temp);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray start = file.read(qint64(sizeof(kWrittenDrawingStart) - 1));
    file.close();
    if (!QByteArray(kWrittenDrawingStart).startsWith(start))
        return QString();
    return QFile::remove(temp) ? temp : QString();
}

// The repairs the read made, on the command line (the first ones, and how
// many more there are).
void tellRepairs(const QString& fileName, const OdDbDatabasePtr& db)
{
    const OdArray<OdString>& repairs = db->readAudit();
    if (repairs.isEmpty())
        return;
    constexpr int kShown = 10;
    QStringList lines;
    for (int i = 0; i < int(repairs.size()) && i < kShown; ++i)
        lines << QString(repairs[unsigned(i)]);
    if (int(repairs.size()) > kShown)
        lines << tr("... and %1 more").arg(int(repairs.size()) - kShown);
    writeMessage(tr("%1: %2 repairs while reading:\n%3").arg(fileName).arg(repairs.size()).arg(lines.join(QLatin1Char('\n'))));
}

bool hasControlCharacters(const QString& text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    return false;
}

// The state of one read, as the messages at its end decide on it.
struct ReadState
{
    bool needsRecovery = true;
    bool cancelled = false;
    bool ask = true;
    bool partial = false;
    bool done = false; // nothing further to read or recover (early end)
};
} // namespace

OdDbDatabasePtr CKrHostAppServicesImpl::readFile(OdStreamBuf* stream, bool allowCPConversion, bool /*partialLoad*/,
                                                 const OdString& /*password*/)
{
    if (!stream)
        throw OdError(eNullPtr, OdString("No stream to read a drawing from"));
    saveLog(QStringLiteral("Begin"));
    CKrIncrementalTimerHelper timer(CKrString(QStringLiteral("CKrHostAppServicesImpl::readFile")), true, true, false);
    QElapsedTimer clock;
    clock.start();
    QString refusal; // the reader's reason when nothing was read
    const QString fileName = stream->fileName();
    const OdStreamBufPtr keep(stream);

    onMainThread([&fileName] {
        if (OdRxEventPtr events = odrxEvent())
            events->fire_beginDwgOpen(OdString(fileName));
    });
    ReadState state;
    OdDbDatabasePtr db;
    // Every way out of the open, errors included, ends it: progress
    // stopped, the end notification and, for a cancelled open, the cancel
    // notification after it, so that reactors see each begin paired.
    struct EndOfOpen
    {
        CKrHostAppServicesImpl* host;
        const QString& fileName;
        const ReadState& state;
        ~EndOfOpen()
        {
            try {
                host->m_progressor->stop();
                onMainThread([this] {
                    if (OdRxEventPtr events = odrxEvent())
                        events->fire_endDwgOpen(OdString(fileName));
                    if (state.cancelled)
                        if (auto* editor = dynamic_cast<CKrEditor*>(odrxEvent().get()))
                            editor->fire_cancelDwgOpen(OdString(fileName));
                });
            } catch (...) {
                // The open is over either way; a failing reactor must not
                // replace the outcome of the read.
            }
        }
    } end{this, fileName, state};

    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    saveLog(fileName);
    // Drawings that the kit writes: a save of them may have been cut short.
    static const QStringList kWrittenSuffixes{QStringLiteral("DWG"), QStringLiteral("DWT"), QStringLiteral("DWS"),
                                              QStringLiteral("DXF")};
    if (kWrittenSuffixes.contains(suffix)) {
        const QString removed = removeStaleSaveTemporary(fileName);
        if (!removed.isEmpty()) {
            writeMessage(tr("The temporary file %1, which a save that did not end left, was removed.").arg(removed));
            KR_LOG("vc-system-logfile", "vc_system_logfile.log", "CKrHostAppServicesImpl::readFile", 0, 0,
                   QStringLiteral("Removed the temporary file \"%1\" of an interrupted save").arg(removed));
        }
    }
    // A lock that a session forced to end left beside the drawing blocks
    // nobody: it is taken over, and the history tells whose it was.
    const QString staleOwner = CKrFileData::TakeOverStaleLock(CKrString(fileName));
    if (!staleOwner.isEmpty()) {
        writeMessage(tr("The lock of %1 that process %2 left when it ended was taken over.").arg(fileName, staleOwner));
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "CKrHostAppServicesImpl::readFile", 0, 0,
               QStringLiteral("Took over the lock of \"%1\" left by process %2").arg(fileName, staleOwner));
    }
    const OdUInt32 debugMode = OdUInt32(getDEBUGMODE());
    state.partial = (debugMode & 0x4u) != 0;
    state.ask = (debugMode & 0x800000u) == 0;
    const bool dae = (OdUInt32(getDEBUGMODE2()) & 0x1u) != 0;
    const CKrResources& resources = KrResourcesOrDefault();
    const QString legacy = QString(resources.legacyFormatExtension()).toUpper();
    const CKrFileDataPtr data = CKrFileData::Create();
    data->SetFileName(CKrString(fileName));

    const auto is = [&extension](const char* e) { return extension.compare(QLatin1String(e), Qt::CaseInsensitive) == 0; };
    try {
        bool dwgRoad = false;
        if (is(".DWG") || is(".DWT")) {
            dwgRoad = true;
            if (is(".DWG"))
                saveLog(QStringLiteral("DWG - Begin"));
            db = OdDbHostAppServices2::readFile(stream, allowCPConversion, state.partial, OdString());
            if (is(".DWG"))
                saveLog(db ? QStringLiteral("DWG - Read") : QStringLiteral("DWG - Not read"));
        } else if (is(".DWS")) {
            data->SetFileType(CKrFileData::kDws);
            db = OdDbHostAppServices2::readFile(stream, allowCPConversion, state.partial, OdString());
        } else if (is(".DXF") || is(".SV$")) {
            // The program's autosave files are DXF drawings: opening one is
            // how a user gets the work it kept back.
            data->SetFileType(CKrFileData::kDxf);
            db = OdDbHostAppServices2::readFile(stream, allowCPConversion, state.partial, OdString());
            if (db)
                AdjustDxfTextAlignment(db.get());
        } else if (is(".DWF") || is(".SHP") || (dae && is(".DAE")) ||
                   (resources.legacyFormatEnabled() && (extension == legacy || is(".QCD")))) {
            CKrFormatIO* modules = formatModules();
            const CKrString path(fileName);
            if (is(".DWF")) {
                data->SetFileType(CKrFileData::kDwf);
                db = modules ? modules->ReadDwfFile(path) : OdDbDatabasePtr();
            } else if (is(".SHP")) {
                data->SetFileType(CKrFileData::kShp);
                db = modules ? modules->ReadShpFile(path) : OdDbDatabasePtr();
            } else if (is(".DAE")) {
                data->SetFileType(CKrFileData::kCollada);
                db = modules ? modules->ReadColladaFile(path) : OdDbDatabasePtr();
            } else {
                data->SetFileType(CKrFileData::kQmz);
                OdInt32 version = 14;
                db = modules ? modules->ReadQmzFile(path, version) : OdDbDatabasePtr();
                data->SetQmzVersion(version);
                // The current annotation scale is set again to itself, so
                // that what hangs on it is made afresh.
                if (db && db->hasHeaderVar(OdString("CANNOSCALE")))
                    db->setHeaderVar(OdString("CANNOSCALE"), db->headerVar(OdString("CANNOSCALE")).get());
            }
            if (!db) {
                // A module that reads nothing says so: the user hears of it
                // instead of an open that silently does nothing.
                writeMessage(tr("Unable to open file. Nothing could be read from \"%1\".").arg(fileName));
                refusal = QStringLiteral("the format module read nothing");
            }
        } else if (is(".DST")) {
            state.needsRecovery = false;
            state.cancelled = true;
            state.done = true;
            if (!fileName.isEmpty()) {
                if (hasControlCharacters(fileName)) {
                    // The name travels as an answer to a command; one with
                    // line breaks or other control characters is refused.
                    writeMessage(tr("The sheet set file name holds control characters; it is not opened."));
                    return OdDbDatabasePtr();
                }
                CKrSystemServices* services = GetKrSystemServices();
                if (!services || services->FindFile(CKrString(fileName), false, nullptr, 0).isEmpty())
                    return OdDbDatabasePtr();
                // The command and its one answer: the name is a string of its
                // own, handed to the command as it is, never typed text.
                OdResBufPtr chain = OdResBuf::newRb(kRtString, OdString("._SSMATTACHDST"));
                chain->setNext(OdResBuf::newRb(kRtString, OdString(fileName)));
                CKrDocument* active = nullptr;
                try {
                    active = services->GetDocumentManager().GetActiveDocument();
                } catch (const OdError&) {
                }
                if (active) {
                    CKrSystemServices::CKrExpressionParserData parser;
                    parser.setOption(1, 1);
                    // The name answers as typed, whatever it holds.
                    parser.SetLiteral(true);
                    services->SendStringToExecute(active, &parser, chain);
                } else if (CKrSheetSetInterface* sheets = GetKrSheetSetInterface()) {
                    sheets->Open(CKrString(fileName), true);
                }
            }
        } else {
            state.done = true;
            if (resources.isProduct(2) && fileName.endsWith(QLatin1String(".CATdrawing"), Qt::CaseInsensitive))
                return OdDbDatabasePtr();
            showAlert(tr("Cannot open selected file type:\n\"%1\"").arg(fileName), tr("Unsupported file type"),
                      kAlertWarning);
            drawingRecord(fileName, OdDbDatabasePtr(), false, QStringLiteral("unsupported file type"), clock);
            return OdDbDatabasePtr();
        }
        if (!state.done)
            state.needsRecovery = false;
        programDatabase(db);
        if (db) {
            if (dwgRoad)
                data->SetFileType(resources.featureMechanical() && KrIsMechanicalDrawing(db.get())
                                      ? CKrFileData::kMechanicalDwg
                                      : CKrFileData::kDwg);
            if (!CheckLayoutNames(db.get()))
                throw OdError(eInvalidDrawing);
            if (db->getCTABLESTYLE().isNull())
                EnsureCurrentTableStyle(db.get());
            FixActiveViewport(db.get());
            recordFile(db, *data, state.partial);
        }
    } catch (const OdError& error) {
        saveLog(QStringLiteral("Exception"));
        refusal = error.description();
        if (errorsGoToCaller()) {
            drawingRecord(fileName, OdDbDatabasePtr(), false, refusal, clock);
            throw;
        }
        db.release();
        const QString program = product();
        switch (error.code()) {
        case eInvalidDwgVersion:
            state.needsRecovery = false;
            showAlert(tr("This version of drawing file is not supported."), program, kAlertError);
            break;
        case eDwgFileIsEncrypted:
        case eDecryptionError:
            state.needsRecovery = false;
            showAlert(tr("Drawing file is password protected."), program, kAlertError);
            break;
        case eDwgNotRecoverable:
            state.needsRecovery = false;
            writeMessage(tr("Drawing file is not valid. %1").arg(QString(error.description())));
            break;
        case eFileOpenCancelled:
            state.needsRecovery = false;
            state.cancelled = true;
            break;
        default:
            state.needsRecovery = true;
            writeMessage(tr("Unable to open file. Error %1").arg(QString(error.description())));
            break;
        }
    } catch (...) {
        db.release();
        writeMessage(tr("Unable to open file. Please attempt File -> Recover..."));
        drawingRecord(fileName, OdDbDatabasePtr(), false, QStringLiteral("an unexpected error"), clock);
        throw;
    }
    const bool readAtOnce = bool(db);
    QString recoveryError; // why the recovery read nothing

    // Recovery.
    m_progressor->stop();
    if (!tryRecovery())
        state.needsRecovery = false;
    if (!db && state.needsRecovery) {
        if (state.ask) {
            const int answer = showAlert(tr("Drawing file requires recovery.\nDo you want to proceed?"),
                                         tr("Open Drawing"), kAlertYesNoWarning);
            state.needsRecovery = answer == kAnswerYes;
        }
        if (state.needsRecovery) {
            saveLog(QStringLiteral("Recover - Begin"));
            stream->seek(0, OdDb::kSeekFromStart);
            CKrAuditInfoOnlyToFile audit;
            std::unique_ptr<QFile> report;
            if (getAUDITCTL() != 0) {
                QString failure;
                report = KrOpenAuditReport(data->GetFileName(), failure);
                if (report)
                    audit.SetDevice(report.get());
                else
                    writeMessage(failure);
            }
            try {
                db = OdDbHostAppServices2::recoverFile(stream, &audit, OdString());
            } catch (const OdError& error) {
                db.release();
                recoveryError = error.description();
            }
            saveLog(db ? QStringLiteral("Recover - Read") : QStringLiteral("Recover - Not Read"));
            if (!db)
                refusal += recoveryError.isEmpty() ? QStringLiteral("; recovery failed")
                                                   : QStringLiteral("; recovery failed: ") + recoveryError;
            onMainThread([] {
                if (CKrSystemServices* services = GetKrSystemServices()) {
                    services->PrintString(CKrString());
                    services->WriteToCommandLine(CKrString(), nullptr);
                }
            });
            audit.SetDevice(nullptr);
            report.reset();
            if (db) {
                try {
                    recordFile(db, *data, state.partial);
                } catch (const OdError&) {
                    db.release();
                }
            }
        }
    }
    if (!db && state.needsRecovery) {
        // The reason names the line and what was expected there.
        const QString reason = recoveryError.isEmpty() ? QString() : QStringLiteral("\n\n") + recoveryError;
        if (state.ask)
            showAlert(tr("Unable to recover drawing file.\nDrawing file is not valid.") + reason, tr("Open Drawing"),
                      kAlertError);
        else if (!state.cancelled)
            showAlert(tr("Unable to open file.") + reason, tr("Open Drawing"), kAlertError);
    }
    if (db)
        tellRepairs(fileName, db);
    if (db || !state.done)
        drawingRecord(fileName, db, !readAtOnce, refusal.isEmpty() ? QStringLiteral("nothing was read") : refusal,
                      clock);
    if (db) {
        db->setMultiThreadedMode(OdDb::kMTRenderingAndLoading);
        watch(db);
    }
    return db;
}

OdDbDatabasePtr CKrHostAppServicesImpl::recoverFile(OdStreamBuf* stream, OdDbAuditInfo* audit,
                                                    const OdString& password)
{
    if (!stream)
        return OdDbDatabasePtr();
    const OdStreamBufPtr keep(stream);
    const QString fileName = stream->fileName();
    QElapsedTimer clock;
    clock.start();
    const CKrFileDataPtr data = CKrFileData::Create();
    data->SetFileName(CKrString(fileName));
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const CKrResources& resources = KrResourcesOrDefault();
    const QString legacy = QString(resources.legacyFormatExtension()).mid(1);
    OdDbDatabasePtr db;
    try {
        CKrFormatIO* modules = formatModules();
        if (suffix == QLatin1String("dwg") || suffix == QLatin1String("dwt") || suffix == QLatin1String("dws") ||
            suffix == QLatin1String("dxf")) {
            data->SetFileType(suffix == QLatin1String("dws")   ? CKrFileData::kDws
                              : suffix == QLatin1String("dxf") ? CKrFileData::kDxf
                                                               : CKrFileData::kDwg);
            db = OdDbHostAppServices2::recoverFile(stream, audit, password);
            if (db && data->GetFileType() == CKrFileData::kDwg && resources.featureMechanical() &&
                KrIsMechanicalDrawing(db.get()))
                data->SetFileType(CKrFileData::kMechanicalDwg);
        } else if (resources.legacyFormatEnabled() && !legacy.isEmpty() &&
                   suffix.compare(legacy, Qt::CaseInsensitive) == 0) {
            data->SetFileType(CKrFileData::kQmz);
            OdInt32 version = 14;
            db = modules ? modules->ReadQmzFile(CKrString(fileName), version) : OdDbDatabasePtr();
            data->SetQmzVersion(version);
        } else if (suffix == QLatin1String("shp")) {
            // A shape file stays one: saving writes it back as a shape file.
            data->SetFileType(CKrFileData::kShp);
            db = modules ? modules->ReadShpFile(CKrString(fileName)) : OdDbDatabasePtr();
        } else if ((OdUInt32(getDEBUGMODE2()) & 0x1u) && suffix == QLatin1String("dae")) {
            data->SetFileType(CKrFileData::kCollada);
            db = modules ? modules->ReadColladaFile(CKrString(fileName)) : OdDbDatabasePtr();
        }
        if (db) {
            db->closeInput();
            // The version of what was read, before anything asks for it.
            data->SetFileVersion(OdInt32(db->originalFileVersion()));
            if (CKrFileData* own = programDatabase(db)->GetFileData())
                own->CopyFrom(*data);
            if (data->GetFileVersion() < 22)
                db->setHeaderVar(OdString("PSTYLEMODE"),
                                 OdResBuf::newRb(kRtShort, OdInt16(getPSTYLEPOLICY() != 0 ? 1 : 0)).get());
            FixActiveViewport(db.get());
        }
    } catch (const OdError& error) {
        drawingRecord(fileName, OdDbDatabasePtr(), true,
                      QStringLiteral("recovery failed: %1").arg(QString(error.description())), clock);
        return OdDbDatabasePtr();
    }
    drawingRecord(fileName, db, true, QStringLiteral("recovery read nothing"), clock);
    return watch(db);
}
