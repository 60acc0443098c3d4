/*
 * Holds a drawing in memory: header variables under upper-case names, objects reached through
 * counted stubs kept by handle, and the undo history over both. A change that can be undone writes
 * the former state as a record through undoFiler(); the filer's callback sends a finished record
 * to the innermost transaction, the undo controller or both, or, while an undo runs, to the step
 * kept for redo. replay() and abortTransaction() hand such records, newest first, to
 * applyPartialUndo, which changes things by the usual routes and so writes the opposite records.
 * The filer may hold an unfinished record, so it is flushed before the destination of records
 * changes. Tables, layouts and typed header values are looked up on top of this state.
 */
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices2.h"
#include "KrKitExtensions.h"
#include "OdEditor.h"
#include "OdSecurityParams.h"
#include "OdSysVarDict.h"
#include <QSet>
#include <algorithm>
#include <iterator>
#include <exception>
#include <map>
#include <type_traits>
#include <vector>

ODKIT_DEFINE_MEMBERS(OdDbDatabase, OdDbObject, &OdDbDatabase::pseudoConstructor)
ODKIT_DEFINE_MEMBERS(OdDbUndoController, OdRxObject, nullptr)

namespace {
// Names whose dictionary callback runs on this thread, so that a callback
// that reads its own variable by name reaches the header, not itself.
QSet<QString>& namesInCallback()
{
    // One set per thread, made at the thread's first use: a callback running on one thread does
    // not turn another thread's reads of the same variable away from the dictionary.
    thread_local QSet<QString> names;
    return names;
}

// Takes the name out again even when the callback throws. The set does not count, so a scope is
// opened only for a name that is not in it; SysVarEntryByName sees to that by giving no entry for
// a name already there.
struct CallbackScope
{
    QString name;
    explicit CallbackScope(const QString& n) : name(n) { namesInCallback().insert(name); }
    ~CallbackScope() { namesInCallback().remove(name); }
};
} // namespace

OdSysVarEventScope::OdSysVarEventScope()
{
    // While reactors are told of a change, the names of running callbacks are put aside. A
    // listener that reads the variable then goes through its dictionary callback as any outside
    // reader does, not straight to the header.
    m_outer.swap(namesInCallback());
}

OdSysVarEventScope::~OdSysVarEventScope()
{
    // The second swap brings the names back, also when a listener throws, so the callback that was
    // interrupted is guarded again.
    m_outer.swap(namesInCallback());
}

namespace {

template <class V>
constexpr bool isNumber = std::is_same_v<V, bool> || std::is_integral_v<V> || std::is_floating_point_v<V>;

// Judges by the kind of the value, not by its content: the text "12" is no number here, so
// convertLike refuses it for a numeric variable.
bool holdsNumber(const OdResBuf::Value& v)
{
    return std::visit([](const auto& x) { return isNumber<std::decay_t<decltype(x)>>; }, v);
}

// The value of src in the kind of like; false when the kinds don't convert.
bool holdsPoint(const OdResBuf::Value& v)
{
    return std::holds_alternative<OdGePoint3d>(v) || std::holds_alternative<OdGePoint2d>(v);
}

// Tries three ways in turn: the same kind is copied as it is, points convert between 2D and 3D,
// and numbers convert among themselves. On false, out is left untouched.
bool convertLike(const OdResBuf& src, const OdResBuf::Value& like, OdResBuf::Value& out)
{
    if (src.value().index() == like.index()) {
        out = src.value();
        return true;
    }
    if (holdsPoint(src.value()) && holdsPoint(like)) {
        if (std::holds_alternative<OdGePoint2d>(like))
            out = src.getPoint2d();
        else
            out = src.getPoint3d();
        return true;
    }
    if (!holdsNumber(src.value()) || !holdsNumber(like))
        return false;
    // The visit goes over like only to learn its type; its value is not used. An integer 2 meant
    // for a variable kept as a double is read with getDouble and stored as 2.0.
    std::visit(
        [&](const auto& x) {
            using V = std::decay_t<decltype(x)>;
            // bool has to be tested first, because std::is_integral_v is true for it as well and
            // the integer branch would take it.
            if constexpr (std::is_same_v<V, bool>)
                out = src.getBool();
            else if constexpr (std::is_floating_point_v<V>)
                out = V(src.getDouble());
            else if constexpr (std::is_integral_v<V>)
                out = V(src.getInt64());
        },
        like);
    return true;
}

// Takes the type code and the value into a new buffer. The header gives out and takes in such
// copies, so a caller that later changes its own buffer does not change the header unnoticed.
OdResBufPtr copyOne(const OdResBuf& rb)
{
    OdResBufPtr copy = OdResBuf::newRb(rb.restype());
    copy->setValue(rb.value());
    return copy;
}

// In upper case like the header's keys, because it is compared with names that went through
// toUpper().
const QString kSeedName = QStringLiteral("HANDSEED");
// The type code under which the seed is stored, whatever code the caller's value came with.
constexpr int kHandleCode = 5;
// The highest 64-bit value is never given to an object: the seed after it would wrap to 0, and 0
// asks addLoadedObject to choose a handle.
constexpr OdUInt64 kLastHandle = ~OdUInt64(0);

// Tags of the records that the database gives its undo controller: the
// first of each undo step (no bytes), then the step's records, each the
// name of its class followed by its bytes.
constexpr OdUInt32 kStepTag = 1;
constexpr OdUInt32 kRecordTag = 2;
// A mark between two steps (no bytes).
constexpr OdUInt32 kMarkTag = 3;
// Right after the tag of a step made inside an undo group: the step is the
// group (no bytes).
constexpr OdUInt32 kGroupTag = 4;

// A header value in an undo record: type code, kind of value, value.
void writeValue(OdDbDwgFiler* filer, const OdResBuf& rb)
{
    // readValue takes the parts back in this same order, so the two functions have to be changed
    // together.
    filer->wrInt32(rb.restype());
    // The kind is the value's index in the variant, the number that readValue's switch goes by.
    // Reordering the alternatives of OdResBuf::Value therefore changes what a record means.
    filer->wrUInt8(OdUInt8(rb.value().index()));
    std::visit(
        [&](const auto& x) {
            using V = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<V, bool>)
                filer->wrBool(x);
            else if constexpr (std::is_same_v<V, OdInt8>)
                filer->wrInt8(x);
            else if constexpr (std::is_same_v<V, OdInt16>)
                filer->wrInt16(x);
            else if constexpr (std::is_same_v<V, OdInt32>)
                filer->wrInt32(x);
            else if constexpr (std::is_same_v<V, OdInt64>)
                filer->wrInt64(x);
            else if constexpr (std::is_same_v<V, double>)
                filer->wrDouble(x);
            else if constexpr (std::is_same_v<V, OdString>)
                filer->wrString(x);
            else if constexpr (std::is_same_v<V, OdGePoint3d>)
                filer->wrPoint3d(x);
            else if constexpr (std::is_same_v<V, QByteArray>) {
                // The size goes ahead of the bytes, as the reader has no other way to know where
                // they end.
                filer->wrInt32(x.size());
                filer->wrBytes(x.constData(), OdUInt32(x.size()));
            } else if constexpr (std::is_same_v<V, OdAdsName>) {
                filer->wrInt64(x.id[0]);
                filer->wrInt64(x.id[1]);
            }
        },
        rb.value());
}

OdResBufPtr readValue(OdDbDwgFiler* filer)
{
    OdResBufPtr rb = OdResBuf::newRb(filer->rdInt32());
    const OdUInt8 kind = filer->rdUInt8();
    // The case numbers are the indexes of the alternatives in OdResBuf::Value. Kind 0 carries no
    // value, so the buffer stays with its type code alone.
    switch (kind) {
    case 0: break;
    case 1: rb->setBool(filer->rdBool()); break;
    case 2: rb->setInt8(filer->rdInt8()); break;
    case 3: rb->setInt16(filer->rdInt16()); break;
    case 4: rb->setInt32(filer->rdInt32()); break;
    case 5: rb->setInt64(filer->rdInt64()); break;
    case 6: rb->setDouble(filer->rdDouble()); break;
    case 7: rb->setString(filer->rdString()); break;
    case 8: rb->setPoint3d(filer->rdPoint3d()); break;
    case 9: {
        const OdInt32 size = filer->rdInt32();
        // A negative size would skip the loop below and pass for an empty value, so it is refused
        // here.
        if (size < 0)
            throw OdError(eInvalidInput, OdString("A binary value of %1 bytes").arg(size));
        QByteArray bytes;
        char chunk[4096];
        // Reads in pieces of at most 4096 bytes, so 10000 bytes come as 4096, 4096 and 1808. The
        // array grows with what was really read and is not sized from the number in the record.
        for (OdInt32 left = size; left > 0;) {
            const OdInt32 n = std::min<OdInt32>(left, OdInt32(sizeof(chunk)));
            filer->rdBytes(chunk, OdUInt32(n));
            bytes.append(chunk, n);
            left -= n;
        }
        rb->setBinaryChunk(bytes);
        break;
    }
    case 10: {
        OdAdsName name;
        name.id[0] = filer->rdInt64();
        name.id[1] = filer->rdInt64();
        rb->setName(name);
        break;
    }
    case 11: rb->setPoint2d(filer->rdPoint2d()); break;
    // The length of an unknown kind can't be known, so reading can't go on past it.
    default: throw OdError(eInvalidInput, OdString("Unknown kind %1 of a recorded value").arg(kind));
    }
    return rb;
}

// The type code counts too: the same number under another code is a different value, and an undo
// then puts the old one back. Doubles are compared exactly.
bool sameValue(const OdResBuf& a, const OdResBuf& b)
{
    return a.restype() == b.restype() && a.value() == b.value();
}
} // namespace

// --- the object table -------------------------------------------------------------

// The stubs by handle, each counted once by the table. Drawings of
// hundreds of thousands of objects need it small: a sorted array, with a
// tree for the handles that do not come in rising order, merged into the
// array as it grows. Stubs stay until the database goes.
struct OdDbDatabase::Table
{
    // Null until setSecurityParams is called, which is how securityParams tells that there are
    // none.
    std::unique_ptr<OdSecurityParams> security;
    struct Cell
    {
        OdUInt64 handle;
        OdDbStub* stub;
        // Ordered by handle alone, so a search can use a cell with a null stub as its probe.
        bool operator<(const Cell& o) const { return handle < o.handle; }
    };
    // Bounds the size of the tree. A merge moves cells of the whole array, so it is put off until
    // this many handles have gathered.
    static constexpr size_t kPendingLimit = 4096;
    // At most this many high handles ahead of a rising run step aside.
    static constexpr size_t kOutliers = 8;
    // Rising by handle without duplicates. A handle is either here or in pending, never in both;
    // find, erase and sorted count on it.
    std::vector<Cell> sortedCells;
    std::map<OdUInt64, OdDbStub*> pending;
    // The next handle to give out, kept above the handles in the table. It starts at 1 because 0
    // is the null handle. The header's HANDSEED is a copy of it that storeSeed() brings up to
    // date.
    OdUInt64 seed = 1;

