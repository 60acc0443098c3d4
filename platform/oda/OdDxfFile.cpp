// Reading and writing whole drawings as ASCII DXF: the sections, the order
// of tables, blocks, entities and objects, and what every drawing has.
#include "OdDbDxfTypes.h"
#include "OdDbGroup.h"
#include "OdDbUnderlay.h"
#include "OdDbKeptModeler.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbScale.h"
#include "OdDbDrawables.h"
#include "OdDbDxfFiler.h"
#include "OdDbEntities.h"
#include "OdDbHelix.h"
#include "OdDbLeader.h"
#include "OdDbMLeader.h"
#include "OdDbPolylines.h"
#include "OdDbHostAppServices2.h"
#include "OdDxfCodec.h"
#include "OdDxfRecover.h"
#include "OdRxSystemServices.h"
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace {
// Shared by odDxfEnsureStructure, which makes the missing ones of these tables in this order, and
// by writeTables, which writes them in it ahead of tables of other names. BLOCK_RECORD is passed
// over there for R12.
const char* const kDxfTableOrder[] = {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE",
                                      "BLOCK_RECORD"};

// Compares the end of the name without regard to case, after taking off one trailing ".tmp", so a
// drawing saved under a temporary name is judged by the name beneath: "plan.DWT.tmp" with the
// suffix ".dwt" gives true, and "plan.tmp" gives false.
bool dxfIsTextFileName(const OdString& name, const char* suffix)
{
    QString n = name;
    if (n.endsWith(QLatin1String(".tmp"), Qt::CaseInsensitive))
        n.chop(4);
    return n.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// Picks the class by an exact, case-sensitive match of the group 0 name, so callers with names in
// free spelling must upper-case them first, as oddbNewEntityOfDxfType does. A name without a class
// of its own ends in OdDbUnknownEntity. POLYLINE gives the 2D class here; readEntity chooses the
// 3D one itself, because that depends on the flags and not on the name.
OdDbObjectPtr dxfNewEntity(const std::string_view type)
{
    if (type == "LINE") return OdRxObjectImpl<OdDbLine>::createObject();
    if (type == "CIRCLE") return OdRxObjectImpl<OdDbCircle>::createObject();
    if (type == "ARC") return OdRxObjectImpl<OdDbArc>::createObject();
    if (type == "POINT") return OdRxObjectImpl<OdDbPoint>::createObject();
    if (type == "TEXT") return OdRxObjectImpl<OdDbText>::createObject();
    if (type == "MTEXT") return OdRxObjectImpl<OdDbMText>::createObject();
    if (type == "ATTDEF") return OdRxObjectImpl<OdDbAttributeDefinition>::createObject();
    if (type == "ATTRIB") return OdRxObjectImpl<OdDbAttribute>::createObject();
    if (type == "LWPOLYLINE") return OdRxObjectImpl<OdDbPolyline>::createObject();
    if (type == "POLYLINE") return OdRxObjectImpl<OdDb2dPolyline>::createObject();
    if (type == "VERTEX") return OdRxObjectImpl<OdDbVertex>::createObject();
    if (type == "SEQEND") return OdRxObjectImpl<OdDbSequenceEnd>::createObject();
    if (type == "ELLIPSE") return OdRxObjectImpl<OdDbEllipse>::createObject();
    if (type == "SPLINE") return OdRxObjectImpl<OdDbSplineImpl>::createObject();
    if (type == "HELIX") return OdRxObjectImpl<OdDbHelix>::createObject();
    if (type == "MULTILEADER") return OdRxObjectImpl<OdDbMLeader>::createObject();
    if (type == "LEADER") return OdRxObjectImpl<OdDbLeader>::createObject();
    if (type == "TOLERANCE") return OdRxObjectImpl<OdDbFcf>::createObject();
    if (type == "HATCH") return OdRxObjectImpl<OdDbHatch>::createObject();
    if (type == "DIMENSION") return OdRxObjectImpl<OdDbDimension>::createObject();
    if (type == "VIEWPORT") return OdRxObjectImpl<OdDbViewport>::createObject();
    if (type == "ACAD_PROXY_ENTITY") return OdRxObjectImpl<OdDbProxyEntity>::createObject();
    if (type == "3DFACE") return OdRxObjectImpl<OdDbFace>::createObject();
    // One class stands for several type names here, so the name is passed on to the object;
    // without it a BODY could not be told from a 3DSOLID afterwards.
    if (type == "3DSOLID" || type == "BODY")
        return OdRxObjectImpl<OdDbKeptSolid>::createObject(OdString(QLatin1String(type.data(), int(type.size()))));
    if (type == "REGION")
        return OdRxObjectImpl<OdDbKeptRegion>::createObject(OdString("REGION"));
    if (type == "SURFACE" || type == "EXTRUDEDSURFACE" || type == "LOFTEDSURFACE" || type == "REVOLVEDSURFACE"
        || type == "SWEPTSURFACE" || type == "PLANESURFACE" || type == "NURBSURFACE")
        return OdRxObjectImpl<OdDbKeptSurface>::createObject(OdString(QLatin1String(type.data(), int(type.size()))));
    if (type == "IMAGE") return OdRxObjectImpl<OdDbKeptRasterImage>::createObject();
    if (type == "PDFUNDERLAY") return OdRxObjectImpl<OdDbPdfReference>::createObject();
    if (type == "DGNUNDERLAY") return OdRxObjectImpl<OdDbDgnReference>::createObject();
    if (type == "OLE2FRAME") return OdRxObjectImpl<OdDbKeptOle2Frame>::createObject();
    // Both names share one class; the flag set here is what remembers which of the two the entity
    // was made as.
    if (type == "INSERT" || type == "MINSERT") {
        OdSmartPtr<OdDbBlockReference> insert = OdRxObjectImpl<OdDbBlockReference>::createObject();
        insert->setMInsert(type == "MINSERT");
        return insert;
    }
    // The fallback carries the type name along instead of refusing it. Callers that want known
    // types alone recognise this class by a cast, as oddbNewEntityOfDxfType does.
    return OdRxObjectImpl<OdDbUnknownEntity>::createObject(OdString(QString::fromUtf8(type.data(), int(type.size()))));
}

// The counterpart of dxfNewEntity for the OBJECTS section, with the same exact matching. A type
// without a class becomes an OdDbUnknownObject that holds its name, so readObjects can read and
// list it like the others.
OdDbObjectPtr dxfNewObject(const std::string_view type)
{
    if (type == "DICTIONARY") return OdRxObjectImpl<OdDbDictionary>::createObject();
    if (type == "ACDBDICTIONARYWDFLT") return OdRxObjectImpl<OdDbDictionaryWithDefault>::createObject();
    if (type == "LAYOUT") return OdRxObjectImpl<OdDbLayout>::createObject();
    if (type == "DICTIONARYVAR") return OdRxObjectImpl<OdDbDictionaryVar>::createObject();
    if (type == "SCALE") return OdRxObjectImpl<OdDbScale>::createObject();
    if (type == "ACAD_PROXY_OBJECT") return OdRxObjectImpl<OdDbProxyObject>::createObject();
    if (type == "GROUP") return OdRxObjectImpl<OdDbGroup>::createObject();
    if (type == "XRECORD") return OdRxObjectImpl<OdDbXrecord>::createObject();
    return OdRxObjectImpl<OdDbUnknownObject>::createObject(OdString(QString::fromUtf8(type.data(), int(type.size()))));
}

// Makes the record for a row of a symbol table. The fallback for tables of other kinds is an
// OdDbUnknownObject, so a caller must cast before treating the result as a named record;
// readTables does so before it calls makeNameUnique.
OdDbObjectPtr dxfNewRecord(const std::string_view type)
{
    if (type == "LAYER") return OdRxObjectImpl<OdDbLayerTableRecord>::createObject();
    if (type == "LTYPE") return OdRxObjectImpl<OdDbLinetypeTableRecord>::createObject();
    if (type == "STYLE") return OdRxObjectImpl<OdDbTextStyleTableRecord>::createObject();
    if (type == "VIEW") return OdRxObjectImpl<OdDbViewTableRecord>::createObject();
    if (type == "VPORT") return OdRxObjectImpl<OdDbViewportTableRecord>::createObject();
    if (type == "UCS") return OdRxObjectImpl<OdDbUCSTableRecord>::createObject();
    if (type == "APPID") return OdRxObjectImpl<OdDbRegAppTableRecord>::createObject();
    if (type == "DIMSTYLE") return OdRxObjectImpl<OdDbDimStyleTableRecord>::createObject();
    if (type == "BLOCK_RECORD") return OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
    return OdRxObjectImpl<OdDbUnknownObject>::createObject(OdString(QString::fromUtf8(type.data(), int(type.size()))));
}

// The value of a header variable's groups.
OdResBufPtr dxfHeaderValue(const std::vector<std::pair<int, std::string>>& groups, const OdDxfTextCodec& codec)
{
    // The values become a linked chain in group order, with tail marking where the next one is
    // hooked on. Without groups the result is a null pointer; readHeader leaves out such variables
    // before it calls this.
    OdResBufPtr head, tail;
    for (size_t i = 0; i < groups.size(); ++i) {
        const int code = groups[i].first;
        const std::string& text = groups[i].second;
        // Numbers and handles are parsed from the trimmed bytes, since padding around them means
        // nothing. Text takes the untrimmed bytes further down, because there blanks are part of
        // the value.
        const QByteArray trimmed = QByteArray(text.data(), int(text.size())).trimmed();
        OdResBufPtr rb;
        const OdUInt8 kind = odDxfValueKind(code);
        // A coordinate is recognised by what follows it: codes 10, 20, 30 in a row make one 3D
        // point, 10 and 20 alone a 2D point, and a 10 with no 20 behind it falls through to a
        // plain real. The index moves over the groups used up, and the loop's own step then passes
        // the first of them.
        if (kind == OdDxfKind::kReal && code >= 10 && code <= 18 && i + 1 < groups.size() && groups[i + 1].first == code + 10) {
            const double x = trimmed.toDouble();
            const double y = QByteArray(groups[i + 1].second.data(), int(groups[i + 1].second.size())).trimmed().toDouble();
            if (i + 2 < groups.size() && groups[i + 2].first == code + 20) {
                const double z = QByteArray(groups[i + 2].second.data(), int(groups[i + 2].second.size())).trimmed().toDouble();
                rb = OdResBuf::newRb(code, OdGePoint3d(x, y, z));
                i += 2;
            } else {
                rb = OdResBuf::newRb(code, OdGePoint2d(x, y));
                i += 1;
            }
        } else {
            switch (kind) {
            case OdDxfKind::kReal: rb = OdResBuf::newRb(code, trimmed.toDouble()); break;
            case OdDxfKind::kInt16: rb = OdResBuf::newRb(code, OdInt16(trimmed.toInt())); break;
            case OdDxfKind::kInt32: rb = OdResBuf::newRb(code, OdInt32(trimmed.toLongLong())); break;
            case OdDxfKind::kInt64: rb = OdResBuf::newRb(code, OdInt64(trimmed.toLongLong())); break;
            case OdDxfKind::kBool: rb = OdResBuf::newRb(code, trimmed.toInt() != 0); break;
            // A handle stays text, in upper case, and is not turned into a number or an object id
            // at this stage; the objects that header handles name have not been read yet when the
            // HEADER section comes first.
            case OdDxfKind::kHandle: rb = OdResBuf::newRb(code, OdString(QString::fromLatin1(trimmed).toUpper())); break;
            default: rb = OdResBuf::newRb(code, codec.decode(text)); break;
            }
        }
        if (tail)
            tail->setNext(rb);
        else
            head = rb;
        tail = rb;
    }
    return head;
}

// The group code that a header value of that type code is written with.
int dxfHeaderCode(const OdString& name, const OdResBuf& rb)
{
    // The code is sought in four steps: the value's own type when that already is a group code,
    // then the variable's name, then the runtime type, then the C++ type of the value. Values that
    // dxfHeaderValue made carry the code from their file, so they leave through this first step
    // and go out under the code they came with.
    const int t = rb.restype();
    if (t >= 0 && t <= 1071)
        return t;
    // These variables need a code that their value's type would not give. A CECOLOR set in memory
    // as a short would otherwise get 70 from the switch below instead of 62, and a CLAYER set as a
    // string would get 1 instead of 8.
    static const std::pair<const char*, int> known[] = {
        {"ACADVER", 1},   {"DWGCODEPAGE", 3}, {"CLAYER", 8},     {"TEXTSTYLE", 7}, {"CELTYPE", 6},
        {"DIMSTYLE", 2},  {"CMLSTYLE", 2},    {"CECOLOR", 62},   {"CELWEIGHT", 370}, {"HANDSEED", 5},
        {"MENU", 1},      {"DIMBLK", 1},      {"DIMBLK1", 1},    {"DIMBLK2", 1},   {"DIMPOST", 1},
        {"DIMAPOST", 1},  {"UCSNAME", 2},     {"PUCSNAME", 2},   {"DIMTXSTY", 7},  {"PROJECTNAME", 1},
        {"HYPERLINKBASE", 1}, {"STYLESHEET", 1}, {"FINGERPRINTGUID", 2}, {"VERSIONGUID", 2},
    };
    for (const auto& k : known)
        if (name == QLatin1String(k.first))
            return k.second;
    // Reached by values set through the runtime types rather than read from a file. MEASUREMENT as
    // initialize() sets it, a kRtShort with a name not in the list, gets 70 here.
    switch (t) {
    case kRtShort: return 70;
    case kRtLong: return 90;
    case kRtReal: return 40;
    case kRtAngle: return 50;
    case kRtString: return 1;
    case kRtPoint2d:
    case kRt3dPoint: return 10;
    case kRtInt64: return 160;
    default: break;
    }
    // The last resort goes by the C++ type the value holds. The -1 for types without a match tells
    // writeHeader to leave that value out.
    return std::visit(
        [](const auto& v) -> int {
            using V = std::decay_t<decltype(v)>;
            // bool, OdInt32 and OdInt64 must be tested before the general integer case: they are
            // integral types as well, and would all be taken for 16-bit values with code 70 if
            // that test came first.
            if constexpr (std::is_same_v<V, bool>)
                return 290;
            else if constexpr (std::is_same_v<V, double>)
                return 40;
            else if constexpr (std::is_same_v<V, OdInt32>)
                return 90;
            else if constexpr (std::is_same_v<V, OdInt64>)
                return 160;
            else if constexpr (std::is_integral_v<V>)
                return 70;
            else if constexpr (std::is_same_v<V, OdString>)
                return 1;
            else if constexpr (std::is_same_v<V, OdGePoint3d> || std::is_same_v<V, OdGePoint2d>)
                return 10;
            else
                return -1;
        },
        rb.value());
}
} // namespace

// Accepts the type name in upper or lower case and answers null for an empty name or one that only
// the fallback class could take. A null result therefore means that there is no class for the
// type, whereas dxfNewEntity itself would hand back an unknown entity.
OdDbObjectPtr oddbNewEntityOfDxfType(const OdString& type)
{
    const std::string name = QString(type).toUpper().toStdString();
    if (name.empty())
        return OdDbObjectPtr();
    OdDbObjectPtr made = dxfNewEntity(name);
    // The unknown class is found by a cast on the finished object, so a type newly added to
    // dxfNewEntity is accepted here without a second list to keep in step.
    if (made.isNull() || dynamic_cast<OdDbUnknownEntity*>(made.get()))
        return OdDbObjectPtr();
    return made;
}

// Works like oddbNewEntityOfDxfType, for objects that are not entities.
OdDbObjectPtr oddbNewObjectOfDxfType(const OdString& type)
{
    const std::string name = QString(type).toUpper().toStdString();
    // LAYOUT and ACAD_PROXY_OBJECT do have classes in dxfNewObject and are still refused here, so
    // a caller gets null for them just as for an unknown type. The reader is not affected, since
    // it calls dxfNewObject directly.
    if (name.empty() || name == "LAYOUT" || name == "ACAD_PROXY_OBJECT")
        return OdDbObjectPtr();
    OdDbObjectPtr made = dxfNewObject(name);
    if (made.isNull() || dynamic_cast<OdDbUnknownObject*>(made.get()))
        return OdDbObjectPtr();
    return made;
}

// --- reading ----------------------------------------------------------------------

class OdDxfFileLoader
{
public:
    // A recovering loader (audit given) reads a file whose sections were
    // rebuilt (odDxfRebuildSections): what does not fit in its place is
    // left out or mended, each such repair told to the audit, where a
    // plain read refuses the file.
    OdDxfFileLoader(OdDbDatabase* db, OdStreamBuf* stream, const OdString& fileName, bool recover = false,
                    OdDbAuditInfo* audit = nullptr)
        : m_db(db), m_stream(stream), m_fileReader(stream, fileName), m_reader(&m_fileReader),
          m_in(db, fileName, OdDb::kDHL_1009, m_codec), m_recover(recover), m_audit(audit)
    {
    }

    // The lines of the rebuilt file's groups in the damaged file.
    void setGroupLines(std::vector<OdUInt32> lines) { m_fileReader.setGroupLines(std::move(lines)); }
    // Called after every few thousand groups read with the share of the
    // file read so far, in hundredths.
    void setProgress(std::function<void(int)> tick) { m_tick = std::move(tick); }
    // Reads from the first group to EOF. setGroupLines and setProgress have to be called before
    // it, as it is during this call that lines are counted and progress is told.
    void run();

private:
    // Moves to the next group, or gives the pushed-back one once more. The section readers have to
    // step through this and not through m_reader->next(), or a pending group would be lost.
    bool nextGroup();
    // Only a flag is set: the reader still stands on the group, and the next nextGroup() reports
    // it again without reading. There is room for one group, so nothing may push back twice
    // without a nextGroup() in between.
    void pushBack() { m_pending = true; }
    // The groups of the object whose "0 TYPE" was just read.
    void gather(int handleCode = 5);
    // Whether the gathered POLYLINE is a 3D polyline (not a mesh).
    bool polylineIs3d() const;
    // Makes a copy because value() is a view into what the reader holds, which must not be relied
    // on once the reader has moved to another group.
    std::string currentValue() const { return std::string(m_reader->value()); }
    [[noreturn]] void failAtType(OdResult code, const QString& message) const
    {
        // Names the line where the object began. Once gather() has run, the reader stands on the
        // group after the object, and its own line would point the user to the wrong place.
        m_reader->failAt(m_typeLine, code, message);
    }
    // A fault of the file: a plain read refuses it; a recovering read
    // notes it with what it did about it (`done`) and goes on.
    void fault(OdUInt32 line, OdResult code, const QString& what, const QString& done)
    {
        // In a plain read this does not return. Code after a call of fault() therefore runs in a
        // recovering read only, and is the place for the repair that `done` announces.
        if (!m_recover)
            m_reader->failAt(line, code, what);
        odDxfNoteRepair(m_db, m_audit, line, what + QStringLiteral("; ") + done);
    }
    // The groups of the object whose group 0 was just read, left out.
    void skipObject();
    // Reads the object's gathered groups; a recovering read leaves out an
    // object whose groups do not read (false, noted).
    bool readGathered(OdDbObject* object, const std::string& type);
    // A record whose name its table has already gets a name of its own.
    void makeNameUnique(OdDbSymbolTable* table, OdDbSymbolTableRecord* record);
    void beginVersion(OdDb::DwgVersion version, const OdString& codePage);

    // Each section reader starts just after the section's name and returns once it has taken the
    // ENDSEC. Meeting SECTION or EOF inside a section, or running out of bytes, throws in a
    // recovering read too, because those cases go to fail() and failAt() directly and not through
    // fault().
    void readHeader();
    void readClasses();
    void readTables();
    void readBlocks();
    void readEntities();
    void readObjects();
    void readOtherSection(const OdString& name);

    OdDbObjectId add(OdDbObject* object, const OdDbObjectId& owner);
    // A block the file lacks (model or paper space of an R12 drawing, a
    // block its BLOCKS section names without a record).
    OdDbObjectId addMadeBlock(OdDbBlockTableRecord* block, const QString& name);
    OdDbObjectId fileOwner();
    // One entity and what follows it (attributes, vertices); owner null:
    // model or paper space by the entity's own owner or paper-space flag.
    void readEntity(const std::string& type, OdDbBlockTableRecord* block);
    OdDbBlockTableRecord* blockOf(const OdDbObjectId& id);
    // An unknown name gives a null id, and blockOf() answers a null id with nullptr, so the two
    // can be chained without a check in between.
    OdDbObjectId blockNamed(const QString& name) const
    {
        const auto it = m_blocksByName.find(name);
        return it == m_blocksByName.end() ? OdDbObjectId() : it->second;
    }
    OdDbBlockTableRecord* layoutBlock(bool paper);
    OdDbSymbolTable* table(const char* name);

    // The value of the "0 TYPE" group just read, checked: a type name is
    // neither empty nor holds a control character (it could not be
    // written back as the same name).
    // A recovering read notes such a type and answers an empty name.
    std::string typeName();
    // A BLOCKS or ENTITIES section before the TABLES section: its groups
    // are read again once the block records are known.
    void deferSection(const std::string& name);
    void readDeferredSections();
    // Names where table records hold handles, resolved to the records.
    void resolveRecordNames();

    // The share of the file read so far, in hundredths: the line of the
    // group read among the lines the file has (taken from the lines and
    // bytes read so far).
    int readShare() const;

    OdDbDatabase* m_db;
    OdStreamBuf* m_stream;
    // Declared before m_in because the constructor hands it over, and members are made in the
    // order of their declaration. It is set up again by beginVersion once the file's version is
    // known.
    OdDxfTextCodec m_codec;
    OdDxfTagReader m_fileReader;
    OdDxfTagReader* m_reader; // the file's, or one over a deferred section
    OdDbDxfInFiler m_in;
    // True while the reader's current group has been pushed back and is still to be handed out
    // again.
    bool m_pending = false;
    // Set by beginVersion. While it is false, run() settles on R12 before the first section other
    // than HEADER, so that no text is decoded under an undecided encoding.
    bool m_versionKnown = false;
    OdDb::DwgVersion m_version = OdDb::kDHL_1009;
    // The line of the "0 TYPE" group of the object gathered last; errors and repairs found after
    // gathering are reported with it.
    OdUInt32 m_typeLine = 0;
    // Block records by handle, the way entities name their owner. The pointers are plain ones:
    // layoutBlock returns such a pointer after its own smart pointer is gone, so the objects must
    // live on in the database. add() has to move an entry when it moves the block to another
    // handle.
    std::unordered_map<OdUInt64, OdDbBlockTableRecord*> m_blocks;
    // Handles the reader gave out itself (to objects the file names no
    // handle for): a file's object that comes with one of them later takes
    // it over.
    std::unordered_set<OdUInt64> m_madeHandles;
    // Blocks by name (the kit's rule for names), those not listed in the
    // block table yet too.
    std::unordered_map<QString, OdDbObjectId, OdSymbolNameHash, OdSymbolNameEqual> m_blocksByName;
    // The owner and block that blockOf() found last. Entities mostly come in runs with one owner,
    // so this saves a search in the map for each of them.
    OdDbObjectId m_lastOwner;
    OdDbBlockTableRecord* m_lastBlock = nullptr;
    // Turned on by run() after the TABLES section. Until then BLOCKS and ENTITIES sections are put
    // aside, since their entities need the block records.
    bool m_tablesRead = false;
    // A section put aside as group text, up to and including its ENDSEC, so that the ordinary
    // section readers can go through it later as if it came from the file.
    struct Deferred
    {
        std::string name;
        OdUInt32 firstLine;
        QByteArray groups;
    };
    std::vector<Deferred> m_deferred;
    bool m_recover = false;
    OdDbAuditInfo* m_audit = nullptr;
    std::function<void(int)> m_tick;
    // Counts the groups taken from the reader, not the pushed-back ones handed out again;
    // nextGroup() uses it to space out the progress calls.
    OdUInt32 m_groupsRead = 0;
    // While a section is put aside for later no progress is made.
    bool m_deferring = false;
};

namespace {
// A name as a message shows it: control characters as \U+ escapes.
QString dxfShownName(std::string_view name)
{
    // At most the first 60 bytes are shown, which keeps a message readable when the name is a
    // damaged stretch of file. A carriage return after TABLES shows as TABLES\U+000D, so it is
    // visible in the message and does not break its line.
    QString shown;
    for (const QChar c : QString::fromUtf8(name.data(), int(std::min<size_t>(name.size(), 60))))
        shown += c.unicode() < 0x20 ? QStringLiteral("\\U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper() : QString(c);
    return shown;
}

bool dxfHasControl(std::string_view name)
{
    // The cast matters where char is signed: bytes from 0x80 on would be negative there and would
    // all pass for control characters.
    return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Type and section names are ASCII: bytes beyond it would be taken in the
// file's encoding and come back as other bytes in another.
QString dxfNameFault(const char* what, std::string_view name)
{
    // An empty result means no fault. An empty name counts as none here because the callers test
    // for it themselves and have a message of their own for it.
    if (name.empty())
        return QString();
    if (dxfHasControl(name))
        return QStringLiteral("the %1 \"%2\" holds a control character").arg(QLatin1String(what), dxfShownName(name));
    // The limit takes in 0x7F as well, the delete character, which is ASCII but does not print.
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x7F; }))
        return QStringLiteral("the %1 \"%2\" holds a character outside ASCII").arg(QLatin1String(what), dxfShownName(name));
    return QString();
}
} // namespace

