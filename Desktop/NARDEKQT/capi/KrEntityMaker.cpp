// Making entities from a client's lists: group 0 names the type, the other
// groups are applied to the new entity, which goes into the layout that the
// first group 410 names (the current layout without one). POLYLINE, INSERT
// and BLOCK lists open sequences over several calls (CKrEntityMaker).
#include "KrEntityMaker.h"
#include "KrHvtWrapper.h"
#include "KrAPIRecords.h"
#include "KrHvtCache.h"
#include "KrHvtTableUtils.h"
#include "KrLayoutControl.h"
#include "KrActionRecorder.h"
#include "KrActiveDocument.h"
#include "KrDocumentManager.h"
#include "KrUserIO.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbDxfTypes.h"
#include "OdDbEntities.h"
#include "OdDbHatch.h"
#include "OdDbPolylines.h"
#include "OdError.h"

namespace krEntityMaker {

// The type that group 0 names, upper case; -5001 without a text group 0.
int entityType(const hvt_resbufW* list, QString& type)
{
    // Groups in front of the first group 0 are passed over, and that first one decides alone: a
    // null or empty text in it fails even if another group 0 follows. 5100 is the success status
    // here and throughout the maker.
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

// The first group of the code after group 0, as a 16-bit integer; 0
// without one.
OdInt16 firstInt(const hvt_resbufW* list, int code)
{
    // Groups before group 0 do not count, so in a list 70=8, 0="VERTEX", 70=32 the answer for code
    // 70 is 32. A missing group and a stored 0 give the same answer.
    bool afterType = false;
    for (const hvt_resbufW* r = list; r; r = r->rbnext) {
        if (r->restype == 0) {
            afterType = true;
            continue;
        }
        if (afterType && r->restype == code)
            return OdInt16(r->resval.rint);
    }
    return 0;
}

// The copy belongs to the caller, who frees it with KrAPIReleaseW. Null stands for both an empty
// input and a failed copy, so a caller that must tell them apart has to look at the input too.
hvt_resbufW* copyOf(const hvt_resbufW* list)
{
    hvt_resbufW* copy = nullptr;
    if (!list || KrAPICopyChainW(list, &copy) != 5100)
        return nullptr;
    return copy;
}

// Removes every record of the code from the chain.
void removeCode(hvt_resbufW*& chain, int code)
{
    // The link is the pointer that leads to the current record, at first the caller's own head.
    // Removing the first record therefore moves the caller's chain forward, and removing the last
    // one leaves it null. A null chain passes through unchanged.
    hvt_resbufW** link = &chain;
    while (*link) {
        if ((*link)->restype == code) {
            hvt_resbufW* gone = *link;
            *link = gone->rbnext;
            // KrAPIReleaseW frees a whole chain, so the record is cut from its successors first;
            // otherwise the rest of the list would go with it.
            gone->rbnext = nullptr;
            KrAPIReleaseW(gone);
        } else {
            link = &(*link)->rbnext;
        }
    }
}

// The undo step of the makers below. A null id or an object that cannot be opened is passed over,
// so it can be called on a failure path whatever was reached before.
void eraseObject(const OdDbObjectId& id)
{
    OdDbObjectPtr object;
    if (!id.isNull() && id.openObject(object, OdDb::kForWrite) == eOk)
        object->erase(true);
}

// Applies the list to the object in make mode.
int apply(const hvt_resbufW* list, const OdDbObjectId& id)
{
    // The object is opened by its id for writing, so the callers let go of their own pointers to
    // it first. An OdError from the groups is not caught here: the makers catch it to erase the
    // object and pass it on.
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForWrite) != eOk)
        return -5001;
    return KrApplyResBufToObject(list, object, false);
}

// The kinds of polylines and vertices, by their flags (group 70).
enum PolyKind
{
    kPoly2d,
    kPoly3d,
    kPolygonMesh,
    kPolyFaceMesh
};
enum VertexKind
{
    kVertex2d,
    kVertex3d,
    kMeshVertex,
    kFaceVertex,
    kFaceRecord
};

// The order of the tests decides when several bits are set: 72 (64 + 8) is a polyface mesh, 24 (16
// + 8) a polygon mesh. Flags without any of the three bits, such as 1, mean a 2D polyline.
PolyKind polylineKind(OdInt16 flags)
{
    if (flags & 0x40)
        return kPolyFaceMesh;
    if (flags & 0x10)
        return kPolygonMesh;
    if (flags & 8)
        return kPoly3d;
    return kPoly2d;
}

// The pair of bits has to be tested before each bit alone: 192 (128 + 64) is a vertex of a
// polyface mesh, while 128 alone is a face record and 64 alone a mesh vertex. Tested later, 192
// would be taken for one of those.
VertexKind vertexKind(OdInt16 flags)
{
    if ((flags & 0x80) && (flags & 0x40))
        return kFaceVertex;
    if (flags & 0x80)
        return kFaceRecord;
    if (flags & 0x40)
        return kMeshVertex;
    if (flags & 0x20)
        return kVertex3d;
    return kVertex2d;
}

// The subclass name that a vertex of the kind carries. A 2D vertex comes through the default
// branch.
const char* vertexMarker(VertexKind kind)
{
    switch (kind) {
    case kVertex3d: return "AcDb3dPolylineVertex";
    case kMeshVertex: return "AcDbPolygonMeshVertex";
    case kFaceVertex: return "AcDbPolyFaceMeshVertex";
    case kFaceRecord: return "AcDbFaceRecord";
    default: return "AcDb2dVertex";
    }
}

