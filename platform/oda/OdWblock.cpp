// Writing entities out into a new drawing: the drawing is copied through
// DXF in memory, and every entity of its layouts that is not one of the
// given ones is erased from the copy.
#include "OdWblock.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbDxfFiler.h"
#include "OdDbHatch.h"
#include "OdDbMLeader.h"
#include "OdDbPolylines.h"
#include "OdDbHostAppServices.h"
#include "OdDbProxy.h"
#include "OdDbGroup.h"
#include "OdDxfGroups.h"
#include "OdStreamBuf.h"
#include <QHash>
#include <functional>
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
                auto* group = dynamic_cast<OdDbGroup*>(object.get());
                if (!group)
                    continue;
                const unsigned members =
                    group->keepMembers([&](const OdDbHandle& handle) { return wanted.count(OdUInt64(handle)) != 0; });
                if (members == 0) {
                    groups->remove(entry.name);
                    group->erase(true);
                }
            }
        }
    copy->setSysVar(OdString("INSBASE"), OdResBuf::newRb(kRt3dPoint, basePoint));
    return copy;
}

namespace {
// What a handle of the source becomes in the copy: the target's handle
// text, or "0" for an object the copy cannot take along.
using HandleMap = std::function<std::string(std::string_view)>;

bool isAppGroupOpen(const OdDxfGroupList& groups, int i)
{
    return groups.code(i) == 102 && !groups.text(i).empty() && groups.text(i).front() == '{';
}

// The object's drawing-file groups with what refers to the source by handle
// made the target's: the reactors and the extension dictionary (the
// application groups before the first marker) go, every handle but the
// object's own and its owner's is mapped (extended data's 1005 too).
OdDxfGroupList remapGroups(const OdDxfGroupList& groups, int handleCode, const HandleMap& map)
{
    OdDxfGroupList out;
    bool handleSeen = false, ownerSeen = false, marker = false;
    for (int i = 0; i < groups.size(); ++i) {
        const int code = groups.code(i);
        if (code == 100)
            marker = true;
        if (!marker && isAppGroupOpen(groups, i)) {
            const int close = groups.find(102, i + 1);
            if (close > i) {
                i = close;
                continue;
            }
        }
        if (code == handleCode && !handleSeen && !marker) {
            handleSeen = true;
            out.append(code, groups.text(i));
            continue;
        }
        if (code == 330 && !ownerSeen && !marker) {
            ownerSeen = true;
            out.append(code, groups.text(i));
            continue;
        }
        const bool handle = code == 1005 || (code != 0 && odDxfValueKind(code) == OdDxfKind::kHandle);
        if (handle && map) {
            out.append(code, map(groups.text(i)));
            continue;
        }
        out.append(code, groups.text(i));
    }
    return out;
}

// A copy of the object outside any database: `blank` (a new object of the
// kind) with the source's drawing-file groups read into it. It is read
// without a database, so references by handle that typed fields hold come
// back null; handles kept as groups are mapped by `map` (a handle kept
// beside the typed fields that maps to nothing is dropped; the reactors,
// the extension dictionary and application groups are dropped too).
// `adjust`, when given, changes the mapped groups before they are read.
OdDbObjectPtr snapshotCopy(const OdDbObject* object, OdDbObjectPtr copy, const HandleMap& map,
                           const std::function<void(OdDxfGroupList&)>& adjust = {})
{
    if (copy.isNull())
        return copy;
    const int handleCode = dynamic_cast<OdDbDimStyleTableRecord*>(copy.get()) ? 105 : 5;
    OdDxfTextCodec codec;
    codec.setup(OdDb::kDHL_CURRENT, OdString());
    OdSmartPtr<OdFlatMemStream> bytes = OdFlatMemStream::createNew();
    {
        OdDxfTagWriter writer(bytes.get(), codec, 16);
        OdDbDxfOutFiler out(writer, object->database(), OdDb::kDHL_CURRENT);
        out.writeObject(object);
        writer.flush();
    }
    const OdString label(QStringLiteral("(copy)"));
    // The groups as written, their handles made the target's.
    OdDxfGroupList written;
    {
        bytes->seek(0, OdDb::kSeekFromStart);
        OdDxfTagReader reader(bytes.get(), label);
        while (reader.next())
            written.append(reader.code(), reader.value());
    }
    if (written.isEmpty() || written.code(0) != 0)
        return OdDbObjectPtr();
    OdDxfGroupList body;
    body.append(written, 1);
    OdDxfGroupList mappedGroups = remapGroups(body, handleCode, map);
    if (adjust)
        adjust(mappedGroups);
    const QByteArray text = mappedGroups.toDxfText();
    OdSmartPtr<OdFlatMemStream> mapped = OdFlatMemStream::createNew();
    mapped->putBytes(text.constData(), OdUInt32(text.size()));
    mapped->seek(0, OdDb::kSeekFromStart);
    OdDxfTagReader reader(mapped.get(), label);
    OdDbDxfInFiler in(nullptr, label, OdDb::kDHL_CURRENT, codec);
    while (reader.next())
        in.addGroup(reader);
    in.locateHandleAndOwner(handleCode);
    in.readObject(copy.get());
    if (copy->dxfKept()) {
        OdDbDxfKept& kept = copy->dxfKeptForWrite();
        kept.appData.clear();
        for (int i = kept.residue.size() - 1; i >= 0; --i)
            if (odDxfValueKind(kept.residue.code(i)) == OdDxfKind::kHandle && kept.residue.text(i) == "0") {
                kept.residue.remove(i);
                kept.anchors.erase(kept.anchors.begin() + i);
            }
        if (kept.isEmpty())
            copy->clearDxfKept();
    }
    return copy;
}

OdDbObjectPtr blankOf(const OdDbObject* object, bool record)
{
    const OdString type = object->dxfName();
    if (type.isEmpty())
        return OdDbObjectPtr();
    if (OdDb3dPolyline::cast(const_cast<OdDbObject*>(object)))
        return OdRxObjectImpl<OdDb3dPolyline>::createObject();
    if (dynamic_cast<const OdDbGroup*>(object))
        return OdRxObjectImpl<OdDbGroup>::createObject();
    if (dynamic_cast<const OdDbXrecord*>(object))
        return OdRxObjectImpl<OdDbXrecord>::createObject();
    if (dynamic_cast<const OdDbUnknownObject*>(object))
        return OdRxObjectImpl<OdDbUnknownObject>::createObject(type);
    const std::string name = type.toStdString();
    return record ? odDxfNewRecord(name) : odDxfNewEntity(name);
}

bool copiedKind(const OdString& type)
{
    static const QSet<QString> kinds = {"LINE",     "CIRCLE",      "ARC",     "POINT",  "ELLIPSE", "LWPOLYLINE",
                                        "SPLINE",   "TEXT",        "ATTDEF",  "MTEXT",  "INSERT",  "MINSERT",
                                        "HATCH",    "3DFACE",      "DIMENSION", "POLYLINE", "MULTILEADER",
                                        "3DSOLID",  "BODY",        "REGION",  "SOLID",  "TRACE",
                                        "RAY",      "XLINE",       "LEADER",  "IMAGE",  "OLE2FRAME",
                                        "VIEWPORT", "SURFACE",     "EXTRUDEDSURFACE", "LOFTEDSURFACE",
                                        "REVOLVEDSURFACE", "SWEPTSURFACE", "PLANESURFACE", "NURBSURFACE"};
    return kinds.contains(type);
}

template <class T> OdSmartPtr<T> openAs(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, mode) != eOk)
        return OdSmartPtr<T>();
    return OdSmartPtr<T>(dynamic_cast<T*>(object.get()));
}

