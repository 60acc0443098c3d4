/*
 * Holds a drawing's symbol tables and their records, and reads and writes both as DXF groups. A
 * table keeps its records as a list of ids, which gives their order, and in an index by
 * case-folded name, which answers lookups. Indexing, renaming or moving a record gives the index a
 * new generation number, so that lookups remembered by a thread go stale. To read a record, the
 * derived class sets its defaults and then calls the base loop, which offers each group to
 * dxfInRecordField and has the filer keep what is refused. A record whose name changes, by setName
 * or by reading, tells its owner table so that the index follows.
 */
#include "OdDbSymbolTables.h"
#include "OdDbDatabase.h"
#include "OdDbDxfFiler.h"
#include "OdDxfGroups.h"
#include <atomic>
#include <cmath>
#include <iterator>
#include <unordered_map>

ODKIT_DEFINE_MEMBERS(OdDbSymbolTableRecord, OdDbObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbSymbolTable, OdDbObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbLayerTableRecord, OdDbSymbolTableRecord, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbLinetypeTableRecord, OdDbSymbolTableRecord, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbTextStyleTableRecord, OdDbSymbolTableRecord, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbViewTableRecord, OdDbSymbolTableRecord, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbViewportTableRecord, OdDbSymbolTableRecord, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbUCSTableRecord, OdDbSymbolTableRecord, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbRegAppTableRecord, OdDbSymbolTableRecord, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbDimStyleTableRecord, OdDbSymbolTableRecord, nullptr)

namespace {
// Degrees in one radian: multiply by it to go from radians to degrees, divide by it to go back.
constexpr double kSymDegrees = 180.0 / 3.14159265358979323846;

// The list ends with nullptr, so whoever walks it needs no count, and being static it outlives the
// call. A macro knows no namespace, so it can still be used after the closing brace below.
#define KR_SYMTAB_MARKERS(Class, ...)                                   \
    const char* const* Class::dxfClassMarkers() const                   \
    {                                                                   \
        static const char* const markers[] = {__VA_ARGS__, nullptr};    \
        return markers;                                                 \
    }
} // namespace

// The record lists run from the general marker to the particular one, the order in which
// dxfOutRecord writes them. A marker changed here has its twin in the dxfOutFields of the same
// class.
KR_SYMTAB_MARKERS(OdDbSymbolTable, "AcDbSymbolTable")
KR_SYMTAB_MARKERS(OdDbLayerTableRecord, "AcDbSymbolTableRecord", "AcDbLayerTableRecord")
KR_SYMTAB_MARKERS(OdDbLinetypeTableRecord, "AcDbSymbolTableRecord", "AcDbLinetypeTableRecord")
KR_SYMTAB_MARKERS(OdDbTextStyleTableRecord, "AcDbSymbolTableRecord", "AcDbTextStyleTableRecord")
KR_SYMTAB_MARKERS(OdDbViewTableRecord, "AcDbSymbolTableRecord", "AcDbViewTableRecord")
KR_SYMTAB_MARKERS(OdDbViewportTableRecord, "AcDbSymbolTableRecord", "AcDbViewportTableRecord")
KR_SYMTAB_MARKERS(OdDbUCSTableRecord, "AcDbSymbolTableRecord", "AcDbUCSTableRecord")
KR_SYMTAB_MARKERS(OdDbRegAppTableRecord, "AcDbSymbolTableRecord", "AcDbRegAppTableRecord")
KR_SYMTAB_MARKERS(OdDbDimStyleTableRecord, "AcDbSymbolTableRecord", "AcDbDimStyleTableRecord")

// --- names ------------------------------------------------------------------------

namespace {
// One UTF-16 unit folded as QString's case-insensitive compare folds it: a
// low surrogate after a high one folds the pair's code point.
inline uint symFold(ushort unit, ushort& last)
{
    // The caller starts with last at 0 and passes the same variable for each unit of the name,
    // since a surrogate pair can only be recognized with the unit before it.
    uint c = unit;
    // Plain ASCII needs no Unicode tables: 'A' (65) gives 97, which is 'a'. It still has to set
    // last, or an old high surrogate would stay remembered.
    if (c < 0x80) {
        last = unit;
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    }
    // The units D801 DC00, for example, make the code point 10400, which folds to 10428; the low
    // unit alone would fold to itself and capital and small letter would hash apart.
    if (QChar::isLowSurrogate(c) && QChar::isHighSurrogate(last))
        c = QChar::surrogateToUcs4(last, ushort(c));
    // Set only after the pair test, which needs the previous unit. The raw unit is stored because
    // c may hold a whole code point by now.
    last = unit;
    return QChar::toCaseFolded(c);
}
} // namespace

bool odSymbolNamesEqual(const QString& a, const QString& b)
{
    // Names found are most often spelt alike: no folding for them.
    return a == b || a.compare(b, Qt::CaseInsensitive) == 0;
}

// Names that odSymbolNamesEqual takes as equal must hash alike, or the index would look for them
// in different buckets. Folding each unit before it is mixed in sees to that: "Walls" and "WALLS"
// both hash as "walls". A change to the folding here has to match the comparison there.
size_t odSymbolNameHash(const QString& name)
{
    // Each step is an exclusive-or followed by a multiplication, so the order of the letters
    // counts too. The arithmetic is unsigned and simply wraps when it overflows.
    size_t h = 1469598103934665603ULL;
    ushort last = 0;
    for (const QChar c : name)
        h = (h ^ symFold(c.unicode(), last)) * 1099511628211ULL;
    return h;
}