    // Both ends have to be looked at, since handles that stepped aside into the tree can lie above
    // the end of the array. The answer is 0 for an empty table; reserved and erased stubs count as
    // in use.
    OdUInt64 lastHandleInUse() const
    {
        const OdUInt64 a = sortedCells.empty() ? 0 : sortedCells.back().handle;
        const OdUInt64 b = pending.empty() ? 0 : pending.rbegin()->first;
        return std::max(a, b);
    }
    OdDbStub* find(OdUInt64 handle) const
    {
        // A binary search of the array first, where most of a rising run ends up, and the tree
        // only when that fails. Null means that the handle has no stub.
        const auto it = std::lower_bound(sortedCells.begin(), sortedCells.end(), Cell{handle, nullptr});
        if (it != sortedCells.end() && it->handle == handle)
            return it->stub;
        const auto other = pending.find(handle);
        return other == pending.end() ? nullptr : other->second;
    }
    // Works because the stubs put into the table are never null, so null can only mean absent.
    bool contains(OdUInt64 handle) const { return find(handle) != nullptr; }
    // Only forgets the handle and releases nothing: the table's reference stays with whoever
    // asked, as moveLoadedObject puts the same stub back under another handle.
    void erase(OdUInt64 handle)
    {
        const auto it = std::lower_bound(sortedCells.begin(), sortedCells.end(), Cell{handle, nullptr});
        if (it != sortedCells.end() && it->handle == handle)
            sortedCells.erase(it);
        else
            pending.erase(handle);
    }
    // The handle must not be in the table.
    void insert(OdUInt64 handle, OdDbStub* stub)
    {
        // The usual case, handles in rising order, appends without any search. The tree may hold
        // higher handles at the same time; the two need not be apart in range.
        if (sortedCells.empty() || handle > sortedCells.back().handle) {
            sortedCells.push_back(Cell{handle, stub});
            return;
        }
        // A few high handles ahead of a rising run (as when a file lists an
        // application's late record first) step aside into the tree, so
        // that the run goes on in the array.
        const size_t n = sortedCells.size();
        // Counts the cells at the end of the array that lie above the new handle, giving up at
        // kOutliers. With an array ending in 10, 11, 900 and a new 12, only 900 lies above.
        size_t above = 0;
        while (above < kOutliers && above < n && sortedCells[n - 1 - above].handle > handle)
            ++above;
        // In that example 900 moves to the tree and 12 takes its place, after which 13 and 14 are
        // plain appends. With eight or more cells above, the new handle itself goes into the tree
        // instead.
        if (above < kOutliers) {
            for (size_t i = 0; i < above; ++i) {
                pending.emplace(sortedCells.back().handle, sortedCells.back().stub);
                sortedCells.pop_back();
            }
            sortedCells.push_back(Cell{handle, stub});
        } else {
            pending.emplace(handle, stub);
        }
        // Checked after either branch, as both of them can make the tree grow.
        if (pending.size() >= kPendingLimit)
            merge();
    }
    void merge()
    {
        // Kept as an index and not as an iterator, because the push_backs below may move the array
        // to other memory.
        const size_t middle = sortedCells.size();
        // The map is walked in rising order, so both halves of the array are sorted by themselves,
        // as std::inplace_merge requires.
        for (const auto& p : pending)
            sortedCells.push_back(Cell{p.first, p.second});
        pending.clear();
        std::inplace_merge(sortedCells.begin(), sortedCells.begin() + std::ptrdiff_t(middle), sortedCells.end());
    }
    // The stubs by handle.
    std::vector<OdDbStub*> sorted() const
    {
        // Walks array and tree side by side and takes the lower handle each time, which leaves the
        // table as it is. Ties can't come up, since a handle is in one of the two only.
        std::vector<OdDbStub*> out;
        out.reserve(sortedCells.size() + pending.size());
        auto a = sortedCells.begin();
        auto b = pending.begin();
        while (a != sortedCells.end() || b != pending.end()) {
            if (b == pending.end() || (a != sortedCells.end() && a->handle < b->first))
                out.push_back((a++)->stub);
            else
                out.push_back((b++)->second);
        }
        return out;
    }
    // Goes through the array and then the tree, so not in order of handle. The callback must not
    // add or remove stubs, as that would invalidate the iterators in use here.
    template <class F>
    void forEach(F f) const
    {
        for (const Cell& c : sortedCells)
            f(c.stub);
        for (const auto& p : pending)
            f(p.second);
    }
    // Drops the cells without releasing the stubs; the destructor has released them before it
    // calls this.
    void clear()
    {
        sortedCells.clear();
        pending.clear();
    }
};

struct OdDbDatabase::Undo
{
    // One finished record of the undo filer. The class is kept by name and looked up again at
    // replay, and the data starts after that name.
    struct Record
    {
        OdString className;
        QByteArray data;
    };

    // Null while the drawing has no undo history. Transactions work without it, as they keep their
    // records themselves.
    OdDbUndoControllerPtr controller;
    // Made by undoFiler() at its first call and kept from then on. A record stays open in it until
    // it is flushed or complete, so it goes wherever the flags point at that moment, not when it
    // was begun.
    std::unique_ptr<OdStaticRxObject<OdDbUndoFiler>> filer;
    bool disabled = false;
    // The next record given to the controller begins an undo step.
    bool stepPending = true;
    // Records given to the controller so far, and, while the step's header
    // may still be alone in its step, the count before the header.
    OdUInt64 recordCount = 0;
    OdUInt64 headerAt = 0;
    // Set by markUndoStepHeader and taken back by the next dropLoneUndoHeader, whether or not that
    // one finds anything to drop.
    bool headerArmed = false;
    // Marks the controller holds, and the depth of open groups.
    int marks = 0;
    // Nested groups only raise the depth. The outermost start and end are what bound the step.
    int blockDepth = 0;
    // Objects whose fields the step holds already.
    QSet<OdUInt64> recordedFields;
    // Steps that redo replays, the last first; each step in written order.
    std::vector<std::vector<Record>> redoSteps;
    // True during undo and redo alike; redoing tells them apart. An undo's own records go to
    // replayed, while a redo's go to the controller as a new step.
    bool replaying = false;
    bool redoing = false;
    // What an undo's replay writes: the step that redo replays.
    std::vector<Record> replayed;

    // An open transaction: the records written since it started, oldest
    // first, and the objects whose fields they hold.
    struct Transaction
    {
        // Kept whether or not there is a controller, and so available to an abort when undo
        // recording is off.
        std::vector<Record> records;
        QSet<OdUInt64> recordedFields;
    };
    // The open transactions, the innermost last.
    std::vector<Transaction> transactions;
    // True while an abort takes a transaction's records back.
    bool aborting = false;

    // Objects that gave their place to another (handOverTo), kept while an
    // undo record may put them back, by the number their record names.
    QHash<OdInt64, OdDbObjectPtr> handedOver;
    // Only ever counts up, so a number in an old record can't come to mean an object displaced
    // later.
    OdInt64 handOverSerial = 0;

