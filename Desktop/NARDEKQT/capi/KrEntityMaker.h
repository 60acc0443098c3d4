#pragma once
// The maker of entities from a client's lists, one list per call. Most
// types make their entity at once; a POLYLINE takes its VERTEX lists and a
// SEQEND, an INSERT its ATTRIB lists and a SEQEND, and a block definition
// runs from a BLOCK list over the lists of its entities to an ENDBLK list.
// The maker keeps the state of such a sequence from one call to the next.
#include "KrAPIRecords.h"
#include "OdDbObject.h"
#include <QString>
#include <map>
#include <vector>

class CKrAPIImpl;
class OdDbDatabase;

// An item made later, when its sequence or block definition completes: its
// list (group 0 included) and the VERTEX or ATTRIB lists that followed it.
struct CKrPendingEntity
{
    enum Kind
    {
        kPlain = 1,
        kPolyline = 2,
        kDimension = 3,
        kInsert = 4,
    };
    CKrPendingEntity() = default;
    CKrPendingEntity(int kind, const hvt_resbufW* list);
    CKrPendingEntity(const CKrPendingEntity& other);
    CKrPendingEntity& operator=(const CKrPendingEntity& other);
    ~CKrPendingEntity();
    // Adds a copy of the list; false when it cannot be copied.
    bool AddSubList(const hvt_resbufW* list);
    bool IsValid() const { return list != nullptr; }

    int kind = kPlain;
    hvt_resbufW* list = nullptr;
    std::vector<hvt_resbufW*> subLists;

private:
    void Free();
};

class CKrEntityMaker
{
public:
    // The kinds of a list, by the type group 0 names.
    enum Kind
    {
        kNone = 0,
        kOther = 1,
        kTable = 2,
        kDimension = 3,
        kVertex = 4,
        kAttrib = 5,
        kSeqEnd = 6,
        kEndBlk = 7,
        kPolyline = 8,
        kInsert = 9,
        kBlock = 10,
    };
    // The open sequences.
    enum State : unsigned
    {
        kPolylineOpen = 0x100,
        kInsertOpen = 0x1000,
        kBlockOpen = 0x10000,
    };

    explicit CKrEntityMaker(CKrAPIImpl* api);
    ~CKrEntityMaker();
    CKrEntityMaker(const CKrEntityMaker&) = delete;
    CKrEntityMaker& operator=(const CKrEntityMaker&) = delete;

    // The kind of the list; -5001 for no list or no text in group 0.
    int Classify(const hvt_resbufW* list, int& kind) const;
    // Routes the list of that kind (not a table's) to its step. 5100 with
    // the object made or completed in `made` (null when the step only
    // collected the list); -5005 with the block's id when an ENDBLK
    // completed a definition; anything else is a failure, which abandons
    // every open sequence.
    int Make(int kind, const hvt_resbufW* list, OdDbObjectId& made);
    // Forgets every open sequence (the object was detached).
    void Reset();
    unsigned GetState() const { return m_state; }
    // How many types were looked up among the kit's classes (a type is
    // looked up once; the answer is kept, an unknown type's too).
    int GetClassLookups() const { return m_classLookups; }

private:
    int Route(int kind, unsigned& flags);
    int MakeSimple();
    int MakeDimension(const hvt_resbufW* list, const OdDbObjectId& owner, OdDbObjectId& made);
    int CreateInOwner(const hvt_resbufW* list, const OdDbObjectId& owner, OdDbObjectId& made);
    // The kit type name that makes the type's objects; empty when none.
    QString ResolveClass(const QString& type);
    int TargetBlock(const hvt_resbufW* list, OdDbObjectId& block);

    int BeginPolyline(bool inBlock);
    int AddVertex(bool inBlock);
    int EndPolyline(bool inBlock);
    int BuildPolyline(const CKrPendingEntity& record, const OdDbObjectId& owner, OdDbObjectId& made);
    int BeginInsert(bool inBlock);
    int AddAttribute(bool inBlock);
    int EndInsert(bool inBlock);
    void CloseInsertSequence(bool inBlock);
    int BuildInsert(const CKrPendingEntity& record, const OdDbObjectId& owner, OdDbObjectId& made);
    int BeginBlock();
    int EndBlock();
    int BuildBlock(OdDbDatabase* database, const hvt_resbufW* end, OdDbObjectId& blockId);
    void ClearBlock();

    CKrAPIImpl* m_api;
    std::map<QString, int> m_kinds;
    const hvt_resbufW* m_input = nullptr;
    OdDbObjectId m_result;
    unsigned m_state = 0;

    // The open block definition: its name, its BLOCK list without groups 0
    // and 2, and its items in order.
    bool m_blockPending = false;
    QString m_blockName;
    hvt_resbufW* m_blockHeader = nullptr;
    std::vector<CKrPendingEntity> m_collected;
    CKrPendingEntity m_blockPolyline;
    CKrPendingEntity m_blockInsert;

    // A POLYLINE outside a block definition, made with its SEQEND.
    CKrPendingEntity m_polyline;
    // An INSERT outside a block definition (in the drawing already) and
    // the ATTRIB lists that followed it.
    OdDbObjectId m_openInsert;
    std::vector<hvt_resbufW*> m_attributes;

    std::map<QString, QString> m_classes;
    int m_classLookups = 0;
};