std::string OdDxfFileLoader::typeName()
{
    // On an empty answer the reader still stands on the object's group 0, so the caller has to
    // call skipObject() before going on; otherwise the object's own groups would be reported one
    // by one as groups out of place.
    const std::string type = currentValue();
    const QString problem = type.empty() ? QStringLiteral("an object without a type name (an empty group 0)")
                                         : dxfNameFault("type name", type);
    if (problem.isEmpty())
        return type;
    // The reader's current line is right here, since gather() has not run for this object yet and
    // m_typeLine still belongs to the one before.
    fault(m_reader->line(), eBadDxfSequence, problem, QStringLiteral("the object is left out"));
    return std::string();
}

// The next object's group 0 is pushed back, so the caller's loop meets it as its next group. At
// the end of the bytes nothing is pushed back, and the caller's own loop then ends and reports the
// unfinished section.
void OdDxfFileLoader::skipObject()
{
    while (nextGroup())
        if (m_reader->code() == 0) {
            pushBack();
            return;
        }
}

// The groups must have been gathered beforehand, as the object is filled from m_in and not from
// the stream. That is also why a failure costs one object only: the reader already stands behind
// it.
bool OdDxfFileLoader::readGathered(OdDbObject* object, const std::string& type)
{
    if (!m_recover) {
        m_in.readObject(object);
        return true;
    }
    // Only OdError is turned into a repair note. Running out of memory passes through and ends the
    // read in readDxf, since leaving out objects would not cure it.
    try {
        m_in.readObject(object);
        return true;
    } catch (const OdError& e) {
        odDxfNoteRepair(m_db, m_audit, m_typeLine,
                        QStringLiteral("the %1 does not read (%2); it is left out")
                            .arg(QString::fromUtf8(type.c_str()), QString(e.description())));
        // The caller must not add the object after this. Its handle then stays untaken, and
        // references to it find nothing.
        return false;
    }
}

void OdDxfFileLoader::makeNameUnique(OdDbSymbolTable* table, OdDbSymbolTableRecord* record)
{
    // The viewports of one tiled configuration share their name.
    const OdString name = record->getName();
    // Unlike most repairs this one is made in a plain read too: there is no audit then, and the
    // note goes to the database's read audit alone. An empty name is left as it is.
    if (name.isEmpty() || table->getName() == QLatin1String("VPORT") || !table->has(name))
        return;
    OdString unique;
    // The numbering starts at 2, since the first record keeps the plain name: a second "Walls"
    // becomes "Walls (2)", or "Walls (3)" when that is taken as well.
    for (int n = 2;; ++n) {
        unique = OdString(QStringLiteral("%1 (%2)").arg(name).arg(n));
        // For block records the loader's own list is asked too, because blocks it made itself are
        // not in the block table until odDxfEnsureStructure lists them.
        if (!table->has(unique) && (!OdDbBlockTableRecord::cast(record) || blockNamed(unique).isNull()))
            break;
    }
    record->setName(unique);
    odDxfNoteRepair(m_db, m_audit, m_typeLine,
                    QStringLiteral("the table %1 names \"%2\" a second time; this record is \"%3\" now")
                        .arg(table->getName(), name, unique));
}

void OdDxfFileLoader::deferSection(const std::string& name)
{
    // The flag holds back the progress calls while the section is only copied. The small struct
    // clears it again on every way out, including the exceptions thrown below.
    m_deferring = true;
    struct Resume
    {
        bool& deferring;
        ~Resume() { deferring = false; }
    } resume{m_deferring};
    Deferred section{name, 0, QByteArray()};
    while (nextGroup()) {
        // Zero can stand for "not set yet" because lines count from 1.
        if (section.firstLine == 0)
            section.firstLine = m_reader->line();
        const int code = m_reader->code();
        const std::string_view value = m_reader->value();
        // A new section or the end of the file before ENDSEC means that the section was cut short.
        // Going on would swallow the following sections into this one.
        if (code == 0 && (value == "SECTION" || value == "EOF"))
            m_reader->fail(eBadDxfSequence, QStringLiteral("the %1 section never ends").arg(QString::fromStdString(name)));
        // The ENDSEC goes into the copy too: readBlocks and readEntities return on it, and would
        // report a section that never ends if it were missing.
        odDxfAppendGroup(section.groups, code, value);
        if (code == 0 && value == "ENDSEC") {
            m_deferred.push_back(std::move(section));
            return;
        }
    }
    m_reader->failAt(m_reader->linesRead() + 1, eEndOfFile,
                     QStringLiteral("the %1 section never ends").arg(QString::fromStdString(name)));
}

// Called after the TABLES section, and once more at the end of run() for a drawing without tables.
// Swapping the list out first leaves it empty, so the second call does not read the sections
// again.
void OdDxfFileLoader::readDeferredSections()
{
    std::vector<Deferred> sections;
    sections.swap(m_deferred);
    for (const Deferred& section : sections) {
        OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::createNew(section.groups);
        OdDxfTagReader reader(stream.get(), m_fileReader.fileName());
        // Without this the messages for the section would count its lines from 1 instead of from
        // its place in the file.
        reader.setFirstLine(section.firstLine);
        // From here the section readers take their groups from this local reader. The guard below
        // switches back to the file's reader even when reading throws, since m_reader would
        // otherwise point to an object that is gone.
        m_reader = &reader;
        struct Back
        {
            OdDxfFileLoader* loader;
            ~Back() { loader->m_reader = &loader->m_fileReader; }
        } back{this};
        // run() puts aside only BLOCKS and ENTITIES, so the other branch can mean nothing but
        // ENTITIES.
        if (section.name == "BLOCKS")
            readBlocks();
        else
            readEntities();
    }
}