    // Whether the controller gets what is written.
    bool recording() const { return controller && !disabled; }
    // The transaction that gets what is written, or null.
    Transaction* capturing()
    {
        // Null during an abort or a replay: what they write must not land in a transaction, or a
        // later abort would take the taking back itself back again.
        return transactions.empty() || aborting || replaying ? nullptr : &transactions.back();
    }
    // Hands each record, in the order given, to the database's
    // applyPartialUndo. Every record is replayed even when one of them
    // throws; the first exception is answered.
    std::exception_ptr replayRecords(OdDbDatabase* db, const std::vector<Record>& records)
    {
        std::exception_ptr failure;
        for (const Record& record : records) {
            // A record whose class is gone has nobody to replay it.
            OdRxClass* cls = odrxFindClass(record.className);
            // The try encloses a single record and the flush after it, so a failure in one leaves
            // the loop free to go on with the next.
            try {
                if (cls) {
                    OdSmartPtr<OdFlatMemStream> bytes = OdFlatMemStream::createNew(record.data);
                    OdStaticRxObject<OdDbStreamFiler> reader(bytes.get(), db, OdDbDwgFiler::kUndoFiler);
                    db->applyPartialUndo(&reader, cls);
                }
                // The last record that the replay wrote.
                if (filer)
                    filer->flush();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        return failure;
    }
};

OdDbDatabase::OdDbDatabase()
    : m_table(new Table), m_undo(new Undo), m_dxf(new OdDbDxfFileState), m_headerStorage(new OdDbHeaderStorage)
{
    // Gives the header its HANDSEED entry from the start, so the variable can be read before any
    // object is added.
    storeSeed();
}

OdDbDatabase::~OdDbDatabase()
{
    // The reactors are told first, while the table and its objects are still complete.
    m_reactors.forEach([&](OdDbDatabaseReactor* r) { r->goodbye(this); });
    // The objects go with the database unless held elsewhere; their ids
    // outlive both and open no more.
    m_table->forEach([](OdDbStub* stub) {
        // The pointer is taken out before the stub is released, since the stub may be gone after
        // that and the object is still to be released.
        OdDbObject* object = stub->m_object;
        // Object and database are cleared before the releases, so an id held elsewhere finds a
        // stub that leads nowhere instead of one that points to freed memory.
        stub->m_object = nullptr;
        stub->m_database = nullptr;
        stub->release();
        if (object)
            object->release();
    });
    m_table->clear();
}

const char* const OdDbDatabase::kClassID = "{EE9C8C4F-F1A9-40D7-9E66-98957343ECA9}";

OdString OdDbDatabase::getClassID() const
{
    return OdString(QString::fromLatin1(kClassID));
}

OdRxObjectPtr OdDbDatabase::pseudoConstructor()
{
    return OdRxObjectImpl<OdDbDatabase>::createObject();
}

namespace {
// The dictionary's entry for a name, found by the dictionary's own rule
// (OdSysVarDictionary::findInfo), with the key it is kept under: the
// callbacks are guarded by the key, so that a callback that reads or writes
// its own variable reaches the header in whatever spelling it asks.
struct SysVarEntryByName
{
    OdString key;
    OdSysVarInfoPtr info;
    explicit SysVarEntryByName(const OdString& name)
    {
        // The dictionary is asked in two steps, key first, because the guard goes by the key: two
        // spellings of one variable have to meet in the same entry of the set.
        const OdSysVarDictionaryPtr dictionary = odSysVarDictionary();
        key = dictionary->findName(name);
        // The entry stays null for a name the dictionary does not know and for one whose callback
        // is running. Either way getSysVar and setSysVar go on to the header.
        if (!key.isEmpty() && !namesInCallback().contains(key))
            info = dictionary->getInfo(key);
    }
};
} // namespace

OdResBufPtr OdDbDatabase::getSysVar(const OdString& name)
{
    const SysVarEntryByName found(name);
    // An entry without a getter is read from the header like an unlisted name, and headerVar
    // throws if it is not there either. A write, in contrast, goes to the entry's setValue
    // whenever there is an entry.
    if (found.info && found.info->m_getter) {
        // Covers the whole run of the getter. A getter that asks getSysVar for its own name gets
        // the header's value and does not call itself without end.
        CallbackScope scope(found.key);
        return found.info->m_getter(this);
    }
    return headerVar(name);
}

void OdDbDatabase::setSysVar(const OdString& name, const OdResBuf* value)
{
    const SysVarEntryByName found(name);
    if (found.info) {
        CallbackScope scope(found.key);
        found.info->setValue(this, value);
        return;
    }
    setHeaderVar(name, value);
}

namespace {
// The header's key of a name: the name in upper case. A name without a
// lower-case letter, as the variables are normally named, is its own key
// without a case conversion.
QString headerKey(const OdString& name)
{
    // Any character from 0x80 up also leads to the conversion, because the quick test knows only
    // the letters a to z. "CLAYER" comes back as it is, "clayer" goes through toUpper().
    for (const QChar c : name)
        if (c.unicode() >= 0x80 || (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            return name.toUpper();
    return name;
}
} // namespace

bool OdDbDatabase::hasHeaderVar(const OdString& name) const
{
    return m_header.contains(headerKey(name));
}

OdResBufPtr OdDbDatabase::headerVar(const OdString& name) const
{
    // The strict form of findHeaderVar: a variable that is not there is an error here and a null
    // answer there.
    const OdResBufPtr stored = findHeaderVar(name);
    if (!stored)
        throw OdError(eKeyNotFound, OdString("Unknown system variable %1").arg(name));
    return stored;
}

OdResBufPtr OdDbDatabase::findHeaderVar(const OdString& name) const
{
    const auto found = m_header.constFind(headerKey(name));
    // A key stored with a null buffer counts as absent. What is answered is a copy, so changing it
    // does not change the header; that takes setHeaderVar.
    return found == m_header.constEnd() || !*found ? OdResBufPtr() : copyOne(**found);
}

// A variable keeps the kind it already has: the new value is converted to it or refused. Only a
// name that is not stored yet takes its kind from the caller. The work of notices, undo and
// storing is left to changeHeaderVar.
void OdDbDatabase::setHeaderVar(const OdString& name, const OdResBuf* value)
{
    if (!value)
        throw OdError(eNullPtr, OdString("No value for system variable %1").arg(name));
    const OdString key = name.toUpper();
    OdResBufPtr next = copyOne(*value);
    const OdResBufPtr stored = m_header.value(key);
    if (key == kSeedName) {
        // Whatever form the seed came in, it is stored as handle text under its own code: the
        // integer 255 becomes the hex text FF. checkedSeed throws before anything has changed.
        next = OdResBuf::newRb(kHandleCode, checkedSeed(*value).ascii());
    } else if (stored) {
        OdResBuf::Value converted;
        if (!convertLike(*value, stored->value(), converted))
            throw OdError_InvalidSysvarValue(key);
        // Type code and kind both come from the stored value. TEXTSIZE kept as a double under code
        // 40 and set from an integer 5 stays under code 40 and holds 5.0.
        next->setRestype(stored->restype());
        next->setValue(converted);
    }
    // Setting a variable to what it holds already is no change: it sends no notices, writes no
    // undo record and leaves the redo steps alone.
    if (stored && stored->value() == next->value())
        return;
    changeHeaderVar(key, next);
}

// The one way by which a change with notices and undo reaches the header; undo comes here too. A
// null next removes the variable. The order matters: notices of the coming change, the record of
// the old value, the change, then the notices that it is done.
void OdDbDatabase::changeHeaderVar(const OdString& key, const OdResBufPtr& next)
{
    OdRxEventPtr events = odrxEvent();
    fireHeaderSysVarWillChange(key);
    if (events)
        events->fire_sysVarWillChange(this, key);
    // The seed is not undone. Stubs stay in the table after an undo, so a former seed could lie at
    // or below a handle in use.
    if (key != kSeedName) {
        if (OdDbUndoFiler* filer = undoFiler()) {
            // Read only after the first notices, so if a listener changed the variable in between,
            // it is that value which is recorded and comes back.
            const OdResBufPtr stored = m_header.value(key);
            filer->wrClass(OdDbDatabase::desc());
            filer->wrInt16(kUndoHeaderVar);
            filer->wrString(key);
            // False means that the variable did not exist, and the replay then removes it.
            // applyPartialUndo reads kind, key, this flag and the value in the same order.
            filer->wrBool(bool(stored));
            if (stored)
                writeValue(filer, *stored);
        }
    }
    if (next) {
        // m_headerOrder lists the same keys as m_header, each once, so a key is appended only when
        // it is new and taken out below when the variable goes.
        if (!m_header.contains(key))
            m_headerOrder.append(key);
        m_header.insert(key, next);
        // The header holds the seed as text and the table as a number; both change here together,
        // or the next handle would still come from the old seed.
        if (key == kSeedName)
            m_table->seed = OdDbHandle::fromHex(next->getString());
    } else {
        m_header.remove(key);
        m_headerOrder.remove(key);
    }
    fireHeaderSysVarChanged(key);
    if (events)
        events->fire_sysVarChanged(this, key);
}

// Puts a value in without notices, without an undo record and without converting it to the kind
// stored before. storeHeaderDate uses it for the dates of the drawing.
void OdDbDatabase::initHeaderVar(const OdString& name, const OdResBuf* value)
{
    if (!value)
        throw OdError(eNullPtr, OdString("No value for system variable %1").arg(name));
    const OdString key = name.toUpper();
    // The seed is checked even here, as a value too low would lead to handles that are in use. It
    // goes to the table first and from there to the header.
    if (key == kSeedName) {
        m_table->seed = checkedSeed(*value);
        storeSeed();
        return;
    }
    if (!m_header.contains(key))
        m_headerOrder.append(key);
    m_header.insert(key, copyOne(*value));
}

OdArray<OdString> OdDbDatabase::headerVarNames() const { return m_headerOrder; }

void OdDbDatabase::fireHeaderSysVarWillChange(const OdString& name)
{
    // The reactors run with an empty set of guarded names, even when the change comes from within
    // a variable's own callback.
    const OdSysVarEventScope listeners;
    if (m_notify)
        m_reactors.forEach([&](OdDbDatabaseReactor* r) { r->headerSysVarWillChange(this, name); });
}

void OdDbDatabase::fireHeaderSysVarChanged(const OdString& name)
{
    const OdSysVarEventScope listeners;
    if (m_notify)
        m_reactors.forEach([&](OdDbDatabaseReactor* r) { r->headerSysVarChanged(this, name); });
}

// --- objects ----------------------------------------------------------------------

OdDbHandle OdDbDatabase::checkedSeed(const OdResBuf& value) const
{
    // Text is read as a hex handle and a whole number is taken as it is. bool, double and other
    // kinds leave ok false and are refused.
    bool ok = false;
    OdUInt64 seed = 0;
    if (std::holds_alternative<OdString>(value.value())) {
        seed = OdDbHandle::fromHex(value.getString(), &ok);
    } else if (holdsNumber(value.value()) && !std::holds_alternative<bool>(value.value())
               && !std::holds_alternative<double>(value.value())) {
        // A negative number has to be stopped before the conversion, which would turn it into a
        // very high handle.
        ok = value.getInt64() > 0;
        seed = OdUInt64(value.getInt64());
    }
    // The seed has to lie above the last handle in the table, reserved ones included. With 2F as
    // the last handle, "2F" is refused and "30" is accepted.
    if (!ok || seed <= m_table->lastHandleInUse())
        throw OdError_InvalidSysvarValue(kSeedName);
    return OdDbHandle(seed);
}

// Copies the table's seed to the header. It sends no notices and writes no undo record, as it goes
// along with other changes and is none of its own.
void OdDbDatabase::storeSeed()
{
    if (!m_header.contains(kSeedName))
        m_headerOrder.append(kSeedName);
    m_header.insert(kSeedName, OdResBuf::newRb(kHandleCode, OdDbHandle(m_table->seed).ascii()));
}

// Adds an object to the drawing and answers its id. A null handle lets the table choose one. The
// checks come before the first change, so a refused object leaves the seed and the undo history as
// they were.
OdDbObjectId OdDbDatabase::addOdDbObject(OdDbObject* object, const OdDbObjectId& ownerId, const OdDbHandle& handle)
{
    if (!object)
        throw OdError(eNullPtr, OdString("No object to add"));
    // A database is itself an OdDbObject, so the type of the parameter alone would let one in.
    if (object->isKindOf(OdDbDatabase::desc()))
        throw OdError(eInvalidInput, OdString("A database is no object of a table"));
    // An object with a stub belongs to a database already, this one or another; binding it again
    // would leave the first stub pointing to it as well.
    if (object->m_stub)
        throw OdError(eAlreadyInDb, OdString("Object %1 is in a database already").arg(object->getDbHandle().ascii()));
    if (OdUInt64(handle) == kLastHandle)
        throw OdError(eInvalidInput, OdString("Handle %1 is out of range").arg(handle.ascii()));
    // The same binding as a loaded object's, plus the seed in the header and
    // the undo record that erases it again.
    const OdDbObjectId id = addLoadedObject(object, ownerId, OdUInt64(handle));
    storeSeed();
    // The record says that the object was erased before, so undoing the addition erases it. The
    // object stays in its place in the table, and redo only has to bring it back from erased.
    recordErased(object, true);
    notifyAppended(object);
    return id;
}

// Binds object and stub without undo, notices or an update of the header's seed, which makes it
// fit for loading many objects; endLoading() stores the seed once at the end.
OdDbObjectId OdDbDatabase::addLoadedObject(OdDbObject* object, const OdDbObjectId& ownerId, OdUInt64 h)
{
    Table& t = *m_table;
    // The seed is normally free already, and the loop steps over handles that are taken.
    if (h == 0) {
        h = t.seed;
        while (t.contains(h))
            ++h;
    }
    if (h == kLastHandle)
        throw OdError(eInvalidInput, OdString("Handle %1 is out of range").arg(OdDbHandle(h).ascii()));
    OdDbStub* stub = t.find(h);
    if (stub) {
        // A stub may exist before its object, reserved by getOdDbObjectId for a reference that was
        // read first. Such a stub is filled, so ids given out earlier now open this object. Any
        // other stub means that the handle is taken.
        if (stub->m_object || !stub->m_reserved)
            throw OdError(eHandleInUse, OdString("Handle %1 is in use").arg(OdDbHandle(h).ascii()));
    } else {
        stub = new OdDbStub(this, OdDbHandle(h));
        // This reference is the table's, released by the destructor. The one further down belongs
        // to the object through its m_stub.
        stub->addRef();
        t.insert(h, stub);
    }
    // Keeps the seed above a handle that came from outside: after an object with handle 50 hex the
    // seed is at least 51.
    if (h >= t.seed)
        t.seed = h + 1;
    stub->m_reserved = false;
    stub->m_erased = false;
    stub->m_object = object;
    // The database's own reference to the object, given back by the destructor or when
    // replaceObjectAt puts another object in its place.
    object->addRef();
    object->m_stub = stub;
    stub->addRef();
    // A null owner means that none was named, and the owner the object may already carry stays.
    if (!ownerId.isNull())
        object->m_ownerId = ownerId;
    // Whoever made the object still holds it: it is open for write to them.
    object->m_openMode = object->numRefs() > 1 ? OdDb::kForWrite : OdDb::kNotOpen;
    return OdDbObjectId(stub);
}

// Gives a loaded object a new handle so that its old one becomes free. The stub stays the same, so
// ids that point to it still lead to the object. The answer is the new handle, or 0 when no object
// has the old one.
OdUInt64 OdDbDatabase::moveLoadedObject(OdUInt64 handle)
{
    Table& t = *m_table;
    OdDbStub* stub = t.find(handle);
    if (!stub || !stub->m_object)
        return 0;
    // Starts at the seed or right after the old handle, whichever is higher. With the seed at 40
    // hex, an object at 12 moves to 40 and the seed becomes 41.
    OdUInt64 next = std::max(t.seed, handle + 1);
    while (t.contains(next))
        ++next;
    if (next == kLastHandle)
        throw OdError(eInvalidInput, OdString("Handle %1 is out of range").arg(OdDbHandle(next).ascii()));
    // The table is sorted by handle, so the stub is taken out under the old one before it is put
    // in again under the new one. Its reference count does not change.
    t.erase(handle);
    stub->m_handle = OdDbHandle(next);
    t.insert(next, stub);
    t.seed = next + 1;
    return next;
}

void OdDbDatabase::endLoading()
{
    // Loading raises only the table's seed; this brings the header's copy in line once, not after
    // each object.
    storeSeed();
}

void OdDbDatabase::setHeaderOrder(const OdArray<OdString>& names)
{
    // The names given come first, in their order, without repeats and without names the header
    // lacks. With A, B, C stored, the list C, X, C, A gives C, A, B.
    OdArray<OdString> order;
    QSet<QString> placed;
    for (const OdString& n : names) {
        const QString key = n.toUpper();
        if (m_header.contains(key) && !placed.contains(key)) {
            order.append(key);
            placed.insert(key);
        }
    }
    // Variables that the list left out follow in their former order, so none drops out of
    // headerVarNames().
    for (const OdString& n : m_headerOrder)
        if (!placed.contains(n))
            order.append(n);
    m_headerOrder = order;
}

OdDbObjectId OdDbDatabase::getOdDbObjectId(const OdDbHandle& handle, bool createIfNotFound)
{
    // The null handle never gets a stub, even when one may be created.
    if (handle.isNull())
        return OdDbObjectId();
    Table& t = *m_table;
    if (OdDbStub* existing = t.find(handle))
        return OdDbObjectId(existing);
    if (!createIfNotFound)
        return OdDbObjectId();
    if (OdUInt64(handle) == kLastHandle)
        throw OdError(eInvalidInput, OdString("Handle %1 is out of range").arg(handle.ascii()));
    // A stub without an object: an id for a reference whose object has not come yet.
    // addLoadedObject fills it later if the object turns up; until then the handle counts as in
    // use.
    auto* stub = new OdDbStub(this, handle);
    stub->addRef();
    stub->m_reserved = true;
    t.insert(handle, stub);
    // The seed rises for a reserved handle too, so that a new object does not get the handle that
    // a reference is waiting for.
    if (OdUInt64(handle) >= t.seed) {
        t.seed = OdUInt64(handle) + 1;
        storeSeed();
    }
    return OdDbObjectId(stub);
}

OdArray<OdDbObjectId> OdDbDatabase::objectIds(const OdRxClass* ofClass, bool includeErased) const
{
    OdArray<OdDbObjectId> ids;
    // Sorted, so the ids come in order of handle. Reserved stubs have no object and are passed
    // over, whatever includeErased says.
    for (OdDbStub* stub : m_table->sorted())
        if (stub->m_object && (includeErased || !stub->m_erased) && stub->m_object->isKindOf(ofClass))
            ids.append(OdDbObjectId(stub));
    return ids;
}

OdDbHandle OdDbDatabase::handseed() const { return OdDbHandle(m_table->seed); }

OdArray<OdDbObjectId> OdDbDatabase::objectIds(bool includeErased) const
{
    OdArray<OdDbObjectId> ids;
    for (OdDbStub* stub : m_table->sorted())
        if (stub->m_object && (includeErased || !stub->m_erased))
            ids.append(OdDbObjectId(stub));
    return ids;
}

void OdDbDatabase::notifyErased(const OdDbObject* object, bool erased)
{
    m_reactors.forEach([&](OdDbDatabaseReactor* r) { r->objectErased(this, object, erased); });
}

void OdDbDatabase::notifyAppended(const OdDbObject* object)
{
    if (objectNoticesWanted())
        m_reactors.forEach([&](OdDbDatabaseReactor* r) { r->objectAppended(this, object); });
}

void OdDbDatabase::notifyOpenedForModify(const OdDbObject* object)
{
    if (objectNoticesWanted())
        m_reactors.forEach([&](OdDbDatabaseReactor* r) {
            try {
                r->objectOpenedForModify(this, object);
            } catch (...) {
                // The write goes on; the other reactors still hear.
            }
        });
}

void OdDbDatabase::notifyModified(OdDbObject* object)
{
    if (!objectNoticesWanted() || object->isErased())
        return;
    // Held open for notify while the reactors look: their own openings and
    // closes leave it readable, and the last close after them reports a
    // write that a reactor made meanwhile.
    const OdDbObjectPtr held(object);
    object->m_openMode = OdDb::kForNotify;
    m_reactors.forEach([&](OdDbDatabaseReactor* r) {
        try {
            r->objectModified(this, object);
        } catch (...) {
            // The close cannot pass it on; the other reactors still hear.
        }
    });
}

// wasErased is the state to go back to, not the state just reached: addOdDbObject passes true for
// an object that is now alive.
void OdDbDatabase::recordErased(const OdDbObject* object, bool wasErased)
{
    if (OdDbUndoFiler* filer = undoFiler()) {
        filer->wrClass(OdDbDatabase::desc());
        filer->wrInt16(kUndoErased);
        filer->wrSoftPointerId(object->objectId());
        filer->wrBool(wasErased);
    }
}

// Has to be called before the object changes, since it writes the fields as they are at that
// moment. Later changes in the same step and transaction write nothing more, which keeps one set
// of fields however often the object is changed.
void OdDbDatabase::recordObjectFields(const OdDbObject* object)
{
    OdDbUndoFiler* filer = undoFiler();
    if (!filer)
        return;
    // The fields as they were when the undo step, or the innermost
    // transaction, first changed the object: either may hold the object
    // already without the other (a change before the transaction began, a
    // transaction that spans steps).
    Undo& u = *m_undo;
    const OdUInt64 handle = object->getDbHandle();
    Undo::Transaction* transaction = u.capturing();
    // An object changed before the transaction began is in the step already but not in the
    // transaction, so forUndo is false and forTransaction true, and the fields are written once
    // more for the abort.
    const bool forUndo = u.recording() && !u.recordedFields.contains(handle);
    const bool forTransaction = transaction && !transaction->recordedFields.contains(handle);
    if (!forUndo && !forTransaction)
        return;
    // The record reaches both takers even when only one needed it. A second copy in the step does
    // no harm: replay goes newest first, so the oldest fields are the last to be put back.
    if (u.recording())
        u.recordedFields.insert(handle);
    if (transaction)
        transaction->recordedFields.insert(handle);
    filer->wrClass(OdDbDatabase::desc());
    filer->wrInt16(kUndoObjectFields);
    filer->wrSoftPointerId(object->objectId());
    // applyPartialUndo gives the rest of the record to dwgInFields, so nothing may be written
    // after the fields.
    object->dwgOutFields(filer);
}

// Puts another object in the place of the one at the stub. The handle and the ids stay as they are
// and open the new object from now on. Undo comes through here as well and so records the way back
// for redo.
void OdDbDatabase::replaceObjectAt(OdDbStub* stub, OdDbObject* incoming)
{
    OdDbObject* displaced = stub->m_object;
    // The table's reference moves from the one object to the other.
    incoming->addRef();
    // The incoming object gets its own reference to the stub before the displaced one gives its
    // reference up, so the stub can't go in between.
    stub->addRef();
    incoming->m_stub = stub;
    stub->m_object = incoming;
    incoming->m_openMode = OdDb::kForWrite;
    incoming->m_written = true;
    if (displaced) {
        // Cut off from the stub, the displaced object no longer counts as being in a database.
        displaced->m_stub = nullptr;
        stub->release();
        displaced->m_written = false;
        if (OdDbUndoFiler* filer = undoFiler()) {
            const OdInt64 number = ++m_undo->handOverSerial;
            // Keeps the displaced object alive for the undo record, which can only name it by
            // number. Without this entry the release below could destroy it.
            m_undo->handedOver.insert(number, OdDbObjectPtr(displaced));
            filer->wrClass(OdDbDatabase::desc());
            filer->wrInt16(kUndoHandOver);
            filer->wrSoftPointerId(OdDbObjectId(stub));
            filer->wrInt64(number);
        }
        displaced->release();
    }
    // What the graphics system built from the objects shown is out of date.
    OdGsCacheNode::changes().fetch_add(1, std::memory_order_relaxed);
}

// --- undo -------------------------------------------------------------------------

void OdDbDatabase::setUndoController(OdDbUndoController* controller)
{
    Undo& u = *m_undo;
    if (u.replaying || u.aborting)
        throw OdError(eInvalidContext, OdString("The undo controller can't change during an undo"));
    // The open record still goes to the controller it was written for.
    if (u.filer)
        u.filer->flush();
    u.controller = controller;
    // Redo steps belong to the history that has just been given up, and so do the list of recorded
    // fields and the count of marks.
    u.redoSteps.clear();
    u.recordedFields.clear();
    u.stepPending = true;
    u.marks = 0;
}

OdDbUndoController* OdDbDatabase::undoController() const { return m_undo->controller.get(); }

void OdDbDatabase::disableUndoRecording(bool disable)
{
    // A record goes where the recording of the moment it was written sends
    // it (a transaction records while undo is off).
    if (m_undo->filer)
        m_undo->filer->flush();
    // Only a switch: the controller keeps its records, and open transactions go on recording.
    m_undo->disabled = disable;
}

bool OdDbDatabase::isUndoRecordingDisabled() const { return m_undo->disabled; }

// Answers null when neither the controller nor a transaction would take a record, so callers test
// it and spare themselves the writing. Otherwise it is the same filer at each call.
OdDbUndoFiler* OdDbDatabase::undoFiler()
{
    Undo& u = *m_undo;
    if (!u.recording() && u.transactions.empty())
        return nullptr;
    // The callbacks look at m_undo each time they run and not at what held when the filer was
    // made, so changes of controller, transaction or replay need no new filer.
    if (!u.filer) {
        u.filer = std::make_unique<OdStaticRxObject<OdDbUndoFiler>>(this, [this](OdRxClass* cls, const QByteArray& data) {
            Undo& undo = *m_undo;
            // What an undo writes is the reverse of the undone step. It is gathered for redo and
            // must not go back to the controller, or the next undo would only undo the undo.
            if (undo.replaying && !undo.redoing) {
                undo.replayed.push_back(Undo::Record{cls->name(), data});
                return;
            }
            // A transaction and the controller can both take the same record: the one for an
            // abort, the other for an undo later on.
            if (Undo::Transaction* transaction = undo.capturing())
                transaction->records.push_back(Undo::Record{cls->name(), data});
            if (!undo.recording())
                return;
            // The tag is written only with the first record of a step, so a step that was
            // announced but saw no change leaves nothing in the controller.
            if (undo.stepPending) {
                OdSmartPtr<OdFlatMemStream> nothing = OdFlatMemStream::createNew();
                undo.controller->PushRecord(nothing.get(), 0, kStepTag);
                // The group tag lies on top of the step tag and is popped before it, so replay
                // learns of the group before it reaches the end of the step.
                if (undo.blockDepth > 0)
                    undo.controller->PushRecord(nothing.get(), 0, kGroupTag);
                undo.stepPending = false;
            }
            OdSmartPtr<OdFlatMemStream> bytes = OdFlatMemStream::createNew();
            OdStaticRxObject<OdDbStreamFiler> writer(bytes.get(), nullptr);
            // The name goes ahead of the data, and replay() reads it first and takes the rest as
            // the record's bytes.
            writer.wrString(cls->name());
            writer.wrBytes(data.constData(), OdUInt32(data.size()));
            // Writing left the position at the end; the controller is given the stream from its
            // start together with the length.
            bytes->seek(0, OdDb::kSeekFromStart);
            undo.controller->PushRecord(bytes.get(), OdUInt32(bytes->length()), kRecordTag);
            // Counts records only and not tags. dropLoneUndoHeader compares this count to see
            // whether anything followed the header.
            ++undo.recordCount;
        }, [this] {
            // A change after an undo ends what could be redone.
            if (!m_undo->replaying && m_undo->recording())
                m_undo->redoSteps.clear();
        });
    }
    return u.filer.get();
}

// Called while the first record of a new step is still open in the filer. It notes that this
// record may be dropped again if nothing else joins the step.
void OdDbDatabase::markUndoStepHeader()
{
    Undo& u = *m_undo;
    u.headerArmed = false;
    if (!u.recording() || u.replaying || u.aborting || u.blockDepth > 0 || !u.stepPending || !u.filer ||
        !u.filer->hasOpenRecord())
        return;
    // The open record is not counted yet. With 7 counted here, the header makes it 8; if it is
    // still 8 later, the header is alone in its step.
    u.headerAt = u.recordCount;
    u.headerArmed = true;
}

// Takes back a step that holds nothing but its header, so that undo does not spend a step on no
// change. If the records on top of the controller are not the ones expected, they go back as they
// were.
void OdDbDatabase::dropLoneUndoHeader()
{
    Undo& u = *m_undo;
    if (!u.headerArmed)
        return;
    // The flush has to come before the comparison: it counts the header if it is still open, or a
    // later record that shows the header is not alone.
    if (u.filer)
        u.filer->flush();
    u.headerArmed = false;
    if (!u.controller || u.recordCount != u.headerAt + 1 || u.blockDepth > 0)
        return;
    // The header, and below it the tag that began its step.
    OdSmartPtr<OdFlatMemStream> header = OdFlatMemStream::createNew();
    const OdUInt32 headerTag = u.controller->PopRecord(header.get());
    // Something other than a record followed by its tag is on top, so what was popped is put back
    // and the step stays.
    if (headerTag != kRecordTag || !u.controller->HasRecords()) {
        header->seek(0, OdDb::kSeekFromStart);
        u.controller->PushRecord(header.get(), OdUInt32(header->length()), headerTag);
        return;
    }
    OdSmartPtr<OdFlatMemStream> start = OdFlatMemStream::createNew();
    OdUInt32 startTag = u.controller->PopRecord(start.get());
    // A group's step: its tag lies between the step's tag and the header.
    const bool group = startTag == kGroupTag && u.controller->HasRecords();
    if (group)
        startTag = u.controller->PopRecord(start.get());
    // The pushes below go in the reverse order of the pops, which rebuilds the former stack. The
    // group tag carries no bytes, so a new empty one is as good as the old.
    if (startTag != kStepTag) {
        OdSmartPtr<OdFlatMemStream> nothing = OdFlatMemStream::createNew();
        start->seek(0, OdDb::kSeekFromStart);
        header->seek(0, OdDb::kSeekFromStart);
        u.controller->PushRecord(start.get(), OdUInt32(start->length()), startTag);
        if (group)
            u.controller->PushRecord(nothing.get(), 0, kGroupTag);
        u.controller->PushRecord(header.get(), OdUInt32(header->length()), headerTag);
        return;
    }
    // The state is as before the header: the next record begins the step with a tag of its own,
    // and objects have their fields written again.
    --u.recordCount;
    u.stepPending = true;
    u.recordedFields.clear();
}

void OdDbDatabase::startUndoRecord()
{
    // Writes nothing by itself. It closes the step that was being written and lets the next change
    // open a new one, so calling it twice in a row makes no empty step.
    Undo& u = *m_undo;
    dropLoneUndoHeader();
    if (u.filer)
        u.filer->flush();
    // Inside a group everything joins the group's step.
    if (u.blockDepth > 0)
        return;
    u.stepPending = true;
    // The new step has to hold the fields of the objects it changes, even if the step before holds
    // the same objects.
    u.recordedFields.clear();
}

void OdDbDatabase::startUndoBlock()
{
    Undo& u = *m_undo;
    if (u.blockDepth == 0)
        dropLoneUndoHeader();
    // Only the outermost start begins a step; inner ones just raise the depth and join it.
    if (u.blockDepth++ > 0)
        return;
    if (u.filer)
        u.filer->flush();
    u.stepPending = true;
    u.recordedFields.clear();
}

void OdDbDatabase::endUndoBlock()
{
    Undo& u = *m_undo;
    // An end without a start is ignored, and the end of an inner group only lowers the depth.
    if (u.blockDepth == 0 || --u.blockDepth > 0)
        return;
    if (u.filer)
        u.filer->flush();
    // What is changed after the group goes to a step of its own, even if startUndoRecord is not
    // called.
    u.stepPending = true;
    u.recordedFields.clear();
}

bool OdDbDatabase::isUndoBlockStarted() const { return m_undo->blockDepth > 0; }

void OdDbDatabase::setUndoMark()
{
    Undo& u = *m_undo;
    if (u.replaying || u.aborting)
        throw OdError(eInvalidContext, OdString("A mark can't be set during an undo"));
    dropLoneUndoHeader();
    if (u.filer)
        u.filer->flush();
    // Without a controller or with recording off there is nothing to mark, and marks is left alone
    // so that it stays in step with the controller.
    if (!u.recording())
        return;
    OdSmartPtr<OdFlatMemStream> nothing = OdFlatMemStream::createNew();
    u.controller->PushRecord(nothing.get(), 0, kMarkTag);
    ++u.marks;
    // The mark closes the current step. The next record puts a fresh step tag above it, so that a
    // mark always lies between two steps.
    u.stepPending = true;
    u.recordedFields.clear();
}

bool OdDbDatabase::hasUndoMark() const { return m_undo->controller && m_undo->marks > 0; }

bool OdDbDatabase::undoBack()
{
    // Undoes step by step until replay takes a mark off. The answer is true when a mark was
    // reached and false when the history ran out first, in which case all of it has been undone.
    for (;;) {
        bool markReached = false;
        const bool undone = replay(false, true, &markReached);
        if (markReached)
            return true;
        // A pass that undid nothing does not end the loop while records are left, since it may
        // only have taken off a step without records of the database.
        if (!undone && !hasUndo())
            return false;
    }
}

bool OdDbDatabase::hasUndo() const
{
    const Undo& u = *m_undo;
    // A record still being written goes to the controller only while undo
    // is recorded (records of a transaction alone are no undo).
    return u.controller && (u.controller->HasRecords() || (!u.disabled && u.filer && u.filer->hasOpenRecord()));
}

bool OdDbDatabase::hasRedo() const { return !m_undo->redoSteps.empty(); }

void OdDbDatabase::clearUndo()
{
    Undo& u = *m_undo;
    if (u.replaying || u.aborting)
        throw OdError(eInvalidContext, OdString("The undo history can't be cleared during an undo"));
    if (u.filer)
        u.filer->flush();
    // Clears after the flush, so the record that was still open goes with the rest and does not
    // turn up as the first of the new history.
    if (u.controller)
        u.controller->ClearRecords();
    u.redoSteps.clear();
    u.recordedFields.clear();
    u.stepPending = true;
    u.marks = 0;
}

bool OdDbDatabase::undo() { return replay(false); }

bool OdDbDatabase::redo() { return replay(true); }

// True during a redo as well, as both run through replay().
bool OdDbDatabase::isUndoing() const { return m_undo->replaying; }

// Takes one step off, the newest of the controller or of the redo list, and replays it from its
// last record to its first. False means that no record was replayed. An exception is passed on
// only after the other records have had their turn.
bool OdDbDatabase::replay(bool redoing, bool stopAtMark, bool* markReached)
{
    Undo& u = *m_undo;
    // A reactor that calls undo while one is running is refused here, before anything has been
    // popped.
    if (u.replaying || u.aborting)
        throw OdError(eInvalidContext, OdString("An undo is running"));
    // What a transaction changed is ended or aborted first: undo would take
    // back changes that its abort then takes back again.
    if (!u.transactions.empty())
        throw OdError(eInvalidContext, OdString("A transaction is open"));
    if (!redoing)
        dropLoneUndoHeader();
    if (u.filer)
        u.filer->flush();

    // The step's records, newest first.
    std::vector<Undo::Record> step;
    std::exception_ptr failure;
    // Whether the step undone is an undo group.
    bool group = false;
    if (redoing) {
        if (u.redoSteps.empty())
            return false;
        // Taken off the list before it is replayed, so a redo that throws is not offered again.
        step = std::move(u.redoSteps.back());
        u.redoSteps.pop_back();
        // The step was kept in the order in which the undo wrote it, while the replay below wants
        // the newest first.
        std::reverse(step.begin(), step.end());
    } else {
        if (!u.controller || !u.controller->HasRecords())
            return false;
        try {
            // The controller is a stack, so records come off newest first and the tag that began
            // the step comes last and ends the loop.
            while (u.controller->HasRecords()) {
                OdSmartPtr<OdFlatMemStream> bytes = OdFlatMemStream::createNew();
                const OdUInt32 tag = u.controller->PopRecord(bytes.get());
                if (tag == kStepTag)
                    break;
                if (tag == kGroupTag) {
                    group = true;
                    continue;
                }
                if (tag == kMarkTag) {
                    // The count starts at 0 whenever a controller is set, even one that already
                    // holds marks, so it is kept from falling below 0.
                    u.marks = std::max(0, u.marks - 1);
                    // Marks above the step go; a mark below a step's
                    // records cannot be (each step begins with its tag).
                    if (stopAtMark && step.empty()) {
                        if (markReached)
                            *markReached = true;
                        // This return comes before ReplayScope exists, so the start of a new step
                        // is set up here. The mark itself is already off and is not put back.
                        u.stepPending = true;
                        u.recordedFields.clear();
                        return false;
                    }
                    continue;
                }
                if (tag != kRecordTag)
                    continue; // not the database's
                bytes->seek(0, OdDb::kSeekFromStart);
                OdStaticRxObject<OdDbStreamFiler> reader(bytes.get(), nullptr);
                Undo::Record record;
                record.className = reader.rdString();
                // After the name has been read, the position of the reader is where the data
                // begins; the rest of the stream is the record.
                record.data = bytes->data().mid(int(reader.tell()));
                step.push_back(std::move(record));
            }
        } catch (...) {
            // Records popped before the failure are gone from the controller, so they are still
            // replayed below and the exception is thrown afterwards.
            failure = std::current_exception();
        }
    }

    // Holds the flags of a replay and takes them back on every way out, an exception included.
    // Left set, they would make each later undo, mark or transaction fail.
    struct ReplayScope
    {
        Undo& u;
        ReplayScope(Undo& undo, bool redoing) : u(undo)
        {
            // With replaying and redoing both set, the filer's callback writes to the controller
            // as usual; with replaying alone it gathers into replayed. Redo steps still waiting
            // are not cleared meanwhile, so redo can be called again.
            u.replaying = true;
            u.redoing = redoing;
            u.replayed.clear();
            u.recordedFields.clear();
            // Redo writes a new undo step.
            u.stepPending = true;
        }
        ~ReplayScope()
        {
            // Done even when the undo threw: what was really changed back can still be redone. An
            // undo that wrote nothing leaves no redo step.
            if (!u.redoing && !u.replayed.empty())
                u.redoSteps.push_back(std::move(u.replayed));
            u.replayed.clear();
            u.replaying = false;
            u.redoing = false;
            u.recordedFields.clear();
            u.stepPending = true;
        }
    } scope(u, redoing);

    // Undoing a group echoes the group (the host writes "GROUP" once for
    // nested groups).
    struct GroupEcho
    {
        CKrDbCoreExtension* hook;
        explicit GroupEcho(bool on) : hook(on ? GetKrDbCoreExtension() : nullptr)
        {
            if (hook)
                hook->BeginGroupEcho();
        }
        ~GroupEcho()
        {
            // Being declared after the other scope, this one ends first, so the echo is closed
            // while the replay flags are still set.
            if (hook)
                hook->EndGroupEcho();
        }
    } echo(group && !redoing && !step.empty());
    const std::exception_ptr replayFailure = u.replayRecords(this, step);
    if (!failure)
        failure = replayFailure;
    if (failure)
        std::rethrow_exception(failure);
    // Only marks (or nothing of the database's) were taken off.
    return !step.empty();
}

// --- transactions -----------------------------------------------------------------

void OdDbDatabase::startTransaction()
{
    Undo& u = *m_undo;
    if (u.replaying || u.aborting)
        throw OdError(eInvalidContext, OdString("A transaction can't start during an undo"));
    // A record begun before belongs to what came before.
    if (u.filer)
        u.filer->flush();
    // An empty entry is enough: from now on capturing() finds it and the filer's callback adds
    // records to it.
    u.transactions.emplace_back();
}

void OdDbDatabase::endTransaction()
{
    Undo& u = *m_undo;
    if (u.transactions.empty())
        throw OdError(eNoActiveTransactions, OdString("No transaction is open to end"));
    if (u.aborting)
        throw OdError(eInvalidContext, OdString("A transaction can't end during an abort"));
    if (u.filer)
        u.filer->flush();
    // When the outermost transaction ends, its records are simply dropped. The changes stay, and
    // the controller has its own copy for undo if it was recording.
    Undo::Transaction done = std::move(u.transactions.back());
    u.transactions.pop_back();
    // The transaction around it takes over what it changed.
    if (!u.transactions.empty()) {
        Undo::Transaction& outer = u.transactions.back();
        // Appended at the end, which keeps the outer list oldest first; abortTransaction reverses
        // it on that ground.
        outer.records.insert(outer.records.end(), std::make_move_iterator(done.records.begin()),
                             std::make_move_iterator(done.records.end()));
        // The outer transaction now holds the fields of these objects and need not record them
        // again.
        outer.recordedFields.unite(done.recordedFields);
    }
}

void OdDbDatabase::abortTransaction()
{
    Undo& u = *m_undo;
    if (u.transactions.empty())
        throw OdError(eNoActiveTransactions, OdString("No transaction is open to abort"));
    if (u.aborting)
        throw OdError(eInvalidContext, OdString("A transaction can't be aborted during an abort"));
    // The last change of the transaction may still be open in the filer; without the flush the
    // abort would miss it.
    if (u.filer)
        u.filer->flush();
    std::vector<Undo::Record> records = std::move(u.transactions.back().records);
    // Taken off before the replay, so the transaction is over even if the replay throws.
    u.transactions.pop_back();
    // Newest first, so that a value changed from 1 to 2 and then to 3 goes back to 2 and then to
    // 1.
    std::reverse(records.begin(), records.end());

    // What the replay writes goes to the undo history, which so keeps both
    // the changes and their taking back, never to a transaction.
    struct AbortScope
    {
        Undo& u;
        explicit AbortScope(Undo& undo) : u(undo) { u.aborting = true; }
        ~AbortScope() { u.aborting = false; }
    } scope(u);
    if (const std::exception_ptr failure = u.replayRecords(this, records))
        std::rethrow_exception(failure);
}

int OdDbDatabase::numActiveTransactions() const { return int(m_undo->transactions.size()); }

// Puts back what a single record holds. It calls the same functions as an ordinary change, and
// their own records are what redo, or the undo of a redo, replays later. Records of other classes
// are ignored.
void OdDbDatabase::applyPartialUndo(OdDbDwgFiler* filer, OdRxClass* cls)
{
    if (!filer || cls != OdDbDatabase::desc())
        return;
    // Each case has to read its parts in the order in which the function that wrote the record put
    // them.
    switch (filer->rdInt16()) {
    case kUndoHeaderVar: {
        const OdString key = filer->rdString().toUpper();
        const OdResBufPtr old = filer->rdBool() ? readValue(filer) : OdResBufPtr();
        const OdResBufPtr current = m_header.value(key);
        // A variable that is absent now and was absent then needs no change and sends no notices.
        if (!old && !current)
            return;
        if (old && current && sameValue(*old, *current))
            return;
        // Not setHeaderVar, which would convert the old value to the present kind and can't remove
        // a variable.
        changeHeaderVar(key, old);
        return;
    }
    case kUndoErased: {
        const OdDbObjectId id = filer->rdSoftPointerId();
        const bool wasErased = filer->rdBool();
        OdDbObjectPtr object;
        // Opened with erased objects allowed, as the record may be there to bring one back. A
        // record whose object can't be opened is passed over.
        if (id.openObject(object, OdDb::kForWrite, true) == eOk)
            object->erase(wasErased);
        return;
    }
    case kUndoHandOver: {
        const OdDbObjectId id = filer->rdSoftPointerId();
        const OdInt64 number = filer->rdInt64();
        // Held while it goes back, so that letting go of it closes it.
        const OdDbObjectPtr kept = m_undo->handedOver.take(number);
        OdDbStub* stub = id;
        // The object may have been taken by an earlier replay or its place may be empty; then
        // there is nothing to exchange.
        if (kept.isNull() || !stub || stub->m_database != this || !stub->m_object)
            return;
        replaceObjectAt(stub, kept.get());
        return;
    }
    case kUndoObjectFields: {
        const OdDbObjectId id = filer->rdSoftPointerId();
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForWrite, true) != eOk)
            return;
        // Records what the replay replaces, for redo.
        object->assertWriteEnabled(true);
        // The reader stands right after the id, where recordObjectFields had the object write its
        // fields. The result is looked at only after the graphics node is invalidated, since a
        // failed read may have changed the object in part.
        const OdResult result = object->dwgInFields(filer);
        // What the graphics recorded of an entity is out of date.
        if (const auto* entity = OdDbEntity::cast(object.get()))
            if (OdGsCacheNode* node = entity->gsNode())
                node->invalidate();
        if (result != eOk)
            throw OdError(result, OdString("Object %1 could not read back its fields").arg(id.getHandle().ascii()));
        return;
    }
    default:
        return; // not a record of this version of the database
    }
}

// --- tables, dictionaries and header values ---------------------------------------

namespace {
// A dictionary that can't be opened, an object of another class and a missing entry all give the
// null id, so callers have a single case to test.
OdDbObjectId dbEntryOf(const OdDbObjectId& dictionaryId, const char* name)
{
    OdDbObjectPtr object;
    if (dictionaryId.openObject(object) != eOk)
        return OdDbObjectId();
    const auto* dictionary = OdDbDictionary::cast(object.get());
    return dictionary ? dictionary->getAt(OdString(QLatin1String(name))) : OdDbObjectId();
}

// Does for symbol tables what dbEntryOf does for dictionaries, with the null id for whatever is
// not found.
OdDbObjectId dbRecordOf(const OdDbObjectId& tableId, const OdString& name)
{
    OdDbObjectPtr object;
    if (tableId.openObject(object) != eOk)
        return OdDbObjectId();
    const auto* table = OdDbSymbolTable::cast(object.get());
    return table ? table->getAt(name) : OdDbObjectId();
}

// Throws for an object that is no table record, so setters such as setCLAYER fail before they
// touch the header.
OdString dbRecordName(const OdDbObjectId& id)
{
    OdDbObjectPtr object = id.openObject();
    const auto* record = OdDbSymbolTableRecord::cast(object.get());
    if (!record)
        throw OdError(eWrongObjectType, OdString("Object %1 is no table record").arg(id.getHandle().ascii()));
    return record->getName();
}
} // namespace

namespace {
// The position in this list is the number that the getters hand to standardTableId: 0 is the block
// table, 1 the layers, 8 the registered applications. A change of order has to be made in both
// places.
const char* const kTableNames[] = {"BLOCK_RECORD", "LAYER", "LTYPE", "STYLE", "DIMSTYLE", "VIEW", "VPORT", "UCS", "APPID"};

// The names as strings, made once (entities ask for their layer's and line
// type's tables each time they draw).
const OdString& dbTableName(int which)
{
    // The language has a static like this initialised once even if several threads come at the
    // same time. The strings stay for the rest of the process, so references to them remain valid.
    static const OdString* const names = [] {
        auto* made = new OdString[std::size(kTableNames)];
        for (size_t i = 0; i < std::size(kTableNames); ++i)
            made[i] = OdString(QLatin1String(kTableNames[i]));
        return made;
    }();
    return names[which];
}

// The table of the stub when it is one that is not erased.
const OdDbSymbolTable* dbLiveTable(const OdDbStub* stub)
{
    // Looks at the object through its stub without opening it, so looking up a table leaves open
    // modes alone.
    if (!stub || !stub->database() || !stub->object() || stub->isErased())
        return nullptr;
    return OdDbSymbolTable::cast(stub->object());
}
} // namespace

OdDbObjectId OdDbDatabase::getSymbolTableId(const OdString& name) const
{
    // Compares the names of the tables in the drawing's order; the first live one that matches
    // wins. An erased table is passed over, so a later one of the same name can be found.
    for (const OdDbObjectId& id : m_dxf->tables) {
        const OdDbSymbolTable* table = dbLiveTable(id);
        if (table && odSymbolNamesEqual(table->getName(), name))
            return id;
    }
    return OdDbObjectId();
}

OdDbObjectId OdDbDatabase::standardTableId(int which) const
{
    // (The hint's two parts may come from different answers of other
    // threads: then they do not match and the list is searched.)
    TableHint& hint = m_tableHints[which];
    // The place where the table was found last. It is only a guess: it counts if the list still
    // has this stub at that position, the table is alive and its name still fits. Otherwise the
    // list is searched.
    OdDbStub* const stub = hint.table.load(std::memory_order_relaxed);
    const int at = hint.at.load(std::memory_order_relaxed);
    const OdArray<OdDbObjectId>& tables = m_dxf->tables;
    if (stub && at >= 0 && at < int(tables.size()) && static_cast<OdDbStub*>(tables[at]) == stub)
        if (const OdDbSymbolTable* table = dbLiveTable(stub))
            if (odSymbolNamesEqual(table->getName(), dbTableName(which)))
                return OdDbObjectId(stub);
    const OdString& name = dbTableName(which);
    for (int i = 0; i < int(tables.size()); ++i) {
        const OdDbSymbolTable* table = dbLiveTable(tables[i]);
        if (table && odSymbolNamesEqual(table->getName(), name)) {
            // Relaxed order is enough because the hint is checked against the list before it is
            // used. Only a hit is stored, so a missing table is looked for again each time.
            hint.table.store(tables[i], std::memory_order_relaxed);
            hint.at.store(i, std::memory_order_relaxed);
            return tables[i];
        }
    }
    return OdDbObjectId();
}

OdDbObjectId OdDbDatabase::getBlockTableId() const { return standardTableId(0); }
OdDbObjectId OdDbDatabase::getLayerTableId() const { return standardTableId(1); }
OdDbObjectId OdDbDatabase::getLinetypeTableId() const { return standardTableId(2); }
OdDbObjectId OdDbDatabase::getTextStyleTableId() const { return standardTableId(3); }
OdDbObjectId OdDbDatabase::getDimStyleTableId() const { return standardTableId(4); }
OdDbObjectId OdDbDatabase::getViewTableId() const { return standardTableId(5); }
OdDbObjectId OdDbDatabase::getViewportTableId() const { return standardTableId(6); }
OdDbObjectId OdDbDatabase::getUCSTableId() const { return standardTableId(7); }
OdDbObjectId OdDbDatabase::getRegAppTableId() const { return standardTableId(8); }

OdDbObjectId OdDbDatabase::getModelSpaceId() const
{
    // The quick way by name through the block table. Only when that fails are the drawing's
    // objects opened one after the other, which takes long in a large drawing.
    const OdDbObjectId id = dbRecordOf(getBlockTableId(), OdDbBlockTableRecord::modelSpaceName());
    if (!id.isNull())
        return id;
    // Blocks made outside a block table.
    for (const OdDbObjectId& candidate : objectIds()) {
        OdDbObjectPtr object;
        if (candidate.openObject(object) == eOk)
            if (const auto* block = OdDbBlockTableRecord::cast(object.get()); block && block->isModelSpace())
                return candidate;
    }
    return OdDbObjectId();
}

OdDbObjectId OdDbDatabase::getPaperSpaceId() const
{
    // The same two ways as for model space: by name first, then by looking at the objects that are
    // not erased.
    const OdDbObjectId id = dbRecordOf(getBlockTableId(), OdDbBlockTableRecord::paperSpaceName());
    if (!id.isNull())
        return id;
    for (const OdDbObjectId& candidate : objectIds()) {
        OdDbObjectPtr object;
        if (candidate.openObject(object) == eOk)
            if (const auto* block = OdDbBlockTableRecord::cast(object.get()); block && block->isPaperSpace())
                return candidate;
    }
    return OdDbObjectId();
}

OdDbObjectId OdDbDatabase::getLayoutDictionaryId() const { return dbEntryOf(m_dxf->namedObjects, "ACAD_LAYOUT"); }
OdDbObjectId OdDbDatabase::currentLayoutId() const
{
    // Without a TILEMODE variable the drawing counts as showing model space.
    bool model = true;
    if (const OdResBufPtr tile = m_header.value(QStringLiteral("TILEMODE")))
        model = tile->getInt64() != 0;
    const OdDbObjectId block = model ? getModelSpaceId() : getPaperSpaceId();
    if (block.isNull())
        return OdDbObjectId();
    // The block's own link to its layout comes first; the layouts are searched only when that link
    // is null.
    if (auto* record = OdDbBlockTableRecord::cast(block.openObject().get()))
        if (!record->getLayoutId().isNull())
            return record->getLayoutId();
    // A layout that names the block.
    auto* layouts = OdDbDictionary::cast(getLayoutDictionaryId().openObject().get());
    if (!layouts)
        return OdDbObjectId();
    for (const auto& entry : layouts->entries())
        if (auto* layout = OdDbLayout::cast(entry.id.openObject().get()))
            if (layout->getBlockTableRecordId() == block)
                return entry.id;
    return OdDbObjectId();
}

OdDbObjectId OdDbDatabase::getActiveLayoutBTRId() const
{
    bool model = true;
    if (const OdResBufPtr tile = m_header.value(QStringLiteral("TILEMODE")))
        model = tile->getInt64() != 0;
    return model ? getModelSpaceId() : getPaperSpaceId();
}

OdDbObjectId OdDbDatabase::findLayoutNamed(const OdString& name) const
{
    auto* layouts = OdDbDictionary::cast(getLayoutDictionaryId().openObject().get());
    if (!layouts)
        return OdDbObjectId();
    // Goes by the name the layout itself carries, without regard to case, and not by the key of
    // its dictionary entry. The first match is answered.
    for (const auto& entry : layouts->entries())
        if (auto* layout = OdDbLayout::cast(entry.id.openObject().get()))
            if (QString(layout->getLayoutName()).compare(QString(name), Qt::CaseInsensitive) == 0)
                return entry.id;
    return OdDbObjectId();
}

OdDbObjectId OdDbDatabase::getTableStyleDictionaryId() const { return dbEntryOf(m_dxf->namedObjects, "ACAD_TABLESTYLE"); }
OdDbObjectId OdDbDatabase::getGroupDictionaryId() const { return dbEntryOf(m_dxf->namedObjects, "ACAD_GROUP"); }

// Reads the stored value directly, past the dictionary's callbacks. The name has to be in upper
// case, as it is used as the key without conversion. A missing variable gives an empty string.
OdString OdDbDatabase::headerName(const char* name) const
{
    const OdResBufPtr stored = m_header.value(QLatin1String(name));
    return stored ? stored->getString() : OdString();
}

void OdDbDatabase::setHeaderValue(const char* name, const OdResBufPtr& value)
{
    // The typed setters come through here, so they convert to the stored kind, send notices and
    // can be undone, and setting the same value again does nothing.
    setHeaderVar(OdString(QLatin1String(name)), value.get());
}

OdInt16 OdDbDatabase::getINSUNITS() const
{
    const OdResBufPtr v = m_header.value(QStringLiteral("INSUNITS"));
    return v ? v->getInt16() : OdInt16(0);
}

void OdDbDatabase::setINSUNITS(OdInt16 units) { setHeaderValue("INSUNITS", OdResBuf::newRb(70, units)); }

OdDb::MeasurementValue OdDbDatabase::getMEASUREMENT() const
{
    const OdResBufPtr v = m_header.value(QStringLiteral("MEASUREMENT"));
    // Only the value 1 means metric; a missing variable or any other number counts as English.
    return v && v->getInt16() == 1 ? OdDb::kMetric : OdDb::kEnglish;
}

void OdDbDatabase::setMEASUREMENT(OdDb::MeasurementValue value)
{
    setHeaderValue("MEASUREMENT", OdResBuf::newRb(70, OdInt16(value)));
}

double OdDbDatabase::getLTSCALE() const
{
    const OdResBufPtr v = m_header.value(QStringLiteral("LTSCALE"));
    // The getters answer a default for a variable that is not stored, here 1.0, and do not add it
    // to the header.
    return v ? v->getDouble() : 1.0;
}

void OdDbDatabase::setLTSCALE(double scale) { setHeaderValue("LTSCALE", OdResBuf::newRb(40, scale)); }

double OdDbDatabase::getTEXTSIZE() const
{
    const OdResBufPtr v = m_header.value(QStringLiteral("TEXTSIZE"));
    return v ? v->getDouble() : 0.2;
}

void OdDbDatabase::setTEXTSIZE(double size) { setHeaderValue("TEXTSIZE", OdResBuf::newRb(40, size)); }

OdDbObjectId OdDbDatabase::getCLAYER() const
{
    // The header keeps the layer by name, and the id is looked up at each call. An empty name
    // stands for layer "0"; a name that the table lacks gives the null id.
    const OdString name = headerName("CLAYER");
    return dbRecordOf(getLayerTableId(), name.isEmpty() ? OdString("0") : name);
}

// Stores the name of the record, so an id that is no table record throws in dbRecordName and
// leaves the current layer as it was.
void OdDbDatabase::setCLAYER(const OdDbObjectId& layer) { setHeaderValue("CLAYER", OdResBuf::newRb(8, dbRecordName(layer))); }

OdDbObjectId OdDbDatabase::getTEXTSTYLE() const
{
    const OdString name = headerName("TEXTSTYLE");
    return dbRecordOf(getTextStyleTableId(), name.isEmpty() ? OdString("Standard") : name);
}

void OdDbDatabase::setTEXTSTYLE(const OdDbObjectId& style)
{
    setHeaderValue("TEXTSTYLE", OdResBuf::newRb(7, dbRecordName(style)));
}

OdDbObjectId OdDbDatabase::getCELTYPE() const
{
    const OdString name = headerName("CELTYPE");
    return dbRecordOf(getLinetypeTableId(), name.isEmpty() ? OdString("ByLayer") : name);
}

void OdDbDatabase::setCELTYPE(const OdDbObjectId& linetype)
{
    setHeaderValue("CELTYPE", OdResBuf::newRb(6, dbRecordName(linetype)));
}

OdDbObjectId OdDbDatabase::getDIMSTYLE() const
{
    const OdString name = headerName("DIMSTYLE");
    return dbRecordOf(getDimStyleTableId(), name.isEmpty() ? OdString("Standard") : name);
}

void OdDbDatabase::setDIMSTYLE(const OdDbObjectId& style)
{
    setHeaderValue("DIMSTYLE", OdResBuf::newRb(2, dbRecordName(style)));
}

OdGePoint2d OdDbDatabase::getHPORIGIN() const
{
    const OdResBufPtr v = m_header.value(QStringLiteral("HPORIGIN"));
    if (!v)
        return OdGePoint2d();
    // Read as a 3D point and cut down to x and y.
    const OdGePoint3d p = v->getPoint3d();
    return OdGePoint2d(p.x, p.y);
}

OdCmEntityColor OdDbDatabase::getCECOLOR() const
{
    const OdResBufPtr v = m_header.value(QStringLiteral("CECOLOR"));
    const OdInt16 index = v ? v->getInt16() : OdInt16(256);
    // The index carries three meanings: 256 is by layer, also used when nothing is stored, 0 is by
    // block, and other numbers are colour indexes, so 1 gives colour 1.
    if (index == 256)
        return OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer);
    if (index == 0)
        return OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock);
    return OdCmEntityColor::byACI(index);
}

