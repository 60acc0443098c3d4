// Writing entities out into a new drawing: the drawing is copied through
// DXF in memory, and every entity of its layouts that is not one of the
// given ones is erased from the copy.
#include "OdWblock.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbDxfFiler.h"
#include "OdDbHatch.h"
#include "OdDbHostAppServices.h"
#include "OdDbProxy.h"
#include "OdStreamBuf.h"
#include <QHash>
#include <QSet>
#include <set>

OdDbDatabasePtr odDbWblock(OdDbDatabase* source, const OdArray<OdDbObjectId>& ids, const OdGePoint3d& basePoint)
{
    if (!source || !source->appServices())
        throw OdError(eNullPtr, OdString("A database without host services writes no block"));
    std::set<OdUInt64> wanted;
    for (unsigned i = 0; i < ids.length(); ++i) {
        OdDbObjectPtr object;
        if (ids[i].isNull() || ids[i].openObject(object, OdDb::kForRead) != eOk)
            continue;
        if (object->database() != source)
            throw OdError(eInvalidInput, OdString("The entity is not of this drawing"));
        if (dynamic_cast<OdDbProxyEntity*>(object.get()))
            throw OdError(OdResult(209), OdString("Proxy entities are not written out"));
        wanted.insert(OdUInt64(object->objectId().getHandle()));
    }
    OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::createNew();
    source->writeFile(stream.get(), OdDb::kDxf, OdDb::kDHL_CURRENT, false, 16);
    stream->seek(0, OdDb::kSeekFromStart);
    // The kit's own reading: a host's override may hand the drawing on.
    OdDbDatabasePtr copy = source->appServices()->OdDbHostAppServices::readFile(stream.get());
    if (copy.isNull())
        throw OdError(eNullPtr, OdString("The drawing could not be copied"));
    // What the layouts show, outside the given entities, goes.
    OdDbObjectPtr blocks;
    if (copy->getBlockTableId().openObject(blocks, OdDb::kForRead) == eOk)
        if (auto* table = dynamic_cast<OdDbSymbolTable*>(blocks.get()))
            for (const OdDbObjectId& blockId : table->recordIds()) {
                OdDbObjectPtr object;
                if (blockId.openObject(object, OdDb::kForRead) != eOk)
                    continue;
                auto* block = dynamic_cast<OdDbBlockTableRecord*>(object.get());
                if (!block || !block->isLayout())
                    continue;
                const OdArray<OdDbObjectId> entities = block->entityIds();
                for (unsigned i = 0; i < entities.length(); ++i) {
                    OdDbObjectPtr entity;
                    if (entities[i].openObject(entity, OdDb::kForWrite) == eOk
                        && !wanted.count(OdUInt64(entity->objectId().getHandle())))
                        entity->erase(true);
                }
            }
    // The groups keep the members written out with them (the copies of
    // the given entities have their handles); a group left without any
    // goes.
    OdDbObjectPtr groupsObject;
    if (copy->getGroupDictionaryId().openObject(groupsObject, OdDb::kForWrite) == eOk)
        if (auto* groups = dynamic_cast<OdDbDictionary*>(groupsObject.get())) {
            const OdArray<OdDbDictionary::Entry> entries = groups->entries();
            for (const OdDbDictionary::Entry& entry : entries) {
                OdDbObjectPtr object;
                if (entry.id.openObject(object, OdDb::kForWrite) != eOk)
                    continue;
                auto* group = dynamic_cast<OdDbUnknownObject*>(object.get());
                if (!group || group->dxfName().compare(QLatin1String("GROUP"), Qt::CaseInsensitive) != 0)
                    continue;
                const OdDxfGroupList& old = group->dxfGroups();
                OdDxfGroupList kept;
                int members = 0;
                for (int i = 0; i < old.size(); ++i) {
                    if (old.code(i) == 340) {
                        bool ok = false;
                        const OdDbHandle handle = OdDbHandle::fromHex(old.string(i), &ok);
                        if (!ok || !wanted.count(OdUInt64(handle)))
                            continue;
                        ++members;
                    }
                    kept.append(old.code(i), old.text(i));
                }
                if (members == 0) {
                    groups->remove(entry.name);
                    group->erase(true);
                } else {
                    group->setDxfGroups(kept);
                }
            }
        }
    copy->setSysVar(OdString("INSBASE"), OdResBuf::newRb(kRt3dPoint, basePoint));
    return copy;
}