// Whether the entities, or the blocks their references use, hold a proxy.
bool holdsProxy(const OdArray<OdDbObjectId>& ids, std::set<OdUInt64>& seenBlocks)
{
    for (const OdDbObjectId& id : ids) {
        const auto entity = openAs<OdDbEntity>(id);
        if (entity.isNull() || entity->isErased())
            continue;
        if (dynamic_cast<const OdDbProxyEntity*>(entity.get()))
            return true;
        const auto* insert = OdDbBlockReference::cast(entity.get());
        if (!insert || !seenBlocks.insert(OdUInt64(insert->blockTableRecord().getHandle())).second)
            continue;
        if (const auto block = openAs<OdDbBlockTableRecord>(insert->blockTableRecord()))
            if (holdsProxy(block->entityIds(), seenBlocks))
                return true;
    }
    return false;
}

class EntityCopier
{
public:
    EntityCopier(OdDbDatabase* source, OdDbDatabase* target) : m_source(source), m_target(target) {}

    // The entities to be copied into the block: one that another copy
    // refers to (a leader's annotation, a viewport's clip boundary) is
    // copied first, so that the reference finds its copy.
    void expect(const OdArray<OdDbObjectId>& ids, OdDbBlockTableRecord* into, const OdGeMatrix3d& move)
    {
        for (const OdDbObjectId& id : ids)
            if (id.database() == m_source)
                m_expected.insert(OdUInt64(id.getHandle()));
        m_into = into;
        m_move = move;
    }

