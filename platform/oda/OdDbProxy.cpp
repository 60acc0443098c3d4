/*
 * Carries objects through a read and a write as their drawing-file groups, with the few facts the
 * kit needs taken out of them. dxfInRaw copies the groups into m_groups and applies the common
 * properties of an entity to it; dxfOutRaw writes the list back with handle, owner and common
 * properties brought up to date. Both depend on the same position helpers, so that a group counted
 * as common on reading is also the one replaced on writing. The remaining code looks up a proxy's
 * class from its groups and keeps a solid's body in step with its text.
 */
#include "OdDbProxy.h"
#include "OdDbKeptModeler.h"
#include "OdDbDatabase.h"
#include "OdDbDxfFiler.h"
#include <algorithm>
#include <charconv>
#include <vector>

ODKIT_DEFINE_MEMBERS(OdDbUnknownEntity, OdDbEntity, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbUnknownObject, OdDbObject, nullptr)
namespace {
OdRxObjectPtr newProxyEntity() { return OdRxObjectImpl<OdDbProxyEntity>::createObject(); }
OdRxObjectPtr newProxyObject() { return OdRxObjectImpl<OdDbProxyObject>::createObject(); }
} // namespace
ODKIT_DEFINE_MEMBERS(OdDbProxyEntity, OdDbEntity, newProxyEntity)
ODKIT_DEFINE_MEMBERS(OdDbProxyObject, OdDbObject, newProxyObject)

namespace {
// A code listed here is left out when dxfOutRaw rewrites the common properties, so dxfCommonGroups
// has to supply it again or its value is lost.
bool rawIsCommonCode(int code)
{
    switch (code) {
    case 67:
    case 8:
    case 6:
    case 62:
    case 370:
    case 48:
    case 60:
    case 420:
    case 440: return true;
    default: return false;
    }
}

// The subclass markers of the kinds kept as groups whose own groups use
// no code of a common property: files put the common properties after
// them too, and they count there.
bool rawOwnMarker(const OdString& type, std::string_view marker)
{
    // 3DSOLID has a row for each of its two markers, so a 62 after either counts. After a marker
    // not paired with the type here, a 62 stays the kind's own data.
    static const struct
    {
        const char* type;
        const char* marker;
    } known[] = {
        {"SOLID", "AcDbTrace"},         {"TRACE", "AcDbTrace"},          {"3DFACE", "AcDbFace"},
        {"SHAPE", "AcDbShape"},         {"3DSOLID", "AcDbModelerGeometry"}, {"3DSOLID", "AcDb3dSolid"},
        {"BODY", "AcDbModelerGeometry"}, {"REGION", "AcDbModelerGeometry"}, {"IMAGE", "AcDbRasterImage"},
        {"OLE2FRAME", "AcDbOle2Frame"}, {"ACAD_PROXY_ENTITY", "AcDbProxyEntity"},
    };
    for (const auto& k : known)
        if (marker == k.marker && type == QLatin1String(k.type))
            return true;
    return false;
}

// For each group of an entity's list: whether a common property's code
// there is the common property (before any subclass marker, after
// "AcDbEntity" or after the kind's own markers; not inside application
// groups, embedded objects or extended data).
std::vector<bool> rawCommonPlaces(const OdString& type, const OdDxfGroupList& groups)
{
    std::vector<bool> places(size_t(groups.size()), false);
    bool counts = true;
    bool inApp = false;
    for (int i = 0; i < groups.size(); ++i) {
        const int code = groups.code(i);
        if (code >= 1000 || code == 101)
            break;
        if (code == 102) {
            // A text starting with a brace opens an application group; any other 102 closes it.
            inApp = !groups.text(i).empty() && groups.text(i).front() == '{';
            continue;
        }
        if (inApp)
            continue;
        if (code == 100) {
            counts = groups.text(i) == "AcDbEntity" || rawOwnMarker(type, groups.text(i));
            continue;
        }
        places[size_t(i)] = counts && rawIsCommonCode(code);
    }
    return places;
}

// Reads a hexadecimal number between optional spaces: " 2A " gives 42. ok is false for empty text,
// a value past 64 bits or trailing characters; "2AZ" still returns 42, so callers must test ok
// too.
OdUInt64 rawHexOf(std::string_view text, bool& ok)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    OdUInt64 value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    ok = !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
    return value;
}

// The handle group (5) and the owner group (the first 330 before
// any marker, outside application groups) of a raw list; -1 when absent.
void rawLocate(const OdDxfGroupList& groups, int& handle, int& owner)
{
    handle = owner = -1;
    bool inApp = false;
    for (int i = 0; i < groups.size(); ++i) {
        const int c = groups.code(i);
        if (c == 100 || c >= 1000)
            return;
        if (c == 102) {
            inApp = !groups.text(i).empty() && groups.text(i).front() == '{';
            continue;
        }
        // A 330 inside an application group refers to something other than the owner, such as a
        // reactor.
        if (inApp)
            continue;
        // (Only dimension styles take their handle in 105, and they are
        // never kept as groups.)
        if (c == 5 && handle < 0)
            handle = i;
        else if (c == 330 && owner < 0)
            owner = i;
    }
}