// Whether a vertex of that kind joins a polyline of that kind.
bool vertexFits(PolyKind polyline, VertexKind vertex)
{
    switch (polyline) {
    case kPoly2d: return vertex == kVertex2d;
    case kPoly3d: return vertex == kVertex3d;
    // A polyface mesh is the one kind that takes two sorts of vertices: the points and the records
    // that join them to faces.
    case kPolyFaceMesh: return vertex == kFaceVertex || vertex == kFaceRecord;
    case kPolygonMesh: return vertex == kMeshVertex;
    }
    return false;
}

// An INSERT list: whether group 2 comes before the first group 70 or 71,
// and whether that group asks for several copies (a multiple insert).
void insertClass(const hvt_resbufW* list, bool& named, bool& multiple)
{
    // The scan ends at the first 70 or 71, so the order in the list matters: 0, 2, 70=3 gives
    // named and multiple, while in 0, 70=3, 2 the name comes too late and named stays false, which
    // makes the callers refuse the list.
    named = multiple = false;
    bool afterType = false;
    for (const hvt_resbufW* r = list; r; r = r->rbnext) {
        if (r->restype == 0) {
            afterType = true;
            continue;
        }
        if (!afterType)
            continue;
        if (r->restype == 2)
            named = true;
        if (r->restype == 70 || r->restype == 71) {
            multiple = OdInt16(r->resval.rint) > 1;
            return;
        }
    }
}