    // The copy of the entity in the block, moved; null when left out. One
    // of the expected entities copied before answers its copy.
    OdDbObjectId copy(const OdDbObjectId& id, OdDbBlockTableRecord* into, const OdGeMatrix3d& move)
    {
        // (An entity of a block may be copied again, into another block.)
        const OdUInt64 key = OdUInt64(id.getHandle());
        if (into == m_into && m_expected.count(key)) {
            const auto done = m_copied.find(key);
            if (done != m_copied.end())
                return done->second;
            if (!m_tried.insert(key).second)
                return OdDbObjectId();
        }
        const auto entity = openAs<OdDbEntity>(id);
        if (entity.isNull() || entity->isErased() || !copiedKind(entity->dxfName()))
            return OdDbObjectId();
        const QString kind = QString(entity->dxfName()).toUpper();
        std::function<void(OdDxfGroupList&)> adjust;
        const auto* viewport = OdDbViewport::cast(entity.get());
        if (viewport) {
            // A viewport stands on a sheet: it goes only into a paper-space
            // layout, and the sheet's own viewport (number 1) never goes.
            if (!isSheet(into) || viewport->number() == 1)
                return OdDbObjectId();
            adjust = [this, into](OdDxfGroupList& groups) { adjustViewport(groups, into); };
        } else if (kind == QLatin1String("LEADER")) {
            adjust = adjustLeader;
            if (!sameDrawing())
                needRecord(m_source->getDimStyleTableId(), m_target->getDimStyleTableId(), leaderStyleName(entity.get()));
        }
        OdDbEntityPtr made = OdDbEntityPtr(dynamic_cast<OdDbEntity*>(snapshot(entity.get(), false, adjust).get()));
        if (made.isNull())
            return OdDbObjectId();
        needNames(made.get());
        // The annotation scale is a typed reference the copy reads without
        // its drawing: the original's within one drawing, none in another.
        if (viewport && sameDrawing())
            OdDbViewport::cast(made.get())->setAnnotationScaleId(viewport->annotationScaleId());
        const bool moved = !move.isEqualTo(OdGeMatrix3d());
        auto* insert = OdDbBlockReference::cast(made.get());
        if (insert)
            insert->setBlockName(needBlock(insert->blockName()));
        if (auto* dimension = OdDbDimension::cast(made.get())) {
            // A dimension's drawing is its own anonymous block, drawn where
            // it stands: a fresh one, moved with it.
            if (!sameDrawing())
                needRecord(m_source->getDimStyleTableId(), m_target->getDimStyleTableId(),
                           dimension->dimensionStyleName());
            if (!dimension->blockName().isEmpty())
                dimension->setBlockName(copyBlock(dimension->blockName(), move, true));
        }
        auto* polyline = OdDb2dPolyline::cast(made.get());
        // A polyline moves once its vertices are there.
        if (moved && !polyline && made->transformBy(move) != eOk)
            return OdDbObjectId();
        made->dxfSetPaperSpaceFlag(into->isPaperSpace());
        const OdDbObjectId copied = into->appendEntity(made.get());
        m_copied[OdUInt64(entity->objectId().getHandle())] = copied;
        if (dynamic_cast<OdDbKeptRasterImage*>(made.get())) {
            made = OdDbEntityPtr();
            linkImage(copied);
        }
        if (insert) {
            const auto source = OdDbBlockReference::cast(entity.get());
            for (const OdDbObjectId& attributeId : source->attributeIds()) {
                const auto attribute = openAs<OdDbAttribute>(attributeId);
                if (attribute.isNull() || attribute->isErased())
                    continue;
                OdDbObjectPtr object = snapshot(attribute.get(), false);
                auto* made_attribute = OdDbAttribute::cast(object.get());
                if (!made_attribute)
                    continue;
                needNames(made_attribute);
                if (moved)
                    made_attribute->transformBy(move);
                insert->appendAttribute(made_attribute);
            }
        }
        if (polyline) {
            const auto source = OdDb2dPolyline::cast(entity.get());
            for (const OdDbObjectId& vertexId : source->vertexIds()) {
                const auto vertex = openAs<OdDbVertex>(vertexId);
                if (vertex.isNull() || vertex->isErased())
                    continue;
                OdDbObjectPtr object = snapshot(vertex.get(), false);
                auto* madeVertex = OdDbVertex::cast(object.get());
                if (!madeVertex)
                    continue;
                needNames(madeVertex);
                polyline->appendVertex(madeVertex);
            }
            if (moved && polyline->transformBy(move) != eOk) {
                polyline->erase(true);
                return OdDbObjectId();
            }
        }
        return copied;
    }

private:
    bool sameDrawing() const { return m_source == m_target; }