bool odSymbolNameValid(const QString& name, bool xref)
{
    // The size counts UTF-16 units, so a character stored as a surrogate pair counts as two; 255
    // units pass and 256 do not. Refusing the empty name here is also what allows front() and
    // back() to be called at the end.
    if (name.isEmpty() || name.size() > 255)
        return false;
    // Built once and shared by later calls. Control characters, those below 32, are refused by the
    // loop and need no place in this string.
    static const QString refused = QStringLiteral("<>/\\\":;?*|,=`");
    for (const QChar c : name)
        if (c.unicode() < 32 || refused.contains(c))
            return false;
    // Spaces at either end matter only when xref is set: " A" passes without it and is refused
    // with it. A space inside the name passes in both cases.
    return !xref || (!name.front().isSpace() && !name.back().isSpace());
}

// --- records ----------------------------------------------------------------------

void OdDbSymbolTableRecord::setName(const OdString& name)
{
    assertWriteEnabled();
    // The old name is needed after the change, because the table's index still lists the record
    // under it.
    const OdString before = m_name;
    m_name = name;
    nameChanged(before);
}

// Passes a changed name on to the owner table. A record that is not in a database yet is listed by
// no index, so there is nothing to tell; it is indexed under its current name when it is added.
void OdDbSymbolTableRecord::nameChanged(const OdString& before)
{
    if (before == m_name || !isDBRO())
        return;
    // An owner that cannot be opened, or that is no symbol table, is passed over without an error:
    // the record has its new name either way.
    OdDbObjectPtr owner;
    if (ownerId().openObject(owner) != eOk)
        return;
    if (auto* table = OdDbSymbolTable::cast(owner.get()))
        table->recordRenamed(objectId(), before, m_name);
}

void OdDbSymbolTableRecord::setFlags(OdInt16 flags)
{
    assertWriteEnabled();
    m_flags = flags;
}

void OdDbSymbolTableRecord::dxfInFields(OdDbDxfInFiler* filer)
{
    // (Undo reads a record's fields back: the table hears of its name.)
    const OdString before = m_name;
    // Reading may happen on a record that already has values, so name and flags are reset first;
    // otherwise a group absent from the input would leave the old value standing.
    m_name.clear();
    m_flags = 0;
    // A name or flags given twice: the last one holds, as for the other
    // fields and as other readers take it. Kept, the first would come
    // back as the record's own on the next read (written before the
    // field), and the record would change on every save.
    while (filer->nextItem()) {
        // Codes 2 and 70 are taken here, so a derived dxfInRecordField never sees them. It gets
        // the other codes and answers false for those it has no field for; the filer then keeps
        // the group.
        const int code = filer->code();
        if (code == 2) {
            m_name = filer->rdString();
        } else if (code == 70) {
            m_flags = filer->rdInt16();
        } else if (!dxfInRecordField(filer)) {
            filer->keep();
        }
    }
    // Told once, after the loop: if the name came twice, the index moves straight from the old
    // name to the last one.
    nameChanged(before);
}

// Derived classes call this before they write their own groups, so markers, name and flags stand
// ahead of them.
void OdDbSymbolTableRecord::dxfOutRecord(OdDbDxfOutFiler* filer, const char* marker, bool withFlags) const
{
    filer->wrSubclassMarker("AcDbSymbolTableRecord");
    filer->wrSubclassMarker(marker);
    filer->wrString(2, m_name);
    if (withFlags)
        filer->wrInt16(70, m_flags);
}

// --- tables -----------------------------------------------------------------------

// The records by name; a name the file gave twice has several.
struct OdDbSymbolTable::NameIndex
{
    // Each key is a copy of the record's name, so a rename has to come through recordRenamed or
    // the record stays under its old name. Erased records stay listed; getAt sorts them out when
    // it is asked, and so finds a record again once it is no longer erased.
    std::unordered_multimap<OdString, OdDbStub*, OdSymbolNameHash, OdSymbolNameEqual> records;
    // The viewport table's copies of the last named configuration made active.
    OdDbSymbolTable::ViewportCopies viewportCopies;
    // Told apart from every other index and from itself before each change
    // (for the last lookup a thread remembers).
    unsigned generation = nextGeneration();
    // To be called after each change to the names or the order; a remembered lookup with the old
    // number then matches no index.
    void changed() { generation = nextGeneration(); }
    static unsigned nextGeneration()
    {
        // Counting starts at 1, which leaves 0 for memo entries that are still empty. The numbers
        // only have to differ between threads and order no other memory, so relaxed access is
        // enough.
        static std::atomic<unsigned> counter{0};
        return counter.fetch_add(1, std::memory_order_relaxed) + 1;
    }
};

namespace {
// A thread's last lookups of names that one record had, one for each of a
// few tables (entities ask for their layer and line type by name each time
// they draw, most of them for the same). The record's own name tells
// whether a name asked for is the one remembered: nothing here needs
// destroying, so a lookup while the program ends finds it all in place.
struct SymLookupMemo
{
    unsigned generation = 0;
    // A plain pointer that owns nothing. It is looked at only while the generation still matches
    // that of the table asked.
    OdDbStub* stub = nullptr;
};
struct SymLookupMemos
{
    // Filled in turn: next counts up and getAt takes it modulo 4, so a fifth table replaces the
    // first entry. The size here and the 4 in getAt have to change together.
    SymLookupMemo entries[4];
    unsigned next = 0;
    SymLookupMemo* find(unsigned generation)
    {
        for (SymLookupMemo& m : entries)
            if (m.generation == generation)
                return &m;
        return nullptr;
    }
};
// One set for each thread, so reading and filling the entries needs no lock.
thread_local SymLookupMemos symLastLookups;
} // namespace

// Both constructors create the index, which is why the methods use m_index without testing it.
OdDbSymbolTable::OdDbSymbolTable() : m_index(new NameIndex) {}
OdDbSymbolTable::OdDbSymbolTable(const OdString& name) : m_name(name), m_index(new NameIndex) {}
// Defaulted here because NameIndex is defined in this file; where the type is only declared, code
// to delete it could not be generated.
OdDbSymbolTable::~OdDbSymbolTable() = default;

