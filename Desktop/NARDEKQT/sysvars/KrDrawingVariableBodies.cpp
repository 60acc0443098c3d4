// The value bodies of the drawing variables and of the application-wide
// variables that report the state of the documents.
#include "KrDrawingVariableBodies.h"
#include "KrDocumentManagerLookup.h"
#include "KrARXEngine.h"
#include "KrCommandToken.h"
#include "KrCommandsHistory.h"
#include "KrCustBlockUtils.h"
#include "KrDatabase.h"
#include "KrDatabaseVariableSet.h"
#include "KrDimBoundingBoxes.h"
#include "KrDisplayDevice.h"
#include "KrDocumentManager.h"
#include "KrDrawingQueries.h"
#include "KrFileData.h"
#include "KrHistoryStack.h"
#include "KrProfileManager.h"
#include "KrRefEditHistory.h"
#include "KrServices.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "KrVariableBodies.h"
#include "KrVariableBody.h"
#include "OdDbDictionary.h"
#include "OdEditor.h"
#include "OdError.h"
#include <QDir>
#include <QFileInfo>

namespace {
const OdString kDrawingArrowKeyNudge("ArrowKeyNudge");
const OdString kDrawingDimOffsetDictionary("DimOffsetDictionary");
const OdString kDrawingCenterLine("CENTERLINE");
const OdString kDrawingVariableDictionary("AcDbVariableDictionary");

// The document manager, or null without system services or before they
// have one.
CKrDocumentManager* drawingDocumentManager()
{
    return KrFindDocumentManager();
}

// The open document of the database, or null.
CKrDocument* drawingDocumentOf(const OdDbDatabase* database)
{
    CKrDocumentManager* manager = drawingDocumentManager();
    return manager && database ? manager->FindDocumentByDatabase(database) : nullptr;
}

CKrDocument* drawingActiveDocument()
{
    CKrDocumentManager* manager = drawingDocumentManager();
    return manager ? manager->GetActiveDocument() : nullptr;
}

// The file locations of the current profile, or null.
CKrSystemFiles* drawingCurrentSystemFiles()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        return profile ? profile->GetSystemFiles() : nullptr;
    } catch (const OdError&) {
        return nullptr;
    }
}

// The dictionary behind the id, or null when the id names no live object
// (none, or one erased by undo). Another kind of object throws.
OdDbDictionaryPtr drawingFindDictionary(const OdDbObjectId& id, OdDb::OpenMode mode)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, mode) != eOk)
        return OdDbDictionaryPtr();
    OdDbDictionaryPtr dictionary = OdDbDictionary::cast(object.get());
    if (!dictionary)
        throw OdError_NotThatKindOfClass(object->isA(), OdDbDictionary::desc());
    return dictionary;
}

OdDbDictionaryPtr drawingOpenDictionary(const OdDbObjectId& id, OdDb::OpenMode mode)
{
    OdDbObjectPtr object = id.openObject(mode);
    OdDbDictionaryPtr dictionary = OdDbDictionary::cast(object.get());
    if (!dictionary)
        throw OdError_NotThatKindOfClass(object->isA(), OdDbDictionary::desc());
    return dictionary;
}

// The sub-dictionary of the named-objects dictionary, open for write; made
// and added when missing.
OdDbDictionaryPtr drawingSubDictionaryForWrite(OdDbDatabase* database, const OdString& name)
{
    if (!database)
        throw OdError(eNullPtr, OdString("No drawing for dictionary %1").arg(name));
    // A drawing that the kit made without a named-objects dictionary gets
    // one, as every drawing read from a file has.
    // It belongs to the drawing's frame, not to the change: it is made
    // without an undo record.
    OdDbDxfFileState& state = database->dxfFileState();
    if (state.namedObjects.isNull()) {
        const bool wasDisabled = database->isUndoRecordingDisabled();
        database->disableUndoRecording(true);
        OdDbDictionaryPtr root = OdRxObjectImpl<OdDbDictionary>::createObject();
        state.namedObjects = database->addOdDbObject(root.get());
        state.objects.insert(state.objects.begin(), state.namedObjects);
        database->disableUndoRecording(wasDisabled);
    }
    OdDbDictionaryPtr named = drawingOpenDictionary(state.namedObjects, OdDb::kForWrite);
    // A sub-dictionary that undo took away is made again.
    if (OdDbDictionaryPtr sub = drawingFindDictionary(named->getAt(name), OdDb::kForWrite))
        return sub;
    OdDbDictionaryPtr made = OdRxObjectImpl<OdDbDictionary>::createObject();
    return drawingOpenDictionary(named->setAt(name, made.get()), OdDb::kForWrite);
}