bool OdDxfFileLoader::nextGroup()
{
    // Clearing the flag is all there is to do: the reader has not moved since the push-back, so
    // its code and value are still those of the pending group.
    if (m_pending) {
        m_pending = false;
        return true;
    }
    // The mask lets the progress call through once in 4096 groups, when the low twelve bits of the
    // counter are zero. It keeps the cost of estimating the share away from the other groups.
    if (m_tick && !m_deferring && (++m_groupsRead & 0xFFFu) == 0)
        m_tick(readShare());
    return m_reader->next();
}

int OdDxfFileLoader::readShare() const
{
    const OdUInt64 length = m_stream ? m_stream->length() : 0;
    const OdUInt64 at = m_stream ? m_stream->tell() : 0;
    const OdUInt32 lines = m_fileReader.linesRead();
    // Nothing to estimate from yet; the test also keeps the division below from having a zero
    // divisor.
    if (length == 0 || at == 0 || lines == 0)
        return 0;
    const double total = double(lines) * double(length) / double(at);
    // The total is only an estimate and may come out too small, hence the cap at 100.
    return int(std::min(100.0, 100.0 * double(m_reader->line()) / total));
}

// Collects one object into m_in and leaves the next group 0 pending, so the reader must stand on
// the object's own "0 TYPE" when this is called. It replaces the groups of the object before.
// add(), fileOwner() and polylineIs3d() all go by what was gathered last, and are of use only
// until the next gather().
void OdDxfFileLoader::gather(int handleCode)
{
    m_typeLine = m_reader->line();
    m_in.clearGroups();
    while (nextGroup()) {
        if (m_reader->code() == 0) {
            pushBack();
            break;
        }
        m_in.addGroup(*m_reader);
    }
    // Finds where the handle and the owner stand among the groups. The code of the handle is a
    // parameter because readTables asks for 105 instead of 5 for DIMSTYLE.
    m_in.locateHandleAndOwner(handleCode);
}

bool OdDxfFileLoader::polylineIs3d() const
{
    // The polyline's flags (its first group 70): 8 a 3D polyline, 16 and
    // 64 the meshes, which are kept as polylines of vertices.
    for (int i = 0; i < m_in.groupCount(); ++i)
        if (m_in.group(i).code == 70) {
            // Flags of 8 give true, while 24, which is 8 with 16, gives false because a mesh bit
            // is set. Only the first group 70 counts, and a polyline that has none is not 3D.
            const OdInt64 flags = m_in.group(i).integer;
            return (flags & 8) != 0 && (flags & (16 | 64)) == 0;
        }
    return false;
}

// Fixes the version and the text encoding for what is read from here on, and keeps the version for
// originalFileVersion(). It has to come before text of a section is decoded, which is why
// readHeader first collects the raw bytes of its variables.
void OdDxfFileLoader::beginVersion(OdDb::DwgVersion version, const OdString& codePage)
{
    m_version = version;
    m_versionKnown = true;
    m_codec.setup(version, codePage);
    m_in.setDwgVersion(version);
    m_db->dxfFileState().version = version;
}

OdDbObjectId OdDxfFileLoader::add(OdDbObject* object, const OdDbObjectId& owner)
{
    // The handle is taken from the groups gathered last, so this may only be called for the object
    // they belong to. Zero, or no handle group at all, lets the database choose one. Objects the
    // loader makes without groups go to addLoadedObject directly.
    const int h = m_in.handleIndex();
    const OdUInt64 handle = h >= 0 ? m_in.group(h).handle : 0;
    // The database's errors know nothing of the file, so the outer handler throws them again with
    // the file name and the object's line.
    try {
        if (handle != 0 && m_madeHandles.count(handle) != 0) {
            // The reader gave this handle to an object of its own (one the
            // file has no handle for, or a block it had to make): that one
            // moves aside, the file's object keeps its handle.
            const OdUInt64 moved = m_db->moveLoadedObject(handle);
            m_madeHandles.erase(handle);
            m_madeHandles.insert(moved);
            // The map goes by handle, so a block that moved aside needs its entry under the new
            // handle. Left under the old one, entities owned by the file's object would be put
            // into the wrong block.
            const auto block = m_blocks.find(handle);
            if (block != m_blocks.end()) {
                OdDbBlockTableRecord* held = block->second;
                m_blocks.erase(block);
                m_blocks[moved] = held;
            }
        }
        OdDbObjectId id;
        try {
            id = m_db->addLoadedObject(object, owner, handle);
        } catch (const OdError& e) {
            // Only a handle in use is answered with a second try; other failures go on to the
            // outer handler.
            if (e.code() != eHandleInUse)
                throw;
            // The file uses the handle twice: the later object takes a new
            // one rather than being lost (references by the handle keep
            // naming the first).
            id = m_db->addLoadedObject(object, owner, 0);
            m_madeHandles.insert(OdUInt64(id.getHandle()));
            return id;
        }
        // A handle given out here may turn up later in the file for another object, and this note
        // is what lets the code above move the present one out of its way.
        if (handle == 0)
            m_madeHandles.insert(OdUInt64(id.getHandle()));
        return id;
    } catch (const OdError& e) {
        m_reader->failAt(m_typeLine, e.code(), e.description());
    }
}

// Enters the block under its handle and its name so that blockOf() and blockNamed() find it, as
// they do for records from the file. It is not put into the block table here; odDxfEnsureStructure
// does that after loading. The block must have its name already, as `name` serves as the key only.
OdDbObjectId OdDxfFileLoader::addMadeBlock(OdDbBlockTableRecord* block, const QString& name)
{
    const OdDbObjectId id = m_db->addLoadedObject(block, OdDbObjectId(), 0);
    m_madeHandles.insert(OdUInt64(id.getHandle()));
    m_blocks[OdUInt64(id.getHandle())] = block;
    m_blocksByName[name] = id;
    return id;
}

// Takes the owner from the groups gathered last. A missing owner group and an owner of 0 both give
// a null id, which blockOf() answers with nullptr, so that the callers go on to look for the block
// in another way.
OdDbObjectId OdDxfFileLoader::fileOwner()
{
    const int o = m_in.ownerIndex();
    if (o < 0 || m_in.group(o).handle == 0)
        return OdDbObjectId();
    return m_db->getOdDbObjectId(OdDbHandle(m_in.group(o).handle), true);
}

void odDxfCheckHead(OdDxfTagReader& reader)
{
    // Tells apart the kinds of file that cannot be read before the first group is parsed, because
    // the reader would otherwise complain about a bad group code in the first line, which says
    // little to someone who opened the wrong file.
    const std::string_view head = reader.head();
    if (head.empty())
        reader.failAt(1, eEndOfFile, QStringLiteral("the file is empty"));
    if (odDbHasDwgSignature(head.data(), head.size()))
        throw OdError(eInvalidDwgVersion,
                      OdString(QStringLiteral("%1: a binary DWG drawing (%2); this build reads ASCII DXF drawings")
                                   .arg(reader.fileName(), QString::fromLatin1(head.data(), 6))));
    // A file shorter than these 18 characters gives a shorter piece, which simply does not match.
    if (head.substr(0, 18) == "AutoCAD Binary DXF")
        throw OdError(eInvalidDwgVersion,
                      OdString(QStringLiteral("%1: binary DXF is not supported; this build reads ASCII DXF drawings")
                                   .arg(reader.fileName())));
}

// The entry is kept with the database in each case, and told to the audit only when there is one.
// Found and fixed go up together, since a repair is noted once it is decided what is done about
// the fault.
void odDxfNoteRepair(OdDbDatabase* db, OdDbAuditInfo* audit, OdUInt32 line, const QString& text)
{
    const OdString entry(QStringLiteral("line %1: %2").arg(line).arg(text));
    db->dxfFileState().readAudit.append(entry);
    if (audit) {
        audit->errorsFound(1);
        audit->errorsFixed(1);
        audit->printInfo(entry);
    }
}

void OdDxfFileLoader::run()
{
    odDxfCheckHead(*m_reader);
    // A provisional setup, so that the codec is defined before the header has told the version;
    // beginVersion replaces it.
    m_codec.setup(OdDb::kDHL_1009, OdString());
    bool ended = false;
    std::unordered_set<std::string> sectionsSeen;
    while (nextGroup()) {
        // Group 999 is a comment and may stand between sections; it is passed over before the
        // check for group 0, which would refuse it.
        if (m_reader->code() == 999)
            continue;
        if (m_reader->code() != 0)
            m_reader->fail(eBadDxfSequence, QStringLiteral("group %1 outside any section").arg(m_reader->code()));
        const std::string type = currentValue();
        if (type == "EOF") {
            ended = true;
            break;
        }
        if (type != "SECTION")
            m_reader->fail(eBadDxfSequence,
                          QStringLiteral("\"%1\" outside any section").arg(QString::fromUtf8(type.c_str())));
        // Kept because the check for a repeated section can only be made after the name has been
        // read, when the reader has moved on from the "0 SECTION" line.
        const OdUInt32 sectionLine = m_reader->line();
        if (!nextGroup())
            m_reader->fail(eEndOfFile, QStringLiteral("the file ends after \"SECTION\""));
        if (m_reader->code() != 2)
            m_reader->fail(eBadDxfSequence, QStringLiteral("a section without a name"));
        const std::string name = currentValue();
        // A name that could not be written back as itself: a section
        // "TABLES\0" or "ENTITIES\r" would come back as a second TABLES
        // or ENTITIES section.
        if (name.empty())
            m_reader->fail(eBadDxfSequence, QStringLiteral("a section with an empty name"));
        if (const QString fault = dxfNameFault("section name", name); !fault.isEmpty())
            m_reader->fail(eBadDxfSequence, fault);
        // A section comes once (a recovering read joins two of one name).
        if (!sectionsSeen.insert(name).second)
            m_reader->failAt(sectionLine, eBadDxfSequence,
                             QStringLiteral("a second %1 section").arg(QString::fromUtf8(name.data(), int(name.size()))));
        if (!m_versionKnown && name != "HEADER")
            beginVersion(OdDb::kDHL_1009, OdString()); // no header: read as R12
        if (name == "HEADER") {
            readHeader();
        } else if (name == "CLASSES") {
            readClasses();
        } else if (name == "TABLES") {
            readTables();
            m_tablesRead = true;
            // The block records are known now, so BLOCKS and ENTITIES sections that came too early
            // can be read before the file goes on.
            readDeferredSections();
        } else if ((name == "BLOCKS" || name == "ENTITIES") && !m_tablesRead) {
            // Its entities belong to block records still to come (a file
            // without a header, read as R12, may have them too).
            deferSection(name);
        } else if (name == "BLOCKS") {
            readBlocks();
        } else if (name == "ENTITIES") {
            readEntities();
        } else if (name == "OBJECTS") {
            readObjects();
        } else {
            // Sections of other names are kept as raw groups under their name, and write() puts
            // them back behind OBJECTS in files later than R12.
            readOtherSection(OdString(QString::fromUtf8(name.data(), int(name.size()))));
        }
    }
    // Bytes that end between two groups do not look like an error to the reader, so a file cut off
    // there is noticed only by its missing EOF.
    if (!ended)
        m_reader->failAt(m_reader->linesRead() + 1, eEndOfFile, QStringLiteral("the file ends without \"EOF\""));
    // Reached by a file that has no sections at all.
    if (!m_versionKnown)
        beginVersion(OdDb::kDHL_1009, OdString());
    // A drawing without tables.
    readDeferredSections();
    // Has to come last: the names may refer to dictionaries of the OBJECTS section, which usually
    // follows the tables that use them.
    resolveRecordNames();
}

void OdDxfFileLoader::readHeader()
{
    // A variable with its values still as file bytes. The version and code page that say how to
    // decode them may stand anywhere in the header, so decoding waits until the whole section has
    // been read.
    struct Var
    {
        OdString name;
        OdUInt32 line;
        std::vector<std::pair<int, std::string>> groups;
    };
    std::vector<Var> vars;
    bool ended = false;
    while (nextGroup()) {
        const int code = m_reader->code();
        if (code == 999)
            continue;
        if (code == 0) {
            if (m_reader->value() == "SECTION" || m_reader->value() == "EOF")
                m_reader->fail(eBadDxfSequence, QStringLiteral("the HEADER section never ends"));
            if (m_reader->value() != "ENDSEC") {
                fault(m_reader->line(), eBadDxfSequence,
                      QStringLiteral("\"%1\" in the header").arg(QString::fromUtf8(currentValue().c_str())),
                      QStringLiteral("it is left out"));
                skipObject();
                continue;
            }
            ended = true;
            break;
        }
        if (code == 9) {
            // Brings the name to the form in which the database keeps it: "$acadver" with blanks
            // around it becomes "ACADVER". writeHeader puts the dollar sign back.
            QString name = QString::fromUtf8(m_reader->value().data(), int(m_reader->value().size())).trimmed();
            if (name.startsWith(QLatin1Char('$')))
                name.remove(0, 1);
            vars.push_back(Var{OdString(name.toUpper()), m_reader->line(), {}});
            continue;
        }
        if (vars.empty()) {
            fault(m_reader->line(), eBadDxfSequence, QStringLiteral("a header value before any variable name"),
                  QStringLiteral("it is left out"));
            continue;
        }
        vars.back().groups.emplace_back(code, currentValue());
    }
    if (!ended)
        m_reader->failAt(m_reader->linesRead() + 1, eEndOfFile, QStringLiteral("the HEADER section never ends"));

    OdDb::DwgVersion version = OdDb::kDHL_1009;
    OdString codePage;
    bool versionGiven = false;
    // The first of two passes looks only for the version and the code page. If one of them comes
    // twice, the later value wins. Variables without a value are passed over in both passes.
    for (const Var& v : vars) {
        if (v.groups.empty())
            continue;
        if (v.name == QLatin1String("ACADVER")) {
            version = odDxfVersionOf(v.groups.front().second);
            versionGiven = true;
            // This refuses the file in a recovering read as well, as the version decides how the
            // text and the groups are to be taken. A header without ACADVER is not refused; its
            // file stays R12.
            if (version == OdDb::kDHL_Unknown)
                m_reader->failAt(v.line, eInvalidDwgVersion,
                                QStringLiteral("the drawing version \"%1\" is not supported; this build reads "
                                               "AC1009 (R12) to AC1032 (2018)")
                                    .arg(QString::fromUtf8(v.groups.front().second.c_str())));
        } else if (v.name == QLatin1String("DWGCODEPAGE")) {
            codePage = OdString(QString::fromUtf8(v.groups.front().second.c_str()));
        }
    }
    (void)versionGiven;
    // Must stand between the passes: the second one decodes text with the codec that is set up
    // here.
    beginVersion(version, codePage);
    OdArray<OdString> order;
    QSet<QString> named;
    for (const Var& v : vars) {
        if (v.groups.empty())
            continue;
        const OdResBufPtr value = dxfHeaderValue(v.groups, m_codec);
        if (v.name == QLatin1String("HANDSEED")) {
            // A seed below the handles in use moves up as objects come.
            try {
                m_db->initHeaderVar(v.name, value.get());
            } catch (const OdError&) {
            }
        } else {
            m_db->initHeaderVar(v.name, value.get());
        }
        // A variable given twice (two headers joined) takes its later value
        // at its first place.
        if (!named.contains(v.name)) {
            // The order is kept apart from the values, so that a repeated variable replaces its
            // value without being listed a second time.
            named.insert(v.name);
            order.append(v.name);
        }
    }
    m_db->setHeaderOrder(order);
}