void OdDbSymbolTable::indexRecord(const OdDbObjectId& id)
{
    // Erased records are opened as well, so that they are in the index should they come back. An
    // id that is invalid or cannot be opened is left out without an error.
    OdDbObjectPtr object;
    if (!id.isValid() || id.openObject(object, OdDb::kForRead, true) != eOk)
        return;
    if (const auto* record = OdDbSymbolTableRecord::cast(object.get()))
        m_index->records.emplace(record->getName(), static_cast<OdDbStub*>(id));
    // A name that had one record may have two now, so what threads remember of this table must no
    // longer count.
    m_index->changed();
}

// Puts an id that is already in the database at the end of the table. Names are not compared,
// since a file may give one twice. An id that cannot be opened still takes its place in the list
// but is not found by name.
void OdDbSymbolTable::appendLoaded(const OdDbObjectId& id)
{
    m_records.append(id);
    indexRecord(id);
}

void OdDbSymbolTable::recordRenamed(const OdDbObjectId& id, const OdString& before, const OdString& after)
{
    auto& records = m_index->records;
    OdDbStub* const stub = id;
    // Looks under the old name, where the record is still listed. Several records may share that
    // name, so the stub decides which entry is the right one.
    const auto range = records.equal_range(before);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == stub) {
            // The search has to end with this entry: erasing makes the iterator invalid, and the
            // insertion that follows may rehash the map.
            records.erase(it);
            records.emplace(after, stub);
            m_index->changed();
            return;
        }
    // Not listed under that name: no record of this table.
}

// Differs from add in that the name may be taken already. The new record goes to the end, so getAt
// goes on answering with an earlier live record of that name until moveToFrontOfName changes the
// order.
OdDbObjectId OdDbSymbolTable::addSharingName(OdDbSymbolTableRecord* record)
{
    if (!record)
        throw OdError(eNullPtr, OdString("A table takes a record"));
    OdDbDatabase* db = database();
    if (!db || !isDBRO())
        throw OdError(eNotInDatabase, OdString("Table %1 is in no database").arg(m_name));
    if (record->getName().isEmpty())
        throw OdError(eInvalidInput, OdString("A record of table %1 needs a name").arg(m_name));
    assertWriteEnabled();
    // The database comes first: it gives the record its id and owner, and appendLoaded opens the
    // record through that id to index its name.
    const OdDbObjectId id = db->addOdDbObject(record, objectId());
    appendLoaded(id);
    return id;
}

// Makes the record the one that getAt finds among those of the same name, by placing it before the
// first of them. With the list A1, B, A2, moving A2 gives A2, A1, B. Returns false for an id that
// is not in the list, cannot be opened or is no symbol record, and true when the record is first
// already.
bool OdDbSymbolTable::moveToFrontOfName(const OdDbObjectId& id)
{
    int at = -1;
    for (int i = 0; i < int(m_records.size()); ++i)
        if (m_records[i] == id)
            at = i;
    if (at < 0)
        return false;
    OdDbObjectPtr object;
    if (id.openObject(object) != eOk)
        return false;
    const auto* record = OdDbSymbolTableRecord::cast(object.get());
    if (!record)
        return false;
    // The first record of the same name, erased ones included.
    int first = at;
    // Only the places before the record are searched, so first ends up smaller than at, or equal
    // to it when there is no earlier namesake.
    for (int i = 0; i < at; ++i) {
        OdDbObjectPtr other;
        if (m_records[i].openObject(other, OdDb::kForRead, true) != eOk)
            continue;
        const auto* named = OdDbSymbolTableRecord::cast(other.get());
        if (named && odSymbolNamesEqual(named->getName(), record->getName())) {
            first = i;
            break;
        }
    }
    // Comes before the write check, so a call that changes nothing also needs no table open for
    // write.
    if (first == at)
        return true;
    assertWriteEnabled();
    OdArray<OdDbObjectId> reordered;
    // The id goes in just before the record at first and is skipped at its old place, so the list
    // keeps its length and the other records their order.
    for (int i = 0; i < int(m_records.size()); ++i) {
        if (i == first)
            reordered.append(id);
        if (i != at)
            reordered.append(m_records[i]);
    }
    m_records = reordered;
    // The map holds no order and stays as it is; only the generation moves on.
    m_index->changed();
    return true;
}

const OdDbSymbolTable::ViewportCopies& OdDbSymbolTable::viewportCopies() const
{
    return m_index->viewportCopies;
}

// The copies sit beside the index and not among the table's drawing data: setting them makes no
// write check, and dxfOutFields does not write them.
void OdDbSymbolTable::setViewportCopies(const ViewportCopies& copies)
{
    m_index->viewportCopies = copies;
}

// Gives a new array in table order, so the caller can add or move records while walking it.
OdArray<OdDbObjectId> OdDbSymbolTable::recordIds(bool includeErased) const
{
    OdArray<OdDbObjectId> ids;
    for (const OdDbObjectId& id : m_records)
        if (id.isValid() && (includeErased || !id.isErased()))
            ids.append(id);
    return ids;
}