template <class T>
void drawingSetVariableValue(OdDbDictionaryVar& variable, const T& value)
{
    if constexpr (std::is_same_v<T, OdString>)
        variable.setValue(value);
    else if constexpr (std::is_floating_point_v<T>)
        variable.setValue(double(value));
    else
        variable.setValue(int(value));
}

// Stores a new dictionary variable under the key; the entry it replaces is
// erased, so that the drawing keeps one variable per key.
template <class T>
void drawingStoreEntry(OdDbDictionary& dictionary, const OdString& key, const T& value)
{
    OdSmartPtr<OdDbDictionaryVar> entry = OdRxObjectImpl<OdDbDictionaryVar>::createObject();
    drawingSetVariableValue(*entry, value);
    const OdDbObjectId previous = dictionary.getAt(key);
    dictionary.setAt(key, entry.get());
    OdDbObjectPtr old;
    if (!previous.isNull() && previous.openObject(old, OdDb::kForWrite) == eOk)
        old->erase();
}

CKrDatabase* drawingProgramDatabase(OdDbDatabase* database)
{
    return dynamic_cast<CKrDatabase*>(database);
}

// The in-place edit history of the active drawing ("REFEDIT", or "BEDIT"),
// or null when there is no active drawing or it has none of that kind.
CKrRefEditHistoryBase* drawingActiveEditHistory(const char* name)
{
    CKrDocument* document = drawingActiveDocument();
    if (!document)
        return nullptr;
    const OdDbDatabasePtr database = document->GetDatabase();
    CKrDatabase* own = drawingProgramDatabase(database.get());
    CKrDatabaseHistory* history = own ? own->GetDatabaseHistory() : nullptr;
    if (!history)
        return nullptr;
    return dynamic_cast<CKrRefEditHistoryBase*>(history->GetHistory(CKrString(QString::fromLatin1(name))));
}

const char* drawingBlockEditHistoryName()
{
    return CKrCustBlockUtils::Get() ? "BEDIT" : "REFEDIT";
}

OdDbDatabase* drawingActiveDatabase()
{
    CKrDocument* document = drawingActiveDocument();
    return document ? document->GetDatabase().get() : nullptr;
}

// The editor's will-change and changed events around a change of an
// application-wide variable (the editor must be the kit's OdEditorImpl).
template <class Change>
void drawingToldAround(OdDbDatabase* database, const CKrString& name, Change change)
{
    const OdString text = name.toOdString();
    KrFireEditorSysVarEvent(database, text, true);
    change();
    KrFireEditorSysVarEvent(database, text, false);
}

// The editor must be the kit's before anything is told or changed.
void drawingCheckEditor()
{
    OdEditorPtr editor = odedEditor();
    if (editor && !OdEditorImpl::cast(editor.get()))
        throw OdError_NotThatKindOfClass(editor->isA(), OdEditorImpl::desc());
}
} // namespace

// --- values kept in the drawing's dictionaries ------------------------------