void OdDxfFileLoader::readClasses()
{
    // The classes are kept as one flat list of groups and not made into objects; write() puts the
    // database's class definitions into the new file. Text is changed to UTF-8 with its escapes
    // left alone, so it can go out in another encoding later.
    OdDxfGroupList& classes = m_db->dxfFileState().classes;
    while (nextGroup()) {
        if (m_reader->code() == 999)
            continue;
        if (m_reader->code() == 0 && m_reader->value() == "ENDSEC")
            return;
        if (m_reader->code() == 0 && (m_reader->value() == "SECTION" || m_reader->value() == "EOF"))
            m_reader->fail(eBadDxfSequence, QStringLiteral("the CLASSES section never ends"));
        // As long as the list is empty, no "0 CLASS" has come, so a group with another code has
        // nothing to belong to.
        if (classes.isEmpty() && m_reader->code() != 0) {
            fault(m_reader->line(), eBadDxfSequence, QStringLiteral("group %1 before any CLASS").arg(m_reader->code()),
                  QStringLiteral("it is left out"));
            continue;
        }
        classes.append(m_reader->code(), m_codec.toUtf8(m_reader->value()));
    }
    m_reader->failAt(m_reader->linesRead() + 1, eEndOfFile, QStringLiteral("the CLASSES section never ends"));
}

void OdDxfFileLoader::readOtherSection(const OdString& name)
{
    // The section is filled on the side and moved to the database only at its ENDSEC, so one that
    // never ends leaves nothing behind. Comments (group 999) are not passed over here, and stay
    // among its groups.
    OdDbDxfFileState::Section section;
    section.name = name;
    while (nextGroup()) {
        if (m_reader->code() == 0 && m_reader->value() == "ENDSEC") {
            m_db->dxfFileState().sections.push_back(std::move(section));
            return;
        }
        if (m_reader->code() == 0 && (m_reader->value() == "SECTION" || m_reader->value() == "EOF"))
            m_reader->fail(eBadDxfSequence, QStringLiteral("the %1 section never ends").arg(name));
        section.groups.append(m_reader->code(), m_codec.toUtf8(m_reader->value()));
    }
    m_reader->failAt(m_reader->linesRead() + 1, eEndOfFile, QStringLiteral("the %1 section never ends").arg(name));
}

OdDbSymbolTable* OdDxfFileLoader::table(const char* name)
{
    const OdDbObjectId id = m_db->getSymbolTableId(OdString(QLatin1String(name)));
    OdDbObjectPtr object;
    if (id.openObject(object) != eOk)
        return nullptr;
    return OdDbSymbolTable::cast(object.get());
}

void OdDxfFileLoader::readTables()
{
    // The loop is in one of three states: inside a table (current is set), inside a table whose
    // records are dropped (skipping), or between tables, where neither is set.
    OdDbSymbolTable* current = nullptr;
    OdDbObjectId currentId;
    bool skipping = false; // recovering: the records of a table that has no place
    // Sets the three together. Changing only one could attach records to the table before, or keep
    // dropping the records of a table that is fine.
    const auto placeTable = [&](OdDbSymbolTable* table, const OdDbObjectId& id) {
        current = table;
        currentId = id;
        skipping = false;
    };
    while (nextGroup()) {
        if (m_reader->code() == 999)
            continue;
        if (m_reader->code() != 0) {
            fault(m_reader->line(), eBadDxfSequence,
                  QStringLiteral("group %1 outside a table record").arg(m_reader->code()),
                  QStringLiteral("it is left out"));
            continue;
        }
        const std::string type = typeName();
        if (type.empty()) {
            skipObject();
            continue;
        }
        // The table is closed with a note first when its ENDTAB is missing. After that a SECTION
        // or EOF still ends the read, because the section itself was not finished.
        if (type == "ENDSEC" || type == "SECTION" || type == "EOF") {
            if (current)
                fault(m_reader->line(), eBadDxfSequence,
                      QStringLiteral("the table %1 never ends").arg(current->getName()),
                      QStringLiteral("it ends with the section"));
            if (type != "ENDSEC")
                m_reader->fail(eBadDxfSequence, QStringLiteral("the TABLES section never ends"));
            return;
        }
        // Gathering comes before the type is looked at, so in the branches below the reader is
        // already behind the object. They can drop it with a plain continue, and they report
        // faults with m_typeLine.
        gather(type == "DIMSTYLE" ? 105 : 5);
        if (type == "TABLE") {
            if (current)
                fault(m_typeLine, eBadDxfSequence, QStringLiteral("the table %1 never ends").arg(current->getName()),
                      QStringLiteral("it ends at the next table"));
            placeTable(nullptr, OdDbObjectId());
            OdSmartPtr<OdDbSymbolTable> head = OdRxObjectImpl<OdDbSymbolTable>::createObject();
            if (!readGathered(head.get(), type)) {
                skipping = true;
                continue;
            }
            if (head->getName().isEmpty() || dxfHasControl(head->getName().toStdString())) {
                fault(m_typeLine, eBadDxfSequence,
                      head->getName().isEmpty() ? QStringLiteral("a table without a name")
                                                : QStringLiteral("the table name \"%1\" holds a control character")
                                                      .arg(dxfShownName(head->getName().toStdString())),
                      QStringLiteral("its records are left out"));
                skipping = true;
                continue;
            }
            // A second table of a name does not become a table of its own, since getSymbolTableId
            // would find only one of them. Its records are appended to the first, where
            // makeNameUnique deals with names that are there already.
            if (const OdDbObjectId first = m_db->getSymbolTableId(head->getName()); !first.isNull()) {
                fault(m_typeLine, eBadDxfSequence, QStringLiteral("the table %1 comes twice").arg(head->getName()),
                      QStringLiteral("its records join the first"));
                OdDbObjectPtr firstObject;
                first.openObject(firstObject);
                placeTable(OdDbSymbolTable::cast(firstObject.get()), first);
                // The object found may turn out not to be a symbol table; then there is nowhere to
                // put the records, and they are dropped up to the next table.
                skipping = current == nullptr;
                continue;
            }
            const OdDbObjectId id = add(head.get(), OdDbObjectId());
            // This list keeps the tables in file order. resolveRecordNames walks it, and
            // writeTables takes from it the tables that are not in kDxfTableOrder.
            m_db->dxfFileState().tables.append(id);
            placeTable(head.get(), id);
            continue;
        }
        if (type == "ENDTAB") {
            if (!current && !skipping)
                fault(m_typeLine, eBadDxfSequence, QStringLiteral("\"ENDTAB\" outside a table"),
                      QStringLiteral("it is left out"));
            // Ends the skipping state too, so the table after a dropped one is read normally.
            placeTable(nullptr, OdDbObjectId());
            continue;
        }
        if (skipping)
            continue;
        if (!current) {
            fault(m_typeLine, eBadDxfSequence,
                  QStringLiteral("\"%1\" outside a table").arg(QString::fromUtf8(type.c_str())),
                  QStringLiteral("it is left out"));
            continue;
        }
        // A table holds records of the type that is its own name: a LTYPE inside the table LAYER
        // would be cast to the wrong class by code that goes through the layers.
        if (current->getName() != QString::fromUtf8(type.c_str())) {
            fault(m_typeLine, eBadDxfSequence,
                  QStringLiteral("a record \"%1\" in the table %2").arg(QString::fromUtf8(type.c_str()), current->getName()),
                  QStringLiteral("it is left out"));
            continue;
        }
        OdDbObjectPtr record = dxfNewRecord(type);
        if (!readGathered(record.get(), type))
            continue;
        if (auto* named = OdDbSymbolTableRecord::cast(record.get()))
            makeNameUnique(current, named);
        // The table being read is the owner, whatever owner the record's own groups name.
        const OdDbObjectId id = add(record.get(), currentId);
        current->appendLoaded(id);
        // Block records are entered under handle and name, because entities find their block by
        // the owner's handle and a BLOCK may have to find its record by name alone.
        if (auto* block = OdDbBlockTableRecord::cast(record.get())) {
            m_blocks[OdUInt64(id.getHandle())] = block;
            m_blocksByName[block->getName()] = id;
        }
    }
    m_reader->failAt(m_reader->linesRead() + 1, eEndOfFile, QStringLiteral("the TABLES section never ends"));
}

// Answers nullptr for a null id and for an id that is not one of the blocks known to the loader.
// The callers treat both as "no owner given" and go on to the name or the paper-space flag.
OdDbBlockTableRecord* OdDxfFileLoader::blockOf(const OdDbObjectId& id)
{
    if (id.isNull())
        return nullptr;
    // m_lastBlock is tested too, since m_lastOwner means nothing before the first search has
    // succeeded.
    if (id == m_lastOwner && m_lastBlock)
        return m_lastBlock;
    const auto it = m_blocks.find(OdUInt64(id.getHandle()));
    if (it == m_blocks.end())
        return nullptr;
    m_lastOwner = id;
    m_lastBlock = it->second;
    return it->second;
}

OdDbBlockTableRecord* OdDxfFileLoader::layoutBlock(bool paper)
{
    // The block is looked up by name first, so one made for an earlier entity is used again;
    // addMadeBlock enters it under the same name.
    const QString name = paper ? OdDbBlockTableRecord::paperSpaceName() : OdDbBlockTableRecord::modelSpaceName();
    if (OdDbBlockTableRecord* block = blockOf(blockNamed(name)))
        return block;
    // A drawing without a block record for it (R12).
    OdDbBlockTableRecordPtr block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
    block->setName(paper ? OdDbBlockTableRecord::paperSpaceName() : OdDbBlockTableRecord::modelSpaceName());
    addMadeBlock(block.get(), name);
    return block.get();
}

void OdDxfFileLoader::readEntity(const std::string& type, OdDbBlockTableRecord* block)
{
    // Comes before the object is made: whether a POLYLINE is a 3D one can only be told from its
    // gathered flags.
    gather();
    OdDbObjectPtr object = type == "POLYLINE" && polylineIs3d() ? OdRxObjectImpl<OdDb3dPolyline>::createObject()
                                                                  : dxfNewEntity(type);
    // The cast is unchecked and relies on dxfNewEntity making nothing but entities, its fallback
    // included. A class added there must be derived from OdDbEntity too.
    auto* entity = static_cast<OdDbEntity*>(object.get());
    if (!readGathered(entity, type)) {
        // Its attributes or vertices go with it.
        while (nextGroup()) {
            if (m_reader->code() != 0
                || (m_reader->value() != "ATTRIB" && m_reader->value() != "VERTEX" && m_reader->value() != "SEQEND")) {
                pushBack();
                break;
            }
            skipObject();
        }
        return;
    }
    // No block means that the entity comes from the ENTITIES section. Its owner group decides
    // first; without a known owner the paper-space flag chooses between the two spaces.
    if (!block) {
        block = blockOf(fileOwner());
        if (!block)
            block = layoutBlock(entity->isInPaperSpaceFlag());
        // The flag is brought into line with the block that was chosen, as an owner group may
        // point to one space while the flag names the other.
        if (block->isModelSpace() || block->isPaperSpace())
            entity->dxfSetPaperSpaceFlag(block->isPaperSpace());
    }
    const OdDbObjectId id = add(entity, block->objectId());
    block->appendLoadedEntity(id);

    auto* insert = OdDbBlockReference::cast(entity);
    auto* polyline = OdDb2dPolyline::cast(entity);
    // An INSERT that does not announce attributes is finished here, and an ATTRIB behind it would
    // be read as an entity of its own. Polylines go on in each case, since their vertices always
    // come as separate objects.
    if (!(insert && insert->dxfAttributesFollow()) && !polyline)
        return;
    // Its attributes or vertices, up to the sequence end.
    OdArray<OdDbObjectId> children;
    OdDbObjectId seqEnd;
    const char* childType = insert ? "ATTRIB" : "VERTEX";
    // Stops after SEQEND or in front of the first object of another type. In the second case
    // seqEnd stays null, and odDxfEnsureStructure adds the missing end after loading.
    while (nextGroup()) {
        if (m_reader->code() != 0 || (m_reader->value() != childType && m_reader->value() != "SEQEND")) {
            pushBack();
            break;
        }
        const bool end = m_reader->value() == "SEQEND";
        gather();
        OdDbObjectPtr child = end ? OdDbObjectPtr(OdRxObjectImpl<OdDbSequenceEnd>::createObject())
                                  : (insert ? OdDbObjectPtr(OdRxObjectImpl<OdDbAttribute>::createObject())
                                            : OdDbObjectPtr(OdRxObjectImpl<OdDbVertex>::createObject()));
        // A child that does not read is left out alone, and the rest of the sequence is still
        // collected.
        if (!readGathered(child.get(), end ? "SEQEND" : childType))
            continue;
        if (auto* vertex = OdDbVertex::cast(child.get()); vertex && m_in.readWithoutMarkers() && polyline) {
            // A vertex of a file without markers takes its kind from its polyline.
            const char* kind = (vertex->vertexFlags() & 128)       ? "AcDbFaceRecord"
                               : polyline->isPolyFaceMesh()        ? "AcDbPolyFaceMeshVertex"
                               : polyline->isPolygonMesh()         ? "AcDbPolygonMeshVertex"
                               : polyline->is3d()                  ? "AcDb3dPolylineVertex"
                                                                   : "AcDb2dVertex";
            vertex->setKindMarker(OdString(QLatin1String(kind)));
        }
        // The owner is the insert or polyline, not the block, and the child goes into the list
        // below instead of into the block's entities.
        const OdDbObjectId childId = add(child.get(), id);
        if (end) {
            seqEnd = childId;
            break;
        }
        children.append(childId);
    }
    if (insert)
        insert->setLoadedSubentities(children, seqEnd);
    else
        polyline->setLoadedSubentities(children, seqEnd);
}

