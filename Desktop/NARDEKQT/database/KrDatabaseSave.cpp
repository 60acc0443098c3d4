// Saving a drawing: written to a temporary file beside the target, the old
// file kept as the backup, the new one renamed over the target in one
// step, so that the target always holds a whole drawing, the old or the
// new one.
#include "KrDatabaseImpl.h"
#include "KrActiveDocument.h"
#include "KrEditor.h"
#include "KrFileBuf.h"
#include "KrFileData.h"
#include "KrFormatIO.h"
#include "KrHostAppServices.h"
#include "KrKitExtensions.h"
#include "KrLayErpHandler.h"
#include "KrLogger.h"
#include "KrObjectAnnotationContext.h"
#include "KrProfileManager.h"
#include "KrRefEditHistory.h"
#include "KrSaveLog.h"
#include "KrSettings.h"
#include "KrSystemServices.h"
#include "KrThreadUtils.h"
#include "KrTimer.h"
#include "KrUtils.h"
#include "OdDbDictionary.h"
#include "OdDbField.h"
#include "OdDbSummaryInfo.h"
#include "OdDxfCodec.h"
#include "OdDbSymbolTables.h"
#include "OdSysVarDict.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {
// The view that shows the drawing now goes into what the file keeps of it:
// the header's view centre and height, and, while model space is shown, the
// centre and height of the active viewport record, which a reader of the
// file opens the drawing on. Nothing changes without a shown view.
void storeShownView(CKrDatabaseImpl* database)
{
    const OdDbShownViewQuery query = odDbShownViewQuery();
    OdDbShownView shown;
    if (!query || !query(database, shown) || !(shown.height > 0.0))
        return;
    database->initHeaderVar(OdString("VIEWCTR"), OdResBuf::newRb(10, OdGePoint2d(shown.center.x, shown.center.y)).get());
    database->initHeaderVar(OdString("VIEWSIZE"), OdResBuf::newRb(40, shown.height).get());
    if (!database->getTILEMODE())
        return;
    const OdDbObjectId tableId = database->getViewportTableId();
    OdDbObjectPtr table;
    if (tableId.isNull() || tableId.openObject(table, OdDb::kForRead) != eOk)
        return;
    const auto* vports = OdDbSymbolTable::cast(table.get());
    const OdDbObjectId id = vports ? vports->getAt(OdString("*Active")) : OdDbObjectId();
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, OdDb::kForWrite) != eOk)
        return;
    if (auto* vport = OdDbViewportTableRecord::cast(object.get())) {
        // The record's centre is taken from its target point.
        const OdGePoint3d target = vport->target();
        vport->setCenterPoint(OdGePoint2d(shown.center.x - target.x, shown.center.y - target.y));
        vport->setHeight(shown.height);
    }
}
} // namespace

namespace {
Q_LOGGING_CATEGORY(lcDatabaseSave, "velmc.database.save")

// The file type under which a drawing is saved as DWF (its module writes it).
constexpr OdInt32 kDwfSaveType = 4;

void saveLog(const char* step)
{
    KrSaveLog::Write(CKrString(QStringLiteral("CKrDatabaseImpl::SaveFile - ") + QLatin1String(step)));
}

// The backup folder of the fixed profile's settings; empty when none is set
// or there is no profile. Read as a path, so that a folder the store keeps
// under a path macro (the temporary or documents folder) is found.
QString backupFolderSetting()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return {};
    try {
        CKrProfile* fixed = services->GetProfileManager().GetFixedProfile();
        if (!fixed)
            return {};
        return fixed->GetSettings().GetStringValue(CKrString(QStringLiteral("SETBACKUPFOLDER")),
                                                   CKrString(QStringLiteral("setbackupfolder")));
    } catch (const OdError&) {
        return {};
    }
}