// Reading stops at the first character that is no digit, so "  512 " gives 512; text without a
// leading number, or one out of range, gives 0.
OdInt64 rawInteger(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    OdInt64 v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}
} // namespace

// m_dxfName must be set before this runs, since it decides which markers count. The properties are
// read from the finished copy, so places and m_groups share their indices.
void OdDbDxfRawGroups::dxfInRaw(OdDbDxfInFiler* filer, OdDbObject* self)
{
    m_self = self;
    m_groups.clear();
    for (int i = 0; i < filer->groupCount(); ++i) {
        const int code = filer->group(i).code;
        if (code == 999)
            continue;
        m_groups.append(code, filer->codec().toUtf8(filer->groupText(i)));
    }
    filer->skipRest();
    // An entity's common properties, for reading them.
    auto* entity = dynamic_cast<OdDbEntity*>(self);
    if (!entity)
        return;
    // As with the kit's own classes (odDxfCommonLastWins).
    const std::vector<bool> places = rawCommonPlaces(m_dxfName, m_groups);
    const bool lastWins = odDxfCommonLastWins(m_dxfName);
    bool inEntity = true;
    OdUInt32 read = 0;
    for (int i = 0; i < m_groups.size(); ++i) {
        if (m_groups.code(i) == 100)
            inEntity = m_groups.text(i) == "AcDbEntity";
        if (!places[size_t(i)])
            continue;
        const OdUInt32 bit = odDxfCommonBit(m_groups.code(i));
        // With 62 = 1 under "AcDbEntity" and 62 = 3 after "AcDbTrace", the colour stays 1, or
        // becomes 3 when lastWins is set. If no earlier value was read, the later one is taken
        // either way.
        if (!inEntity && !lastWins && (read & bit))
            continue;
        read |= bit;
        entity->dxfCommonFromText(m_groups.code(i), m_groups.text(i), m_groups.string(i));
    }
}

// First chooses the list to write, the kept one or a patched copy with fresh common properties,
// then writes it while correcting handle and owner. m_groups itself is not changed.
void OdDbDxfRawGroups::dxfOutRaw(OdDbDxfOutFiler* filer) const
{
    // The cast finds the object when the groups were set without a read and m_self is still null.
    const OdDbObject* self = m_self ? m_self : dynamic_cast<const OdDbObject*>(this);
    OdDxfGroupList patched;
    const OdDxfGroupList* groups = &m_groups;
    const auto* entity = dynamic_cast<const OdDbEntity*>(self);
    std::vector<bool> places;
    bool tidy = false;
    if (entity) {
        // Common properties given twice, or after the kind's own marker,
        // go out once, in the "AcDbEntity" groups.
        places = rawCommonPlaces(m_dxfName, m_groups);
        bool inEntity = true;
        std::vector<int> seen;
        for (int i = 0; i < m_groups.size() && !tidy; ++i) {
            if (m_groups.code(i) == 100)
                inEntity = m_groups.text(i) == "AcDbEntity";
            if (!places[size_t(i)])
                continue;
            tidy = !inEntity || std::find(seen.begin(), seen.end(), m_groups.code(i)) != seen.end();
            seen.push_back(m_groups.code(i));
        }
    }
    if (entity && (entity->dxfCommonChanged() || tidy)) {
        // The common properties go in again where they were.
        int section = m_groups.find(100);
        while (section >= 0 && m_groups.text(section) != "AcDbEntity")
            section = m_groups.find(100, section + 1);
        int handle = -1, owner = -1;
        rawLocate(m_groups, handle, owner);
        // Without an "AcDbEntity" marker the properties go after the handle or owner, whichever is
        // later; with both at -1 this gives 0, the front of the list.
        const int from = section >= 0 ? section + 1 : std::max(handle, owner) + 1;
        for (int i = 0; i < m_groups.size(); ++i) {
            // Comes before the test of places, because the group at this index may itself be a
            // common one that is skipped.
            if (i == from) {
                OdDxfGroupList common;
                entity->dxfCommonGroups(common, filer->dwgVersion());
                patched.append(common);
            }
            if (places[size_t(i)])
                continue;
            patched.append(m_groups.code(i), m_groups.text(i));
        }
        // The loop does not reach from when the marker, handle or owner is the last group.
        if (from >= m_groups.size()) {
            OdDxfGroupList common;
            entity->dxfCommonGroups(common, filer->dwgVersion());
            patched.append(common);
        }
        groups = &patched;
    }
    int handleIndex = -1, ownerIndex = -1;
    // Located in the chosen list, because patching moves the indices.
    rawLocate(*groups, handleIndex, ownerIndex);
    OdDxfTagWriter& w = filer->writer();
    const OdUInt64 handle = self ? OdUInt64(self->getDbHandle()) : 0;
    const OdUInt64 owner = self ? OdUInt64(self->ownerId().getHandle()) : 0;
    if (handleIndex < 0 && handle != 0)
        w.handle(5, handle);
    // An owner and, in a paper space, the paper-space flag where the
    // groups have none: else the next read puts the object elsewhere.
    int ownerAt = -1;
    if (ownerIndex < 0 && owner != 0 && !filer->isR12()) {
        // After the handle and the application groups that follow it.
        ownerAt = handleIndex + 1;
        // With 5 at index 0, an opening 102 at 1, a 330 at 2 and the closing 102 at 3, ownerAt
        // goes from 1 to 4. An unclosed group ends the search and the owner goes in front of it.
        while (ownerAt < groups->size() && groups->code(ownerAt) == 102 && groups->text(ownerAt).substr(0, 1) == "{") {
            const int close = groups->find(102, ownerAt + 1);
            if (close < 0)
                break;
            ownerAt = close + 1;
        }
    }
    const bool paperFlag = entity && filer->inPaperSpace() && !entity->isInPaperSpaceFlag() && groups->find(67) < 0;
    if (ownerAt < 0 && paperFlag)
        w.integer(67, 1);
    // Runs one step past the last group, because ownerAt can equal the size.
    for (int i = 0; i <= groups->size(); ++i) {
        if (i == ownerAt) {
            w.handle(330, owner);
            if (paperFlag)
                w.integer(67, 1);
        }
        if (i == groups->size())
            break;
        const int code = groups->code(i);
        const std::string_view text = groups->text(i);
        bool ok = false;
        // Numbers are compared, not text, so an unchanged handle keeps its spelling, leading zeros
        // included.
        if (i == handleIndex && (rawHexOf(text, ok) != handle || !ok)) {
            w.handle(code, handle);
            continue;
        }
        if (i == ownerIndex && (rawHexOf(text, ok) != owner || !ok)) {
            w.handle(code, owner);
            continue;
        }
        w.utf8(code, text);
    }
}