void OdDxfFileLoader::readBlocks()
{
    // Set from BLOCK to ENDBLK and null between definitions. `begin` holds the id of the BLOCK
    // object until ENDBLK comes, when setBlockEnds takes the two ids together.
    OdDbBlockTableRecord* block = nullptr;
    OdDbObjectId begin;
    // Recovering: a block without its ENDBLK ends where the next one begins
    // or the section ends, with an end of its own.
    const auto endHere = [&](OdUInt32 line, const QString& where) {
        fault(line, eBadDxfSequence, QStringLiteral("the block %1 never ends").arg(block->getName()),
              QStringLiteral("it ends %1").arg(where));
        OdSmartPtr<OdDbBlockEnd> end = OdRxObjectImpl<OdDbBlockEnd>::createObject();
        // Goes to the database directly, since add() would take the handle from m_in, where the
        // groups of another object are at this point. The new handle is noted as made, so that an
        // object of the file can claim it later.
        const OdDbObjectId endId = m_db->addLoadedObject(end.get(), block->objectId(), 0);
        m_madeHandles.insert(OdUInt64(endId.getHandle()));
        block->setBlockEnds(begin, endId);
        block = nullptr;
    };
    while (nextGroup()) {
        if (m_reader->code() == 999)
            continue;
        if (m_reader->code() != 0) {
            fault(m_reader->line(), eBadDxfSequence, QStringLiteral("group %1 outside an entity").arg(m_reader->code()),
                  QStringLiteral("it is left out"));
            continue;
        }
        const std::string type = typeName();
        if (type.empty()) {
            skipObject();
            continue;
        }
        if (type == "ENDSEC") {
            if (block)
                endHere(m_reader->line(), QStringLiteral("with the section"));
            return;
        }
        if (type == "SECTION" || type == "EOF")
            m_reader->fail(eBadDxfSequence, QStringLiteral("the BLOCKS section never ends"));
        if (type == "BLOCK") {
            // Done before gather(), while `block` still is the unfinished one and the reader's
            // line is that of the new BLOCK.
            if (block)
                endHere(m_reader->line(), QStringLiteral("at the next block"));
            gather();
            OdSmartPtr<OdDbBlockBegin> start = OdRxObjectImpl<OdDbBlockBegin>::createObject();
            if (!readGathered(start.get(), type)) {
                // Its entities have no block to go to.
                while (nextGroup()) {
                    // Passes over everything up to the end of the failed definition. An ENDBLK
                    // belongs to it and goes too, whereas ENDSEC or another BLOCK is pushed back
                    // for the main loop to handle.
                    if (m_reader->code() == 0 && (m_reader->value() == "ENDBLK" || m_reader->value() == "ENDSEC"
                                                  || m_reader->value() == "BLOCK")) {
                        if (m_reader->value() == "ENDBLK")
                            skipObject();
                        else
                            pushBack();
                        break;
                    }
                }
                continue;
            }
            QString name = start->blockName();
            // Names in the "$" form are turned into the current names of the two spaces, so that
            // "$MODEL_SPACE" finds the same block that layoutBlock looks for and does not make a
            // second one.
            if (name.compare(QLatin1String("$MODEL_SPACE"), Qt::CaseInsensitive) == 0)
                name = OdDbBlockTableRecord::modelSpaceName();
            else if (name.compare(QLatin1String("$PAPER_SPACE"), Qt::CaseInsensitive) == 0)
                name = OdDbBlockTableRecord::paperSpaceName();
            // The record is sought by the owner's handle first, then by name, which is all that a
            // file without owner groups offers. If neither finds one, a record is made below.
            block = blockOf(fileOwner());
            if (!block)
                block = blockOf(blockNamed(name));
            // A begin id means that a BLOCK was already read into this record. Reading another
            // into it would mix the entities of both and lose the first begin and end.
            if (block && !block->blockBeginId().isNull()) {
                const QString defined = QStringLiteral("the block %1 is defined twice").arg(block->getName());
                if (!m_recover)
                    failAtType(eBadDxfSequence, defined);
                // The second definition becomes a block of its own.
                QString unique;
                // Only the loader's own list is searched for a free name; it has the records of
                // the block table as well as those made while reading.
                for (int n = 2;; ++n) {
                    unique = QStringLiteral("%1 (%2)").arg(name).arg(n);
                    if (blockNamed(unique).isNull())
                        break;
                }
                fault(m_typeLine, eBadDxfSequence, defined,
                      QStringLiteral("the second definition is the block \"%1\" now").arg(unique));
                name = unique;
                // Clearing the pointer sends the second definition through the creation below,
                // under its new name.
                block = nullptr;
            }
            if (!block) {
                OdDbBlockTableRecordPtr created = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
                created->setName(OdString(name));
                addMadeBlock(created.get(), name);
                block = created.get();
            }
            // The begin object becomes a child of the block, but is linked to it only together
            // with the end object, at ENDBLK or in endHere.
            begin = add(start.get(), block->objectId());
            continue;
        }
        if (!block) {
            fault(m_reader->line(), eBadDxfSequence,
                  QStringLiteral("\"%1\" outside a block").arg(QString::fromUtf8(type.c_str())),
                  QStringLiteral("it is left out"));
            skipObject();
            continue;
        }
        if (type == "ENDBLK") {
            gather();
            OdSmartPtr<OdDbBlockEnd> end = OdRxObjectImpl<OdDbBlockEnd>::createObject();
            // A fresh object replaces an end that does not read, so that the block is still
            // closed. add() goes on using the gathered groups, and so gives it the handle found
            // there, if there is one.
            if (!readGathered(end.get(), type))
                end = OdRxObjectImpl<OdDbBlockEnd>::createObject();
            block->setBlockEnds(begin, add(end.get(), block->objectId()));
            block = nullptr;
            continue;
        }
        // Inside a definition the enclosing block is the owner, and the entity's own owner group
        // and paper-space flag are not consulted.
        readEntity(type, block);
    }
    m_reader->failAt(m_reader->linesRead() + 1, eEndOfFile, QStringLiteral("the BLOCKS section never ends"));
}

void OdDxfFileLoader::readEntities()
{
    while (nextGroup()) {
        if (m_reader->code() == 999)
            continue;
        if (m_reader->code() != 0) {
            fault(m_reader->line(), eBadDxfSequence, QStringLiteral("group %1 outside an entity").arg(m_reader->code()),
                  QStringLiteral("it is left out"));
            continue;
        }
        const std::string type = typeName();
        if (type.empty()) {
            skipObject();
            continue;
        }
        if (type == "ENDSEC")
            return;
        if (type == "SECTION" || type == "EOF")
            m_reader->fail(eBadDxfSequence, QStringLiteral("the ENTITIES section never ends"));
        // Without this test the two names would reach the fallback of dxfNewEntity and end up in
        // the drawing as unknown entities.
        if (type == "BLOCK" || type == "ENDBLK") {
            fault(m_reader->line(), eBadDxfSequence,
                  QStringLiteral("\"%1\" in the ENTITIES section").arg(QString::fromUtf8(type.c_str())),
                  QStringLiteral("it is left out"));
            skipObject();
            continue;
        }
        // The null block leaves it to readEntity to choose between the owner named and the two
        // spaces.
        readEntity(type, nullptr);
    }
    m_reader->failAt(m_reader->linesRead() + 1, eEndOfFile, QStringLiteral("the ENTITIES section never ends"));
}

void OdDxfFileLoader::readObjects()
{
    OdDbDxfFileState& state = m_db->dxfFileState();
    while (nextGroup()) {
        if (m_reader->code() == 999)
            continue;
        if (m_reader->code() != 0) {
            fault(m_reader->line(), eBadDxfSequence, QStringLiteral("group %1 outside an object").arg(m_reader->code()),
                  QStringLiteral("it is left out"));
            continue;
        }
        const std::string type = typeName();
        if (type.empty()) {
            skipObject();
            continue;
        }
        if (type == "ENDSEC")
            return;
        if (type == "SECTION" || type == "EOF")
            m_reader->fail(eBadDxfSequence, QStringLiteral("the OBJECTS section never ends"));
        gather();
        OdDbObjectPtr object = dxfNewObject(type);
        if (!readGathered(object.get(), type))
            continue;
        const OdDbObjectId id = add(object.get(), fileOwner());
        // The first dictionary of the section is taken as the root of the named objects, and
        // resolveRecordNames and odDxfEnsureStructure start from it. It is recognised by its place
        // alone, not by a name or an owner.
        if (state.namedObjects.isNull() && object->isKindOf(OdDbDictionary::desc()))
            state.namedObjects = id;
        // Keeps the file's order, in which writeObjects later writes the objects.
        state.objects.append(id);
    }
    m_reader->failAt(m_reader->linesRead() + 1, eEndOfFile, QStringLiteral("the OBJECTS section never ends"));
}

void OdDxfFileLoader::resolveRecordNames()
{
    // What a handle group of a record refers to: a table's record, or an
    // entry of a dictionary of the named objects.
    static const struct
    {
        // Each row has either a table or a dictionary, and lookUp goes by which of the two is set.
        // The same code may mean different things in different records, such as 347, a linetype in
        // DIMSTYLE and a material in LAYER, so the record's type is part of the key.
        const char* record;
        int code;
        const char* table;
        const char* dictionary;
    } targets[] = {
        {"DIMSTYLE", 340, "STYLE", nullptr},        {"DIMSTYLE", 341, "BLOCK_RECORD", nullptr},
        {"DIMSTYLE", 342, "BLOCK_RECORD", nullptr}, {"DIMSTYLE", 343, "BLOCK_RECORD", nullptr},
        {"DIMSTYLE", 344, "BLOCK_RECORD", nullptr}, {"DIMSTYLE", 345, "LTYPE", nullptr},
        {"DIMSTYLE", 346, "LTYPE", nullptr},        {"DIMSTYLE", 347, "LTYPE", nullptr},
        {"LAYER", 390, nullptr, "ACAD_PLOTSTYLENAME"}, {"LAYER", 347, nullptr, "ACAD_MATERIAL"},
        {"LAYER", 348, nullptr, "ACAD_VISUALSTYLE"},   {"VPORT", 345, "UCS", nullptr},
        {"VPORT", 346, "UCS", nullptr},             {"VPORT", 348, nullptr, "ACAD_VISUALSTYLE"},
        {"VIEW", 345, "UCS", nullptr},              {"VIEW", 346, "UCS", nullptr},
        {"VIEW", 348, nullptr, "ACAD_VISUALSTYLE"}, {"UCS", 346, "UCS", nullptr},
    };
    // Anything missing on the way, be it the table, the root, the dictionary or the entry, gives a
    // null id, and the caller then leaves the group as it was read.
    const auto lookUp = [&](const char* tableName, const char* dictionary, const OdString& name) -> OdDbObjectId {
        OdDbObjectPtr object;
        if (tableName) {
            if (m_db->getSymbolTableId(OdString(QLatin1String(tableName))).openObject(object) != eOk)
                return OdDbObjectId();
            const auto* table = OdDbSymbolTable::cast(object.get());
            return table ? table->getAt(name) : OdDbObjectId();
        }
        if (m_db->dxfFileState().namedObjects.openObject(object) != eOk)
            return OdDbObjectId();
        const auto* root = OdDbDictionary::cast(object.get());
        OdDbObjectPtr sub;
        if (!root || root->getAt(OdString(QLatin1String(dictionary))).openObject(sub) != eOk)
            return OdDbObjectId();
        const auto* entries = OdDbDictionary::cast(sub.get());
        return entries ? entries->getAt(name) : OdDbObjectId();
    };
    std::string hex;
    for (const OdDbObjectId& tableId : m_db->dxfFileState().tables) {
        OdDbObjectPtr tableObject;
        if (tableId.openObject(tableObject) != eOk || !OdDbSymbolTable::cast(tableObject.get()))
            continue;
        for (const OdDbObjectId& id : OdDbSymbolTable::cast(tableObject.get())->recordIds()) {
            OdDbObjectPtr record;
            if (id.openObject(record, OdDb::kForWrite) != eOk)
                continue;
            if (auto* linetype = OdDbLinetypeTableRecord::cast(record.get())) {
                OdArray<OdDbLinetypeTableRecord::Dash> dashes = linetype->dashes();
                bool resolved = false;
                // A dash that names its text style gets the id of the style and loses the name. A
                // name without a matching style stays, so that nothing read is lost.
                for (OdDbLinetypeTableRecord::Dash& dash : dashes)
                    if (!dash.styleName.isEmpty()) {
                        dash.styleId = lookUp("STYLE", nullptr, dash.styleName);
                        if (!dash.styleId.isNull()) {
                            dash.styleName.clear();
                            resolved = true;
                        }
                    }
                // The dashes are a copy, so they have to be set again; this is done only when
                // something was resolved, which leaves other linetypes unchanged.
                if (resolved)
                    linetype->setDashes(dashes);
            }
            const OdDbDxfKept* kept = record->dxfKept();
            if (!kept)
                continue;
            const OdString kind = record->dxfName();
            for (int i = 0; i < kept->residue.size(); ++i) {
                const int code = kept->residue.code(i);
                const std::string_view text = kept->residue.text(i);
                // Only groups that should hold a handle but do not look like one are names: "1F4"
                // consists of hexadecimal digits and is left alone, while "Standard" is looked up.
                if (odDxfValueKind(code) != OdDxfKind::kHandle || text.empty()
                    || text.find_first_not_of("0123456789abcdefABCDEF ") == std::string_view::npos)
                    continue;
                for (const auto& t : targets) {
                    if (t.code != code || kind != QLatin1String(t.record))
                        continue;
                    const OdDbObjectId target = lookUp(t.table, t.dictionary, kept->residue.string(i));
                    if (!target.isNull()) {
                        hex.clear();
                        odDxfFormatHandle(OdUInt64(target.getHandle()), hex);
                        // The name is replaced by the handle's digits at the same place in the
                        // list, so the order of the groups and the loop's index stay valid. Write
                        // access is asked for here only, for a record that really changes.
                        record->dxfKeptForWrite().residue.replace(i, hex);
                    }
                    break;
                }
            }
        }
    }
}

// --- what every drawing has -------------------------------------------------------

namespace {
// Opens for writing and answers null both when the id does not open and when the object is of
// another class, so one test covers the two.
template <class T>
OdSmartPtr<T> dxfOpen(const OdDbObjectId& id)
{
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForWrite) != eOk)
        return OdSmartPtr<T>();
    return OdSmartPtr<T>(T::cast(object.get()));
}

// Adds the record only when the table has none of that name; one that exists is left as it is,
// even if it differs from the standard. `setUp` runs for new records only and after the name is
// set, since the linetype setup asks for the name.
template <class Record>
void dxfEnsureRecord(OdDbSymbolTable* table, const char* name, const std::function<void(Record*)>& setUp = {})
{
    if (table->has(OdString(QLatin1String(name))))
        return;
    OdSmartPtr<Record> record = OdRxObjectImpl<Record>::createObject();
    record->setName(OdString(QLatin1String(name)));
    if (setUp)
        setUp(record.get());
    table->add(record.get());
}

// An existing entry is returned whatever it refers to and is not replaced. The caller finds out by
// opening it whether it is a dictionary.
OdDbObjectId dxfEnsureDictionary(OdDbDictionary* parent, const char* name)
{
    const OdDbObjectId id = parent->getAt(OdString(QLatin1String(name)));
    if (!id.isNull())
        return id;
    OdDbDictionaryPtr dictionary = OdRxObjectImpl<OdDbDictionary>::createObject();
    return parent->setAt(OdString(QLatin1String(name)), dictionary.get());
}
} // namespace

