#pragma once
// Filers between drawing objects and the groups of an ASCII drawing file.
//
// Reading: the file reader gathers the groups of one object (those after
// its "0 TYPE" group) and hands them to the object's dxfInFields, which
// takes them one by one with nextItem() and the rd… functions. nextItem()
// deals with what every object has: the handle, the application groups
// ("102 {…"), the owner, subclass markers, the common properties of
// entities, and the extended data; whatever the class leaves (keep(), or
// any group of a subclass it does not know) is kept with its place and
// written back there.
//
// Writing: dxfOutFields writes the class's typed fields with the wr…
// functions and its subclass markers with wrSubclassMarker; the kept groups
// go back after the typed field they followed.
#include "OdDbObject.h"
#include "OdDxfCodec.h"
#include "OdDxfGroups.h"
#include "OdGe.h"
#include <QByteArray>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class OdDbEntity;

// How readers take an entity's common properties (layer, colour, line
// type, ...) that a file gives again after the entity's own subclass
// marker. For the entities that R12 already had (lines, circles, texts,
// inserts, faces, polylines, dimensions, ...) every group counts in file
// order, the last value wins; for the others a value in the "AcDbEntity"
// groups wins, and one after the marker counts only where those groups
// have none (the first such).
bool odDxfCommonLastWins(const OdString& dxfName);
// The bit of a common property's code in a mask of those read; 0 for
// other codes.
OdUInt32 odDxfCommonBit(int code);

// One group as the reader holds it, its value checked for its code's kind.
struct OdDxfInGroup
{
    OdInt16 code;
    OdUInt8 kind;
    OdUInt32 line;
    OdUInt32 offset;
    OdUInt32 size;
    double real;
    OdInt64 integer;
    OdUInt64 handle;
};

class OdDbDxfInFiler
{
public:
    OdDbDxfInFiler(OdDbDatabase* database, const OdString& fileName, OdDb::DwgVersion version,
                   const OdDxfTextCodec& codec);

    OdDbDatabase* database() const { return m_database; }
    OdDb::DwgVersion dwgVersion() const { return m_version; }
    void setDwgVersion(OdDb::DwgVersion version) { m_version = version; }
    const OdDxfTextCodec& codec() const { return m_codec; }
    const OdString& fileName() const { return m_fileName; }

    // --- filled by the file reader: the groups of one object ---------------------
    void clearGroups();
    void addGroup(const OdDxfTagReader& reader);
    int groupCount() const { return int(m_groups.size()); }
    const OdDxfInGroup& group(int index) const { return m_groups[size_t(index)]; }
    std::string_view groupText(int index) const;
    // The object's handle group (5, or 105 for dimension styles) and owner
    // group (the first 330 before any subclass marker and outside the
    // application groups); -1 when absent.
    int handleIndex() const { return m_handleIndex; }
    int ownerIndex() const { return m_ownerIndex; }
    // Finds them (the handle's group code: 105 for dimension styles, else
    // 5) once the groups are in; a handle that is no hexadecimal number
    // throws OdError(eInvalidResBuf).
    void locateHandleAndOwner(int handleCode = 5);
    // Reads the object's groups into it (OdDbObject::dxfInFields).
    void readObject(OdDbObject* object);

    // --- for dxfInFields ----------------------------------------------------------
    // The next group for the class; false once the object's groups are done.
    bool nextItem();
    int code() const { return m_current->code; }
    OdUInt32 line() const { return m_current->line; }
    // The code of the group after the current one that the class would get
    // next, without moving; -1 at the end (or where extended data begins).
    int peekCode() const;
    // Whether the current group lies after the marker of that name (the
    // last marker read).
    bool inSubclass(const char* marker) const { return m_marker == marker; }
    // The number of known subclass markers read so far.
    int subclassCount() const { return m_subclass; }
    bool readWithoutMarkers() const { return !m_sawMarker; }

    // Whether the current group holds text where its code holds a handle:
    // a name (some writers name a record instead of giving its handle) or
    // nothing. rdHandle and rdObjectId refuse it; a class that can take
    // the name reads it with rdString, or keeps the group.
    bool isName() const;

    // The current group's value; each call is one typed field.
    bool rdBool();
    OdInt8 rdInt8() { return OdInt8(rdInt64()); }
    OdInt16 rdInt16() { return OdInt16(rdInt64()); }
    OdInt32 rdInt32() { return OdInt32(rdInt64()); }
    OdInt64 rdInt64();
    double rdDouble();
    OdString rdString();
    // Names met often (layers, line types, styles) share one copy.
    const OdString& rdName();
    OdDbHandle rdHandle();
    // The id of the handle in the database, reserved when no object has it
    // yet; null for handle 0.
    OdDbObjectId rdObjectId();
    QByteArray rdBinaryChunk();
    // A point: this group the x, the next groups of code + 10 and code + 20
    // (when they follow) y and z.
    OdGePoint3d rdPoint3d();
    OdGePoint2d rdPoint2d();
    OdGeVector3d rdVector3d();
    // The current group's value text in UTF-8, escapes as they are.
    std::string rdRawUtf8();

