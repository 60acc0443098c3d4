/*
 * Supplies the kit's defaults for what it asks of a host, and reads or recovers drawings from
 * streams. readFile and recoverFile first pass throwReadFault, which can raise an error set for
 * tests, and then share readStream, which makes the database, fills it and fires the events.
 * Recovery afterwards reports block references of zero scale and renames repeated layouts. The
 * test fault is shared by the whole process and guarded by a mutex, while the kept warnings belong
 * to each services object and have no lock.
 */
#include "OdDbHostAppServices2.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdEditor.h"
#include <QCoreApplication>
#include <QSet>
#include <atomic>
#include <mutex>

ODKIT_DEFINE_MEMBERS(OdDbHostAppServices2, OdDbHostAppServices, nullptr)

namespace {
class OdSilentProgressMeter : public OdDbHostAppProgressMeter
{
public:
    void start(const OdString&) override {}
    void stop() override {}
    void meterProgress() override {}
    void setLimit(int) override {}
};

// Block references that draw nothing for a zero X or Y scale: each named
// in the audit, kept as the file has it.
void auditReferenceScales(OdDbDatabase* db, OdDbAuditInfo* audit)
{
    for (const OdDbObjectId& id : db->objectIds(OdDbBlockReference::desc())) {
        OdDbObjectPtr object;
        if (id.openObject(object) != eOk)
            continue;
        const auto* reference = OdDbBlockReference::cast(object.get());
        if (!reference)
            continue;
        const OdGeVector3d scale = reference->scaleFactors();
        if (scale.x != 0.0 && scale.y != 0.0)
            continue;
        // Counted as found but not as fixed, because the reference is left unchanged. A zero Z
        // scale alone is not reported.
        audit->errorsFound(1);
        audit->printError(OdString("Block reference %1").arg(id.getHandle().ascii()),
                          OdString("scale %1 x %2").arg(scale.x).arg(scale.y),
                          OdString("X and Y scales not zero"), OdString("drawn as nothing"));
    }
}
} // namespace

// Each row of the variable table expands to a comma and one member initialiser, which is why the
// macro text begins with a comma and follows the base class directly. A row added to the table is
// thus initialised here without further edits.
OdDbHostAppServices2::OdDbHostAppServices2()
#define OD_HOST_SDK_DEFAULT(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS) , m_sdk##NAME(DEFAULT)
    : OdDbHostAppServices() KR_HOST_VARIABLES_SDK(OD_HOST_SDK_DEFAULT)
#undef OD_HOST_SDK_DEFAULT
{
}

OdString OdDbHostAppServices2::companyName()
{
    return QCoreApplication::organizationName();
}

OdString OdDbHostAppServices2::releaseMajorMinorString()
{
    // This text, the two numbers and the full version string below are separate literals and must
    // be changed together.
    return OdString("24.7");
}

int OdDbHostAppServices2::releaseMajorVersion()
{
    return 24;
}

int OdDbHostAppServices2::releaseMinorVersion()
{
    return 7;
}

OdString OdDbHostAppServices2::versionString()
{
    return OdString("24.7.0");
}

OdDbHostAppProgressMeter* OdDbHostAppServices2::newProgressMeter()
{
    // One meter serves all callers, which is possible because it holds no state. It is never
    // freed, so releaseProgressMeter has nothing to do.
    static OdSilentProgressMeter meter;
    return &meter;
}

void OdDbHostAppServices2::releaseProgressMeter(OdDbHostAppProgressMeter* /*meter*/) {}

void OdDbHostAppServices2::warning(const char* /*group*/, const OdString& text)
{
    // Makes room before adding: with 256 texts kept, the next one pushes out the oldest.
    if (m_warnings.size() >= kKeptWarnings)
        m_warnings.erase(m_warnings.begin());
    m_warnings.push_back(text);
}

void OdDbHostAppServices2::warning(const char* group, OdResult code, const OdDbObjectId& id)
{
    warning(group, OdString("%1 (handle %2)").arg(getErrorDescription(code), id.getHandle().ascii()));
}

OdGsDevicePtr OdDbHostAppServices2::gsBitmapDevice(OdRxObject* /*view*/, OdDbDatabase* /*database*/, OdUInt32 /*flags*/)
{
    return OdGsDevicePtr();
}

OdResult OdDbHostAppServices2::newModeler(OdRxObjectPtr& modeler, OdInt32 /*kind*/)
{
    // Emptied so that the caller does not go on with a modeler it held before the call.
    modeler.release();
    return eNotImplemented;
}

bool OdDbHostAppServices2::getPassword(const OdString& /*drawingName*/, bool /*isXref*/, OdString& /*password*/)
{
    return false;
}

// --- reading drawings -------------------------------------------------------------

void OdDbAuditInfo::printError(const OdString& /*name*/, const OdString& /*value*/, const OdString& /*validation*/,
                               const OdString& /*defaultValue*/)
{
}

void OdDbAuditInfo::printInfo(const OdString& /*info*/) {}