namespace {
// A copy of the object outside any database: its kind made anew and its
// drawing-file groups read into it. It is read without a database, so
// references by handle come back null; the reactors, the extension
// dictionary and handle groups kept beside the typed fields are dropped.
OdDbObjectPtr snapshotCopy(const OdDbObject* object, bool record)
{
    const OdString type = object->dxfName();
    if (type.isEmpty())
        return OdDbObjectPtr();
    OdDxfTextCodec codec;
    codec.setup(OdDb::kDHL_CURRENT, OdString());
    OdSmartPtr<OdFlatMemStream> bytes = OdFlatMemStream::createNew();
    {
        OdDxfTagWriter writer(bytes.get(), codec, 16);
        OdDbDxfOutFiler out(writer, object->database(), OdDb::kDHL_CURRENT);
        out.writeObject(object);
        writer.flush();
    }
    const std::string name = type.toStdString();
    OdDbObjectPtr copy = record ? odDxfNewRecord(name) : odDxfNewEntity(name);
    if (copy.isNull())
        return copy;
    bytes->seek(0, OdDb::kSeekFromStart);
    const OdString label(QStringLiteral("(copy)"));
    OdDxfTagReader reader(bytes.get(), label);
    OdDbDxfInFiler in(nullptr, label, OdDb::kDHL_CURRENT, codec);
    if (!reader.next() || reader.code() != 0)
        return OdDbObjectPtr();
    while (reader.next())
        in.addGroup(reader);
    in.locateHandleAndOwner(dynamic_cast<OdDbDimStyleTableRecord*>(copy.get()) ? 105 : 5);
    in.readObject(copy.get());
    if (copy->dxfKept()) {
        OdDbDxfKept& kept = copy->dxfKeptForWrite();
        kept.appData.clear();
        for (int i = kept.residue.size() - 1; i >= 0; --i)
            if (odDxfValueKind(kept.residue.code(i)) == OdDxfKind::kHandle) {
                kept.residue.remove(i);
                kept.anchors.erase(kept.anchors.begin() + i);
            }
        if (kept.isEmpty())
            copy->clearDxfKept();
    }
    return copy;
}

bool copiedKind(const OdString& type)
{
    static const QSet<QString> kinds = {"LINE", "CIRCLE", "ARC", "POINT", "ELLIPSE", "LWPOLYLINE", "SPLINE",
                                        "TEXT", "ATTDEF", "MTEXT", "INSERT", "MINSERT", "HATCH", "3DFACE"};
    return kinds.contains(type);
}

template <class T> OdSmartPtr<T> openAs(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, mode) != eOk)
        return OdSmartPtr<T>();
    return OdSmartPtr<T>(dynamic_cast<T*>(object.get()));
}

class EntityCopier
{
public:
    EntityCopier(OdDbDatabase* source, OdDbDatabase* target) : m_source(source), m_target(target) {}

    // The copy of the entity in the block, moved; null when left out.
    OdDbObjectId copy(const OdDbObjectId& id, OdDbBlockTableRecord* into, const OdGeMatrix3d& move)
    {
        const auto entity = openAs<OdDbEntity>(id);
        if (entity.isNull() || entity->isErased() || !copiedKind(entity->dxfName()))
            return OdDbObjectId();
        OdDbEntityPtr made = OdDbEntityPtr(dynamic_cast<OdDbEntity*>(snapshotCopy(entity.get(), false).get()));
        if (made.isNull())
            return OdDbObjectId();
        needNames(made.get());
        auto* insert = OdDbBlockReference::cast(made.get());
        if (insert)
            insert->setBlockName(needBlock(insert->blockName()));
        if (!move.isEqualTo(OdGeMatrix3d()) && made->transformBy(move) != eOk)
            return OdDbObjectId();
        made->dxfSetPaperSpaceFlag(into->isPaperSpace());
        const OdDbObjectId copied = into->appendEntity(made.get());
        if (insert) {
            const auto source = OdDbBlockReference::cast(entity.get());
            for (const OdDbObjectId& attributeId : source->attributeIds()) {
                const auto attribute = openAs<OdDbAttribute>(attributeId);
                if (attribute.isNull() || attribute->isErased())
                    continue;
                OdDbObjectPtr object = snapshotCopy(attribute.get(), false);
                auto* made_attribute = OdDbAttribute::cast(object.get());
                if (!made_attribute)
                    continue;
                needNames(made_attribute);
                if (!move.isEqualTo(OdGeMatrix3d()))
                    made_attribute->transformBy(move);
                insert->appendAttribute(made_attribute);
            }
        }
        return copied;
    }

private:
    bool sameDrawing() const { return m_source == m_target; }

    // The layer, the line type and the text style that the entity names.
    void needNames(const OdDbEntity* entity)
    {
        if (sameDrawing())
            return;
        needRecord(m_source->getLayerTableId(), m_target->getLayerTableId(), entity->layer());
        needLinetype(entity->linetype());
        if (const auto* text = OdDbText::cast(const_cast<OdDbEntity*>(entity)))
            needRecord(m_source->getTextStyleTableId(), m_target->getTextStyleTableId(), text->textStyleName());
        else if (const auto* mtext = OdDbMText::cast(const_cast<OdDbEntity*>(entity)))
            needRecord(m_source->getTextStyleTableId(), m_target->getTextStyleTableId(), mtext->textStyleName());
    }

