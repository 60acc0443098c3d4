// Making entities from a client's list: group 0 names the type, the other
// groups are applied to the new entity, which goes into the layout that the
// first group 410 names (the current layout without one).
// TODO(capi): the sequences over several calls (POLYLINE with its VERTEX
// lists and SEQEND, INSERT with its ATTRIB lists, BLOCK to ENDBLK) and the
// DIMENSION kinds still answer -5001.
#include "KrHvtWrapper.h"
#include "KrAPIRecords.h"
#include "KrHvtCache.h"
#include "KrHvtTableUtils.h"
#include "KrLayoutControl.h"
#include "KrActionRecorder.h"
#include "KrActiveDocument.h"
#include "KrDocumentManager.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbDxfTypes.h"
#include "OdDbEntities.h"
#include "OdError.h"

namespace krEntityMaker {

// The type that group 0 names, upper case; -5001 without a text group 0.
int entityType(const hvt_resbufW* list, QString& type)
{
    for (const hvt_resbufW* r = list; r; r = r->rbnext) {
        if (r->restype != 0)
            continue;
        if (!r->resval.rstring)
            return -5001;
        type = KrAPIText(r->resval.rstring).toUpper();
        return type.isEmpty() ? -5001 : 5100;
    }
    return -5001;
}

// The types that only a sequence over several calls makes, or that make no
// entity of their own.
bool isSequenceType(const QString& type)
{
    static const QStringList types = {QStringLiteral("POLYLINE"), QStringLiteral("VERTEX"), QStringLiteral("SEQEND"),
                                      QStringLiteral("INSERT"),   QStringLiteral("ATTRIB"), QStringLiteral("BLOCK"),
                                      QStringLiteral("ENDBLK"),   QStringLiteral("DIMENSION")};
    return types.contains(type);
}

// A new entity of the type: the kit's type names, and the other names
// clients use for a line and a block reference.
OdDbObjectPtr newEntity(const QString& type)
{
    if (type == QLatin1String("3DLINE"))
        return oddbNewEntityOfDxfType(OdString("LINE"));
    if (type == QLatin1String("BLOCKREF") || type == QLatin1String("ATTBLOCKREF") ||
        type == QLatin1String("REFERENCES"))
        return OdRxObjectImpl<OdDbBlockReference>::createObject();
    return oddbNewEntityOfDxfType(OdString(type));
}

// The layout the entity goes to: the first group 410 when it names a
// layout, else the current one.
OdDbObjectId targetLayout(OdDbDatabase* database, const hvt_resbufW* list)
{
    for (const hvt_resbufW* r = list; r; r = r->rbnext) {
        if (r->restype != 410)
            continue;
        if (r->resval.rstring) {
            const OdDbObjectId named = database->findLayoutNamed(OdString(KrAPIText(r->resval.rstring)));
            if (!named.isNull())
                return named;
        }
        break;
    }
    return database->currentLayoutId();
}

// The layout's block, readied for a first entity: an empty sheet gets its
// viewport first. -5001 when the layout or its block cannot be opened.
int prepareLayout(OdDbDatabase* database, const OdDbObjectId& layoutId, OdDbObjectId& block)
{
    OdDbObjectPtr object;
    if (layoutId.openObject(object) != eOk)
        return -5001;
    const auto* layout = dynamic_cast<const OdDbLayout*>(object.get());
    if (!layout)
        return -5001;
    block = layout->getBlockTableRecordId();
    OdDbObjectPtr record;
    if (block.openObject(record) != eOk || !OdDbBlockTableRecord::cast(record.get()))
        return -5001;
    const bool empty = OdDbBlockTableRecord::cast(record.get())->entityCount() == 0;
    record.release();
    if (!empty)
        return 5100;
    // The repair is the maker's, not the user's: the active document's
    // recorder does not record its steps, but notes the repaired layout
    // (custom action 13) when it records changes.
    const OdString name = layout->getLayoutName();
    CKrDocument* document = ACTIVE_DOCUMENT();
    CKrActionRecorder* recorder = document ? document->GetActionRecorder() : nullptr;
    const auto records = [recorder] {
        const bool* changes = recorder ? recorder->GetRecordChangesFlag() : nullptr;
        return recorder && recorder->IsRecording() && changes && *changes;
    };
    const bool noted = records();
    {
        struct Interrupted
        {
            CKrActionRecorder* recorder;
            explicit Interrupted(CKrActionRecorder* r) : recorder(r)
            {
                if (recorder)
                    recorder->PauseRecording();
            }
            ~Interrupted()
            {
                if (recorder)
                    recorder->ResumeRecording();
            }
        } interrupted(recorder);
        CKrLayoutControl::FixEmptyLayout(name, database, false, nullptr);
    }
    if (noted && records())
        recorder->AddCustomAction(13, {CKrCustomActionData(CKrString(QString(name)))});
    return 5100;
}

} // namespace krEntityMaker

int CKrAPIImpl::EntMakeA(const hvt_resbufA* data, hvt_name entity)
{
    hvt_resbufW* wide = data ? ConvertChainToW(data, 0) : nullptr;
    if (data && !wide) {
        ResetErrno();
        return -5001;
    }
    const int status = EntMake(wide, entity);
    KrAPIReleaseW(wide);
    return status;
}

int CKrAPIImpl::EntMake(const hvt_resbufW* data, hvt_name entity)
{
    using namespace krEntityMaker;
    ResetErrno();
    if (entity)
        entity[0] = entity[1] = 0;
    OdDbDatabase* database = GetDatabase();
    if (!database || !data)
        return -5001;
    QString type;
    const int typed = entityType(data, type);
    if (typed != 5100)
        return typed;
    // A table's name: a record of that table. BLOCK starts a block
    // definition instead.
    if (type != QLatin1String("BLOCK") && GetTableUtils().IsTableName(type))
        return TblMake(data);
    if (isSequenceType(type))
        return -5001;
    OdDbObjectPtr made = newEntity(type);
    auto* madeEntity = OdDbEntity::cast(made.get());
    if (!madeEntity)
        return -5001;
    OdDbObjectId block;
    if (prepareLayout(database, targetLayout(database, data), block) != 5100)
        return -5001;
    StartUndoRecord();
    OdDbObjectId id;
    {
        OdDbObjectPtr owner;
        if (block.openObject(owner, OdDb::kForWrite) != eOk || !OdDbBlockTableRecord::cast(owner.get()))
            return -5001;
        madeEntity->setDatabaseDefaults(database);
        id = OdDbBlockTableRecord::cast(owner.get())->appendEntity(madeEntity);
    }
    if (id.isNull())
        return -5001;
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForWrite) != eOk)
        return -5001;
    made.release();
    int status = -5001;
    try {
        status = KrApplyResBufToObject(data, object, false);
    } catch (...) {
        // Nothing half-made stays in the drawing.
        OdDbObjectPtr failed;
        if (id.openObject(failed, OdDb::kForWrite) == eOk)
            failed->erase(true);
        throw;
    }
    if (status != 5100) {
        OdDbObjectPtr failed;
        if (id.openObject(failed, OdDb::kForWrite) == eOk)
            failed->erase(true);
        return status;
    }
    return entity ? GetADSName(entity, id) : 5100;
}

int CKrAPIImpl::EntCreateA(const hvt_resbufA* data)
{
    hvt_name ignored{0, 0};
    return EntMakeA(data, ignored);
}

int CKrAPIImpl::EntCreate(const hvt_resbufW* data)
{
    hvt_name ignored{0, 0};
    return EntMake(data, ignored);
}