void OdDbDatabase::setCECOLOR(const OdCmEntityColor& color)
{
    // Only the colour index goes into the header, so getCECOLOR can rebuild no more than by layer,
    // by block or an index.
    setHeaderValue("CECOLOR", OdResBuf::newRb(62, color.colorIndex()));
}

OdInt16 OdDbDatabase::getCELWEIGHT() const
{
    const OdResBufPtr v = m_header.value(QStringLiteral("CELWEIGHT"));
    return v ? v->getInt16() : OdInt16(OdDb::kLnWtByLayer);
}

void OdDbDatabase::setCELWEIGHT(OdInt16 weight) { setHeaderValue("CELWEIGHT", OdResBuf::newRb(370, weight)); }

OdDbObjectId OdDbDatabase::getCTABLESTYLE() const
{
    // The current table style is kept in a member and not in the header, so setting it sends no
    // notices and writes no undo record. An invalid or erased style falls back to the entry
    // "Standard".
    if (m_tableStyle.isValid() && !m_tableStyle.isErased())
        return m_tableStyle;
    return dbEntryOf(getTableStyleDictionaryId(), "Standard");
}

void OdDbDatabase::setCTABLESTYLE(const OdDbObjectId& style) { m_tableStyle = style; }

// --- dates of the header ----------------------------------------------------------