    // Keeps the current group in its place. An entity's common property
    // (layer, colour, line type, ...) that stands after the entity's own
    // subclass marker is read as one instead: files put them there too,
    // and the last value read is the one that counts.
    void keep();
    // Marks every group as read (a class that takes them all itself).
    void skipRest() { m_pos = groupCount(); }
    // A place in the object's groups to come back to (within one subclass):
    // rewind() drops what was kept since and the class reads those groups
    // again, to keep them as they are when they make no sense to it.
    struct Mark
    {
        int pos;
        int kept;
        int xdata;
        int appData;
        int field;
        int subclass;
        std::string_view marker;
        bool sawMarker;
        bool unknownSubclass;
        bool entitySection;
        bool inXData;
    };
    Mark mark() const;
    void rewind(const Mark& mark);

    [[noreturn]] void fail(OdResult code, const QString& message) const;

private:
    friend class OdDbEntity;
    OdDbDxfKept& kept();
    void keepGroup(int index);
    void collectAppData();
    void countField() { ++m_field; }

    OdDbDatabase* m_database;
    OdString m_fileName;
    OdDb::DwgVersion m_version;
    const OdDxfTextCodec& m_codec;
    std::vector<OdDxfInGroup> m_groups;
    std::string m_text;
    int m_handleIndex = -1;
    int m_ownerIndex = -1;

    // The object being read.
    OdDbObject* m_object = nullptr;
    OdDbEntity* m_entity = nullptr;
    const char* const* m_markers = nullptr;
    OdDbDxfKept* m_kept = nullptr;
    int m_pos = -1;
    const OdDxfInGroup* m_current = nullptr;
    std::string_view m_marker;
    int m_subclass = 0;
    int m_field = 0;
    bool m_sawMarker = false;
    bool m_unknownSubclass = false;
    bool m_entitySection = false;
    bool m_xdata = false;
    bool m_commonLastWins = true;
    OdUInt32 m_commonRead = 0; // odDxfCommonBit of the common properties read

    std::unordered_map<std::string, OdString> m_names;
    std::string m_lastNameKey;
    const OdString* m_lastName = nullptr;
};

class OdDbDxfOutFiler
{
public:
    OdDbDxfOutFiler(OdDxfTagWriter& writer, OdDbDatabase* database, OdDb::DwgVersion version);

    OdDbDatabase* database() const { return m_database; }
    OdDb::DwgVersion dwgVersion() const { return m_version; }
    // R12 files have no subclass markers, owners or application groups.
    bool isR12() const { return m_version <= OdDb::kDHL_1009; }
    OdDxfTagWriter& writer() { return m_writer; }
    // Whether the entities written now lie in a paper space (group 67).
    bool inPaperSpace() const { return m_paperSpace; }
    void setInPaperSpace(bool paperSpace) { m_paperSpace = paperSpace; }
    // A block's name as the file names it: R12 files call the model and
    // paper space blocks "$MODEL_SPACE" and "$PAPER_SPACE".
    OdString blockNameInFile(const OdString& name) const;
    // Whether the file leaves the object out (OdDbDatabase::writeFile's
    // leftOut, with what those objects own); a table counts only the
    // records that are written.
    bool isLeftOut(const OdDbObjectId& id) const { return m_leftOut && m_leftOut(id); }
    void setLeftOut(std::function<bool(const OdDbObjectId&)> leftOut) { m_leftOut = std::move(leftOut); }

    // Writes the object: "0 TYPE", its handle, application groups, owner,
    // typed fields (dxfOutFields), kept groups and extended data.
    void writeObject(const OdDbObject* object);

    void wrSubclassMarker(const char* name);
    void wrString(int code, const OdString& value);
    void wrBool(int code, bool value) { wrInt64(code, value ? 1 : 0); }
    void wrInt8(int code, OdInt8 value) { wrInt64(code, value); }
    void wrInt16(int code, OdInt16 value) { wrInt64(code, value); }
    void wrInt32(int code, OdInt32 value) { wrInt64(code, value); }
    void wrInt64(int code, OdInt64 value);
    void wrDouble(int code, double value);
    void wrHandle(int code, const OdDbHandle& value);
    void wrObjectId(int code, const OdDbObjectId& id) { wrHandle(code, id.getHandle()); }
    void wrPoint3d(int code, const OdGePoint3d& p);
    void wrPoint2d(int code, const OdGePoint2d& p);
    void wrVector3d(int code, const OdGeVector3d& v) { wrPoint3d(code, OdGePoint3d(v.x, v.y, v.z)); }
    void wrBinaryChunk(int code, const QByteArray& hexDigits);
    // A value kept as UTF-8 text.
    void wrRawUtf8(int code, std::string_view text);

private:
    void fieldDone();
    void flushKept(bool all);
    void writeKept(int index);

    OdDxfTagWriter& m_writer;
    OdDbDatabase* m_database;
    OdDb::DwgVersion m_version;
    const OdDbDxfKept* m_kept = nullptr;
    int m_next = 0;
    int m_subclass = 0;
    int m_field = 0;
    bool m_paperSpace = false;
    std::function<bool(const OdDbObjectId&)> m_leftOut;
};

// A new, empty object of the file's type, as the reader makes it: an
// entity ("LINE", "INSERT", … and any other type as an unknown entity kept
// whole) or a table record ("LAYER", "LTYPE", …).
OdDbObjectPtr odDxfNewEntity(std::string_view type);
OdDbObjectPtr odDxfNewRecord(std::string_view type);