template <class T>
T CKrVariableImpl::ReadDictionaryValue(const OdString& dictionary, const OdString& key, const T& fallback,
                                       OdDbDatabase* database)
{
    T result = fallback;
    if (!database)
        return result;
    const OdDbDictionaryPtr named = drawingFindDictionary(database->getNamedObjectsDictionaryId(), OdDb::kForRead);
    const OdDbDictionaryPtr sub = named ? drawingFindDictionary(named->getAt(dictionary), OdDb::kForRead)
                                       : OdDbDictionaryPtr();
    if (!sub)
        return result;
    const OdDbObjectId entryId = sub->getAt(key);
    OdDbObjectPtr object;
    if (entryId.isNull() || entryId.openObject(object, OdDb::kForRead) != eOk)
        return result;
    // Anything but a dictionary variable under the key reads as no entry.
    const auto* entry = OdDbDictionaryVar::cast(object.get());
    if (!entry)
        return result;
    if constexpr (std::is_same_v<T, OdString>)
        result = entry->value();
    else
        entry->valueAs(result);
    return result;
}

template <class T>
bool CKrVariableImpl::WriteDictionaryValue(const OdString& dictionary, const OdString& key, const T& value,
                                           OdDbDatabase* database)
{
    OdDbDictionaryPtr sub = drawingSubDictionaryForWrite(database, dictionary);
    drawingStoreEntry(*sub, key, value);
    return true;
}

template <int N, class T>
bool CKrVariableImpl::WriteDictionaryValueWithUndo(const OdString& key, const T& value, OdDbDatabase* database,
                                                   CKrVariable<N, T>& variable)
{
    OdDbDictionaryPtr sub = drawingSubDictionaryForWrite(database, kDrawingVariableDictionary);
    KrFireEditorSysVarEvent(database, key, true);
    if constexpr (std::is_same_v<T, OdString>) {
        const OdString before = ReadDictionaryValue<OdString>(kDrawingVariableDictionary, key, variable.m_value, database);
        KrRecordValueUndo(database, OdInt16(N), CKrResBufVariant(before));
    } else {
        const int before = ReadDictionaryValue<int>(kDrawingVariableDictionary, key, int(variable.m_value), database);
        KrRecordValueUndo(database, OdInt16(N), CKrResBufVariant(OdInt16(before)));
    }
    drawingStoreEntry(*sub, key, value);
    KrFireEditorSysVarEvent(database, key, false);
    return true;
}

namespace {
// Getter and setter bodies of a variable kept in a dictionary: the getter
// reads the entry with the in-memory value as fallback; the setter refuses
// an invalid value (writing nothing) and otherwise writes the entry, with
// undo and the editor's events in "AcDbVariableDictionary".
template <int N, class T>
struct CKrDrawingDictionaryKept
{
    static const OdString& dictionary();

    static T get(CKrVariable<N, T>& variable, OdDbDatabase* database)
    {
        const OdString key = name();
        if constexpr (std::is_same_v<T, OdInt16>)
            return OdInt16(CKrVariableImpl::ReadDictionaryValue<int>(dictionary(), key, int(variable.m_value),
                                                                     database));
        else
            return CKrVariableImpl::ReadDictionaryValue<T>(dictionary(), key, variable.m_value, database);
    }

    static bool set(CKrVariable<N, T>& variable, const T& value, OdDbDatabase* database, const CKrString&,
                    bool valid)
    {
        if (!valid)
            return false;
        if (&dictionary() == &kDrawingVariableDictionary)
            return CKrVariableImpl::WriteDictionaryValueWithUndo<N, T>(name(), value, database, variable);
        return CKrVariableImpl::WriteDictionaryValue(dictionary(), name(), value, database);
    }