namespace {
// The fault that tests set. A code of eOk means none; a negative count lasts until cleared, and a
// positive one is the number of reads still to fail.
struct ReadFault
{
    std::mutex mutex;
    OdResult code = eOk;
    bool recoveryToo = false;
    int count = 0;
};

ReadFault& readFault()
{
    static ReadFault fault;
    return fault;
}

// Throws the fault set for this kind of read, counting it down.
void throwReadFault(bool recovery)
{
    ReadFault& fault = readFault();
    OdResult code;
    {
        std::lock_guard<std::mutex> lock(fault.mutex);
        // A recovery that the fault does not cover returns here without using up the count.
        if (fault.code == eOk || (recovery && !fault.recoveryToo) || fault.count == 0)
            return;
        code = fault.code;
        // With a count of 2, the first read leaves 1 and the second leaves 0 and clears the code,
        // so the third read goes through. A negative count is never lowered.
        if (fault.count > 0 && --fault.count == 0)
            fault.code = eOk;
    }
    throw OdError(code);
}
} // namespace

void OdDbHostAppServices2::setReadFault(OdResult code, bool recoveryToo, int count)
{
    ReadFault& fault = readFault();
    std::lock_guard<std::mutex> lock(fault.mutex);
    fault.code = code;
    fault.recoveryToo = recoveryToo;
    fault.count = code == eOk ? 0 : count;
}

OdDbDatabasePtr OdDbHostAppServices2::readFile(OdStreamBuf* stream, bool allowCPConversion, bool partialLoad,
                                               const OdString& password)
{
    // Comes before the stream is looked at, so a set fault is thrown even for a null stream.
    throwReadFault(false);
    return readStream(stream, allowCPConversion, partialLoad, password);
}

OdDbDatabasePtr OdDbHostAppServices2::readStream(OdStreamBuf* stream, bool allowCPConversion, bool partialLoad,
                                                 const OdString& password, bool recover, OdDbAuditInfo* audit)
{
    if (!stream)
        throw OdError(eNullPtr, OdString("No stream to read a drawing from"));
    // A database of the host's class: the host's own kind of database.
    OdRxClass* cls = databaseClass();
    OdRxObjectPtr object = (cls ? cls : OdDbDatabase::desc())->create();
    OdDbDatabasePtr db = OdDbDatabasePtr::checked(object.get());
    if (!db)
        throw OdError_NotThatKindOfClass(object ? object->isA() : cls, OdDbDatabase::desc());
    db->setAppServices(this);
    // Read before anything hears of the database: a failed read drops it.
    if (recover)
        db->recoverFile(stream, audit);
    else
        db->readFile(stream, allowCPConversion, partialLoad, password);
    db->setUndoController(newUndoController().get());
    if (OdRxEventPtr events = odrxEvent()) {
        events->fire_databaseConstructed(db.get());
        events->fire_dwgFileOpened(db.get(), stream->fileName());
        events->fire_initialDwgFileOpenComplete(db.get());
    }
    return db;
}

OdDbDatabasePtr OdDbHostAppServices2::recoverFile(OdStreamBuf* stream, OdDbAuditInfo* audit, const OdString& password)
{
    if (!stream)
        throw OdError(eNullPtr, OdString("No stream to recover a drawing from"));
    throwReadFault(true);
    // An earlier read may have left the stream anywhere, and recovery needs the drawing from its
    // first byte.
    stream->seek(0, OdDb::kSeekFromStart);
    OdDbDatabasePtr db = readStream(stream, false, false, password, true, audit);
    if (audit)
        auditReferenceScales(db.get(), audit);

    // Layouts of one name: each later one gets the first free "<name> (n)".
    OdDbObjectPtr object;
    // Without a readable layout dictionary there are no names to repair, and the recovered
    // database is returned as it is.
    if (db->getLayoutDictionaryId().openObject(object) != eOk)
        return db;
    OdDbDictionaryPtr layouts = OdDbDictionary::cast(object.get());
    if (!layouts)
        return db;
    // All names are gathered before any layout is renamed, so that a new name cannot clash with
    // one found later. For "A", "A" and "A (2)" the second "A" finds "A (2)" taken and becomes "A
    // (3)".
    QSet<QString> seen;
    QList<OdDbLayoutPtr> repeated;
    for (const OdDbDictionary::Entry& entry : layouts->entries()) {
        OdDbObjectPtr item;
        // Opened for writing because a repeated layout is kept in the list and renamed after the
        // walk.
        if (entry.id.openObject(item, OdDb::kForWrite) != eOk)
            continue;
        OdDbLayoutPtr layout = OdDbLayout::cast(item.get());
        if (!layout)
            continue;
        if (seen.contains(layout->getLayoutName()))
            repeated.append(layout);
        else
            seen.insert(layout->getLayoutName());
    }
    for (const OdDbLayoutPtr& layout : repeated) {
        const OdString old = layout->getLayoutName();
        OdString name;
        for (int n = 2;; ++n) {
            name = OdString("%1 (%2)").arg(old).arg(n);
            if (!seen.contains(name))
                break;
        }
        // Recorded so that a further layout of the same old name moves on to the next number. The
        // renaming is done with or without an audit object; only the report depends on it.
        seen.insert(name);
        layout->setLayoutName(name);
        if (audit) {
            audit->errorsFound(1);
            audit->errorsFixed(1);
            audit->printError(OdString("Layout %1").arg(layout->objectId().getHandle().ascii()), old,
                              OdString("name used once"), name);
        }
    }
    return db;
}

// --- fonts ------------------------------------------------------------------------

OdString OdDbHostAppServices2::getPreferableFont(const OdString& /*fontName*/, int fontType)
{
    // Asks through the virtual getter, so a host that overrides getAlternateFontName or the
    // FONTALT getter changes this answer too. An empty result means no preference.
    return fontType == 1 || fontType == 4 ? getAlternateFontName() : OdString();
}