// Brings the drawing's fields up to date for a save: every field of the
// field list that is not erased evaluates its child fields in the save
// context. A field that fails is logged; the others still evaluate.
void evaluateFieldsForSave(OdDbDatabase* db)
{
    OdDbObjectPtr object;
    if (db->getNamedObjectsDictionaryId().openObject(object) != eOk)
        return;
    const OdDbDictionaryPtr root(object);
    if (!root || root->getAt(OdString("ACAD_FIELDLIST")).openObject(object) != eOk)
        return;
    const OdDbFieldListPtr list(object);
    if (!list)
        return;
    for (unsigned i = 0; i < list->entryCount(); ++i) {
        const OdDbObjectId id = list->getAt(i);
        if (id.isNull() || id.isErased())
            continue;
        try {
            const OdDbFieldPtr field = OdDbFieldPtr::checked(id.openObject(OdDb::kForWrite).get());
            for (int c = 0; c < field->childCount(); ++c)
                field->getChild(c, OdDb::kForWrite)->evaluate(OdDbField::kOnSave, nullptr, nullptr, nullptr);
        } catch (const OdError& e) {
            qCWarning(lcDatabaseSave).noquote() << "A field was not evaluated for the save:" << QString(e.description());
        }
    }
}

// Writes the file's data and its folder entry through to the disk.
void syncToDisk(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Puts `from` in the place of `to` in one step (an existing `to` is
// replaced, never removed first).
bool replaceFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Makes `backup` a copy of `source` (a second name of the same file where
// the file system allows it), replacing an older backup only once the new
// one is complete.
bool makeBackup(const QString& source, const QString& backup)
{
    const QString staging = backup + QStringLiteral(".new");
    QFile::remove(staging);
    const bool made = ::link(QFile::encodeName(source).constData(), QFile::encodeName(staging).constData()) == 0 ||
                      QFile::copy(source, staging);
    if (!made)
        return false;
    if (!replaceFile(staging, backup)) {
        QFile::remove(staging);
        return false;
    }
    return true;
}
} // namespace

void CKrDatabaseImpl::ShowFileInUseMessage(const CKrString& path)
{
    const CKrString text(QCoreApplication::translate(
                             "CKrDatabaseImpl",
                             "%1\nexists and is open for editing in another session or by another user and cannot be replaced.")
                             .arg(QDir::toNativeSeparators(path)));
    qCWarning(lcDatabaseSave).noquote() << text;
}

CKrString CKrDatabaseImpl::GetBackupFilePath(const CKrString& defaultPath, const CKrFileData& saveData)
{
    const QString folder = backupFolderSetting();
    if (folder.isEmpty())
        return defaultPath;
    // Drawings of one name in different folders keep backups of their own.
    const QString source = QFileInfo(saveData.GetFileName()).absoluteFilePath();
    const QString tag =
        QString::fromLatin1(QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    const QString candidate = QDir::toNativeSeparators(folder + QLatin1Char('/') +
                                                       QFileInfo(saveData.GetFileName()).completeBaseName() +
                                                       QLatin1Char('.') + tag + QStringLiteral(".bak"));
    QFile probe(candidate);
    const bool existed = probe.exists();
    if (!probe.open(QIODevice::Append | QIODevice::Text))
        return defaultPath;
    probe.close();
    if (!existed)
        probe.remove();
    return CKrString(candidate);
}

bool CKrDatabaseImpl::SaveFile(const CKrFileData* target, bool noBackup)
{
    const CKrIncrementalTimerHelper timer(CKrString(QStringLiteral("CKrDatabaseImpl::SaveFile")), true, true, false);
    saveLog("Begin");
    QElapsedTimer clock;
    clock.start();
    QString failure; // why the drawing was not saved
    // The one system-log record of the save: the file with its version, the
    // number of objects and the time taken, or why it was not saved.
    const auto record = [&](const QString& path, bool saved, OdInt32 version) {
        QString text;
        if (saved) {
            const char* name = odDxfVersionName(OdDb::DwgVersion(version));
            text = QStringLiteral("Saved drawing \"%1\": version %2, %3 objects, %4 ms")
                       .arg(path, name && *name ? QString::fromLatin1(name) : QString::number(version))
                       .arg(objectIds().size())
                       .arg(clock.elapsed());
        } else {
            text = QStringLiteral("Drawing not saved to \"%1\": %2 (%3 ms)")
                       .arg(path, failure.isEmpty() ? QStringLiteral("the save failed") : failure)
                       .arg(clock.elapsed());
        }
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "CKrDatabaseImpl::SaveFile", 0, 0, text);
        m_lastSaveFailure = saved ? CKrString()
                                  : CKrString(failure.isEmpty() ? QStringLiteral("the save failed") : failure);
    };

    if (m_fileData->IsReadOnly()) {
        saveLog("read only handle begin");
        failure = QStringLiteral("the drawing is read-only");
        if (!target) {
            record(m_fileData->GetFileName(), false, 0);
            return false;
        }
        const auto same = [](const QString& a, const QString& b) {
            return QDir::toNativeSeparators(QDir::cleanPath(a)) == QDir::toNativeSeparators(QDir::cleanPath(b));
        };
        if (same(m_fileData->GetFileName(), target->GetFileName())) {
            record(target->GetFileName(), false, 0);
            return false;
        }
        failure.clear();
        m_fileData->SetReadOnly(false);
        saveLog("read only handle end");
    }

    const CKrFileDataPtr saveData = CKrFileData::Create();
    if (target) {
        // Fields evaluate against the new file: the drawing names it while
        // they do, and gets its own file back on every way out.
        const CKrFileDataPtr kept = CKrFileData::Create();
        kept->CopyFrom(*m_fileData);
        const OdString keptName = OdDbDatabase::getFilename();
        struct Restore
        {
            CKrDatabaseImpl* db;
            const CKrFileDataPtr& kept;
            const OdString& keptName;
            ~Restore()
            {
                db->m_fileData->CopyFrom(*kept);
                db->setFilename(keptName);
            }
        } restore{this, kept, keptName};
        m_fileData->CopyFrom(*target);
        setFilename(OdString(target->GetFileName()));
        evaluateFieldsForSave(this);
        saveData->CopyFrom(*m_fileData);
    } else {
        saveData->CopyFrom(*m_fileData);
    }
    const QString path = saveData->GetFileName();
    KrSaveLog::Write(CKrString(QStringLiteral("CKrDatabaseImpl::SaveFile - ") + path));

    saveLog("locking begin");
    const bool wasLocked = m_fileData->IsLocked();
    if (wasLocked)
        m_fileData->Unlock();
    bool result = false;
    if (saveData->IsInUse()) {
        if (wasLocked)
            m_fileData->Lock();
        ShowFileInUseMessage(CKrString(path));
        failure = QStringLiteral("the file is in use");
        record(path, false, 0);
        return false;
    }
    saveData->Lock();
    saveLog("locking end");

    const QFileInfo targetInfo(path);
    const QString folder =
        targetInfo.canonicalPath().isEmpty() ? targetInfo.absolutePath() : targetInfo.canonicalPath();
    const QString defaultBackup =
        QDir::toNativeSeparators(folder + QLatin1Char('/') + targetInfo.completeBaseName() + QStringLiteral(".bak"));
    const QString backupPath = GetBackupFilePath(CKrString(defaultBackup), *saveData);
    const QString tempPath = CKrFileData::SaveTemporaryPath(CKrString(path));

    saveLog("remove temp file");
    if (QFileInfo::exists(tempPath))
        QFile::remove(tempPath);

    const OdInt32 fileType = saveData->GetFileType();
    const bool dwgLike = fileType == 0 || fileType == 5 || fileType == 7 || (fileType >= 12 && fileType <= 18);
    const bool kitWriter = dwgLike || fileType == 1 || fileType == 2;

    saveLog("check veto - begin");
    OdEditorPtr editorObject = odedEditor();
    CKrEditor* editor = editorObject ? dynamic_cast<CKrEditor*>(editorObject.get()) : nullptr;
    if (editor)
        editor->AllowVeto();
    saveLog("check veto - end");

    CKrObjectAnnotationContext::ValidateAndFixANNOTATIVEDWG(this);

    // The kit writes a version below R12 (none recorded) as its newest, and
    // one that it reads but does not write (R13, R14) as the oldest newer
    // one it writes: the save data names what is written.
    if (kitWriter) {
        const OdInt32 asked = saveData->GetFileVersion();
        saveData->SetFileVersion(asked < OdDb::kDHL_1009 ? OdInt32(OdDb::kDHL_1032)
                                                         : OdInt32(odDxfSaveVersionFor(OdDb::DwgVersion(asked))));
    }
    const OdInt32 typeVersion = kitWriter ? saveData->GetFileVersion()
                                : fileType == CKrFileData::kQmz ? saveData->GetQmzVersion()
                                                                : OdInt32(0);
    const auto beginEvents = [&] {
        saveLog("fire_beginSaveEx");
        if (editor)
            editor->fire_beginSaveEx(this, OdString(path), fileType, typeVersion);
        saveLog("fire_beginSave");
        if (editorObject)
            CKrDbCoreExtension::StaticExecuteInMainThread(
                [&] { editorObject->fire_beginSave(this, OdString(path)); });
        saveLog("fire end");
    };
    // On the GUI thread; here when it takes no more work (closing down).
    if (!KrThreadUtils::Task::StaticExecuteInMainThread(beginEvents, true, false))
        beginEvents();

    // Items that take part in saves are told before and, on every way out,
    // after it.
    struct SaveItems
    {
        OdDbDatabase* db = nullptr;
        ~SaveItems()
        {
            if (db)
                CKrLayErpHandler::onEndSave(db);
        }
    } saveItems;
    if (!CKrLayErpHandler::GetFirstItemName(this).isEmpty()) {
        CKrLayErpHandler::onBeginSave(this);
        saveItems.db = this;
    }

    OdInt32 writtenVersion = 0;
    if (editor && editor->IsVeto()) {
        saveLog("OdDbDatabase::writeFile - pEditor->IsVeto()");
        failure = QStringLiteral("a reactor vetoed the save");
    } else {
        if (kitWriter) {
            try {
                saveLog("pFile->open - Begin");
                const bool preview = dwgLike && KrReadVariableNumber("RASTERPREVIEW", 0) != 0;
                const OdInt32 version = saveData->GetFileVersion();
                const int precision = KrReadVariableNumber("DXFPREC", 16);
                {
                    CKrFileBufPtr file = CKrFileBuf::createObject();
                    if (!file->Open(CKrString(tempPath), Oda::kFileRead | Oda::kFileWrite, Oda::kCreateAlways,
                                    Oda::kShareDenyNo)) {
                        saveLog("pFile->open - Exception");
                        throw OdError(eFileAccessErr, OdString("Cannot create %1").arg(tempPath));
                    }
                    saveLog("pFile->open - OK");
                    // The kit's core hook names the target and says that a
                    // save runs while the drawing is written; both get their
                    // former values back on every way out.
                    struct SaveTargetScope
                    {
                        CKrDbCoreExtension* core;
                        OdString name;
                        bool saving = false;
                        SaveTargetScope(CKrDbCoreExtension* c, const OdString& target) : core(c)
                        {
                            if (!core)
                                return;
                            name = core->SaveTargetFileName();
                            saving = core->SaveInProgressFlag();
                            core->SaveTargetFileName() = target;
                            core->SaveInProgressFlag() = true;
                        }
                        ~SaveTargetScope()
                        {
                            if (!core)
                                return;
                            core->SaveTargetFileName() = name;
                            core->SaveInProgressFlag() = saving;
                        }
                    } saveTarget(GetKrDbCoreExtension(), OdString(path));
                    saveLog("put info to dwg");
                    // The file keeps the user timer as the time it has run;
                    // the drawing counts it from its start, which comes back
                    // once the file is written.
                    struct UserTimerForFile
                    {
                        CKrDatabaseImpl* db;
                        const OdDbDate start = db->OdDbDatabase::getTDUSRTIMER();
                        ~UserTimerForFile() { odDbSetTDUSRTIMER(db, start); }
                    } userTimer{this};
                    odDbSetTDUSRTIMER(this, getTDUSRTIMER());
                    {
                        // What the save notes in the drawing (who saved it,
                        // the editing time) is no edit of the user's: no
                        // undo step of its own, which an UNDO after the save
                        // would take back in place of the user's last edit.
                        struct UndoPaused
                        {
                            OdDbDatabase* db;
                            const bool wasOff = db->isUndoRecordingDisabled();
                            ~UndoPaused() { db->disableUndoRecording(wasOff); }
                        } paused{this};
                        disableUndoRecording(true);
                        const OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(this);
                        info->setLastSavedBy(OdString(CKrUtilsBase::getUserName()));
                        oddbPutSummaryInfo(info.get());
                        // The editing time is only known for the active
                        // drawing; another drawing keeps the time it has
                        // stored.
                        if (IsActiveDocumentDatabase())
                            SetTDINDWG(getTDINDWG());
                        storeShownView(this);
                    }
                    saveLog("OdDbDatabase::writeFile");
                    const OdDb::SaveType saveType = dwgLike ? OdDb::kDwg : OdDb::SaveType(fileType);
                    // An edit open in place or in the block editor is not
                    // saved: its working copies stay out of the file.
                    writeFile(file.get(), saveType, OdDb::DwgVersion(version), preview, precision,
                              KrGetObjectsLeftOutOfFile(this));
                }
                syncToDisk(tempPath);
                result = true;
                writtenVersion = version;
                saveLog("OdDbDatabase::writeFile - OK");
            } catch (const OdError& e) {
                saveLog("OdDbDatabase::writeFile - Exception");
                failure = e.description();
                result = false;
            }
        } else {
            // The format modules write the other kinds into the temporary
            // file; the Collada module writes only while DEBUGMODE2 bit 0 is
            // set, and a missing module writes nothing.
            CKrSystemServices* services = GetKrSystemServices();
            CKrFormatIO* modules = services ? services->GetFormatIO() : nullptr;
            const CKrString target(tempPath);
            bool known = true;
            if (!modules) {
                result = false;
            } else if (fileType == CKrFileData::kQmz) {
                result = modules->WriteQmzFile(OdDbDatabasePtr(this), target, saveData->GetQmzVersion());
            } else if (fileType == kDwfSaveType) {
                result = modules->WriteDwfFile(OdDbDatabasePtr(this), target);
            } else if (fileType == CKrFileData::kShp) {
                result = modules->WriteShpFile(OdDbDatabasePtr(this), target);
            } else if (fileType == CKrFileData::kCollada) {
                result = modules->WriteColladaFile(OdDbDatabasePtr(this), target);
            } else {
                known = false;
            }
            if (!known)
                failure = QStringLiteral("this build cannot write files of type %1").arg(fileType);
            else if (!result)
                failure = QStringLiteral("the format module did not write files of type %1").arg(fileType);
        }
    }

    saveData->Unlock();

    bool backupMade = false;
    if (result) {
        saveLog("Rename - Begin");
        result = false;
        if (!noBackup) {
            saveLog("Old file - Begin");
            if (QFileInfo(path).isFile()) {
                saveLog("Old file - Exists");
                backupMade = makeBackup(path, backupPath);
                saveLog(backupMade ? "Bak file - Created" : "Bak file - Not created");
            }
        }
        saveLog("Temp file - Begin");
        if (QFileInfo(tempPath).isFile()) {
            saveLog("Temp file - Exists");
            result = replaceFile(tempPath, path);
            if (result)
                syncToDisk(path);
            saveLog(result ? "New real file - Created" : "New real file - Not Created");
        }
        if (!result)
            failure = QStringLiteral("the written file could not take the drawing's place");
        if (result) {
            m_titled = true;
            // The backup in the backup folder replaces the one beside the
            // drawing.
            if (backupMade && backupPath != defaultBackup && QFileInfo::exists(defaultBackup))
                QFile::remove(defaultBackup);
        }
    }
    if (!result) {
        // The target was never moved: it still holds the old drawing. What
        // was written (possibly incomplete) goes.
        saveLog("Save failed - Begin");
        if (QFileInfo::exists(tempPath)) {
            saveLog("Temp file - Exists");
            saveLog(QFile::remove(tempPath) ? "Temp file - Removed" : "Temp file - Not removed");
        }
    }

    const auto endEvents = [&] {
        if (editorObject) {
            if (result) {
                saveLog("fire_saveComplete");
                CKrDbCoreExtension::StaticExecuteInMainThread(
                    [&] { editorObject->fire_saveComplete(this, OdString(path)); });
            } else {
                saveLog("fire_abortSave");
                CKrDbCoreExtension::StaticExecuteInMainThread([&] { editorObject->fire_abortSave(this); });
            }
        }
        saveLog("fire save end");
    };
    if (!KrThreadUtils::Task::StaticExecuteInMainThread(endEvents, true, false))
        endEvents();
    if (OdDbDatabase* told = std::exchange(saveItems.db, nullptr))
        CKrLayErpHandler::onEndSave(told);

    saveLog("reset read only");
    if (result && target) {
        m_fileData->CopyFrom(*saveData);
        m_fileData->SetReadOnly(!QFileInfo(path).isWritable());
    }
    if (wasLocked && !m_fileData->IsReadOnly())
        m_fileData->Lock();
    record(path, result, writtenVersion);
    saveLog("done");
    return result;
}