    OdDbObjectPtr snapshot(const OdDbObject* object, bool record, const std::function<void(OdDxfGroupList&)>& adjust = {})
    {
        // The applications of its extended data are registered in the
        // target (their records copied when missing).
        const auto registered = [this, &adjust](OdDxfGroupList& groups) {
            for (int i = 0; i < groups.size(); ++i)
                if (groups.code(i) == 1001)
                    needRecord(m_source->getRegAppTableId(), m_target->getRegAppTableId(), groups.string(i));
            if (adjust)
                adjust(groups);
        };
        return snapshotCopy(
            object, blankOf(object, record), [this](std::string_view text) { return mapHandle(text); }, registered);
    }

    // A paper-space layout's block (not model space, not a block).
    bool isSheet(const OdDbBlockTableRecord* block) const
    {
        return block->isLayout() && block->objectId() != m_target->getModelSpaceId();
    }

    // The viewports of the target's layouts.
    std::vector<OdSmartPtr<OdDbViewport>> targetViewports(const OdDbBlockTableRecord* only) const
    {
        std::vector<OdSmartPtr<OdDbViewport>> found;
        const auto blocks = openAs<OdDbSymbolTable>(m_target->getBlockTableId());
        if (blocks.isNull())
            return found;
        for (const OdDbObjectId& blockId : blocks->recordIds()) {
            if (only && blockId != only->objectId())
                continue;
            const auto block = openAs<OdDbBlockTableRecord>(blockId);
            if (block.isNull() || !block->isLayout())
                continue;
            for (const OdDbObjectId& entityId : block->entityIds())
                if (const auto viewport = openAs<OdDbViewport>(entityId))
                    if (!viewport->isErased())
                        found.push_back(viewport);
        }
        return found;
    }