// --- proxies ----------------------------------------------------------------------

OdInt32 OdDbProxyData::applicationClassId() const
{
    const OdDxfGroupList& groups = proxyGroups();
    const int at = groups.find(91);
    return at < 0 ? 0 : OdInt32(rawInteger(groups.text(at)));
}

namespace {
// A group 0 starts each class and advances index from -1, so class 502 is the third one, index 2.
// A null database, a number below 500 or one past the end of the list gives an empty string.
OdString proxyClassGroup(const OdDbDatabase* db, OdInt32 classId, int code)
{
    if (!db || classId < 500)
        return OdString();
    const OdDxfGroupList& classes = db->dxfClassDefinitions();
    int index = -1;
    for (int i = 0; i < classes.size(); ++i) {
        if (classes.code(i) == 0)
            ++index;
        else if (index == classId - 500 && classes.code(i) == code)
            return classes.string(i);
    }
    return OdString();
}
} // namespace

OdString OdDbProxyData::originalDxfName(const OdDbDatabase* db) const
{
    return proxyClassGroup(db, applicationClassId(), 1);
}

OdString OdDbProxyData::originalClassName(const OdDbDatabase* db) const
{
    return proxyClassGroup(db, applicationClassId(), 2);
}

// --- solids kept as groups ---------------------------------------------------------

bool odDxfModelerGroupRange(const OdDxfGroupList& groups, int& from, int& to)
{
    int marker = groups.find(100);
    while (marker >= 0 && groups.text(marker) != "AcDbModelerGeometry")
        marker = groups.find(100, marker + 1);
    if (marker < 0)
        return false;
    from = marker + 1;
    to = from;
    // The body is the unbroken run of these codes: with the marker at 4 and 70, 1, 3, 100 at 5 to
    // 8, from is 5 and to is 8. The range may be empty and the answer is still true.
    while (to < groups.size() && (groups.code(to) == 70 || groups.code(to) == 1 || groups.code(to) == 3))
        ++to;
    return true;
}

void odDxfReplaceModelerGroups(OdDxfGroupList& groups, const OdModelerGeometry* body)
{
    OdDxfGroupList bodyList;
    OdDbModelerEntity::bodyGroups(body, bodyList);
    int from = 0, to = 0;
    if (!odDxfModelerGroupRange(groups, from, to)) {
        // Without the subclass the body goes at the end, under its marker.
        groups.append(100, "AcDbModelerGeometry");
        groups.append(bodyList);
        return;
    }
    groups.remove(from, to - from);
    // Inserting backwards at one fixed index leaves the groups in their right order.
    for (int i = bodyList.size(); i-- > 0;)
        groups.insert(from, bodyList.code(i), bodyList.text(i));
}

bool OdDbKeptSolid::modelerGroups(int& from, int& to) const { return odDxfModelerGroupRange(m_groups, from, to); }

// The body is built from m_groups, so dxfInRaw has to run first. Without the marker m_body is
// cleared.
void OdDbKeptSolid::dxfInFields(OdDbDxfInFiler* filer)
{
    dxfInRaw(filer, this);
    int from = 0, to = 0;
    m_body = modelerGroups(from, to) ? bodyFromText(bodyText(m_groups, from, to)) : OdModelerGeometryPtr();
}

// dxfOutRaw writes from the groups and does not look at m_body, so a changed body has to be put
// into them here.
void OdDbKeptSolid::bodyChanged() { odDxfReplaceModelerGroups(m_groups, m_body.get()); }