namespace {
// A date that is not stored comes back as a newly made OdDbDate. The number in the header is a
// Julian date with the time of day as its fraction.
OdDbDate headerDate(const QHash<QString, OdResBufPtr>& header, const char* name)
{
    OdDbDate date;
    const OdResBufPtr v = header.value(QLatin1String(name));
    if (v)
        date.setJulianFraction(v->getDouble());
    return date;
}

void storeHeaderDate(OdDbDatabase* db, const char* name, const OdDbDate& date)
{
    if (!db)
        throw OdError(eNullPtr, OdString("No database for %1").arg(QLatin1String(name)));
    // Goes through initHeaderVar, so setting a date is not an undo step and tells no reactor.
    db->initHeaderVar(OdString(QLatin1String(name)), OdResBuf::newRb(40, date.julianFraction()).get());
}
} // namespace

OdDbDate OdDbDatabase::getTDCREATE() const { return headerDate(m_header, "TDCREATE"); }
OdDbDate OdDbDatabase::getTDUCREATE() const { return headerDate(m_header, "TDUCREATE"); }
OdDbDate OdDbDatabase::getTDUPDATE() const { return headerDate(m_header, "TDUPDATE"); }
OdDbDate OdDbDatabase::getTDUUPDATE() const { return headerDate(m_header, "TDUUPDATE"); }
OdDbDate OdDbDatabase::getTDINDWG() const { return headerDate(m_header, "TDINDWG"); }
OdDbDate OdDbDatabase::getTDUSRTIMER() const { return headerDate(m_header, "TDUSRTIMER"); }