    // A copied viewport's groups: a number no viewport of the target has,
    // an active one stacked above the sheet's active ones; a clip boundary
    // that did not come along (mapped to 0) goes with the clip switch.
    void adjustViewport(OdDxfGroupList& groups, const OdDbBlockTableRecord* into) const
    {
        const int marker = markerIndex(groups, "AcDbViewport");
        if (marker < 0)
            return;
        OdInt16 number = 1, stacked = 1;
        for (const OdSmartPtr<OdDbViewport>& viewport : targetViewports(nullptr))
            number = std::max(number, viewport->number());
        for (const OdSmartPtr<OdDbViewport>& viewport : targetViewports(into))
            stacked = std::max(stacked, viewport->status());
        for (int i = marker + 1; i < groups.size() && groups.code(i) < 1000; ++i) {
            if (groups.code(i) == 69)
                groups.replace(i, std::to_string(number + 1));
            else if (groups.code(i) == 68 && odDxfGroupReal(groups.text(i)) > 0)
                groups.replace(i, std::to_string(stacked + 1));
        }
        const int clip = findBefore(groups, 340, marker);
        if (clip >= 0 && groups.text(clip) == "0") {
            groups.remove(clip);
            const int flags = findBefore(groups, 90, marker);
            if (flags >= 0)
                groups.replace(flags, std::to_string(qint64(odDxfGroupReal(groups.text(flags))) & ~qint64(0x10000)));
        }
    }

    // A leader whose annotation did not come along (mapped to 0) has none.
    static void adjustLeader(OdDxfGroupList& groups)
    {
        const int marker = markerIndex(groups, "AcDbLeader");
        const int annotation = marker < 0 ? -1 : findBefore(groups, 340, marker);
        if (annotation < 0 || groups.text(annotation) != "0")
            return;
        groups.remove(annotation);
        const int type = findBefore(groups, 73, marker);
        if (type >= 0)
            groups.replace(type, "3");
    }

    static OdString leaderStyleName(const OdDbEntity* leader)
    {
        const auto* raw = dynamic_cast<const OdDbDxfRawGroups*>(leader);
        if (!raw)
            return OdString();
        const OdDxfGroupList& groups = raw->dxfGroups();
        const int marker = markerIndex(groups, "AcDbLeader");
        const int at = findBefore(groups, 3, std::max(marker, 0));
        return at < 0 ? OdString() : groups.string(at);
    }

    static int markerIndex(const OdDxfGroupList& groups, const char* marker)
    {
        for (int i = groups.find(100); i >= 0; i = groups.find(100, i + 1))
            if (groups.text(i) == marker)
                return i;
        return -1;
    }

    // The first group of the code from `from` on, before the extended data.
    static int findBefore(const OdDxfGroupList& groups, int code, int from)
    {
        for (int i = from; i < groups.size() && groups.code(i) < 1000; ++i)
            if (groups.code(i) == code)
                return i;
        return -1;
    }