OdDbObjectId OdDbSymbolTable::getAt(const OdString& name) const
{
    // Records without a name (shape-file text styles) are not found by name.
    if (name.isEmpty())
        return OdDbObjectId();
    // A stub stays in the index after its record is erased, so each candidate must still have a
    // database and an object and must not be erased.
    const auto live = [](const OdDbStub* stub) { return stub->database() && stub->object() && !stub->isErased(); };
    SymLookupMemos& memos = symLastLookups;
    // The quick way: if this thread remembers a record for this generation, its own name is
    // compared with the one asked for, without hashing. A table at its present generation has at
    // most one entry, so asking for two names in turn goes through the index each time.
    SymLookupMemo* memo = memos.find(m_index->generation);
    if (memo && live(memo->stub))
        if (const auto* record = OdDbSymbolTableRecord::cast(memo->stub->object()))
            if (odSymbolNamesEqual(record->getName(), name))
                return OdDbObjectId(memo->stub);
    const auto range = m_index->records.equal_range(name);
    OdDbStub* found = nullptr;
    int count = 0;
    for (auto it = range.first; it != range.second; ++it)
        if (live(it->second)) {
            found = it->second;
            ++count;
        }
    // Erasing a record, or bringing it back, gives no new generation. An erased namesake could
    // therefore return unnoticed and come first in the order, which is why the memo is filled only
    // where the range has a single entry. With no live record the answer is a null id.
    if (count <= 1) {
        // Remembered only while the name has that one record, erased or not.
        if (found && std::next(range.first) == range.second) {
            // The entry of this table is used again if there is one; otherwise the oldest of the
            // four gives way.
            if (!memo)
                memo = &memos.entries[memos.next++ % 4];
            memo->generation = m_index->generation;
            memo->stub = found;
        }
        return OdDbObjectId(found);
    }
    // A name the file gave twice: the first record in order.
    for (const OdDbObjectId& id : m_records)
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == static_cast<OdDbStub*>(id) && live(it->second))
                return id;
    return OdDbObjectId();
}

// Each refusal throws before the write check and before the database takes the record, so a failed
// call leaves table and database as they were.
OdDbObjectId OdDbSymbolTable::add(OdDbSymbolTableRecord* record)
{
    if (!record)
        throw OdError(eNullPtr, OdString("A table takes a record"));
    OdDbDatabase* db = database();
    if (!db || !isDBRO())
        throw OdError(eNotInDatabase, OdString("Table %1 is in no database").arg(m_name));
    // A text style that names a file of shapes may go without a name, as
    // drawings keep the shape files their shapes and linetypes use; any
    // number of them may.
    const auto* style = OdDbTextStyleTableRecord::cast(record);
    const bool unnamedShapes = record->getName().isEmpty() && style && style->isShapeFile();
    if (record->getName().isEmpty() && !unnamedShapes)
        throw OdError(eInvalidInput, OdString("A record of table %1 needs a name").arg(m_name));
    // Unnamed shape files skip this test, since the second of them would otherwise count as a
    // duplicate of the first.
    if (!unnamedShapes && has(record->getName()))
        throw OdError(eDuplicateKey, OdString("Table %1 has a record %2 already").arg(m_name, record->getName()));
    assertWriteEnabled();
    const OdDbObjectId id = db->addOdDbObject(record, objectId());
    // An unnamed shape file is listed like the others, so recordIds returns it, while getAt
    // answers an empty name with a null id.
    appendLoaded(id);
    return id;
}

void OdDbSymbolTable::dxfInFields(OdDbDxfInFiler* filer)
{
    // Only the name is reset here; the list of records and its index are left alone.
    m_name.clear();
    // A flag of its own, not a test for an empty m_name, so that a first group 2 with an empty
    // text counts as the name too.
    bool haveName = false;
    while (filer->nextItem()) {
        // The table's name comes before its handle (the first group 2, as
        // with records; a later one is kept); its count is worked out
        // again on writing.
        if (filer->code() == 2 && filer->subclassCount() == 0 && !haveName) {
            // Table names are held in capitals, so a file's "Layer" becomes "LAYER".
            m_name = filer->rdString().toUpper();
            haveName = true;
        } else if (filer->code() == 70 && (filer->inSubclass("AcDbSymbolTable") || filer->readWithoutMarkers()))
            filer->rdInt16();
        else
            filer->keep();
    }
}

// The count covers the records that will really be written: of five records with one erased and
// one left out by the filer, 3 is written.
void OdDbSymbolTable::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    filer->wrSubclassMarker("AcDbSymbolTable");
    int written = 0;
    for (const OdDbObjectId& id : recordIds())
        if (!filer->isLeftOut(id))
            ++written;
    filer->wrInt16(70, OdInt16(written));
}

// --- layers -----------------------------------------------------------------------

OdCmEntityColor OdDbLayerTableRecord::color() const
{
    // The true colour goes before the index. It is packed as red, green, blue from the top, and
    // the casts cut off the higher bits: 0x123456 gives 0x12, then 0x34 from 0x1234, then 0x56.
    if (m_hasTrueColor)
        return OdCmEntityColor(OdUInt8(m_trueColor >> 16), OdUInt8(m_trueColor >> 8), OdUInt8(m_trueColor));
    return OdCmEntityColor::byACI(colorIndex());
}

void OdDbLayerTableRecord::setColor(const OdCmEntityColor& color)
{
    assertWriteEnabled();
    // Whether the layer is off lives in the sign of m_colorIndex, which is overwritten below, so
    // it is read first and put back at the end. A layer that is off with -3 and gets index 5 ends
    // with -5.
    const bool off = isOff();
    if (color.isByColor()) {
        m_hasTrueColor = true;
        m_trueColor = (OdUInt32(color.red()) << 16) | (OdUInt32(color.green()) << 8) | color.blue();
        // The index still goes out as group 62 beside a true colour, and alone to versions without
        // group 420, so it needs a usable value.
        m_colorIndex = 7;
    } else {
        m_hasTrueColor = false;
        const OdInt16 index = color.colorIndex();
        // Only 1 to 255 can be a layer's own colour; other values, such as 0 or 256, become 7.
        m_colorIndex = index >= 1 && index <= 255 ? index : 7;
    }
    if (off)
        m_colorIndex = OdInt16(-m_colorIndex);
}

void OdDbLayerTableRecord::setIsOff(bool off)
{
    assertWriteEnabled();
    // The sign is turned only when the state really changes; without the test, switching a layer
    // off twice would switch it on again.
    if (off != isOff())
        m_colorIndex = OdInt16(-m_colorIndex);
}

void OdDbLayerTableRecord::setIsFrozen(bool frozen)
{
    assertWriteEnabled();
    // Frozen is bit 1 of the flags and locked, below, is bit 4. The other bits stay: flags 4
    // become 5 when frozen and 4 again when thawed.
    m_flags = OdInt16(frozen ? (m_flags | 1) : (m_flags & ~1));
}