OdGePoint2d OdDbDatabase::getPLIMMIN() const
{
    const OdResBufPtr v = m_header.value(QStringLiteral("PLIMMIN"));
    return v ? v->getPoint2d() : OdGePoint2d(0.0, 0.0);
}

OdGePoint2d OdDbDatabase::getPLIMMAX() const
{
    const OdResBufPtr v = m_header.value(QStringLiteral("PLIMMAX"));
    // 12 by 9 is the answer for a drawing that stores no upper paper limit, to go with 0, 0 for
    // the lower one.
    return v ? v->getPoint2d() : OdGePoint2d(12.0, 9.0);
}

bool OdDbDatabase::getUSRTIMER() const
{
    const OdResBufPtr v = m_header.value(QStringLiteral("USRTIMER"));
    // The user timer counts as on unless a stored value of 0 says otherwise.
    return !v || v->getInt16() != 0;
}

void OdDbDatabase::setUSRTIMER(bool on) { setHeaderValue("USRTIMER", OdResBuf::newRb(70, OdInt16(on ? 1 : 0))); }

OdString OdDbDatabase::getMENUNAME() const
{
    const OdResBufPtr v = m_header.value(QStringLiteral("MENU"));
    // Only a text is answered. A MENU variable of another kind gives an empty name and is not
    // converted.
    const OdString* text = v ? std::get_if<OdString>(&v->value()) : nullptr;
    return text ? *text : OdString();
}