    void needLinetype(const OdString& name)
    {
        if (name.isEmpty() || name.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) == 0)
            return;
        needRecord(m_source->getLinetypeTableId(), m_target->getLinetypeTableId(), name);
    }

    // Copies the source's record of the name when the target has none.
    void needRecord(const OdDbObjectId& sourceTableId, const OdDbObjectId& targetTableId, const OdString& name)
    {
        if (name.isEmpty())
            return;
        const auto sourceTable = openAs<OdDbSymbolTable>(sourceTableId);
        const auto targetTable = openAs<OdDbSymbolTable>(targetTableId, OdDb::kForWrite);
        if (sourceTable.isNull() || targetTable.isNull() || targetTable->has(name))
            return;
        const auto record = openAs<OdDbSymbolTableRecord>(sourceTable->getAt(name));
        if (record.isNull())
            return;
        OdDbObjectPtr made = snapshotCopy(record.get(), true);
        auto* madeRecord = dynamic_cast<OdDbSymbolTableRecord*>(made.get());
        if (!madeRecord)
            return;
        madeRecord->setName(record->getName());
        targetTable->add(madeRecord);
        if (const auto* layer = OdDbLayerTableRecord::cast(madeRecord))
            needLinetype(layer->linetypeName());
    }

    // The name under which the target has the source's block, copied there
    // when missing (with its entities); the name as it is when the source
    // has no such block.
    OdString needBlock(const OdString& name)
    {
        if (sameDrawing())
            return name;
        const auto found = m_blockNames.constFind(name.toUpper());
        if (found != m_blockNames.constEnd())
            return OdString(found.value());
        const auto sourceBlocks = openAs<OdDbSymbolTable>(m_source->getBlockTableId());
        const auto block = sourceBlocks.isNull() ? OdDbBlockTableRecordPtr()
                                                 : openAs<OdDbBlockTableRecord>(sourceBlocks->getAt(name));
        auto targetBlocks = openAs<OdDbSymbolTable>(m_target->getBlockTableId(), OdDb::kForWrite);
        if (block.isNull() || block->isLayout() || targetBlocks.isNull())
            return name;
        OdString targetName = name;
        if (name.startsWith(QLatin1Char('*'))) {
            // Anonymous blocks are numbered per drawing: a fresh number here.
            for (int n = 1;; ++n) {
                targetName = OdString(QStringLiteral("*U%1").arg(n));
                if (!targetBlocks->has(targetName))
                    break;
            }
        } else if (targetBlocks->has(name)) {
            m_blockNames.insert(name.toUpper(), name);
            return name;
        }
        m_blockNames.insert(name.toUpper(), targetName);
        OdDbBlockTableRecordPtr made = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
        made->setName(targetName);
        const OdDbObjectId madeId = targetBlocks->add(made.get());
        targetBlocks = OdSmartPtr<OdDbSymbolTable>();
        OdSmartPtr<OdDbBlockBegin> begin = OdRxObjectImpl<OdDbBlockBegin>::createObject();
        begin->setBlockName(targetName);
        begin->setOrigin(block->origin());
        if (const auto sourceBegin = openAs<OdDbBlockBegin>(block->blockBeginId()))
            begin->setBlockFlags(sourceBegin->blockFlags());
        OdSmartPtr<OdDbBlockEnd> end = OdRxObjectImpl<OdDbBlockEnd>::createObject();
        made->setBlockEnds(m_target->addOdDbObject(begin.get(), madeId), m_target->addOdDbObject(end.get(), madeId));
        for (const OdDbObjectId& id : block->entityIds())
            copy(id, made.get(), OdGeMatrix3d());
        return targetName;
    }

    OdDbDatabase* m_source;
    OdDbDatabase* m_target;
    QHash<QString, QString> m_blockNames; // upper-case source name → target name
};
} // namespace

int odDbCopyEntities(const OdArray<OdDbObjectId>& ids, OdDbBlockTableRecord* target, const OdGeVector3d& offset,
                     OdArray<OdDbObjectId>* copies)
{
    if (!target || !target->database())
        throw OdError(eNotInDatabase, OdString("The entities are copied into a block of a drawing"));
    const OdGeMatrix3d move = OdGeMatrix3d::translation(offset);
    int left = 0;
    QHash<OdDbDatabase*, std::shared_ptr<EntityCopier>> copiers;
    for (const OdDbObjectId& id : ids) {
        OdDbDatabase* source = id.database();
        if (!source) {
            ++left;
            continue;
        }
        auto& copier = copiers[source];
        if (!copier)
            copier = std::make_shared<EntityCopier>(source, target->database());
        const OdDbObjectId copied = copier->copy(id, target, move);
        if (copied.isNull())
            ++left;
        else if (copies)
            copies->push_back(copied);
    }
    return left;
}