void OdDbLayerTableRecord::setIsLocked(bool locked)
{
    assertWriteEnabled();
    m_flags = OdInt16(locked ? (m_flags | 4) : (m_flags & ~4));
}

void OdDbLayerTableRecord::setIsPlottable(bool plottable)
{
    assertWriteEnabled();
    m_plottable = plottable;
    // Remembers that the value was given, so that group 290 is written even when it is the default
    // true.
    m_hasPlottable = true;
}

void OdDbLayerTableRecord::setLinetypeName(const OdString& name)
{
    assertWriteEnabled();
    m_linetype = name;
}

void OdDbLayerTableRecord::setLineWeight(OdDb::LineWeight weight)
{
    assertWriteEnabled();
    m_lineWeight = OdInt16(weight);
}

void OdDbLayerTableRecord::dxfInFields(OdDbDxfInFiler* filer)
{
    // Here and in the other record classes the defaults are set before the base class reads,
    // because its loop fills the fields through dxfInRecordField. Set afterwards, they would wipe
    // out what was just read.
    m_colorIndex = 7;
    m_hasTrueColor = false;
    m_trueColor = 0;
    m_linetype = OdString("Continuous");
    m_plottable = true;
    m_hasPlottable = false;
    m_lineWeight = OdDb::kLnWtByLwDefault;
    OdDbSymbolTableRecord::dxfInFields(filer);
}

bool OdDbLayerTableRecord::dxfInRecordField(OdDbDxfInFiler* filer)
{
    switch (filer->code()) {
    // Taken with its sign: a negative index means that the layer is off.
    case 62: m_colorIndex = filer->rdInt16(); return true;
    case 420:
        // Only the lower 24 bits are colour; without the mask, higher bits from the file would be
        // written back as part of it.
        m_trueColor = OdUInt32(filer->rdInt32()) & 0xFFFFFF;
        m_hasTrueColor = true;
        return true;
    case 6: m_linetype = filer->rdName(); return true;
    case 290:
        m_plottable = filer->rdBool();
        m_hasPlottable = true;
        return true;
    case 370: m_lineWeight = filer->rdInt16(); return true;
    default: return false;
    }
}

void OdDbLayerTableRecord::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    dxfOutRecord(filer, "AcDbLayerTableRecord");
    // Written with its sign, so a layer that is off stays off when the drawing is read again.
    filer->wrInt16(62, m_colorIndex);
    if (m_hasTrueColor && filer->dwgVersion() >= OdDb::kDHL_1018)
        filer->wrInt32(420, OdInt32(m_trueColor));
    filer->wrString(6, m_linetype);
    if (!filer->isR12()) {
        // A record that never had group 290 and is plottable goes out without it, as it came in.
        if (m_hasPlottable || !m_plottable)
            filer->wrBool(290, m_plottable);
        filer->wrInt16(370, m_lineWeight);
    } else {
        // What R12 cannot hold is counted where it is no default.
        if (!m_plottable)
            filer->writer().dropped(290);
        if (m_lineWeight != OdDb::kLnWtByLwDefault)
            filer->writer().dropped(370);
    }
}

// --- line types -------------------------------------------------------------------

void OdDbLinetypeTableRecord::setComments(const OdString& text)
{
    assertWriteEnabled();
    m_comments = text;
}

void OdDbLinetypeTableRecord::setPatternLength(double length)
{
    assertWriteEnabled();
    m_patternLength = length;
}

// Dashes and pattern length are stored apart and neither setter works out the other, so a caller
// who changes the dashes sets the length as well.
void OdDbLinetypeTableRecord::setDashes(const OdArray<Dash>& dashes)
{
    assertWriteEnabled();
    m_dashes = dashes;
}

void OdDbLinetypeTableRecord::dxfInFields(OdDbDxfInFiler* filer)
{
    m_comments.clear();
    m_alignment = 65;
    m_patternLength = 0.0;
    m_dashes.clear();
    OdDbSymbolTableRecord::dxfInFields(filer);
}

bool OdDbLinetypeTableRecord::dxfInRecordField(OdDbDxfInFiler* filer)
{
    const int code = filer->code();
    switch (code) {
    case 3: m_comments = filer->rdString(); return true;
    case 72: m_alignment = filer->rdInt16(); return true;
    case 73: filer->rdInt16(); return true; // the count follows from the dashes
    case 40: m_patternLength = filer->rdDouble(); return true;
    // Group 49 opens a new dash, and the groups further down belong to the dash opened last. In
    // the sequence 49, 74, 75, 49 the 74 and 75 go to the first dash.
    case 49:
        m_dashes.append(Dash());
        m_dashes.back().length = filer->rdDouble();
        return true;
    default: break;
    }
    // Before the first 49 there is no dash to fill, and back() on an empty array would be invalid;
    // such a group is refused and kept by the filer.
    if (m_dashes.isEmpty())
        return false;
    Dash& d = m_dashes.back();
    switch (code) {
    case 74: d.shapeFlags = filer->rdInt16(); return true;
    case 75: d.shapeNumber = filer->rdInt16(); return true;
    case 340:
        // Some files name the style: the reader finds it once the styles are in.
        if (filer->isName())
            d.styleName = filer->rdString();
        else
            d.styleId = filer->rdObjectId();
        return true;
    case 46: d.scale = filer->rdDouble(); return true;
    case 50: d.rotation = filer->rdDouble(); return true;
    case 44: d.offset.x = filer->rdDouble(); return true;
    case 45: d.offset.y = filer->rdDouble(); return true;
    case 9: d.text = filer->rdString(); return true;
    default: return false;
    }
}