void odDbSetTDCREATE(OdDbDatabase* db, const OdDbDate& date) { storeHeaderDate(db, "TDCREATE", date); }
void odDbSetTDUCREATE(OdDbDatabase* db, const OdDbDate& date) { storeHeaderDate(db, "TDUCREATE", date); }
void odDbSetTDUPDATE(OdDbDatabase* db, const OdDbDate& date) { storeHeaderDate(db, "TDUPDATE", date); }
void odDbSetTDUUPDATE(OdDbDatabase* db, const OdDbDate& date) { storeHeaderDate(db, "TDUUPDATE", date); }
void odDbSetTDINDWG(OdDbDatabase* db, const OdDbDate& time) { storeHeaderDate(db, "TDINDWG", time); }
void odDbSetTDUSRTIMER(OdDbDatabase* db, const OdDbDate& time) { storeHeaderDate(db, "TDUSRTIMER", time); }

// --- the header of DWG-style streams ----------------------------------------------

namespace {
// The layout of the header is left to the host application's services. A host of another class, or
// one without a key, throws eNotImplemented, so both header functions can use the result without
// testing it.
OdDbKey* keyOf(const OdDbDatabase* db)
{
    auto* host = OdDbHostAppServices2::cast(db->appServices());
    OdDbKey* key = host ? host->getDbKey() : nullptr;
    if (!key)
        throw OdError(eNotImplemented, OdString("The host lays out no drawing header"));
    return key;
}
} // namespace