// Adds the tables, standard records, model and paper space, block begin and
// end entities, the named-objects dictionary and the layouts that a
// drawing must have, where the database lacks them.
static void odDxfEnsureStructure(OdDbDatabase* db)
{
    // Called for new drawings, after loading and before each save. It adds only what is missing,
    // so repeated calls change nothing further in a complete drawing. The order matters: tables
    // come before their records, and the blocks before the layouts that refer to them.
    OdDbDxfFileState& state = db->dxfFileState();
    // The additions are not the user's changes and must not become undo steps. The earlier setting
    // is put back on leaving, even after an exception, so a caller that had recording off keeps it
    // off.
    const bool undoOff = db->isUndoRecordingDisabled();
    db->disableUndoRecording(true);
    struct Restore
    {
        OdDbDatabase* db;
        bool off;
        ~Restore() { db->disableUndoRecording(off); }
    } restore{db, undoOff};

    // Goes first because the steps below open these tables and use the result without a further
    // check.
    for (const char* name : kDxfTableOrder) {
        if (!db->getSymbolTableId(OdString(QLatin1String(name))).isNull())
            continue;
        OdSmartPtr<OdDbSymbolTable> table = OdRxObjectImpl<OdDbSymbolTable>::createObject(OdString(QLatin1String(name)));
        state.tables.append(db->addOdDbObject(table.get()));
    }
    auto linetypes = dxfOpen<OdDbSymbolTable>(db->getLinetypeTableId());
    for (const char* name : {"ByBlock", "ByLayer", "Continuous"})
        dxfEnsureRecord<OdDbLinetypeTableRecord>(linetypes.get(), name, [](OdDbLinetypeTableRecord* r) {
            if (r->getName() == QLatin1String("Continuous"))
                r->setComments(OdString("Solid line"));
        });
    dxfEnsureRecord<OdDbLayerTableRecord>(dxfOpen<OdDbSymbolTable>(db->getLayerTableId()).get(), "0");
    dxfEnsureRecord<OdDbTextStyleTableRecord>(dxfOpen<OdDbSymbolTable>(db->getTextStyleTableId()).get(), "Standard",
                                              [](OdDbTextStyleTableRecord* r) { r->setFileName(OdString("txt")); });
    dxfEnsureRecord<OdDbRegAppTableRecord>(dxfOpen<OdDbSymbolTable>(db->getRegAppTableId()).get(), "ACAD");
    dxfEnsureRecord<OdDbDimStyleTableRecord>(dxfOpen<OdDbSymbolTable>(db->getDimStyleTableId()).get(), "Standard");
    auto vports = dxfOpen<OdDbSymbolTable>(db->getViewportTableId());
    // One viewport of whatever name is enough; "*Active" is made for an empty table only.
    if (vports->recordIds().isEmpty())
        dxfEnsureRecord<OdDbViewportTableRecord>(vports.get(), "*Active");
    // Viewports without snap and grid spacings get the defaults of the
    // drawing's units.
    const bool metric = db->getMEASUREMENT() == OdDb::kMetric;
    for (const OdDbObjectId& id : vports->recordIds()) {
        OdDbObjectPtr read;
        // Looks with read access first, so viewports that already have their spacings are not
        // opened for writing at all.
        const auto* known = id.openObject(read, OdDb::kForRead) == eOk ? OdDbViewportTableRecord::cast(read.get())
                                                                       : nullptr;
        if (!known || known->hasIncrements())
            continue;
        // The object opened for reading is let go before the same one is opened for writing.
        read.release();
        if (auto vport = dxfOpen<OdDbViewportTableRecord>(id))
            vport->setDefaultIncrements(metric);
    }

    // Every block in the block table, with its begin and end.
    auto blocks = dxfOpen<OdDbSymbolTable>(db->getBlockTableId());
    for (const OdString& name : {OdDbBlockTableRecord::modelSpaceName(), OdDbBlockTableRecord::paperSpaceName()}) {
        // Two tests are needed: a block the loader made for an R12 file is known to the database
        // but not yet listed in the table, and going by the table alone would make a second model
        // or paper space.
        if (blocks->has(name) || (name == OdDbBlockTableRecord::modelSpaceName() ? !db->getModelSpaceId().isNull()
                                                                               : !db->getPaperSpaceId().isNull()))
            continue;
        OdDbBlockTableRecordPtr block = OdRxObjectImpl<OdDbBlockTableRecord>::createObject();
        block->setName(name);
        blocks->add(block.get());
    }
    const OdArray<OdDbObjectId> listed = blocks->recordIds(true);
    // Goes through the block records of the whole database and not those of the table, because the
    // ones made while loading are to be found only this way. They are listed and given the table
    // as their owner.
    for (const OdDbObjectId& id : db->objectIds(OdDbBlockTableRecord::desc())) {
        auto block = dxfOpen<OdDbBlockTableRecord>(id);
        if (!block)
            continue;
        if (!listed.contains(id)) {
            blocks->appendLoaded(id);
            block->setOwnerId(blocks->objectId());
        }
        // If one of the two is missing both are made anew, since setBlockEnds takes them as a
        // pair.
        if (block->blockBeginId().isNull() || block->blockEndId().isNull()) {
            OdSmartPtr<OdDbBlockBegin> begin = OdRxObjectImpl<OdDbBlockBegin>::createObject();
            begin->setBlockName(block->getName());
            OdSmartPtr<OdDbBlockEnd> end = OdRxObjectImpl<OdDbBlockEnd>::createObject();
            block->setBlockEnds(db->addOdDbObject(begin.get(), id), db->addOdDbObject(end.get(), id));
        }
    }

    // The named-objects dictionary, its groups and layouts.
    if (state.namedObjects.isNull() || !state.namedObjects.isValid()) {
        OdDbDictionaryPtr root = OdRxObjectImpl<OdDbDictionary>::createObject();
        state.namedObjects = db->addOdDbObject(root.get());
        // The root goes to the front of the list, ahead of the objects it leads to.
        state.objects.insert(state.objects.begin(), state.namedObjects);
    }
    auto root = dxfOpen<OdDbDictionary>(state.namedObjects);
    if (!root)
        return;
    dxfEnsureDictionary(root.get(), "ACAD_GROUP");
    auto layouts = dxfOpen<OdDbDictionary>(dxfEnsureDictionary(root.get(), "ACAD_LAYOUT"));
    if (!layouts)
        return;
    const struct
    {
        const char* layout;
        OdDbObjectId block;
        OdInt16 order;
    } wanted[] = {{"Model", db->getModelSpaceId(), 0}, {"Layout1", db->getPaperSpaceId(), 1}};
    for (const auto& w : wanted) {
        auto block = dxfOpen<OdDbBlockTableRecord>(w.block);
        if (!block || !block->getLayoutId().isNull())
            continue;
        // A layout that already points to the block is linked back to it before a new one is
        // considered, so a file whose block lacks the reference does not get a second layout for
        // the same block.
        bool found = false;
        for (const OdDbDictionary::Entry& e : layouts->entries()) {
            auto layout = dxfOpen<OdDbLayout>(e.id);
            if (layout && layout->getBlockTableRecordId() == w.block) {
                block->setLayoutId(e.id);
                found = true;
            }
        }
        if (found)
            continue;
        OdDbLayoutPtr layout = OdRxObjectImpl<OdDbLayout>::createObject();
        layout->setLayoutName(OdString(QLatin1String(w.layout)));
        layout->setTabOrder(w.order);
        // Layout and block refer to each other, so both sides are set: the block here, and the
        // layout's id on the block once the dictionary has given it one.
        layout->setBlockTableRecordId(w.block);
        const OdDbObjectId layoutId = layouts->setAt(layout->getLayoutName(), layout.get());
        block->setLayoutId(layoutId);
    }
    // Polylines and attributes end with a sequence end.
    for (const OdDbObjectId& id : db->objectIds(OdDb2dPolyline::desc()))
        if (auto polyline = dxfOpen<OdDb2dPolyline>(id); polyline && polyline->sequenceEndId().isNull()) {
            // The new end belongs to the polyline. The vertices are passed in again unchanged, as
            // setLoadedSubentities takes list and end together.
            OdSmartPtr<OdDbSequenceEnd> end = OdRxObjectImpl<OdDbSequenceEnd>::createObject();
            polyline->setLoadedSubentities(polyline->vertexIds(), db->addOdDbObject(end.get(), id));
        }
    // Only inserts that have attributes need an end; one without them stays as it is.
    for (const OdDbObjectId& id : db->objectIds(OdDbBlockReference::desc()))
        if (auto insert = dxfOpen<OdDbBlockReference>(id);
            insert && !insert->attributeIds().isEmpty() && insert->sequenceEndId().isNull()) {
            OdSmartPtr<OdDbSequenceEnd> end = OdRxObjectImpl<OdDbSequenceEnd>::createObject();
            insert->setLoadedSubentities(insert->attributeIds(), db->addOdDbObject(end.get(), id));
        }
    // New dictionaries and layouts go in the order of the objects section.
    for (const OdRxClass* cls : {OdDbDictionary::desc(), OdDbLayout::desc()})
        for (const OdDbObjectId& id : db->objectIds(cls))
            if (!state.objects.contains(id))
                state.objects.append(id);
}

// A new drawing has what every drawing has, and its current layer,
// linetype, text style and dimension style are the standard records.
void OdDbDatabase::initialize(OdDb::MeasurementValue measurement)
{
    // Must come before odDxfEnsureStructure, which reads the measurement to choose the default
    // snap and grid spacings of the viewport it makes.
    initHeaderVar(OdString("MEASUREMENT"), OdResBuf::newRb(kRtShort, OdInt16(measurement)).get());
    odDxfEnsureStructure(this);
    // These name records that odDxfEnsureStructure has just made sure of, so they can only be set
    // after it.
    initHeaderVar(OdString("CLAYER"), OdResBuf::newRb(8, OdString("0")).get());
    initHeaderVar(OdString("CELTYPE"), OdResBuf::newRb(6, OdString("ByLayer")).get());
    initHeaderVar(OdString("TEXTSTYLE"), OdResBuf::newRb(7, OdString("Standard")).get());
    initHeaderVar(OdString("DIMSTYLE"), OdResBuf::newRb(2, OdString("Standard")).get());
    // Made now: created and last updated now, no editing time yet.
    const OdDbDate local(OdTimeStamp(OdTimeStamp::kInitLocalTime));
    const OdDbDate universal(OdTimeStamp(OdTimeStamp::kInitUniversalTime));
    odDbSetTDCREATE(this, local);
    odDbSetTDUCREATE(this, universal);
    odDbSetTDUPDATE(this, local);
    odDbSetTDUUPDATE(this, universal);
}

void OdDbDatabase::readFile(OdStreamBuf* stream, bool /*allowCPConversion*/, bool /*partialLoad*/,
                            const OdString& /*password*/)
{
    readDxf(stream, false, nullptr);
}

void OdDbDatabase::recoverFile(OdStreamBuf* stream, OdDbAuditInfo* audit)
{
    readDxf(stream, true, audit);
}

void OdDbDatabase::readDxf(OdStreamBuf* stream, bool recover, OdDbAuditInfo* audit)
{
    if (!stream)
        throw OdError(eNullPtr, OdString("No stream to read a drawing from"));
    // Reading into a filled database would mix the handles of the file with those in use, so a
    // database with objects is refused before a byte is read.
    if (!objectIds(true).isEmpty())
        throw OdError(eInvalidContext, OdString("A drawing is read into an empty database"));
    const OdString fileName = stream->fileName().isEmpty() ? OdString("(stream)") : stream->fileName();
    // What the file brings is no change to report to the reactors.
    struct Reading
    {
        // A depth and not a flag, so that leaving an inner read does not end an outer one. It goes
        // down again when reading throws.
        int& depth;
        explicit Reading(int& d) : depth(d) { ++depth; }
        ~Reading() { --depth; }
    } reading(m_readingFile);
    // The host's progress meter follows the share of the file read, in
    // steps of a hundredth.
    auto* host = dynamic_cast<OdDbHostAppServices2*>(appServices());
    // Host and meter may both be missing, and the code below does without them. `metered` gives
    // the meter back on every way out, exceptions included.
    OdDbHostAppProgressMeter* meter = host ? host->newProgressMeter() : nullptr;
    struct Metered
    {
        OdDbHostAppServices2* host;
        OdDbHostAppProgressMeter* meter;
        ~Metered()
        {
            if (meter)
                host->releaseProgressMeter(meter);
        }
    } metered{host, meter};
    int shown = 0;
    // The meter knows single steps only, so the difference is made up one by one: from 3 shown to
    // a share of 7 takes four steps. A share that falls back, which the estimate allows, takes
    // none.
    const auto tick = [&shown, meter](int share) {
        for (; meter && shown < share; ++shown)
            meter->meterProgress();
    };
    if (meter) {
        OdRxSystemServices* system = odrxSystemServices();
        meter->start(system ? system->formatMessage(886) : OdString("Loading DXF file..."));
        meter->setLimit(100);
    }
    try {
        if (recover) {
            // The loader reads the file's sections rebuilt, with the lines
            // they had in the file.
            OdDxfRebuiltFile rebuilt = odDxfRebuildSections(stream, fileName, [&](OdUInt32 line, const QString& text) {
                odDxfNoteRepair(this, audit, line, text);
            });
            OdSmartPtr<OdFlatMemStream> groups = OdFlatMemStream::createNew(rebuilt.groups);
            rebuilt.groups.clear();
            OdDxfFileLoader loader(this, groups.get(), fileName, true, audit);
            // The loader reads the rebuilt groups, whose lines are not those of the damaged file;
            // with this list its messages name the places the user can look up.
            loader.setGroupLines(std::move(rebuilt.lines));
            loader.setProgress(tick);
            loader.run();
        } else {
            OdDxfFileLoader loader(this, stream, fileName);
            loader.setProgress(tick);
            loader.run();
        }
        // Ends the loading state before the structure is completed, so what odDxfEnsureStructure
        // adds goes in as ordinary objects after those of the file.
        endLoading();
        odDxfEnsureStructure(this);
    } catch (const std::bad_alloc&) {
        // Running out of memory is turned into the kit's own error with the file name, so callers
        // need to catch one kind of exception only.
        throw OdError(eOutOfMemory, OdString("%1: out of memory while reading").arg(fileName));
    }
    // Reached only after a complete read; a read that fails leaves the file name as it was.
    setFilename(fileName);
}

// The notes from odDxfNoteRepair in the order they were made. A plain read can have some too, as
// records with a repeated name are renamed there as well.
const OdArray<OdString>& OdDbDatabase::readAudit() const { return m_dxf->readAudit; }

// The version that beginVersion stored, which is R12 for a file whose header names none.
OdDb::DwgVersion OdDbDatabase::originalFileVersion() const { return m_dxf->version; }

// --- writing ----------------------------------------------------------------------

namespace {
// Writes one drawing to one stream: write() checks first when the target is R12, then puts out the
// sections in order, with small values through m_writer and whole objects through m_out. An object
// of it serves for a single file, as the fresh handles and the counts of dropped groups run on.
// The database must be complete beforehand; writeFile sees to that with odDxfEnsureStructure.
class DxfFileWriter
{
public:
    DxfFileWriter(OdDbDatabase* db, OdStreamBuf* stream, OdDb::DwgVersion version, int precision,
                  const std::vector<OdDbObjectId>& leftOutIds)
        : m_db(db), m_version(version), m_r12(version <= OdDb::kDHL_1009)
    {
        for (const OdDbObjectId& id : leftOutIds)
            if (!id.isNull())
                m_leftOut.insert(OdUInt64(id.getHandle()));
        // The drawing's own code page is used when the header has one, else ANSI_1252. The codec
        // must be ready before the tag writer is made, which keeps a reference to it.
        OdString codePage = OdString("ANSI_1252");
        if (db->hasHeaderVar(OdString("DWGCODEPAGE")))
            codePage = db->headerVar(OdString("DWGCODEPAGE"))->getString();
        m_codec.setup(version, codePage);
        m_writer = std::make_unique<OdDxfTagWriter>(stream, m_codec, precision);
        m_writer->setR12(m_r12);
        m_out = std::make_unique<OdDbDxfOutFiler>(*m_writer, db, version);
        // Without objects to leave out no filter is set, which spares the walk up the owners.
        if (!m_leftOut.empty())
            m_out->setLeftOut([this](const OdDbObjectId& id) { return leftOut(id); });
    }