void OdDbLinetypeTableRecord::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    dxfOutRecord(filer, "AcDbLinetypeTableRecord");
    filer->wrString(3, m_comments);
    filer->wrInt16(72, m_alignment);
    // The count comes from the array and not from the 73 that was read, so it agrees with the
    // dashes written below.
    filer->wrInt16(73, OdInt16(m_dashes.size()));
    filer->wrDouble(40, m_patternLength);
    for (const Dash& d : m_dashes) {
        filer->wrDouble(49, d.length);
        // R12 gets the dash lengths alone, without shapes or text.
        if (filer->isR12())
            continue;
        filer->wrInt16(74, d.shapeFlags);
        // 6 joins the bits 2 and 4, so either one brings the shape groups. Flags of 4 write 75 to
        // 45 without a text, flags of 2 add the text in group 9, and flags of 0 write group 74
        // alone.
        if (d.shapeFlags & 6) {
            filer->wrInt16(75, d.shapeNumber);
            // A style known by name only, because no id was found for it, goes back out by name;
            // otherwise a null id would be written and the name lost.
            if (d.styleId.isNull() && !d.styleName.isEmpty())
                filer->wrString(340, d.styleName);
            else
                filer->wrObjectId(340, d.styleId);
            filer->wrDouble(46, d.scale);
            filer->wrDouble(50, d.rotation);
            filer->wrDouble(44, d.offset.x);
            filer->wrDouble(45, d.offset.y);
            if (d.shapeFlags & 2)
                filer->wrString(9, d.text);
        }
    }
}

// --- text styles ------------------------------------------------------------------

void OdDbTextStyleTableRecord::setTextSize(double size)
{
    assertWriteEnabled();
    m_textSize = size;
}

void OdDbTextStyleTableRecord::setXScale(double scale)
{
    assertWriteEnabled();
    m_xScale = scale;
}

// The angle is held in degrees, as group 50 has it, while callers work in radians: a stored 15 is
// returned as about 0.2618. A value that is read and saved is therefore never converted.
double OdDbTextStyleTableRecord::obliquingAngle() const { return m_oblique / kSymDegrees; }

void OdDbTextStyleTableRecord::setObliquingAngle(double radians)
{
    assertWriteEnabled();
    m_oblique = radians * kSymDegrees;
}

void OdDbTextStyleTableRecord::setFileName(const OdString& name)
{
    assertWriteEnabled();
    m_fileName = name;
}

void OdDbTextStyleTableRecord::setBigFontFileName(const OdString& name)
{
    assertWriteEnabled();
    m_bigFontFileName = name;
}

void OdDbTextStyleTableRecord::dxfInFields(OdDbDxfInFiler* filer)
{
    m_textSize = 0.0;
    m_xScale = 1.0;
    m_oblique = 0.0;
    m_generation = 0;
    m_priorSize = 2.5;
    m_fileName.clear();
    m_bigFontFileName.clear();
    OdDbSymbolTableRecord::dxfInFields(filer);
}

bool OdDbTextStyleTableRecord::dxfInRecordField(OdDbDxfInFiler* filer)
{
    switch (filer->code()) {
    case 40: m_textSize = filer->rdDouble(); return true;
    case 41: m_xScale = filer->rdDouble(); return true;
    case 50: m_oblique = filer->rdDouble(); return true;
    case 71: m_generation = filer->rdInt16(); return true;
    case 42: m_priorSize = filer->rdDouble(); return true;
    case 3: m_fileName = filer->rdString(); return true;
    case 4: m_bigFontFileName = filer->rdString(); return true;
    default: return false;
    }
}

void OdDbTextStyleTableRecord::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    dxfOutRecord(filer, "AcDbTextStyleTableRecord");
    filer->wrDouble(40, m_textSize);
    filer->wrDouble(41, m_xScale);
    filer->wrDouble(50, m_oblique);
    filer->wrInt16(71, m_generation);
    filer->wrDouble(42, m_priorSize);
    filer->wrString(3, m_fileName);
    filer->wrString(4, m_bigFontFileName);
}

// --- views ------------------------------------------------------------------------

void OdDbViewTableRecord::setCenterPoint(const OdGePoint2d& center)
{
    assertWriteEnabled();
    m_center = center;
}

void OdDbViewTableRecord::setHeight(double height)
{
    assertWriteEnabled();
    m_height = height;
}

void OdDbViewTableRecord::setWidth(double width)
{
    assertWriteEnabled();
    m_width = width;
}

void OdDbViewTableRecord::setViewDirection(const OdGeVector3d& direction)
{
    assertWriteEnabled();
    m_direction = direction;
}

void OdDbViewTableRecord::setTarget(const OdGePoint3d& target)
{
    assertWriteEnabled();
    m_target = target;
}

void OdDbViewTableRecord::dxfInFields(OdDbDxfInFiler* filer)
{
    m_height = 1.0;
    m_center = OdGePoint2d();
    m_width = 1.0;
    // The default direction is the Z axis and not a zero vector, so a record without group 11
    // still has a usable view direction.
    m_direction = OdGeVector3d(0.0, 0.0, 1.0);
    m_target = OdGePoint3d();
    m_lens = 50.0;
    m_front = m_back = m_twist = 0.0;
    m_viewMode = 0;
    OdDbSymbolTableRecord::dxfInFields(filer);
}

bool OdDbViewTableRecord::dxfInRecordField(OdDbDxfInFiler* filer)
{
    // The same code means different things in different records: 10 is the centre here but the
    // lower left corner in a viewport, and 40 is a height here but the text size in a text style.
    // Each class therefore reads its own.
    switch (filer->code()) {
    case 40: m_height = filer->rdDouble(); return true;
    case 10: m_center = filer->rdPoint2d(); return true;
    case 41: m_width = filer->rdDouble(); return true;
    case 11: m_direction = filer->rdVector3d(); return true;
    case 12: m_target = filer->rdPoint3d(); return true;
    case 42: m_lens = filer->rdDouble(); return true;
    case 43: m_front = filer->rdDouble(); return true;
    case 44: m_back = filer->rdDouble(); return true;
    case 50: m_twist = filer->rdDouble(); return true;
    case 71: m_viewMode = filer->rdInt16(); return true;
    default: return false;
    }
}