    // An image's definition keeps a reactor object for each image that
    // shows it, owned by the image and named by its 360 group: the copy
    // gets one of its own, and its definition (shared within one drawing,
    // the target's copy in another) lists it among its reactors.
    void linkImage(const OdDbObjectId& imageId)
    {
        auto image = openAs<OdDbKeptRasterImage>(imageId, OdDb::kForWrite);
        if (image.isNull())
            return;
        OdDxfGroupList groups = image->dxfGroups();
        const int marker = markerIndex(groups, "AcDbRasterImage");
        const int definitionAt = marker < 0 ? -1 : findBefore(groups, 340, marker);
        int reactorAt = marker < 0 ? -1 : findBefore(groups, 360, marker);
        bool ok = false;
        const OdDbHandle definitionHandle =
            definitionAt < 0 ? OdDbHandle() : OdDbHandle::fromHex(groups.string(definitionAt), &ok);
        auto definition = ok ? openAs<OdDbUnknownObject>(m_target->getOdDbObjectId(definitionHandle), OdDb::kForWrite)
                             : OdSmartPtr<OdDbUnknownObject>();
        if (definition.isNull() || definition->dxfName().compare(QLatin1String("IMAGEDEF"), Qt::CaseInsensitive) != 0) {
            // No definition to tell: no reactor of another image either.
            if (reactorAt >= 0) {
                groups.remove(reactorAt);
                image->setDxfGroups(groups);
            }
            return;
        }
        OdSmartPtr<OdDbUnknownObject> reactor = OdRxObjectImpl<OdDbUnknownObject>::createObject(OdString("IMAGEDEF_REACTOR"));
        OdDxfGroupList reactorGroups;
        reactorGroups.append(5, "0");
        reactorGroups.append(330, hexOf(imageId));
        reactorGroups.append(100, "AcDbRasterImageDefReactor");
        reactorGroups.append(90, "2");
        reactorGroups.append(330, hexOf(imageId));
        reactor->setDxfGroups(reactorGroups);
        const OdDbObjectId reactorId = m_target->addOdDbObject(reactor.get(), imageId);
        const std::string reactorHex = hexOf(reactorId);
        if (reactorAt >= 0)
            groups.replace(reactorAt, reactorHex);
        else
            groups.insert(definitionAt + 1, 360, reactorHex);
        image->setDxfGroups(groups);
        // The definition's reactor list: after its handle, before its class.
        OdDxfGroupList definitionGroups = definition->dxfGroups();
        const int end = definitionGroups.find(100) < 0 ? definitionGroups.size() : definitionGroups.find(100);
        int list = -1;
        for (int i = 0; i < end; ++i)
            if (definitionGroups.code(i) == 102 && definitionGroups.text(i) == "{ACAD_REACTORS")
                list = i;
        if (list >= 0) {
            const int close = definitionGroups.find(102, list + 1);
            definitionGroups.insert(close >= 0 ? close : list + 1, 330, reactorHex);
        } else {
            const int handle = definitionGroups.find(5);
            const int at = handle >= 0 && handle < end ? handle + 1 : 0;
            definitionGroups.insert(at, 102, "}");
            definitionGroups.insert(at, 330, reactorHex);
            definitionGroups.insert(at, 102, "{ACAD_REACTORS");
        }
        definition->setDxfGroups(definitionGroups);
    }

    // The target's handle for an object of the source that a copy refers
    // to: its layer, line type, style, block or multileader style (copied
    // when the target lacks it) or an entity copied before; "0" otherwise.
    std::string mapHandle(std::string_view text)
    {
        bool ok = false;
        const OdDbHandle handle =
            OdDbHandle::fromHex(OdString(QString::fromUtf8(text.data(), int(text.size())).trimmed()), &ok);
        if (!ok || handle.isNull())
            return "0";
        const OdDbObjectId id = m_source->getOdDbObjectId(handle);
        OdDbObjectPtr object;
        if (id.isNull() || id.openObject(object, OdDb::kForRead) != eOk || object->isErased())
            return "0";
        const auto found = m_copied.find(OdUInt64(handle));
        if (found != m_copied.end())
            return hexOf(found->second);
        if (m_into && m_expected.count(OdUInt64(handle)) && !m_tried.count(OdUInt64(handle))) {
            object = OdDbObjectPtr();
            const OdDbObjectId early = copy(id, m_into, m_move);
            if (!early.isNull())
                return hexOf(early);
            return "0";
        }
        if (auto* entity = dynamic_cast<OdDbEntity*>(object.get())) {
            // Within the drawing an entity of a block stays where it is.
            const auto owner = sameDrawing() ? openAs<OdDbBlockTableRecord>(entity->ownerId()) : OdDbBlockTableRecordPtr();
            return owner.isNull() || owner->isLayout() ? std::string("0") : std::string(text);
        }
        if (sameDrawing())
            return std::string(text);
        if (auto* block = dynamic_cast<OdDbBlockTableRecord*>(object.get())) {
            if (block->isLayout())
                return "0";
            const auto blocks = openAs<OdDbSymbolTable>(m_target->getBlockTableId());
            return blocks.isNull() ? "0" : hexOf(blocks->getAt(needBlock(block->getName())));
        }
        if (auto* record = dynamic_cast<OdDbSymbolTableRecord*>(object.get())) {
            const auto sourceTable = openAs<OdDbSymbolTable>(record->ownerId());
            const OdDbObjectId targetTableId = sourceTable.isNull() ? OdDbObjectId() : tableOf(m_target, sourceTable->getName());
            if (targetTableId.isNull())
                return "0";
            if (OdDbLinetypeTableRecord::cast(record))
                needLinetype(record->getName());
            else
                needRecord(sourceTable->objectId(), targetTableId, record->getName());
            const auto targetTable = openAs<OdDbSymbolTable>(targetTableId);
            return targetTable.isNull() ? "0" : hexOf(targetTable->getAt(record->getName()));
        }
        if (dynamic_cast<OdDbUnknownObject*>(object.get()) || dynamic_cast<OdDbXrecord*>(object.get()))
            return hexOf(needNamedObject(object.get()));
        return "0";
    }