    // What R12 cannot hold, before anything is written.
    void checkR12();
    void write();

private:
    // Opens a section; each call needs its endSection().
    void section(const char* name)
    {
        m_writer->raw(0, "SECTION");
        m_writer->raw(2, name);
    }
    // Tells what an R12 file left out (the groups the writer dropped).
    void reportR12Losses() const;
    void endSection() { m_writer->raw(0, "ENDSEC"); }
    void writeHeader();
    void writeTables();
    void writeBlocks();
    void writeEntities();
    void writeObjects();
    void writeEntity(const OdDbObjectId& id);
    void writeR12Polyline(const OdDbPolyline* pline);
    template <class T>
    OdSmartPtr<T> open(const OdDbObjectId& id) const
    {
        // Opens for reading, in contrast to dxfOpen, so that writing a file does not touch the
        // objects. A null result means either not to be opened or of another class.
        OdDbObjectPtr object;
        if (id.openObject(object) != eOk)
            return OdSmartPtr<T>();
        return OdSmartPtr<T>(T::cast(object.get()));
    }
    bool r12Block(const OdDbBlockTableRecord* block) const
    {
        // True for ordinary blocks and for the model and first paper space. Further layouts are
        // what R12 has no place for: checkR12 refuses the drawing when they hold entities, and
        // writeBlocks passes over them.
        return !block->isLayout() || block->isModelSpace() || block->isPaperSpace();
    }
    // Whether the object is one of those the file leaves out or is owned,
    // at any depth, by one of them. The answer is kept for each object met
    // on the way up the owners.
    bool leftOut(const OdDbObjectId& id)
    {
        // The short way out for the usual save, in which nothing is left out.
        if (m_leftOut.empty() || id.isNull())
            return false;
        std::vector<OdUInt64> path;
        bool result = false;
        OdDbObjectId at = id;
        // A chain of owners that loops ends after as many steps as a
        // drawing could nest.
        for (int depth = 0; depth < 64 && !at.isNull(); ++depth) {
            const OdUInt64 handle = OdUInt64(at.getHandle());
            const auto known = m_leftOutSeen.find(handle);
            // An owner that was asked about before settles the question for all objects on the
            // path below it.
            if (known != m_leftOutSeen.end()) {
                result = known->second;
                break;
            }
            path.push_back(handle);
            if (m_leftOut.count(handle)) {
                result = true;
                break;
            }
            // The top of the chain, or an owner that does not open, ends the search with "not left
            // out".
            OdDbObjectPtr object;
            if (at.openObject(object) != eOk || !object)
                break;
            at = object->ownerId();
        }
        // The answer holds for each object passed on the way, not just the first. The vertices of
        // a left-out polyline, for example, each find the result at their owner after one step.
        for (const OdUInt64 handle : path)
            m_leftOutSeen[handle] = result;
        return result;
    }

    OdDbDatabase* m_db;
    OdDb::DwgVersion m_version;
    bool m_r12;
    OdDxfTextCodec m_codec;
    // Declared after m_codec and before m_out, since each refers to the one before it; members are
    // destroyed in reverse order, so none outlives what it uses.
    std::unique_ptr<OdDxfTagWriter> m_writer;
    std::unique_ptr<OdDbDxfOutFiler> m_out;
    // Starts at the drawing's handle seed, set in checkR12, and goes up by one with each vertex
    // and sequence end that writeR12Polyline writes.
    OdUInt64 m_nextHandle = 0; // handles of the vertices that R12 polylines need
    QStringList m_droppedHeader; // header variables R12 has not
    std::unordered_set<OdUInt64> m_leftOut;           // handles of the objects left out
    std::unordered_map<OdUInt64, bool> m_leftOutSeen; // leftOut's answers so far
};

void DxfFileWriter::reportR12Losses() const
{
    QStringList parts;
    if (!m_droppedHeader.isEmpty())
        parts << QStringLiteral("header variables %1").arg(m_droppedHeader.join(QStringLiteral(", ")));
    // Words for the common codes, for the message only; others appear by number alone. Twelve
    // dropped groups 370 read as "lineweight (group 370) 12 times".
    static const std::map<int, const char*> names = {
        {48, "line type scale"}, {60, "visibility"}, {90, "32-bit number"}, {100, "subclass marker"},
        {102, "application group"}, {290, "plot flag"}, {330, "owner or reference"}, {340, "reference"},
        {360, "owned object"}, {370, "lineweight"}, {390, "plot style"}, {420, "true colour"}, {440, "transparency"},
    };
    for (const auto& [code, count] : m_writer->droppedGroups()) {
        const auto name = names.find(code);
        parts << (name != names.end() ? QStringLiteral("%1 (group %2) %3 times").arg(QLatin1String(name->second)).arg(code).arg(count)
                                      : QStringLiteral("group %1 %2 times").arg(code).arg(count));
    }
    if (parts.isEmpty())
        return;
    const OdString text(QStringLiteral("DXF R12 has no place for what the drawing %1 holds; left out: %2")
                            .arg(m_db->getFilename().isEmpty() ? QStringLiteral("(unnamed)") : QString(m_db->getFilename()),
                                 parts.join(QStringLiteral("; "))));
    // The warning goes to the first of three places that exists: the host's services, the system
    // services, or Qt's log. The file has been written by then, so this is a message and not an
    // error.
    if (auto* services = dynamic_cast<OdDbHostAppServices2*>(m_db->appServices()))
        services->warning("DXF", text);
    else if (OdRxSystemServices* system = odrxSystemServices())
        system->warning("DXF", text);
    else
        qWarning("%s", qPrintable(QString(text)));
}

// Collects all reasons why R12 cannot take the drawing and throws them together, so the user
// learns of them in one go. It runs before the first byte is written. LWPOLYLINE is among the
// accepted types because writeR12Polyline turns it into a POLYLINE.
void DxfFileWriter::checkR12()
{
    static const QSet<QString> r12Types = {
        QStringLiteral("LINE"),   QStringLiteral("POINT"),    QStringLiteral("CIRCLE"),   QStringLiteral("ARC"),
        QStringLiteral("TEXT"),   QStringLiteral("ATTDEF"),   QStringLiteral("ATTRIB"),   QStringLiteral("INSERT"),
        QStringLiteral("MINSERT"), QStringLiteral("POLYLINE"), QStringLiteral("VERTEX"),  QStringLiteral("SEQEND"),
        QStringLiteral("LWPOLYLINE"), QStringLiteral("DIMENSION"), QStringLiteral("SOLID"), QStringLiteral("TRACE"),
        QStringLiteral("3DFACE"), QStringLiteral("SHAPE"),    QStringLiteral("VIEWPORT"),
    };
    // A sorted map, so the types appear in the message in the same order each time.
    QMap<QString, int> refused;
    int otherLayouts = 0;
    OdUInt64 extra = 0;
    // R12 knows a block by its name alone.
    std::unordered_set<QString, OdSymbolNameHash, OdSymbolNameEqual> blockNames;
    QStringList twice;
    auto blocks = open<OdDbSymbolTable>(m_db->getBlockTableId());
    for (const OdDbObjectId& blockId : blocks->recordIds()) {
        auto block = open<OdDbBlockTableRecord>(blockId);
        if (!block || leftOut(blockId))
            continue;
        // Later versions can tell blocks apart by handle, but here two of one name would be taken
        // for the same. The set compares by the kit's rule for names.
        if (r12Block(block.get()) && !blockNames.insert(block->getName()).second)
            twice << QStringLiteral("the block name \"%1\" twice").arg(QString(block->getName()));
        const OdArray<OdDbObjectId> ids = block->entityIds();
        // Entities on further layouts are only counted, since writeBlocks would pass over them; a
        // further layout without entities is no reason to refuse.
        if (!r12Block(block.get())) {
            otherLayouts += int(ids.size());
            continue;
        }
        for (const OdDbObjectId& id : ids) {
            OdDbObjectPtr object;
            if (leftOut(id) || id.openObject(object) != eOk)
                continue;
            const QString type = object->dxfName();
            // An object without a DXF name is listed under its class name, so the message still
            // says what it is.
            if (!r12Types.contains(type))
                ++refused[type.isEmpty() ? QString::fromLatin1(object->isA()->name().toLatin1()) : type];
            if (const auto* pline = OdDbPolyline::cast(object.get()))
                extra += pline->numVerts() + 1;
        }
    }
    QStringList parts;
    for (auto it = refused.cbegin(); it != refused.cend(); ++it)
        parts << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value());
    if (otherLayouts > 0)
        parts << QStringLiteral("entities of layouts beyond the first (%1)").arg(otherLayouts);
    parts << twice;
    if (!parts.isEmpty())
        throw OdError(eNotApplicable,
                      OdString(QStringLiteral("DXF R12 cannot hold what the drawing has: %1; nothing was written")
                                   .arg(parts.join(QStringLiteral(", ")))));
    // The first handle that no object of the drawing uses. writeHeader raises the seed it writes
    // by as many handles as are given out from here.
    m_nextHandle = OdUInt64(m_db->handseed());
    (void)extra;
}

void DxfFileWriter::write()
{
    if (m_r12)
        checkR12();
    // The sections go out in a fixed order. R12 gets HEADER, TABLES, BLOCKS and ENTITIES only;
    // CLASSES, OBJECTS and the kept sections are for later versions.
    writeHeader();
    if (!m_r12) {
        section("CLASSES");
        const OdDxfGroupList& classes = m_db->dxfClassDefinitions();
        // Written from UTF-8 into the encoding of the new file, which need not be the one the
        // drawing was read in.
        for (int i = 0; i < classes.size(); ++i)
            m_writer->utf8(classes.code(i), classes.text(i));
        endSection();
    }
    writeTables();
    writeBlocks();
    writeEntities();
    if (!m_r12) {
        writeObjects();
        for (const OdDbDxfFileState::Section& s : m_db->dxfFileState().sections) {
            // Kept sections go to files of the family they came from.
            if (s.name == QLatin1String("ACDSDATA") && m_version < OdDb::kDHL_1021)
                continue;
            if (s.name == QLatin1String("THUMBNAILIMAGE") && m_version < OdDb::kDHL_1015)
                continue;
            m_writer->raw(0, "SECTION");
            m_writer->text(2, s.name);
            for (int i = 0; i < s.groups.size(); ++i)
                m_writer->utf8(s.groups.code(i), s.groups.text(i));
            endSection();
        }
    }
    m_writer->raw(0, "EOF");
    // The writer collects its output in a buffer, so without this call the end of the file would
    // still be in memory when the caller commits it.
    m_writer->flush();
    if (m_r12)
        reportR12Losses();
}

void DxfFileWriter::writeHeader()
{
    section("HEADER");
    m_writer->raw(9, "$ACADVER");
    // Comes from the version being written; the ACADVER among the drawing's own variables is
    // passed over in the loop below.
    m_writer->raw(1, odDxfVersionName(m_version));
    OdUInt64 seed = OdUInt64(m_db->handseed());
    if (m_r12) {
        // Fresh handles for the vertices of the polylines that R12 writes.
        auto blocks = open<OdDbSymbolTable>(m_db->getBlockTableId());
        // Counts the handles writeR12Polyline will use: one for each vertex and one for the
        // SEQEND, so a polyline of 4 vertices adds 5. The header is written before the entities,
        // so the sum must be known here, and the seed has to lie above each handle in the file.
        for (const OdDbObjectId& blockId : blocks->recordIds())
            if (auto block = open<OdDbBlockTableRecord>(blockId))
                for (const OdDbObjectId& id : block->entityIds())
                    if (auto pline = open<OdDbPolyline>(id))
                        seed += pline->numVerts() + 1;
    }
    bool codePageDone = false;
    const auto writeCodePage = [&] {
        m_writer->raw(9, "$DWGCODEPAGE");
        // From 2007 on the text is UTF-8 and the drawing's own entry is passed on as it is.
        // Earlier versions must name the page that the codec really encodes with, or readers would
        // decode the text wrongly.
        m_writer->text(3, m_version >= OdDb::kDHL_1021 && m_db->hasHeaderVar(OdString("DWGCODEPAGE"))
                              ? m_db->headerVar(OdString("DWGCODEPAGE"))->getString()
                              : m_codec.codePageName());
        codePageDone = true;
    };
    // Remembers whether HANDLING was written, so that it can be added at the end when the drawing
    // has no such variable.
    bool handling = false;
    for (const OdString& name : m_db->headerVarNames()) {
        if (name == QLatin1String("ACADVER"))
            continue;
        if (name == QLatin1String("DWGCODEPAGE")) {
            writeCodePage();
            continue;
        }
        const OdResBufPtr value = m_db->headerVar(name);
        if (name == QLatin1String("HANDSEED")) {
            m_writer->raw(9, "$HANDSEED");
            m_writer->handle(5, seed);
            continue;
        }
        // Set to 1 whatever the drawing says, since the file is written with handles.
        if (m_r12 && name == QLatin1String("HANDLING")) {
            m_writer->raw(9, "$HANDLING");
            m_writer->integer(70, 1);
            handling = true;
            continue;
        }
        // Names that drawing files cannot carry stay out.
        if (name.isEmpty() || name.contains(QLatin1Char(' ')))
            continue;
        if (m_r12) {
            // A variable with a group R12 has not stays out whole.
            bool holds = true;
            for (const OdResBuf* rb = value.get(); rb && holds; rb = rb->next().get()) {
                const int code = dxfHeaderCode(name, *rb);
                // A value without a code counts as no obstacle, because the writing loop below
                // passes over it anyway.
                holds = code < 0 || odDxfR12HasCode(code);
            }
            if (!holds) {
                m_droppedHeader << QStringLiteral("$") + QString(name);
                continue;
            }
        }
        // The name goes out with the first value that can be written. A variable whose values all
        // lack a code thus leaves no name without a value in the file.
        bool first = true;
        for (const OdResBuf* rb = value.get(); rb; rb = rb->next().get()) {
            const int code = dxfHeaderCode(name, *rb);
            if (code < 0)
                continue;
            if (first) {
                m_writer->text(9, OdString(QLatin1Char('$') + name));
                first = false;
            }
            std::visit(
                [&](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    // The inverse of dxfHeaderValue: a 3D point under code 10 becomes the groups
                    // 10, 20 and 30, a 2D point only 10 and 20.
                    if constexpr (std::is_same_v<V, OdGePoint3d>) {
                        m_writer->real(code, v.x);
                        m_writer->real(code + 10, v.y);
                        m_writer->real(code + 20, v.z);
                    } else if constexpr (std::is_same_v<V, OdGePoint2d>) {
                        m_writer->real(code, v.x);
                        m_writer->real(code + 10, v.y);
                    } else if constexpr (std::is_same_v<V, double>) {
                        m_writer->real(code, v);
                    } else if constexpr (std::is_same_v<V, bool>) {
                        m_writer->integer(code, v ? 1 : 0);
                    } else if constexpr (std::is_integral_v<V>) {
                        m_writer->integer(code, OdInt64(v));
                    } else if constexpr (std::is_same_v<V, OdString>) {
                        m_writer->text(code, v);
                    } else {
                        m_writer->raw(code, "");
                    }
                },
                rb->value());
        }
    }
    // A drawing need not have these variables among its own, but the file gets them regardless:
    // the code page for decoding, and the handle seed so that new objects get free handles.
    if (!codePageDone)
        writeCodePage();
    if (!m_db->hasHeaderVar(OdString("HANDSEED"))) {
        m_writer->raw(9, "$HANDSEED");
        m_writer->handle(5, seed);
    }
    if (m_r12 && !handling) {
        m_writer->raw(9, "$HANDLING");
        m_writer->integer(70, 1);
    }
    endSection();
}