void OdDbViewTableRecord::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    dxfOutRecord(filer, "AcDbViewTableRecord");
    filer->wrDouble(40, m_height);
    filer->wrPoint2d(10, m_center);
    filer->wrDouble(41, m_width);
    filer->wrVector3d(11, m_direction);
    filer->wrPoint3d(12, m_target);
    filer->wrDouble(42, m_lens);
    filer->wrDouble(43, m_front);
    filer->wrDouble(44, m_back);
    filer->wrDouble(50, m_twist);
    filer->wrInt16(71, m_viewMode);
}

// --- viewports --------------------------------------------------------------------

void OdDbViewportTableRecord::setCenterPoint(const OdGePoint2d& center)
{
    assertWriteEnabled();
    m_center = center;
}

void OdDbViewportTableRecord::setLowerLeftCorner(const OdGePoint2d& corner)
{
    assertWriteEnabled();
    m_lowerLeft = corner;
}

void OdDbViewportTableRecord::setUpperRightCorner(const OdGePoint2d& corner)
{
    assertWriteEnabled();
    m_upperRight = corner;
}

void OdDbViewportTableRecord::setRenderMode(OdInt16 mode)
{
    assertWriteEnabled();
    m_renderMode = mode;
}

void OdDbViewportTableRecord::setCircleSides(OdUInt16 sides)
{
    // The same limits hold when reading group 72. They also keep the number within OdInt16, the
    // type it is written as.
    if (sides < 1 || sides > 20000)
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_circleSides = sides;
    // Without this flag dxfOutFields would leave the number out.
    m_circleSidesGiven = true;
}

void OdDbViewportTableRecord::setHeight(double height)
{
    assertWriteEnabled();
    m_height = height;
}

void OdDbViewportTableRecord::setSnapIncrements(const OdGePoint2d& spacing)
{
    assertWriteEnabled();
    m_snapSpacing = spacing;
    // Marks the spacing as chosen, so that setDefaultIncrements leaves it alone.
    m_snapGiven = true;
}

void OdDbViewportTableRecord::setGridIncrements(const OdGePoint2d& spacing)
{
    assertWriteEnabled();
    m_gridSpacing = spacing;
    m_gridGiven = true;
}

// Fills in only what neither the file nor a setter gave. With a snap spacing of 2 given and no
// grid, a metric drawing keeps 2 for the snap and gets 10 for the grid.
void OdDbViewportTableRecord::setDefaultIncrements(bool metric)
{
    if (m_snapGiven && m_gridGiven)
        return;
    const double step = metric ? 10.0 : 0.5;
    if (!m_snapGiven)
        m_snapSpacing = OdGePoint2d(step, step);
    if (!m_gridGiven)
        m_gridSpacing = OdGePoint2d(step, step);
    // Both count as given from now on, so a second call, even with the other unit system, changes
    // nothing.
    m_snapGiven = m_gridGiven = true;
}

// Takes over everything but the name and the flags, so the record stays listed under its own name.
// A field added to this class needs a line here, as well as in the defaults, the reading and the
// writing.
void OdDbViewportTableRecord::copySettingsFrom(const OdDbViewportTableRecord& other)
{
    assertWriteEnabled();
    if (&other == this)
        return;
    m_lowerLeft = other.m_lowerLeft;
    m_upperRight = other.m_upperRight;
    m_center = other.m_center;
    m_snapBase = other.m_snapBase;
    m_snapSpacing = other.m_snapSpacing;
    m_gridSpacing = other.m_gridSpacing;
    m_direction = other.m_direction;
    m_target = other.m_target;
    m_height = other.m_height;
    m_aspect = other.m_aspect;
    m_lens = other.m_lens;
    m_front = other.m_front;
    m_back = other.m_back;
    m_snapAngle = other.m_snapAngle;
    m_twist = other.m_twist;
    m_renderMode = other.m_renderMode;
    m_circleSides = other.m_circleSides;
    m_circleSidesGiven = other.m_circleSidesGiven;
    m_snapGiven = other.m_snapGiven;
    m_gridGiven = other.m_gridGiven;
    // Kept groups are settings too and are replaced as a whole. If the other record has none,
    // those of this one are cleared, or its old groups would be left among the new settings.
    if (const OdDbDxfKept* kept = other.dxfKept())
        dxfKeptForWrite() = *kept;
    else
        clearDxfKept();
}

void OdDbViewportTableRecord::dxfInFields(OdDbDxfInFiler* filer)
{
    m_lowerLeft = OdGePoint2d();
    m_upperRight = OdGePoint2d(1.0, 1.0);
    m_center = m_snapBase = OdGePoint2d();
    // The 0.5 only stands in until the file gives a spacing or setDefaultIncrements chooses one;
    // the flags on the next line keep the two cases apart.
    m_snapSpacing = m_gridSpacing = OdGePoint2d(0.5, 0.5);
    m_snapGiven = m_gridGiven = false;
    m_direction = OdGeVector3d(0.0, 0.0, 1.0);
    m_target = OdGePoint3d();
    m_height = m_aspect = 1.0;
    m_lens = 50.0;
    m_front = m_back = m_snapAngle = m_twist = 0.0;
    m_renderMode = 0;
    m_circleSides = 1000;
    m_circleSidesGiven = false;
    OdDbSymbolTableRecord::dxfInFields(filer);
}