// The layout the entity goes to: the first group 410 when it names a
// layout, else the current one.
OdDbObjectId targetLayout(OdDbDatabase* database, const hvt_resbufW* list)
{
    // Group 410 counts wherever it stands, also in front of group 0. Only the first one is looked
    // at: if its text is null or names no layout, the current layout is taken and a second 410 is
    // not tried.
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
    // The block id is handed out even when the sheet needs no repair; on -5001 the caller must not
    // use it. The entity count decides on the repair, so it runs before the first entity is
    // appended and not for later ones.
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
    // The record was needed for the count only. Its pointer is let go before FixEmptyLayout is
    // given the same layout to work on.
    record.release();
    if (!empty)
        return 5100;
    // The repair is the maker's, not the user's: the active document's
    // recorder does not record its steps, but notes the repaired layout
    // (custom action 13) when it records changes.
    const OdString name = layout->getLayoutName();
    CKrDocument* document = ACTIVE_DOCUMENT();
    CKrActionRecorder* recorder = document ? document->GetActionRecorder() : nullptr;
    // Reads the recorder's state anew at each call, through the pointer to its flag. It is asked
    // before and after the repair, and the note is written only when both answers are yes. No
    // document or no recorder counts as not recording.
    const auto records = [recorder] {
        const bool* changes = recorder ? recorder->GetRecordChangesFlag() : nullptr;
        return recorder && recorder->IsRecording() && changes && *changes;
    };
    const bool noted = records();
    {
        // Pausing is tied to a scope so that recording resumes even when FixEmptyLayout throws.
        // The scope also has to end before the second question below, which must see the recorder
        // running again.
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

// --- pending items ----------------------------------------------------------------

CKrPendingEntity::CKrPendingEntity(int k, const hvt_resbufW* l) : kind(k), list(krEntityMaker::copyOf(l)) {}

// Goes through the assignment, which calls Free() first, so the list of a new item has to be null
// by then.
CKrPendingEntity::CKrPendingEntity(const CKrPendingEntity& other) { *this = other; }

// An item owns its chains, so a copy gets chains of its own and both can be destroyed
// independently. This is what lets the maker keep items by value in m_collected. The
// self-assignment test is needed because Free() would release the very lists to be copied.
CKrPendingEntity& CKrPendingEntity::operator=(const CKrPendingEntity& other)
{
    if (this == &other)
        return *this;
    Free();
    kind = other.kind;
    list = krEntityMaker::copyOf(other.list);
    // When the main list could not be copied, the sublists are left out as well: an item without
    // its own list has no use for them.
    if (list)
        for (const hvt_resbufW* sub : other.subLists)
            subLists.push_back(krEntityMaker::copyOf(sub));
    return *this;
}

CKrPendingEntity::~CKrPendingEntity() { Free(); }

// The item keeps a copy, and the caller's list stays the caller's. A null list or a failed copy
// answers false and leaves the item as it was.
bool CKrPendingEntity::AddSubList(const hvt_resbufW* sub)
{
    hvt_resbufW* copy = krEntityMaker::copyOf(sub);
    if (!copy)
        return false;
    subLists.push_back(copy);
    return true;
}

// Leaves an empty item that can be freed again or filled anew; the assignment and the destructor
// both rely on that.
void CKrPendingEntity::Free()
{
    KrAPIReleaseW(list);
    list = nullptr;
    for (hvt_resbufW* sub : subLists)
        KrAPIReleaseW(sub);
    subLists.clear();
}

// --- the maker --------------------------------------------------------------------

CKrEntityMaker::CKrEntityMaker(CKrAPIImpl* api) : m_api(api)
{
    // The types that open, continue or end a sequence, or have a maker of their own. The keys are
    // upper case because entityType answers in upper case; any type not found here is sorted by
    // Classify into table names and the rest.
    m_kinds = {{QStringLiteral("DIMENSION"), kDimension}, {QStringLiteral("VERTEX"), kVertex},
               {QStringLiteral("ATTRIB"), kAttrib},       {QStringLiteral("SEQEND"), kSeqEnd},
               {QStringLiteral("ENDBLK"), kEndBlk},       {QStringLiteral("POLYLINE"), kPolyline},
               {QStringLiteral("INSERT"), kInsert},       {QStringLiteral("BLOCK"), kBlock}};
}

// Only the chains held as bare pointers are freed here; the pending items release theirs in their
// own destructors.
CKrEntityMaker::~CKrEntityMaker()
{
    KrAPIReleaseW(m_blockHeader);
    for (hvt_resbufW* list : m_attributes)
        KrAPIReleaseW(list);
}

int CKrEntityMaker::Classify(const hvt_resbufW* list, int& kind) const
{
    // Set before any test, so a list that cannot be read leaves kNone, which Route refuses.
    // Classifying changes nothing in the maker.
    kind = kNone;
    if (!list)
        return -5001;
    QString type;
    const int typed = krEntityMaker::entityType(list, type);
    if (typed != 5100)
        return typed;
    // The maker's own types are looked up before the table names. BLOCK therefore starts a
    // definition and does not reach the table branch.
    const auto known = m_kinds.find(type);
    if (known != m_kinds.end())
        kind = known->second;
    else
        kind = m_api->GetTableUtils().IsTableName(type) ? kTable : kOther;
    return 5100;
}

// Forgets every open sequence without touching the drawing: an insert already made stays there,
// only its id is dropped, and lists collected for a polyline, an insert or a block are released
// unmade.
void CKrEntityMaker::Reset()
{
    m_input = nullptr;
    m_state = 0;
    ClearBlock();
    m_blockPolyline = CKrPendingEntity();
    m_blockInsert = CKrPendingEntity();
    m_polyline = CKrPendingEntity();
    m_openInsert = OdDbObjectId();
    for (hvt_resbufW* list : m_attributes)
        KrAPIReleaseW(list);
    m_attributes.clear();
}

// Covers the name, the header and the collected items only. A polyline or insert still open inside
// the block sits in m_blockPolyline or m_blockInsert, which Reset and BeginBlock empty themselves.
void CKrEntityMaker::ClearBlock()
{
    m_blockPending = false;
    m_blockName.clear();
    KrAPIReleaseW(m_blockHeader);
    m_blockHeader = nullptr;
    m_collected.clear();
}

int CKrEntityMaker::Make(int kind, const hvt_resbufW* list, OdDbObjectId& made)
{
    // The input is borrowed for the length of this call: the steps below read it through m_input,
    // and whatever must last until a later call is copied.
    m_input = list;
    m_result = OdDbObjectId();
    made = OdDbObjectId();
    // The steps work on a copy of the open-sequence flags, which is stored only on success. A
    // failing list thus closes every sequence: a LINE between POLYLINE and SEQEND answers -5001,
    // and the VERTEX after it is refused too, because no polyline is open any more.
    unsigned flags = m_state;
    int status = -5001;
    try {
        status = Route(kind & 0xff, flags);
    } catch (...) {
        // The exception goes on to the caller, but the maker must be usable for the next list: no
        // sequence stays open and no pointer to the caller's list is kept.
        m_state = 0;
        m_input = nullptr;
        throw;
    }
    // EndBlock answers -5005 on success, which clears the flags as well. Nothing is lost by that,
    // since no sequence can still be open when ENDBLK gets that far.
    m_state = status == 5100 ? flags : 0;
    m_input = nullptr;
    made = m_result;
    return status;
}

int CKrEntityMaker::Route(int kind, unsigned& flags)
{
    if (kind == kNone) {
        flags = 0;
        return -5001;
    }
    // An open insert sequence ends with the first list that is neither an
    // ATTRIB nor a SEQEND; the insert stays as made.
    if ((flags & kInsertOpen) && kind != kAttrib && kind != kSeqEnd) {
        // Inside a block the pending insert moves to m_collected here, before the new list is
        // handled, so the entities of the block keep the order in which the client gave them.
        flags &= ~unsigned(kInsertOpen);
        CloseInsertSequence((flags & kBlockOpen) != 0);
    }
    // The flags combine, so a polyline or insert can be open within a block. BLOCK, POLYLINE,
    // VERTEX, SEQEND, ENDBLK leaves in turn: block; block and polyline; the same; block; nothing.
    const bool inBlock = (flags & kBlockOpen) != 0;
    // While a polyline is open, only VERTEX and SEQEND are accepted. This also refuses an ENDBLK
    // that comes before the polyline's SEQEND.
    if (flags & kPolylineOpen) {
        if (kind == kVertex)
            return AddVertex(inBlock);
        if (kind == kSeqEnd) {
            flags &= ~unsigned(kPolylineOpen);
            return EndPolyline(inBlock);
        }
        return -5001;
    }
    if (flags & kInsertOpen) {
        if (kind == kAttrib)
            return AddAttribute(inBlock);
        // Only SEQEND can arrive here: ATTRIB has returned above, and any other kind has already
        // closed the insert sequence.
        flags &= ~unsigned(kInsertOpen);
        return EndInsert(inBlock);
    }
    switch (kind) {
    case kOther:
    case kDimension:
        // Within a definition nothing is made yet. The list is copied and waits for ENDBLK, so a
        // list whose groups cannot be applied is accepted now and fails the whole block later.
        if (inBlock) {
            CKrPendingEntity record(kind == kOther ? CKrPendingEntity::kPlain : CKrPendingEntity::kDimension, m_input);
            if (!record.IsValid())
                return -5001;
            m_collected.push_back(record);
            return 5100;
        }
        m_api->StartUndoRecord();
        if (kind == kOther)
            return MakeSimple();
        return MakeDimension(m_input, OdDbObjectId(), m_result);
    case kPolyline:
        // The flag is set before it is known whether the start succeeds. That is harmless because
        // Make drops the flags on any status other than 5100; the same holds for INSERT and BLOCK.
        flags |= kPolylineOpen;
        return BeginPolyline(inBlock);
    case kInsert:
        flags |= kInsertOpen;
        return BeginInsert(inBlock);
    case kBlock:
        if (inBlock)
            return -5001; // definitions do not nest
        flags |= kBlockOpen;
        return BeginBlock();
    case kEndBlk:
        if (!inBlock)
            return -5001;
        flags &= ~unsigned(kBlockOpen);
        return EndBlock();
    default:
        // A VERTEX, ATTRIB or SEQEND without an open sequence ends here.
        return -5001;
    }
}

int CKrEntityMaker::TargetBlock(const hvt_resbufW* list, OdDbObjectId& block)
{
    OdDbDatabase* database = m_api->GetDatabase();
    if (!database)
        return -5001;
    return krEntityMaker::prepareLayout(database, krEntityMaker::targetLayout(database, list), block);
}

QString CKrEntityMaker::ResolveClass(const QString& type)
{
    // Answers are kept by type, including the empty one for an unknown type. The trial below
    // creates objects just to see whether the kit can, so it is done once for a type and not for
    // each entity.
    const auto cached = m_classes.find(type);
    if (cached != m_classes.end())
        return cached->second;
    ++m_classLookups;
    QString kitType;
    if (type == QLatin1String("ACAD_ZOMBIE_ENTITY") || type == QLatin1String("ACAD_ZOMBIE_OBJECT")) {
        // The kit's classes of the DWG object types 84 and 83: what it keeps
        // of an object whose own class is not loaded. Made by class name;
        // a number the kit has no class for makes the type unknown.
        const OdRxClass* cls = odDbRegisteredDwgClass(type.endsWith(QLatin1String("ENTITY")) ? 84 : 83);
        if (cls && cls->constructor())
            kitType = QString(cls->name());
    } else if (type == QLatin1String("3DLINE"))
        kitType = QStringLiteral("LINE");
    else if (type == QLatin1String("BLOCKREF") || type == QLatin1String("ATTBLOCKREF") ||
             type == QLatin1String("REFERENCES"))
        kitType = QStringLiteral("INSERT");
    else if (!oddbNewEntityOfDxfType(OdString(type)).isNull() || !oddbNewObjectOfDxfType(OdString(type)).isNull())
        kitType = type;
    // The result is either a DXF type name, possibly after an alias (3DLINE becomes LINE), or a
    // class name for the two zombie types. CreateInOwner tells them apart by the prefix.
    m_classes[type] = kitType;
    return kitType;
}

// The object is added to the drawing first and gets its groups afterwards through its id. The
// owner matters for entities only; a non-graphical object is added to the database without one. On
// a failure status the id is null again.
int CKrEntityMaker::CreateInOwner(const hvt_resbufW* list, const OdDbObjectId& owner, OdDbObjectId& made)
{
    using namespace krEntityMaker;
    made = OdDbObjectId();
    QString type;
    const int typed = entityType(list, type);
    if (typed != 5100)
        return typed;
    const QString kitType = ResolveClass(type);
    if (kitType.isEmpty())
        return -5001;
    // A class name (the zombie types) makes its object through the class;
    // any other type is the DXF name of a kit entity or object.
    OdDbObjectPtr object;
    if (kitType.startsWith(QLatin1String("OdDb"))) {
        if (const OdRxClass* cls = odrxFindClass(OdString(kitType)); cls && cls->constructor()) {
            // This name hides the id parameter inside the braces: here it is the new object. The
            // pointer declared outside keeps the object alive after the braces.
            const OdRxObjectPtr made = cls->create();
            object = OdDbObject::cast(made.get());
        }
    } else {
        object = oddbNewEntityOfDxfType(OdString(kitType));
        // A non-graphical object (an xrecord, a dictionary) of its name.
        if (object.isNull())
            object = oddbNewObjectOfDxfType(OdString(kitType));
    }
    if (object.isNull())
        return -5001;
    OdDbDatabase* database = m_api->GetDatabase();
    if (auto* entity = OdDbEntity::cast(object.get())) {
        OdDbObjectPtr block;
        if (owner.openObject(block, OdDb::kForWrite) != eOk || !OdDbBlockTableRecord::cast(block.get()))
            return -5001;
        // The defaults come before the list, so a property that the list gives wins over the
        // drawing's current one, and a property it leaves out has the default.
        entity->setDatabaseDefaults(database);
        made = OdDbBlockTableRecord::cast(block.get())->appendEntity(entity);
    } else {
        made = database->addOdDbObject(object.get());
    }
    // The pointer from the creation has to go before apply opens the same object for writing. The
    // block was let go at the end of its own braces for the same reason.
    object.release();
    int status = -5001;
    try {
        status = apply(list, made);
    } catch (...) {
        eraseObject(made);
        throw;
    }
    // Nothing half-made stays in the drawing.
    if (status != 5100) {
        eraseObject(made);
        made = OdDbObjectId();
    }
    return status;
}

int CKrEntityMaker::MakeSimple()
{
    OdDbObjectId block;
    const int prepared = TargetBlock(m_input, block);
    if (prepared != 5100)
        return prepared;
    return CreateInOwner(m_input, block, m_result);
}

// A null owner stands for the block of the current layout; a block definition passes its own
// record. Any failure of the list to apply is answered as -5001, after the new dimension has been
// erased.
int CKrEntityMaker::MakeDimension(const hvt_resbufW* list, const OdDbObjectId& owner, OdDbObjectId& made)
{
    using namespace krEntityMaker;
    made = OdDbObjectId();
    QString type;
    if (entityType(list, type) != 5100 || type != QLatin1String("DIMENSION"))
        return -5001;
    // The kind: the low four bits of the type, 0 rotated to 6 ordinate.
    if ((firstInt(list, 70) & 15) > 6)
        return -5001;
    OdDbDatabase* database = m_api->GetDatabase();
    OdDbObjectId blockId = owner;
    if (blockId.isNull()) {
        OdDbObjectPtr layout;
        if (database->currentLayoutId().openObject(layout) != eOk || !dynamic_cast<OdDbLayout*>(layout.get()))
            return -5001;
        blockId = dynamic_cast<OdDbLayout*>(layout.get())->getBlockTableRecordId();
    }
    OdSmartPtr<OdDbDimension> dimension = OdRxObjectImpl<OdDbDimension>::createObject();
    dimension->setDatabaseDefaults(database);
    {
        OdDbObjectPtr block;
        if (blockId.openObject(block, OdDb::kForWrite) != eOk || !OdDbBlockTableRecord::cast(block.get()))
            return -5001;
        made = OdDbBlockTableRecord::cast(block.get())->appendEntity(dimension.get());
    }
    dimension.release();
    int status = -5001;
    try {
        status = apply(list, made);
    } catch (...) {
        eraseObject(made);
        throw;
    }
    if (status != 5100) {
        eraseObject(made);
        made = OdDbObjectId();
        return -5001;
    }
    // The block that the list names (group 2, "*D1") is another
    // dimension's picture: the new one has none, and is drawn from its own
    // points until a block is made for it.
    OdDbObjectPtr object;
    // This has to follow apply, which would otherwise put the listed name back. If the dimension
    // cannot be opened again, it still counts as made.
    if (made.openObject(object, OdDb::kForWrite) == eOk)
        if (auto* dim = dynamic_cast<OdDbDimension*>(object.get()))
            dim->setBlockName(OdString());
    return 5100;
}

// --- polylines --------------------------------------------------------------------

int CKrEntityMaker::BeginPolyline(bool inBlock)
{
    QString type;
    const int typed = krEntityMaker::entityType(m_input, type);
    if (typed != 5100)
        return typed;
    // Only a copy is kept; the drawing is not touched before SEQEND. The polyline inside a block
    // and the one outside have separate places, and a leftover from an abandoned sequence is
    // replaced by the assignment.
    CKrPendingEntity record(CKrPendingEntity::kPolyline, m_input);
    if (!record.IsValid())
        return -5001;
    (inBlock ? m_blockPolyline : m_polyline) = record;
    return 5100;
}

int CKrEntityMaker::AddVertex(bool inBlock)
{
    // Any VERTEX list is accepted here. Whether its kind suits the polyline is decided in
    // BuildPolyline, when the flags of both are compared.
    CKrPendingEntity& record = inBlock ? m_blockPolyline : m_polyline;
    if (!record.IsValid())
        return -5001;
    return record.AddSubList(m_input) ? 5100 : -5001;
}

int CKrEntityMaker::EndPolyline(bool inBlock)
{
    if (inBlock) {
        if (!m_blockPolyline.IsValid())
            return -5001;
        // The item is collected even without vertices; BuildBlock refuses such a polyline, and
        // with it the whole definition, at ENDBLK.
        m_collected.push_back(m_blockPolyline);
        m_blockPolyline = CKrPendingEntity();
        return 5100;
    }
    // A polyline without vertices is no polyline: nothing is appended.
    if (!m_polyline.IsValid() || m_polyline.subLists.empty())
        return -5001;
    m_api->StartUndoRecord();
    try {
        OdDbObjectId block;
        const int prepared = TargetBlock(m_input, block);
        if (prepared != 5100)
            return prepared;
        const int status = BuildPolyline(m_polyline, block, m_result);
        m_polyline = CKrPendingEntity();
        return status;
    } catch (const OdError&) {
        // An error of the kit ends here as a plain failure. BuildPolyline has erased its
        // unfinished polyline before passing the error on, so only the result id is left to clear.
        // Exceptions of other types go on to Make.
        m_result = OdDbObjectId();
        return -5001;
    }
}

int CKrEntityMaker::BuildPolyline(const CKrPendingEntity& record, const OdDbObjectId& owner, OdDbObjectId& made)
{
    using namespace krEntityMaker;
    made = OdDbObjectId();
    OdDbDatabase* database = m_api->GetDatabase();
    // The kind comes from the list's flags and is used twice: for the class of the polyline and to
    // sort out vertices that do not belong to it.
    const PolyKind kind = polylineKind(firstInt(record.list, 70));
    // A 3D polyline has its own class and is held through the 2D one, so that the steps below
    // serve both. The two mesh kinds are made as OdDb2dPolyline as well and differ by their flags
    // and vertices. The explicit conversion gives both branches one type.
    OdSmartPtr<OdDb2dPolyline> polyline = kind == kPoly3d
                                              ? OdSmartPtr<OdDb2dPolyline>(OdRxObjectImpl<OdDb3dPolyline>::createObject())
                                              : OdRxObjectImpl<OdDb2dPolyline>::createObject();
    polyline->setDatabaseDefaults(database);
    OdDbObjectId id;
    {
        OdDbObjectPtr block;
        if (owner.openObject(block, OdDb::kForWrite) != eOk || !OdDbBlockTableRecord::cast(block.get()))
            return -5001;
        id = OdDbBlockTableRecord::cast(block.get())->appendEntity(polyline.get());
    }
    polyline.release();
    // Takes the polyline out of the drawing again and hands the status through. It holds the id by
    // reference, so it must not be called after the id has been given another value.
    const auto fail = [&id](int status) {
        eraseObject(id);
        return status;
    };
    try {
        int status = apply(record.list, id);
        if (status != 5100)
            return fail(status);
        // Each vertex that fits the polyline joins it with its own list;
        // one that does not fit is left out.
        for (const hvt_resbufW* list : record.subLists) {
            // For a polyline with flags 8, a vertex with flags 32 fits and one with flags 0 is
            // skipped without an error. For a polyface mesh (64), flags 192 and 128 both fit.
            const VertexKind vertexType = vertexKind(firstInt(list, 70));
            if (!vertexFits(kind, vertexType))
                continue;
            OdDbObjectId vertexId;
            {
                // The polyline is opened anew for each vertex and closed at the end of these
                // braces, together with the vertex, before apply opens the vertex by its id.
                OdDbObjectPtr object;
                if (id.openObject(object, OdDb::kForWrite) != eOk)
                    return fail(-5001);
                OdSmartPtr<OdDbVertex> vertex = OdRxObjectImpl<OdDbVertex>::createObject();
                vertex->setDatabaseDefaults(database);
                vertex->setKindMarker(OdString(vertexMarker(vertexType)));
                vertexId = OdDb2dPolyline::cast(object.get())->appendVertex(vertex.get());
            }
            status = apply(list, vertexId);
            if (status != 5100)
                return fail(status);
            OdDbObjectPtr object;
            // The marker is set a second time because the groups of the list have been applied in
            // between: the kind found from the flags must stand, whatever they did to it.
            if (vertexId.openObject(object, OdDb::kForWrite) == eOk)
                OdDbVertex::cast(object.get())->setKindMarker(OdString(vertexMarker(vertexType)));
        }
    } catch (...) {
        fail(-5001);
        throw;
    }
    made = id;
    return 5100;
}

// --- inserts ----------------------------------------------------------------------

int CKrEntityMaker::BeginInsert(bool inBlock)
{
    if (inBlock) {
        // A missing block name is not noticed yet: BuildInsert tests for group 2 when ENDBLK makes
        // the insert.
        m_blockInsert = CKrPendingEntity(CKrPendingEntity::kInsert, m_input);
        return m_blockInsert.IsValid() ? 5100 : -5001;
    }
    // Outside a block the insert is made at once, unlike a polyline, which waits for SEQEND. The
    // client has its name after this call, and the attributes follow in later ones.
    m_api->StartUndoRecord();
    m_openInsert = OdDbObjectId();
    for (hvt_resbufW* list : m_attributes)
        KrAPIReleaseW(list);
    m_attributes.clear();
    bool named = false, multiple = false;
    krEntityMaker::insertClass(m_input, named, multiple);
    // Tested before the layout is readied, so a nameless INSERT leaves the drawing unchanged.
    // BuildInsert tests again because inserts from a block definition come to it without passing
    // here.
    if (!named)
        return -5001;
    OdDbObjectId block;
    const int prepared = TargetBlock(m_input, block);
    if (prepared != 5100)
        return prepared;
    const CKrPendingEntity record(CKrPendingEntity::kInsert, m_input);
    if (!record.IsValid())
        return -5001;
    // The record has no sublists at this point, so the insert is made without attributes. The id
    // is kept in m_openInsert for SEQEND and also answered now; on failure it is null in both.
    const int status = BuildInsert(record, block, m_openInsert);
    m_result = m_openInsert;
    return status;
}

int CKrEntityMaker::AddAttribute(bool inBlock)
{
    if (inBlock)
        return m_blockInsert.IsValid() && m_blockInsert.AddSubList(m_input) ? 5100 : -5001;
    // The attribute is not made yet, so an ATTRIB call answers 5100 without an entity name. The
    // copies wait in m_attributes for EndInsert.
    hvt_resbufW* copy = krEntityMaker::copyOf(m_input);
    if (!copy)
        return -5001;
    m_attributes.push_back(copy);
    return 5100;
}

void CKrEntityMaker::CloseInsertSequence(bool inBlock)
{
    if (inBlock && m_blockInsert.IsValid()) {
        m_collected.push_back(m_blockInsert);
        m_blockInsert = CKrPendingEntity();
    }
    // After SEQEND these lists have been used already. When another list ends the sequence, they
    // are dropped unmade and the insert stays in the drawing without them.
    for (hvt_resbufW* list : m_attributes)
        KrAPIReleaseW(list);
    m_attributes.clear();
    m_openInsert = OdDbObjectId();
}

int CKrEntityMaker::EndInsert(bool inBlock)
{
    using namespace krEntityMaker;
    if (inBlock) {
        CloseInsertSequence(true);
        return 5100;
    }
    if (m_openInsert.isNull())
        return -5001;
    m_api->StartUndoRecord();
    // A copy of the id, because CloseInsertSequence clears m_openInsert at the end.
    const OdDbObjectId insert = m_openInsert;
    for (const hvt_resbufW* list : m_attributes) {
        OdDbObjectId attribute;
        {
            // The insert is closed again at the end of these braces, so that the attribute's list
            // is applied while its owner is not held open for writing.
            OdDbObjectPtr object;
            if (insert.openObject(object, OdDb::kForWrite) != eOk || !OdDbBlockReference::cast(object.get()))
                break;
            OdSmartPtr<OdDbAttribute> made = OdRxObjectImpl<OdDbAttribute>::createObject();
            attribute = OdDbBlockReference::cast(object.get())->appendAttribute(made.get());
        }
        apply(list, attribute);
    }
    // The sequence end: the one the attributes brought, or a new one with
    // the insert's properties.
    hvt_resbufW* end = copyOf(m_input);
    // Group 0 only names the type, and the object exists already or is made below. If nothing else
    // was in the list, or it could not be copied, the chain is null and no groups are applied to
    // the sequence end.
    removeCode(end, 0);
    OdDbObjectId endId;
    {
        OdDbObjectPtr object;
        if (insert.openObject(object, OdDb::kForWrite) == eOk)
            if (auto* reference = OdDbBlockReference::cast(object.get())) {
                endId = reference->sequenceEndId();
                if (endId.isNull()) {
                    OdSmartPtr<OdDbSequenceEnd> made = OdRxObjectImpl<OdDbSequenceEnd>::createObject();
                    made->setPropertiesFrom(reference);
                    endId = m_api->GetDatabase()->addOdDbObject(made.get(), insert);
                    // The call sets the attributes and the sequence end together, so the present
                    // attribute ids are passed along unchanged with the new end.
                    reference->setLoadedSubentities(reference->attributeIds(), endId);
                }
            }
    }
    if (!endId.isNull() && end)
        apply(end, endId);
    KrAPIReleaseW(end);
    m_result = insert;
    CloseInsertSequence(false);
    return 5100;
}

int CKrEntityMaker::BuildInsert(const CKrPendingEntity& record, const OdDbObjectId& owner, OdDbObjectId& made)
{
    using namespace krEntityMaker;
    made = OdDbObjectId();
    bool named = false, multiple = false;
    insertClass(record.list, named, multiple);
    if (!named)
        return -5001;
    OdSmartPtr<OdDbBlockReference> insert = OdRxObjectImpl<OdDbBlockReference>::createObject();
    // Whether the insert is a multiple one is settled from the list before the object enters the
    // block and before its groups are applied.
    insert->setMInsert(multiple);
    insert->setDatabaseDefaults(m_api->GetDatabase());
    OdDbObjectId id;
    {
        OdDbObjectPtr block;
        if (owner.openObject(block, OdDb::kForWrite) != eOk || !OdDbBlockTableRecord::cast(block.get()))
            return -5001;
        id = OdDbBlockTableRecord::cast(block.get())->appendEntity(insert.get());
    }
    insert.release();
    int status = -5001;
    try {
        status = apply(record.list, id);
    } catch (...) {
        eraseObject(id);
        throw;
    }
    if (status != 5100) {
        eraseObject(id);
        return -5001;
    }
    // Only inserts collected in a block definition bring sublists. For an insert made directly the
    // loop does nothing, and EndInsert adds the attributes.
    for (const hvt_resbufW* list : record.subLists) {
        OdDbObjectId attribute;
        {
            OdDbObjectPtr object;
            if (id.openObject(object, OdDb::kForWrite) != eOk)
                return -5001;
            OdSmartPtr<OdDbAttribute> madeAttribute = OdRxObjectImpl<OdDbAttribute>::createObject();
            attribute = OdDbBlockReference::cast(object.get())->appendAttribute(madeAttribute.get());
        }
        apply(list, attribute);
    }
    made = id;
    return 5100;
}

// --- block definitions ------------------------------------------------------------

int CKrEntityMaker::BeginBlock()
{
    using namespace krEntityMaker;
    QString type;
    const int typed = entityType(m_input, type);
    if (typed != 5100)
        return typed;
    // What is left of an unfinished definition goes.
    ClearBlock();
    // An unfinished polyline or insert of the earlier definition goes too, since ClearBlock does
    // not cover these two.
    m_blockPolyline = CKrPendingEntity();
    m_blockInsert = CKrPendingEntity();
    const hvt_resbufW* name = nullptr;
    const int found = CKrAPI::GetResBuf(m_input, 2, &name);
    if (found != 5100)
        return found;
    if (!name || !name->resval.rstring)
        return -5001;
    m_blockName = KrAPIText(name->resval.rstring);
    // The header waits without its type and name, because BuildBlock puts the name in front
    // itself. A BLOCK list of just groups 0 and 2 leaves a null header, which is valid:
    // m_blockPending, not the header, tells that a definition is open.
    hvt_resbufW* header = copyOf(m_input);
    if (!header)
        return -5001;
    removeCode(header, 0);
    removeCode(header, 2);
    m_blockHeader = header;
    m_blockPending = true;
    return 5100;
}

int CKrEntityMaker::EndBlock()
{
    using namespace krEntityMaker;
    m_api->StartUndoRecord();
    QString type;
    const int typed = entityType(m_input, type);
    if (typed != 5100)
        return typed;
    // ENDBLK needs the name and header that BeginBlock stored.
    if (!m_blockPending)
        return -5001;
    OdDbDatabase* database = m_api->GetDatabase();
    hvt_resbufW* end = copyOf(m_input);
    removeCode(end, 0);
    // The whole definition is made in one transaction: when the header, an
    // item or the end cannot be made, the drawing stays as it was.
    OdDbObjectId blockId;
    int status = -5001;
    database->startTransaction();
    try {
        // The return status and an OdError are treated alike: both lead to abortTransaction below.
        // Any other exception aborts too, but passes on. In each case the copy of the ENDBLK list
        // is released first.
        status = BuildBlock(database, end, blockId);
    } catch (const OdError&) {
        status = -5001;
    } catch (...) {
        KrAPIReleaseW(end);
        database->abortTransaction();
        throw;
    }
    KrAPIReleaseW(end);
    if (status != 5100) {
        database->abortTransaction();
        return -5001;
    }
    database->endTransaction();
    // The new block's name is the last input, as a client reads it.
    CKrDocument* document = nullptr;
    try {
        document = ACTIVE_DOCUMENT();
    } catch (const OdError&) {
        // No document manager: no active drawing.
    }
    if (CKrUserIO* io = document ? document->GetUserIO() : nullptr)
        io->SetLastKeyword(CKrString(m_blockName));
    // Comes after the name has been handed to the client's last input, since it clears that name.
    ClearBlock();
    m_result = blockId;
    // The success status of a finished definition. As it is not 5100, EntMake returns it without
    // filling in an entity name; the client learns the block's name from the last keyword set
    // above.
    return -5005;
}

int CKrEntityMaker::BuildBlock(OdDbDatabase* database, const hvt_resbufW* end, OdDbObjectId& blockId)
{
    using namespace krEntityMaker;
    // Works inside the transaction of EndBlock and does not clean up after itself: a return of
    // -5001 may leave a half-filled record, which the caller must undo by aborting.
    const OdString name(m_blockName);
    {
        OdDbObjectPtr object;
        if (database->getBlockTableId().openObject(object, OdDb::kForWrite) != eOk)
            return -5001;
        auto* table = OdDbSymbolTable::cast(object.get());
        if (!table)
            return -5001;
        blockId = table->getAt(name);
        if (!blockId.isNull()) {
            // A new definition of a block: the record keeps its identity
            // (and its extended data), its entities give way to the new ones.
            OdDbObjectPtr block;
            // The block of a layout is refused, because redefining it would erase everything drawn
            // on that layout.
            if (blockId.openObject(block, OdDb::kForWrite) != eOk || !OdDbBlockTableRecord::cast(block.get()) ||
                OdDbBlockTableRecord::cast(block.get())->isLayout())
                return -5001;
            for (const OdDbObjectId& id : OdDbBlockTableRecord::cast(block.get())->entityIds())
                eraseObject(id);
        } else {
            OdDbBlockTableRecordPtr block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
            block->setName(name);
            blockId = table->add(block.get());
        }
    }
    OdDbObjectId beginId, endId;
    {
        OdDbObjectPtr object;
        if (blockId.openObject(object, OdDb::kForWrite) != eOk)
            return -5001;
        auto* block = OdDbBlockTableRecord::cast(object.get());
        // A redefined block normally has both ends and keeps them, with their identity. If either
        // is missing, both are made anew and owned by the block.
        if (block->blockBeginId().isNull() || block->blockEndId().isNull()) {
            OdSmartPtr<OdDbBlockBegin> begin = OdRxObjectImpl<OdDbBlockBegin>::createObject();
            begin->setBlockName(name);
            OdSmartPtr<OdDbBlockEnd> blockEnd = OdRxObjectImpl<OdDbBlockEnd>::createObject();
            block->setBlockEnds(database->addOdDbObject(begin.get(), blockId),
                                database->addOdDbObject(blockEnd.get(), blockId));
        }
        beginId = block->blockBeginId();
        endId = block->blockEndId();
    }
    // The header: the name in front of the BLOCK list's other groups.
    hvt_resbufW* header = nullptr;
    hvt_valueW value{};
    // The value only borrows the characters, so this string has to outlive the append. The cast
    // merely suits the type of the field.
    const std::wstring text = m_blockName.toStdWString();
    value.rstring = const_cast<wchar_t*>(text.c_str());
    // This call reports success with 0, unlike the functions around it, which answer 5100.
    if (KrAPIAppendW(&header, 2, 5005, value) != 0)
        return -5001;
    // A list 0, 2="A", 70=0 was stored as 70=0 and becomes 2="A", 70=0 here. A copy is linked in
    // because the release below frees the whole chain, while m_blockHeader still belongs to the
    // maker.
    header->rbnext = copyOf(m_blockHeader);
    // A null copy is a failure only if there was something to copy; a header without further
    // groups is null to begin with.
    if (m_blockHeader && !header->rbnext) {
        KrAPIReleaseW(header);
        return -5001;
    }
    int status = apply(header, beginId);
    KrAPIReleaseW(header);
    if (status != 5100)
        return -5001;
    // The items are made in the order they were collected, with the block's record as owner. The
    // first one that fails ends the work, and the caller's abort takes back the ones before it.
    for (const CKrPendingEntity& record : m_collected) {
        OdDbObjectId made;
        switch (record.kind) {
        case CKrPendingEntity::kPlain: status = CreateInOwner(record.list, blockId, made); break;
        case CKrPendingEntity::kDimension: status = MakeDimension(record.list, blockId, made); break;
        case CKrPendingEntity::kPolyline:
            status = record.subLists.empty() ? -5001 : BuildPolyline(record, blockId, made);
            break;
        case CKrPendingEntity::kInsert: status = BuildInsert(record, blockId, made); break;
        default: status = -5001; break;
        }
        if (status != 5100)
            return -5001;
    }
    // The end is null when the ENDBLK list had no group besides 0; the block end then stays as it
    // is.
    if (end && apply(end, endId) != 5100)
        return -5001;
    return 5100;
}

// --- the C interface --------------------------------------------------------------

int CKrAPIImpl::EntMakeA(const hvt_resbufA* data, hvt_name entity)
{
    // Null data is not an error of the conversion: it goes on to EntMake, which refuses it. A
    // failed conversion does not get that far, so the error number is reset here.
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
    ResetErrno();
    // The name is cleared before anything can fail, so the caller does not read an old name after
    // an error or after a step that makes no entity.
    if (entity)
        entity[0] = entity[1] = 0;
    OdDbDatabase* database = GetDatabase();
    if (!database || !data)
        return -5001;
    CKrEntityMaker& maker = GetEntityMaker();
    int kind = 0;
    // A list without a usable group 0 is turned away before it reaches Make, so an open sequence
    // survives it and can go on with the next list.
    const int classified = maker.Classify(data, kind);
    if (classified != 5100)
        return classified;
    // A table's name: a record of that table (BLOCK starts a block
    // definition instead); the maker's sequences are not touched.
    if (kind == CKrEntityMaker::kTable)
        return TblMake(data);
    OdDbObjectId made;
    const int status = maker.Make(kind, data, made);
    // A null id with 5100 is normal for a list that was only collected, such as a VERTEX or an
    // entity inside a block. The name then stays 0, 0.
    if (status != 5100 || made.isNull())
        return status;
    return entity ? GetADSName(entity, made) : 5100;
}

int CKrAPIImpl::EntCreateA(const hvt_resbufA* data)
{
    // For callers that do not want the entity's name; the sequences over several calls work the
    // same way through this entry.
    hvt_name ignored{0, 0};
    return EntMakeA(data, ignored);
}

int CKrAPIImpl::EntCreate(const hvt_resbufW* data)
{
    hvt_name ignored{0, 0};
    return EntMake(data, ignored);
}