void DxfFileWriter::writeTables()
{
    section("TABLES");
    for (const char* name : kDxfTableOrder) {
        // R12 has no block records; its blocks are known by their names in the BLOCKS section.
        if (m_r12 && std::string_view(name) == "BLOCK_RECORD")
            continue;
        auto table = open<OdDbSymbolTable>(m_db->getSymbolTableId(OdString(QLatin1String(name))));
        if (!table)
            continue;
        m_out->writeObject(table.get());
        for (const OdDbObjectId& id : table->recordIds()) {
            OdDbObjectPtr record;
            // Records that are left out, do not open or have no DXF name are passed over, while
            // the table around them is still written.
            if (!leftOut(id) && id.openObject(record) == eOk && !record->dxfName().isEmpty())
                m_out->writeObject(record.get());
        }
        m_writer->raw(0, "ENDTAB");
    }
    // Tables of other kinds, in the order of the file they came from.
    for (const OdDbObjectId& tableId : m_db->dxfFileState().tables) {
        auto table = open<OdDbSymbolTable>(tableId);
        // Skips the tables that the first loop has dealt with, so a table is not written twice;
        // BLOCK_RECORD counts as one of those for R12 too.
        if (!table || tableId.isErased()
            || std::find_if(std::begin(kDxfTableOrder), std::end(kDxfTableOrder), [&](const char* known) {
                   return table->getName() == QLatin1String(known);
               }) != std::end(kDxfTableOrder))
            continue;
        m_out->writeObject(table.get());
        for (const OdDbObjectId& id : table->recordIds()) {
            OdDbObjectPtr record;
            if (!leftOut(id) && id.openObject(record) == eOk && !record->dxfName().isEmpty())
                m_out->writeObject(record.get());
        }
        m_writer->raw(0, "ENDTAB");
    }
    endSection();
}

// Writes an entity with what belongs to it: attributes or vertices and the sequence end follow
// directly, as readEntity expects to find them. Entities that are left out or have no DXF name are
// skipped together with their children.
void DxfFileWriter::writeEntity(const OdDbObjectId& id)
{
    OdDbObjectPtr object;
    if (leftOut(id) || id.openObject(object) != eOk || object->dxfName().isEmpty())
        return;
    if (m_r12)
        if (const auto* pline = OdDbPolyline::cast(object.get())) {
            writeR12Polyline(pline);
            return;
        }
    m_out->writeObject(object.get());
    OdArray<OdDbObjectId> children;
    OdDbObjectId seqEnd;
    if (const auto* insert = OdDbBlockReference::cast(object.get())) {
        children = insert->attributeIds();
        seqEnd = insert->sequenceEndId();
        // An insert without attributes ends here unless it has a live sequence end, which is then
        // written even though the list is empty.
        if (children.isEmpty() && (!seqEnd.isValid() || seqEnd.isErased()))
            return;
    } else if (const auto* polyline = OdDb2dPolyline::cast(object.get())) {
        children = polyline->vertexIds();
        seqEnd = polyline->sequenceEndId();
    } else {
        return;
    }
    for (const OdDbObjectId& child : children) {
        OdDbObjectPtr c;
        if (child.openObject(c) == eOk)
            m_out->writeObject(c.get());
    }
    // Every sequence has its end (the structure check adds missing ones).
    OdDbObjectPtr end;
    if (seqEnd.openObject(end) == eOk)
        m_out->writeObject(end.get());
}

void DxfFileWriter::writeR12Polyline(const OdDbPolyline* pline)
{
    // R12 has no lightweight polylines: a polyline of vertices instead.
    OdDxfTagWriter& w = *m_writer;
    // The groups common to entities are fetched once and repeated for the polyline, each vertex
    // and the end, so that all of them agree on such things as the layer.
    OdDxfGroupList common;
    pline->dxfCommonGroups(common, m_version);
    const auto writeCommon = [&] {
        for (int i = 0; i < common.size(); ++i)
            w.utf8(common.code(i), common.text(i));
    };
    w.raw(0, "POLYLINE");
    // The polyline keeps its handle, so references to it stay good. The vertices and the end had
    // no handles of their own before and take fresh ones.
    w.handle(5, pline->getDbHandle());
    writeCommon();
    // Group 66 announces that vertices follow; a reader may otherwise take the polyline as
    // complete.
    w.integer(66, 1);
    // The first point serves only to carry the elevation in its third coordinate; x and y are
    // written as zero.
    w.real(10, 0.0);
    w.real(20, 0.0);
    w.real(30, pline->elevation());
    w.integer(70, pline->isClosed() ? 1 : 0);
    if (pline->hasConstantWidth()) {
        w.real(40, pline->constantWidth());
        w.real(41, pline->constantWidth());
    }
    for (const OdDbPolyline::Vertex& v : pline->vertices()) {
        w.raw(0, "VERTEX");
        w.handle(5, m_nextHandle++);
        writeCommon();
        w.real(10, v.point.x);
        w.real(20, v.point.y);
        w.real(30, pline->elevation());
        // Widths and bulge are written only when they are not zero, and a reader takes missing
        // ones as the default. A straight vertex without width has just its point and the flags.
        if (v.startWidth != 0.0 || v.endWidth != 0.0) {
            w.real(40, v.startWidth);
            w.real(41, v.endWidth);
        }
        if (v.bulge != 0.0)
            w.real(42, v.bulge);
        w.integer(70, 0);
    }
    w.raw(0, "SEQEND");
    w.handle(5, m_nextHandle++);
    writeCommon();
}

void DxfFileWriter::writeBlocks()
{
    section("BLOCKS");
    auto blocks = open<OdDbSymbolTable>(m_db->getBlockTableId());
    for (const OdDbObjectId& blockId : blocks->recordIds()) {
        auto block = open<OdDbBlockTableRecord>(blockId);
        // A layout block that R12 cannot hold is passed over with its begin and end; checkR12 has
        // already made sure that it holds no entities.
        if (!block || (m_r12 && !r12Block(block.get())) || leftOut(blockId))
            continue;
        OdDbObjectPtr begin;
        if (block->blockBeginId().openObject(begin) == eOk)
            m_out->writeObject(begin.get());
        // Model space and the paper space of the first layout have their
        // entities in the ENTITIES section.
        if (!block->isModelSpace() && !block->isPaperSpace()) {
            // The two main spaces are excluded by the test above, so a block that is a layout here
            // is a further paper space, and its entities are to be marked as lying in paper space.
            // The setting is taken back afterwards, so that the next block does not inherit it.
            m_out->setInPaperSpace(block->isLayout());
            for (const OdDbObjectId& id : block->entityIds())
                writeEntity(id);
            m_out->setInPaperSpace(false);
        }
        OdDbObjectPtr end;
        if (block->blockEndId().openObject(end) == eOk)
            m_out->writeObject(end.get());
    }
    endSection();
}

void DxfFileWriter::writeEntities()
{
    section("ENTITIES");
    // Model space comes first, then the first paper space. The filer is told which of the two it
    // is in, because both share this one section.
    for (const bool paper : {false, true}) {
        auto block = open<OdDbBlockTableRecord>(paper ? m_db->getPaperSpaceId() : m_db->getModelSpaceId());
        if (!block)
            continue;
        m_out->setInPaperSpace(paper);
        for (const OdDbObjectId& id : block->entityIds())
            writeEntity(id);
    }
    m_out->setInPaperSpace(false);
    endSection();
}

void DxfFileWriter::writeObjects()
{
    section("OBJECTS");
    const OdDbDxfFileState& state = m_db->dxfFileState();
    // The objects come from three sources that overlap, and the handles kept here ensure that each
    // is written once.
    QSet<OdUInt64> written;
    const auto writeOne = [&](const OdDbObjectId& id) {
        if (written.contains(OdUInt64(id.getHandle())) || leftOut(id))
            return;
        OdDbObjectPtr object;
        if (id.openObject(object) != eOk || object->dxfName().isEmpty())
            return;
        // Entities, tables and their records have sections of their own, and would be in the file
        // twice if they were written here.
        if (object->isKindOf(OdDbEntity::desc()) || object->isKindOf(OdDbSymbolTable::desc())
            || object->isKindOf(OdDbSymbolTableRecord::desc()))
            return;
        // Records of a table that the kit has no class for go with their
        // table; an object that only names a table as its owner (a damaged
        // or hand-made file) is not one of them and is written here.
        OdDbObjectPtr owner;
        if (object->ownerId().openObject(owner) == eOk && owner->isKindOf(OdDbSymbolTable::desc())) {
            const OdArray<OdDbObjectId> records = static_cast<OdDbSymbolTable*>(owner.get())->recordIds(true);
            if (std::find(records.begin(), records.end(), id) != records.end())
                return;
        }
        // Noted only once it is certain that the object is written here.
        written.insert(OdUInt64(id.getHandle()));
        m_out->writeObject(object.get());
    };
    // The root dictionary has to be first, since readObjects takes the first dictionary it meets
    // for the root. Then come the objects in the order of the file read, and last those that are
    // on neither list, such as objects made since.
    writeOne(state.namedObjects);
    for (const OdDbObjectId& id : state.objects)
        writeOne(id);
    for (const OdDbObjectId& id : m_db->objectIds())
        writeOne(id);
    endSection();
}
} // namespace

void OdDbDatabase::writeFile(OdStreamBuf* stream, OdDb::SaveType fileType, OdDb::DwgVersion version,
                             bool /*saveThumbnailImage*/, int dxfPrecision, const std::vector<OdDbObjectId>& leftOut)
{
    if (!stream)
        throw OdError(eNullPtr, OdString("No stream to write the drawing to"));
    // All checks on type, name and version stand before the first change to the database and the
    // first byte of output, so a refused call leaves both as they were.
    const OdString target = stream->fileName();
    if (fileType == OdDb::kDxb)
        throw OdError(eNotImplemented, OdString("DXB files are not written by this build; it writes DXF (file type 1)"));
    // The DWG type is accepted only for names ending in .dwt or .dws, and even then the content is
    // DXF text; for other names it is refused.
    if (fileType == OdDb::kDwg && !dxfIsTextFileName(target, ".dwt") && !dxfIsTextFileName(target, ".dws"))
        throw OdError(eNotImplemented, OdString("Binary DWG files are not written by this build; it writes drawings as "
                                                "ASCII DXF (file type 1, a \".dxf\" name)"));
    if (fileType != OdDb::kDwg && fileType != OdDb::kDxf)
        throw OdError(eInvalidInput, OdString("Unknown file type %1").arg(int(fileType)));
    // Holds for each file type, and for "plan.dwg.tmp" as well, because the name test looks
    // beneath the .tmp ending.
    if (dxfIsTextFileName(target, ".dwg"))
        throw OdError(eInvalidInput, OdString("DXF text is not written under the DWG name %1").arg(target));
    const std::vector<OdDb::DwgVersion>& writable = odDxfWrittenVersions();
    // Versions that can be read but not written, those between R12 and 2000, are refused here. A
    // caller can ask odDxfSaveVersionFor for the one to use instead.
    if (std::find(writable.begin(), writable.end(), version) == writable.end())
        throw OdError(eInvalidDwgVersion,
                      OdString("DXF version %1 is not written by this build; it writes R12 (%2), 2000 (%3), 2004, 2007, "
                               "2010, 2013 and 2018 (%4)")
                          .arg(int(version))
                          .arg(int(OdDb::kDHL_1009))
                          .arg(int(OdDb::kDHL_1015))
                          .arg(int(OdDb::kDHL_1032)));
    // Saving may thus add missing standard objects to the drawing itself, not just to the file;
    // the writer relies on finding tables, blocks and the root dictionary.
    odDxfEnsureStructure(this);
    // A precision out of range is brought to the nearest bound instead of being refused: 0 becomes
    // 1, and 20 becomes 16.
    DxfFileWriter writer(this, stream, version, std::clamp(dxfPrecision, 1, 16), leftOut);
    writer.write();
}

namespace {
// A stream over a QSaveFile: the bytes go to a temporary file beside the
// target, which commit() renames into place.
class DxfSaveFileStream : public OdStreamBuf
{
public:
    explicit DxfSaveFileStream(const QString& name) : m_file(name) {}
    bool open() { return m_file.open(QIODevice::WriteOnly); }
    QString errorString() const { return m_file.errorString(); }
    bool commit() { return m_file.commit(); }
    void cancel() { m_file.cancelWriting(); }

    OdString fileName() override { return m_file.fileName(); }
    OdUInt64 length() override { return OdUInt64(m_file.size()); }
    OdUInt64 tell() override { return OdUInt64(m_file.pos()); }
    OdUInt64 seek(OdInt64, OdDb::FilerSeekType) override
    {
        // The position cannot be changed, so code that wants to go back and patch earlier bytes
        // fails at once instead of spoiling the file.
        throw OdError(eNotApplicable, OdString("A drawing being saved is written from start to end"));
    }
    void getBytes(void*, OdUInt32) override
    {
        throw OdError(eNotApplicable, OdString("A drawing being saved is not read"));
    }
    void putBytes(const void* buffer, OdUInt32 count) override
    {
        // A short write, as on a full disk, counts as a failure too. The exception reaches
        // writeFile, which cancels the save.
        if (m_file.write(static_cast<const char*>(buffer), qint64(count)) != qint64(count))
            throw OdError(eFileWriteError, OdString("Can't write %1: %2").arg(m_file.fileName(), m_file.errorString()));
    }

private:
    // Discards its temporary file when it is destroyed without a commit, so a save that is given
    // up leaves the target as it was.
    QSaveFile m_file;
};
} // namespace

void OdDbDatabase::writeFile(const OdString& fileName, OdDb::SaveType fileType, OdDb::DwgVersion version,
                             bool saveThumbnailImage, int dxfPrecision, const std::vector<OdDbObjectId>& leftOut)
{
    if (fileName.isEmpty())
        throw OdError(eInvalidInput, OdString("No file name to save the drawing as"));
    // Caught here for a clear message, since opening a folder for writing would only bring the
    // system's own error.
    if (QFileInfo(fileName).isDir())
        throw OdError(eCantOpenFile, OdString("%1 is a folder").arg(fileName));
    // The stream lives on the stack and ends with this function, so nothing may keep a pointer to
    // it after writeFile returns.
    OdStaticRxObject<DxfSaveFileStream> stream(fileName);
    if (!stream.open())
        throw OdError(eCantOpenFile, OdString("Can't write %1: %2").arg(fileName, stream.errorString()));
    try {
        writeFile(&stream, fileType, version, saveThumbnailImage, dxfPrecision, leftOut);
    } catch (...) {
        // Whatever went wrong, the existing file of that name is kept: cancelling makes sure that
        // the part written so far cannot replace it. The exception then goes on unchanged.
        stream.cancel();
        throw;
    }
    // Data can still fail to reach the disk at this point, or the rename can fail, so a save
    // counts as done only when the commit has succeeded.
    if (!stream.commit())
        throw OdError(eFileWriteError, OdString("Can't save %1: %2").arg(fileName, stream.errorString()));
}

// Gives code outside this file the same choice of class that the loader makes. The type must be in
// upper case, and an unknown one gives an OdDbUnknownEntity instead of null, unlike with
// oddbNewEntityOfDxfType.
OdDbObjectPtr odDxfNewEntity(std::string_view type)
{
    return dxfNewEntity(type);
}

// The same for table records, with OdDbUnknownObject for tables of other kinds; the caller has to
// cast before it uses the result as a record.
OdDbObjectPtr odDxfNewRecord(std::string_view type)
{
    return dxfNewRecord(type);
}