bool OdDbViewportTableRecord::dxfInRecordField(OdDbDxfInFiler* filer)
{
    switch (filer->code()) {
    case 10: m_lowerLeft = filer->rdPoint2d(); return true;
    case 11: m_upperRight = filer->rdPoint2d(); return true;
    case 12: m_center = filer->rdPoint2d(); return true;
    case 13: m_snapBase = filer->rdPoint2d(); return true;
    case 14:
        m_snapSpacing = filer->rdPoint2d();
        m_snapGiven = true;
        return true;
    case 15:
        m_gridSpacing = filer->rdPoint2d();
        m_gridGiven = true;
        return true;
    case 16: m_direction = filer->rdVector3d(); return true;
    case 17: m_target = filer->rdPoint3d(); return true;
    case 40: m_height = filer->rdDouble(); return true;
    case 41: m_aspect = filer->rdDouble(); return true;
    case 42: m_lens = filer->rdDouble(); return true;
    case 43: m_front = filer->rdDouble(); return true;
    case 44: m_back = filer->rdDouble(); return true;
    case 50: m_snapAngle = filer->rdDouble(); return true;
    case 51: m_twist = filer->rdDouble(); return true;
    case 72: {
        // A value out of range is left to the kept groups and goes back
        // out as it was read.
        const OdInt16 sides = filer->rdInt16();
        if (sides < 1 || sides > 20000)
            return false;
        m_circleSides = OdUInt16(sides);
        m_circleSidesGiven = true;
        return true;
    }
    case 281: m_renderMode = filer->rdInt16(); return true;
    default: return false;
    }
}

void OdDbViewportTableRecord::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    dxfOutRecord(filer, "AcDbViewportTableRecord");
    filer->wrPoint2d(10, m_lowerLeft);
    filer->wrPoint2d(11, m_upperRight);
    filer->wrPoint2d(12, m_center);
    filer->wrPoint2d(13, m_snapBase);
    // Both spacings are written even if nobody gave them, so after saving and reading they count
    // as given.
    filer->wrPoint2d(14, m_snapSpacing);
    filer->wrPoint2d(15, m_gridSpacing);
    filer->wrVector3d(16, m_direction);
    filer->wrPoint3d(17, m_target);
    filer->wrDouble(40, m_height);
    filer->wrDouble(41, m_aspect);
    filer->wrDouble(42, m_lens);
    filer->wrDouble(43, m_front);
    filer->wrDouble(44, m_back);
    filer->wrDouble(50, m_snapAngle);
    filer->wrDouble(51, m_twist);
    // Records that never had circle sides keep not having them.
    if (m_circleSidesGiven)
        filer->wrInt16(72, OdInt16(m_circleSides));
    // Files that never had a render mode keep not having one.
    if (m_renderMode != 0)
        filer->wrInt16(281, m_renderMode);
}

// --- coordinate systems, applications, dimension styles ---------------------------

void OdDbUCSTableRecord::setUcs(const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis)
{
    // The axes are stored as passed, without being normalized. No Z axis is kept, since the cross
    // product of the two gives it.
    assertWriteEnabled();
    m_origin = origin;
    m_xAxis = xAxis;
    m_yAxis = yAxis;
}

void OdDbUCSTableRecord::dxfInFields(OdDbDxfInFiler* filer)
{
    // Groups that are missing leave the world coordinate system: origin at zero, axes along X and
    // Y.
    m_origin = OdGePoint3d();
    m_xAxis = OdGeVector3d(1.0, 0.0, 0.0);
    m_yAxis = OdGeVector3d(0.0, 1.0, 0.0);
    OdDbSymbolTableRecord::dxfInFields(filer);
}

bool OdDbUCSTableRecord::dxfInRecordField(OdDbDxfInFiler* filer)
{
    switch (filer->code()) {
    case 10: m_origin = filer->rdPoint3d(); return true;
    case 11: m_xAxis = filer->rdVector3d(); return true;
    case 12: m_yAxis = filer->rdVector3d(); return true;
    default: return false;
    }
}

void OdDbUCSTableRecord::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    dxfOutRecord(filer, "AcDbUCSTableRecord");
    filer->wrPoint3d(10, m_origin);
    filer->wrVector3d(11, m_xAxis);
    filer->wrVector3d(12, m_yAxis);
}

void OdDbRegAppTableRecord::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    // Name and flags are all that is written for an application.
    dxfOutRecord(filer, "AcDbRegAppTableRecord");
}

// The dimension variables have no members of their own and are looked up by group code among the
// groups kept from reading. An empty string comes back for a missing code as well as for an empty
// value.
OdString OdDbDimStyleTableRecord::dimVarText(int code) const
{
    const OdDbDxfKept* kept = dxfKept();
    if (!kept)
        return OdString();
    const int at = kept->residue.find(code);
    return at < 0 ? OdString() : kept->residue.string(at);
}

OdDbObjectId OdDbDimStyleTableRecord::dimtxsty() const
{
    const OdDbDxfKept* kept = dxfKept();
    // With nothing kept the position is -1, the same as for a code not found, so one test covers
    // both.
    const int at = kept ? kept->residue.find(340) : -1;
    OdDbDatabase* db = database();
    if (at < 0 || !db)
        return OdDbObjectId();
    bool ok = false;
    // The handle is kept as hexadecimal text, possibly with spaces around it: " 1F " gives 31.
    // Text that is no number clears ok, and 0 refers to no object.
    const OdUInt64 handle = QString::fromUtf8(kept->residue.text(at).data(), int(kept->residue.text(at).size()))
                                .trimmed()
                                .toULongLong(&ok, 16);
    if (!ok || handle == 0)
        return OdDbObjectId();
    const OdDbObjectId id = db->getOdDbObjectId(OdDbHandle(handle));
    OdDbObjectPtr object;
    // The handle comes from the file and may lead nowhere or to an object of another kind, so the
    // id is returned only once it has opened as a text style.
    if (id.openObject(object) != eOk || !OdDbTextStyleTableRecord::cast(object.get()))
        return OdDbObjectId();
    return id;
}

void OdDbDimStyleTableRecord::dxfOutFields(OdDbDxfOutFiler* filer) const
{
    // The variables are not written here: they are among the kept groups, which go back out as
    // they were read.
    dxfOutRecord(filer, "AcDbDimStyleTableRecord");
}