    static OdString name();
};

#define KR_DICTIONARY_KEPT(NAME, ID, TYPE, DICTIONARY)                                      \
    template <>                                                                             \
    const OdString& CKrDrawingDictionaryKept<ID, TYPE>::dictionary() { return DICTIONARY; }           \
    template <>                                                                             \
    OdString CKrDrawingDictionaryKept<ID, TYPE>::name() { return OdString(QStringLiteral(#NAME)); }
KR_DICTIONARY_KEPT(DIMRAILFIRSTOFFSET, 4114, double, kDrawingDimOffsetDictionary)
KR_DICTIONARY_KEPT(DIMRAILOFFSET, 4115, double, kDrawingDimOffsetDictionary)
KR_DICTIONARY_KEPT(DIMRAILANGLE, 4116, double, kDrawingDimOffsetDictionary)
KR_DICTIONARY_KEPT(DIMRAILSENABLED, 4117, OdInt16, kDrawingDimOffsetDictionary)
KR_DICTIONARY_KEPT(CLEXTENSION, 4118, double, kDrawingCenterLine)
KR_DICTIONARY_KEPT(NUDGEOFFSET, 4119, double, kDrawingArrowKeyNudge)
KR_DICTIONARY_KEPT(NUDGECONSTMULTIPLIER, 4120, double, kDrawingArrowKeyNudge)
KR_DICTIONARY_KEPT(NUDGEFACTOR, 4121, OdInt16, kDrawingArrowKeyNudge)
KR_DICTIONARY_KEPT(COMPARECOLORCLOUD, 4122, OdString, kDrawingVariableDictionary)
KR_DICTIONARY_KEPT(COMPAREFRONT, 4123, OdInt16, kDrawingVariableDictionary)
KR_DICTIONARY_KEPT(COMPAREHATCH, 4124, OdInt16, kDrawingVariableDictionary)
KR_DICTIONARY_KEPT(COMPARERCMARGIN, 4125, OdInt16, kDrawingVariableDictionary)
KR_DICTIONARY_KEPT(COMPARERCSHAPE, 4126, OdInt16, kDrawingVariableDictionary)
KR_DICTIONARY_KEPT(COMPARESHOW1, 4127, OdInt16, kDrawingVariableDictionary)
KR_DICTIONARY_KEPT(COMPARESHOW2, 4128, OdInt16, kDrawingVariableDictionary)
KR_DICTIONARY_KEPT(COMPARESHOWCOMMON, 4129, OdInt16, kDrawingVariableDictionary)
KR_DICTIONARY_KEPT(COMPARETEXT, 4130, OdInt16, kDrawingVariableDictionary)
KR_DICTIONARY_KEPT(COMPARETOLERANCE, 4131, OdInt16, kDrawingVariableDictionary)
KR_DICTIONARY_KEPT(ANNOMONITOR, 4132, OdInt16, kDrawingVariableDictionary)
#undef KR_DICTIONARY_KEPT

// Whether the drawing takes dimension rails when the kernel has no
// dimension-bounding-box service: the file record's flag (yes for a
// database without one).
bool drawingTakesDimensionRails(const OdDbDatabase* database)
{
    const CKrFileData* data = KrDatabaseFileData(database);
    return !data || data->HasDimensionRails();
}
} // namespace

// DIMRAILSENABLED: without the dimension-bounding-box service a drawing that
// takes no dimension rails reads 0 until it holds an entry. The entry of a
// drawing that takes them is made when the drawing is made or read
// (KrPrepareDrawingVariables), never by a read.
template <>
OdInt16 CKrVariableImpl::get<4117, OdInt16>(CKrVariable<4117, OdInt16>& variable, OdDbDatabase* database)
{
    const int fallback =
        GetKrDimBoundingBoxes() || drawingTakesDimensionRails(database) ? int(variable.m_value) : 0;
    return OdInt16(ReadDictionaryValue<int>(kDrawingDimOffsetDictionary, OdString("DIMRAILSENABLED"), fallback, database));
}

void KrPrepareDrawingVariables(OdDbDatabase* database)
{
    CKrDatabase* own = drawingProgramDatabase(database);
    if (!own || GetKrDimBoundingBoxes() || !drawingTakesDimensionRails(database))
        return;
    const OdString key("DIMRAILSENABLED");
    const OdDbDictionaryPtr named = drawingFindDictionary(database->getNamedObjectsDictionaryId(), OdDb::kForRead);
    const OdDbDictionaryPtr sub =
        named ? drawingFindDictionary(named->getAt(kDrawingDimOffsetDictionary), OdDb::kForRead) : OdDbDictionaryPtr();
    if (sub && sub->has(key))
        return;
    const OdInt16 value = own->getDIMRAILSENABLED();
    CKrVariableImpl::WriteDictionaryValue(kDrawingDimOffsetDictionary, key, int(value), database);
}

// --- command state and drawing file ------------------------------------------

template <>
OdInt16 CKrVariableImpl::get<4135, OdInt16>(CKrVariable<4135, OdInt16>&, OdDbDatabase* database)
{
    CKrDocument* document = drawingDocumentOf(database);
    if (!document)
        return 0;
    int bits = 0;
    CKrCommandContext* context = document->GetCommandContext();
    if (context && !context->IsEmpty()) {
        const int count = context->GetTokenCount();
        for (int i = 0; i < count; ++i) {
            const CKrCommandToken* token = context->GetTokenAt(i);
            if (token && token->GetCommand() && !token->IsLISPRegisteredCommand()) {
                bits |= 1;
                break;
            }
        }
        if (context->IsTransparentCommandActive())
            bits |= 2;
        if (document->IsScriptRunning())
            bits |= 4;
        if (CKrExecutionContext* active = CKrExecutionContext::GetActiveKrExecutionContext()) {
            if (context->IsLISPActive() && active->GetKind() == 1)
                bits |= 32;
            if (CKrARXEngine* engine = GetKrARXEngine(); engine && engine->IsActive())
                bits |= 64;
        }
    }
    if (KrIsModalDialogOpen())
        bits |= 8;
    return OdInt16(bits);
}

template <>
OdString CKrVariableImpl::get<4136, OdString>(CKrVariable<4136, OdString>&, OdDbDatabase* database)
{
    CKrDocument* document = drawingDocumentOf(database);
    CKrCommandContext* context = document ? document->GetCommandContext() : nullptr;
    return context ? context->GetCommandNames().toOdString() : OdString();
}

// The log file: the current profile's log folder, the native separator and
// "history.txt". Without a current profile (before the profiles are set up,
// or without system services) the empty text.
template <>
OdString CKrVariableImpl::get<4142, OdString>(CKrVariable<4142, OdString>&, OdDbDatabase*)
{
    CKrSystemFiles* files = drawingCurrentSystemFiles();
    return files ? KrLogFileNameFor(files->GetLogFilePath()) : OdString();
}

OdString KrLogFileNameFor(const QString& logFolder)
{
    QString name = logFolder;
    if (!name.endsWith(QDir::separator()))
        name += QDir::separator();
    return OdString(name + QStringLiteral("history.txt"));
}

template <>
OdInt16 CKrVariableImpl::get<4143, OdInt16>(CKrVariable<4143, OdInt16>&, OdDbDatabase* database)
{
    CKrDocument* document = drawingDocumentOf(database);
    if (!document)
        return 0;
    const OdDbDatabasePtr own = document->GetDatabase();
    const CKrFileData* data = KrDatabaseFileData(own.get());
    if (!data)
        return 0;
    return OdInt16(data->GetFileType() == CKrFileData::kQmz ? data->GetQmzVersion() : data->GetFileVersion());
}

template <>
OdString CKrVariableImpl::get<4145, OdString>(CKrVariable<4145, OdString>&, OdDbDatabase* database)
{
    CKrDocument* document = drawingDocumentOf(database);
    CKrCommandsHistory* history = document ? document->GetCommandsHistory() : nullptr;
    return history ? history->GetLastCommand(true).toOdString() : OdString();
}

namespace {
// The full path of the drawing's file: the file record's, else the name the
// kit keeps.
QString drawingFilePath(const OdDbDatabase* database)
{
    if (!database)
        return QString();
    if (const CKrFileData* data = KrDatabaseFileData(database))
        return data->GetFileName();
    return database->getFilename();
}
} // namespace

template <>
OdString CKrVariableImpl::get<4530, OdString>(CKrVariable<4530, OdString>&, OdDbDatabase* database)
{
    return OdString(QFileInfo(drawingFilePath(database)).fileName());
}

// The folder of a titled drawing's file, else the first drawing folder of
// the current profile; native separators and one trailing separator, or
// the empty text when neither folder exists.
template <>
OdString CKrVariableImpl::get<4531, OdString>(CKrVariable<4531, OdString>&, OdDbDatabase* database)
{
    CKrDatabase* own = drawingProgramDatabase(database);
    CKrSystemFiles* files = drawingCurrentSystemFiles();
    return KrDrawingPrefixFor(drawingFilePath(database), own && own->getDWGTITLED(),
                              files ? files->GetDrawingsPaths() : KrPathList());
}

OdString KrDrawingPrefixFor(const QString& drawingPath, bool titled, const KrPathList& drawingFolders)
{
    QString text;
    // The folder of a file that is no longer there does not count.
    const QFileInfo file(drawingPath);
    if (titled && !drawingPath.isEmpty() && file.exists())
        text = file.canonicalPath();
    // The entry names the folder itself (with or without a trailing
    // separator); empty when it does not exist.
    if (text.isEmpty() && !drawingFolders.empty() && !drawingFolders.front().isEmpty())
        text = QDir(drawingFolders.front()).canonicalPath();
    text = QDir::toNativeSeparators(text);
    if (!text.isEmpty() && !text.endsWith(QDir::separator()))
        text += QDir::separator();
    return OdString(text);
}

// --- undo, dialog status and viewport -----------------------------------------

// UNDOCTL shows the live undo state: bit 8 while an undo group is open,
// bit 1 while recording is on; the other bits are as stored.
template <>
OdInt16 CKrVariableImpl::get<4133, OdInt16>(CKrVariable<4133, OdInt16>& variable, OdDbDatabase* database)
{
    int value = variable.m_value;
    if (!database)
        return OdInt16(value);
    value = KrIsUndoBlockStarted(database) ? (value | 8) : (value & ~8);
    value = database->isUndoRecordingDisabled() ? (value & ~1) : (value | 1);
    return OdInt16(value);
}

// Bit 1 switches undo recording, before anything else; then the store path.
template <>
bool CKrVariableImpl::set<4133, OdInt16>(CKrVariable<4133, OdInt16>& variable, const OdInt16& value,
                                         OdDbDatabase* database, const CKrString& name, bool valid)
{
    if (database)
        database->disableUndoRecording((value & 1) == 0);
    return variable.Set(value, database, name, valid, &CKrDatabaseReactor::headerSysVar_UNDOCTL_WillChange,
                        &CKrDatabaseReactor::headerSysVar_UNDOCTL_Changed);
}

// DIASTAT 0 lets go of the command context's held object every time.
template <>
bool CKrVariableImpl::set<4137, OdInt16>(CKrVariable<4137, OdInt16>& variable, const OdInt16& value,
                                         OdDbDatabase* database, const CKrString& name, bool valid)
{
    const bool stored = variable.Set(value, database, name, valid,
                                     &CKrDatabaseReactor::headerSysVar_DIASTAT_WillChange,
                                     &CKrDatabaseReactor::headerSysVar_DIASTAT_Changed);
    if (value == 0) {
        CKrDocument* document = drawingDocumentOf(database);
        if (CKrCommandContext* context = document ? document->GetCommandContext() : nullptr)
            context->SetHeldObjectFlag(false);
    }
    return stored;
}

// CVPORT: in a paper layout of the active drawing a number that the display
// device does not know is invalid input; otherwise the kit's kept setter
// takes the value, or the store path without one.
template <>
bool CKrVariableImpl::set<4529, OdInt16>(CKrVariable<4529, OdInt16>& variable, const OdInt16& value,
                                         OdDbDatabase* database, const CKrString& name, bool valid)
{
    if (!KrIsModelLayoutActive(database)) {
        CKrDocument* active = drawingActiveDocument();
        CKrDisplayDeviceBase* device = active && active->GetDatabase().get() == database ? active->GetDevice() : nullptr;
        if (device && !device->isViewportNumberAdded(value))
            throw OdError(eInvalidInput);
    }
    const CKrSavedSdkSysVar* kit = KrSavedSdkSysVar(4529);
    if (kit && kit->setter) {
        const OdResBufPtr rb = CKrResBufVariant(value).GetResBuf();
        kit->setter(database, rb.get());
        return true;
    }
    return variable.Set(value, database, name, valid, &CKrDatabaseReactor::headerSysVar_CVPORT_WillChange,
                        &CKrDatabaseReactor::headerSysVar_CVPORT_Changed);
}

// --- document and in-place editing state (application-wide) ------------------

template <>
OdInt16 CKrVariableImpl::get<4449, OdInt16>(CKrVariable<4449, OdInt16>&, OdDbDatabase*)
{
    CKrDocumentManager* manager = drawingDocumentManager();
    if (!manager || manager->GetDocumentCount() == 0)
        return -1;
    CKrDocument* active = manager->GetActiveDocument();
    return active ? active->GetDocumentId() : OdInt16(-1);
}

// ACTDB: the document of that number becomes the active one, between the
// editor's events for its database; no document of that number is refused.
template <>
bool CKrVariableImpl::set<4449, OdInt16>(CKrVariable<4449, OdInt16>&, const OdInt16& value, OdDbDatabase*,
                                         const CKrString& name, bool)
{
    CKrDocumentManager* manager = drawingDocumentManager();
    if (!manager || manager->GetDocumentCount() == 0)
        return false;
    CKrDocument* found = manager->GetDocumentById(value);
    if (!found)
        return false;
    drawingCheckEditor();
    const OdDbDatabasePtr database = found->GetDatabase();
    drawingToldAround(database.get(), name, [&] { manager->SetActiveDocument(found); });
    return true;
}

// LASTPROMPT: the plain store without an undo record.
template <>
bool CKrVariableImpl::set<4459, OdString>(CKrVariable<4459, OdString>& variable, const OdString& value,
                                          OdDbDatabase*, const CKrString& name, bool valid)
{
    if (KrVariableValuesEqual(variable.m_value, value))
        return true;
    if (!valid)
        return false;
    drawingCheckEditor();
    drawingToldAround(drawingActiveDatabase(), name, [&] { variable.m_value = value; });
    return true;
}

namespace {
template <bool RefEdit>
OdString drawingEditName()
{
    CKrRefEditHistoryBase* history = drawingActiveEditHistory(RefEdit ? "REFEDIT" : drawingBlockEditHistoryName());
    if (!history)
        return OdString();
    return (RefEdit ? history->GetRefEditName() : history->GetBlockEditName()).toOdString();
}

template <bool RefEdit>
bool drawingSetEditName(const OdString& value, const CKrString& name)
{
    CKrRefEditHistoryBase* history = drawingActiveEditHistory(RefEdit ? "REFEDIT" : drawingBlockEditHistoryName());
    if (!history)
        return false;
    drawingCheckEditor();
    drawingToldAround(drawingActiveDatabase(), name, [&] {
        if (RefEdit)
            history->SetRefEditName(CKrString(value));
        else
            history->SetBlockEditName(CKrString(value));
    });
    return true;
}
} // namespace

template <>
OdString CKrVariableImpl::get<4473, OdString>(CKrVariable<4473, OdString>&, OdDbDatabase*)
{
    return drawingEditName<true>();
}

template <>
bool CKrVariableImpl::set<4473, OdString>(CKrVariable<4473, OdString>&, const OdString& value, OdDbDatabase*,
                                          const CKrString& name, bool)
{
    return drawingSetEditName<true>(value, name);
}

template <>
OdString CKrVariableImpl::get<4474, OdString>(CKrVariable<4474, OdString>&, OdDbDatabase*)
{
    return drawingEditName<false>();
}

template <>
bool CKrVariableImpl::set<4474, OdString>(CKrVariable<4474, OdString>&, const OdString& value, OdDbDatabase*,
                                          const CKrString& name, bool)
{
    return drawingSetEditName<false>(value, name);
}

// BLOCKEDITOR: 1 while the active drawing has a block open in the block
// editor (its block-edit name is set), else 0.
template <>
OdInt16 CKrVariableImpl::get<4450, OdInt16>(CKrVariable<4450, OdInt16>&, OdDbDatabase*)
{
    return drawingEditName<false>().isEmpty() ? 0 : 1;
}

// --- the slots ----------------------------------------------------------------

namespace {
template <bool Fill>
void drawingFillSlots()
{
#define KR_DICTIONARY_SLOT(ID, TYPE) \
    KrSetVariableBody<ID, TYPE>(Fill ? &CKrDrawingDictionaryKept<ID, TYPE>::get : nullptr, Fill ? &CKrDrawingDictionaryKept<ID, TYPE>::set : nullptr);
    KR_DICTIONARY_SLOT(4114, double)
    KR_DICTIONARY_SLOT(4115, double)
    KR_DICTIONARY_SLOT(4116, double)
    KR_DICTIONARY_SLOT(4118, double)
    KR_DICTIONARY_SLOT(4119, double)
    KR_DICTIONARY_SLOT(4120, double)
    KR_DICTIONARY_SLOT(4121, OdInt16)
    KR_DICTIONARY_SLOT(4122, OdString)
    KR_DICTIONARY_SLOT(4123, OdInt16)
    KR_DICTIONARY_SLOT(4124, OdInt16)
    KR_DICTIONARY_SLOT(4125, OdInt16)
    KR_DICTIONARY_SLOT(4126, OdInt16)
    KR_DICTIONARY_SLOT(4127, OdInt16)
    KR_DICTIONARY_SLOT(4128, OdInt16)
    KR_DICTIONARY_SLOT(4129, OdInt16)
    KR_DICTIONARY_SLOT(4130, OdInt16)
    KR_DICTIONARY_SLOT(4131, OdInt16)
    KR_DICTIONARY_SLOT(4132, OdInt16)
#undef KR_DICTIONARY_SLOT
    KrSetVariableBody<4117, OdInt16>(Fill ? &CKrVariableImpl::get<4117, OdInt16> : nullptr,
                                     Fill ? &CKrDrawingDictionaryKept<4117, OdInt16>::set : nullptr);
#define KR_GETTER_SLOT(ID, TYPE) KrSetVariableBody<ID, TYPE>(Fill ? &CKrVariableImpl::get<ID, TYPE> : nullptr, nullptr);
    KR_GETTER_SLOT(4135, OdInt16)
    KR_GETTER_SLOT(4136, OdString)
    KR_GETTER_SLOT(4142, OdString)
    KR_GETTER_SLOT(4143, OdInt16)
    KR_GETTER_SLOT(4145, OdString)
    KR_GETTER_SLOT(4530, OdString)
    KR_GETTER_SLOT(4531, OdString)
#undef KR_GETTER_SLOT
    KrSetVariableBody<4133, OdInt16>(Fill ? &CKrVariableImpl::get<4133, OdInt16> : nullptr,
                                     Fill ? &CKrVariableImpl::set<4133, OdInt16> : nullptr);
    KrSetVariableBody<4137, OdInt16>(nullptr, Fill ? &CKrVariableImpl::set<4137, OdInt16> : nullptr);
    KrSetVariableBody<4529, OdInt16>(nullptr, Fill ? &CKrVariableImpl::set<4529, OdInt16> : nullptr);
    // Application-wide: the host services consult these slots.
    KrSetVariableBody<4449, OdInt16>(Fill ? &CKrVariableImpl::get<4449, OdInt16> : nullptr,
                                     Fill ? &CKrVariableImpl::set<4449, OdInt16> : nullptr);
    KrSetVariableBody<4450, OdInt16>(Fill ? &CKrVariableImpl::get<4450, OdInt16> : nullptr, nullptr);
    KrSetVariableBody<4459, OdString>(nullptr, Fill ? &CKrVariableImpl::set<4459, OdString> : nullptr);
    KrSetVariableBody<4473, OdString>(Fill ? &CKrVariableImpl::get<4473, OdString> : nullptr,
                                      Fill ? &CKrVariableImpl::set<4473, OdString> : nullptr);
    KrSetVariableBody<4474, OdString>(Fill ? &CKrVariableImpl::get<4474, OdString> : nullptr,
                                      Fill ? &CKrVariableImpl::set<4474, OdString> : nullptr);
}
} // namespace

void KrRegisterDrawingVariableBodies()
{
    drawingFillSlots<true>();
}

void KrClearDrawingVariableBodies()
{
    drawingFillSlots<false>();
}