OdResult OdDbDatabase::dwgInHeader(OdDbDwgFiler* filer, OdString dimblkNames[3])
{
    if (!filer)
        throw OdError(eNullPtr, OdString("No filer to read the header from"));
    return keyOf(this)->dwgInHeader(this, filer, dimblkNames);
}

void OdDbDatabase::dwgOutHeader(OdDbDwgFiler* filer)
{
    if (!filer)
        throw OdError(eNullPtr, OdString("No filer to write the header to"));
    keyOf(this)->dwgOutHeader(this, filer);
}

OdDbObjectId OdDbDatabase::activeViewportId() const
{
    // The layout is held here while it is asked for its viewport. If there is no current layout,
    // the cast gives null and the answer is the null id.
    OdDbObjectPtr object = currentLayoutId().openObject();
    auto* layout = dynamic_cast<OdDbLayout*>(object.get());
    return layout ? layout->activeViewportId() : OdDbObjectId();
}

bool OdDbDatabase::securityParams(OdSecurityParams& params) const
{
    // On false, params is left as the caller passed it.
    if (!m_table->security)
        return false;
    params = *m_table->security;
    return true;
}

void OdDbDatabase::setSecurityParams(const OdSecurityParams& params, bool)
{
    // Keeps a copy, so later changes to the caller's params do not reach the database. A former
    // set is replaced as a whole.
    m_table->security = std::make_unique<OdSecurityParams>(params);
}