    static std::string hexOf(const OdDbObjectId& id)
    {
        return id.isNull() ? std::string("0") : QString(id.getHandle().ascii()).toStdString();
    }

    static OdDbObjectId tableOf(OdDbDatabase* db, const OdString& name)
    {
        const QString n = QString(name).toUpper();
        if (n == QLatin1String("LAYER")) return db->getLayerTableId();
        if (n == QLatin1String("LTYPE")) return db->getLinetypeTableId();
        if (n == QLatin1String("STYLE")) return db->getTextStyleTableId();
        if (n == QLatin1String("DIMSTYLE")) return db->getDimStyleTableId();
        if (n == QLatin1String("APPID")) return db->getRegAppTableId();
        if (n == QLatin1String("BLOCK_RECORD")) return db->getBlockTableId();
        return OdDbObjectId();
    }

    // An object of a named dictionary under the drawing's root dictionary
    // (a multileader style in "ACAD_MLEADERSTYLE", …): the target's entry of
    // that name, the source's copied there when missing.
    OdDbObjectId needNamedObject(OdDbObject* object)
    {
        const auto dictionary = openAs<OdDbDictionary>(object->ownerId());
        const auto root = dictionary.isNull() ? OdDbDictionaryPtr() : openAs<OdDbDictionary>(dictionary->ownerId());
        if (root.isNull() || root->objectId() != m_source->getNamedObjectsDictionaryId())
            return OdDbObjectId();
        OdString entry, dictionaryName;
        for (const OdDbDictionary::Entry& e : dictionary->entries())
            if (e.id == object->objectId())
                entry = e.name;
        for (const OdDbDictionary::Entry& e : root->entries())
            if (e.id == dictionary->objectId())
                dictionaryName = e.name;
        if (entry.isEmpty() || dictionaryName.isEmpty())
            return OdDbObjectId();
        auto targetRoot = openAs<OdDbDictionary>(m_target->getNamedObjectsDictionaryId(), OdDb::kForWrite);
        if (targetRoot.isNull())
            return OdDbObjectId();
        OdDbObjectId targetDictionaryId = targetRoot->getAt(dictionaryName);
        if (targetDictionaryId.isNull()) {
            OdDbDictionaryPtr made = OdRxObjectImpl<OdDbDictionary>::createObject();
            targetDictionaryId = targetRoot->setAt(dictionaryName, made.get());
        }
        targetRoot = OdDbDictionaryPtr();
        {
            const auto targetDictionary = openAs<OdDbDictionary>(targetDictionaryId);
            if (targetDictionary.isNull())
                return OdDbObjectId();
            const OdDbObjectId there = targetDictionary->getAt(entry);
            if (!there.isNull())
                return there;
        }
        // Its own references (line type, arrow block, text style …) first.
        OdDbObjectPtr made = snapshot(object, false);
        if (made.isNull())
            return OdDbObjectId();
        auto targetDictionary = openAs<OdDbDictionary>(targetDictionaryId, OdDb::kForWrite);
        return targetDictionary.isNull() ? OdDbObjectId() : targetDictionary->setAt(entry, made.get());
    }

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
        if (name.isEmpty() || sameDrawing())
            return;
        OdDbObjectId recordId;
        {
            const auto sourceTable = openAs<OdDbSymbolTable>(sourceTableId);
            const auto targetTable = openAs<OdDbSymbolTable>(targetTableId);
            if (sourceTable.isNull() || targetTable.isNull() || targetTable->has(name))
                return;
            recordId = sourceTable->getAt(name);
        }
        const auto record = openAs<OdDbSymbolTableRecord>(recordId);
        if (record.isNull())
            return;
        // What the record refers to (a dimension style's text style, arrow
        // blocks and line types) is copied while it is read.
        OdDbObjectPtr made = snapshot(record.get(), true);
        auto* madeRecord = dynamic_cast<OdDbSymbolTableRecord*>(made.get());
        if (!madeRecord)
            return;
        madeRecord->setName(record->getName());
        const auto targetTable = openAs<OdDbSymbolTable>(targetTableId, OdDb::kForWrite);
        if (targetTable.isNull() || targetTable->has(name))
            return;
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
        return copyBlock(name, OdGeMatrix3d(), false);
    }

    // Copies the source's block of that name into the target (a name the
    // target has is kept as it is unless `fresh`; an anonymous block, and
    // every fresh one, under a new anonymous name of its kind), its
    // entities moved by `move`; answers the target's name.
    OdString copyBlock(const OdString& name, const OdGeMatrix3d& move, bool fresh)
    {
        const auto sourceBlocks = openAs<OdDbSymbolTable>(m_source->getBlockTableId());
        const auto block = sourceBlocks.isNull() ? OdDbBlockTableRecordPtr()
                                                 : openAs<OdDbBlockTableRecord>(sourceBlocks->getAt(name));
        auto targetBlocks = openAs<OdDbSymbolTable>(m_target->getBlockTableId(), OdDb::kForWrite);
        // A dimension whose block is not there names none in the copy
        // (the name may be another block's in the target).
        if (block.isNull() || block->isLayout() || targetBlocks.isNull())
            return fresh ? OdString() : name;
        OdString targetName = name;
        if (fresh || name.startsWith(QLatin1Char('*'))) {
            // Anonymous blocks are numbered per drawing: a fresh number here.
            const QString kind = name.startsWith(QLatin1Char('*')) && name.size() > 1 ? QString(name).mid(1, 1).toUpper()
                                                                                     : QStringLiteral("U");
            for (int n = 1;; ++n) {
                targetName = OdString(QStringLiteral("*%1%2").arg(kind).arg(n));
                if (!targetBlocks->has(targetName))
                    break;
            }
        } else if (targetBlocks->has(name)) {
            m_blockNames.insert(name.toUpper(), name);
            return name;
        }
        if (!fresh)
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
            copy(id, made.get(), move);
        return targetName;
    }

    OdDbDatabase* m_source;
    OdDbDatabase* m_target;
    QHash<QString, QString> m_blockNames;      // upper-case source name → target name
    std::map<OdUInt64, OdDbObjectId> m_copied; // source handle → copy
    std::set<OdUInt64> m_tried;                // source handles copied or left out
    std::set<OdUInt64> m_expected;             // the entities to be copied (handles)
    OdDbBlockTableRecord* m_into = nullptr;
    OdGeMatrix3d m_move;
};
} // namespace

bool odDbHoldsProxyEntities(const OdArray<OdDbObjectId>& ids)
{
    std::set<OdUInt64> seenBlocks;
    return holdsProxy(ids, seenBlocks);
}

int odDbCopyEntities(const OdArray<OdDbObjectId>& ids, OdDbBlockTableRecord* target, const OdGeVector3d& offset,
                     OdArray<OdDbObjectId>* copies)
{
    if (!target || !target->database())
        throw OdError(eNotInDatabase, OdString("The entities are copied into a block of a drawing"));
    // A proxy stands for a class this program does not know: nothing is
    // copied when one is among the entities or in the blocks they use.
    if (odDbHoldsProxyEntities(ids))
        throw OdError(OdResult(209), OdString("Proxy entities are not copied"));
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
        if (!copier) {
            copier = std::make_shared<EntityCopier>(source, target->database());
            copier->expect(ids, target, move);
        }
        const OdDbObjectId copied = copier->copy(id, target, move);
        if (copied.isNull())
            ++left;
        else if (copies)
            copies->push_back(copied);
    }
    return left;
}
