// The dimension's overrides kept in its "DSTYLE" extended data, and its kind.
#include "OdDbDimensionVars.h"
#include "OdDbDxfFiler.h"
#include "OdDxfCodec.h"
#include "OdError.h"
#include "OdStreamBuf.h"
#include <QByteArray>
#include <QString>
#include <vector>

// Defined beside the dimension's picture, which reads the variables the
// same way: the value in effect as text (a record's name for a handle
// code when `recordName`).
OdString odDbDimensionVariableText(const OdDbDimension& dimension, int code, bool recordName);

namespace {
namespace dimvars {
// Indexed by the integer value of OdDbDimensionKind, so the order must follow that enum. The first
// seven also match the low three bits of the dimension type; the last two have no type number of
// their own.
const char* const kKindMarkers[] = {
    "AcDbRotatedDimension",      "AcDbAlignedDimension", "AcDb2LineAngularDimension",
    "AcDbDiametricDimension",    "AcDbRadialDimension",  "AcDb3PointAngularDimension",
    "AcDbOrdinateDimension",     "AcDbArcDimension",     "AcDbRadialDimensionLarge",
};

// A null buffer gives false, so callers can test the node past the end of a chain without a check
// of their own.
bool isText(const OdResBuf* rb, int code, const char* text)
{
    return rb && rb->restype() == code && QString(rb->getString()).compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

// Used for the error text of rejected values. Codes without a case get a name built from the
// number, so 40 gives "DIM40".
OdString variableName(int code)
{
    switch (code) {
    case OdDbDimVars::kDimaunit: return OdString("DIMAUNIT");
    case OdDbDimVars::kDimlunit: return OdString("DIMLUNIT");
    case OdDbDimVars::kDimdsep: return OdString("DIMDSEP");
    default: return OdString(QStringLiteral("DIM%1").arg(code));
    }
}

// An override wins; otherwise the value in effect is parsed from its text, and text that is not a
// number gives 0.0.
double real(const OdDbDimension& d, int code)
{
    if (OdResBufPtr value = OdDbDimVars::override(d, code))
        return value->getDouble();
    bool ok = false;
    const double v = QString(odDbDimensionVariableText(d, code, false)).toDouble(&ok);
    return ok ? v : 0.0;
}

int integer(const OdDbDimension& d, int code)
{
    // An override stored as a real is cut toward zero, so 2.9 reads as 2.
    if (OdResBufPtr value = OdDbDimVars::override(d, code))
        return value->restype() == 1070 ? value->getInt16() : int(value->getDouble());
    bool ok = false;
    const double v = QString(odDbDimensionVariableText(d, code, false)).toDouble(&ok);
    return ok ? int(v) : 0;
}

OdDbObjectId block(const OdDbDimension& d, int code)
{
    OdDbDatabase* db = d.database();
    // The override holds a handle as hexadecimal text: "1F" is handle 31. The "0" that setBlock
    // writes for a null id comes back here as a null id, without falling through to the name
    // lookup below.
    if (OdResBufPtr value = OdDbDimVars::override(d, code)) {
        bool ok = false;
        const OdUInt64 handle = QString(value->getString()).toULongLong(&ok, 16);
        if (!ok || handle == 0 || !db)
            return OdDbObjectId();
        return db->getOdDbObjectId(OdDbHandle(handle));
    }
    // Without an override the arrow is known by its block name, which must be looked up in the
    // block table.
    const OdString name = odDbDimensionVariableText(d, code, true);
    OdDbObjectPtr table;
    if (!db || name.isEmpty() || db->getBlockTableId().openObject(table) != eOk)
        return OdDbObjectId();
    const auto* blocks = OdDbSymbolTable::cast(table.get());
    return blocks ? blocks->getAt(name) : OdDbObjectId();
}

void setBlock(OdDbDimension& d, int code, const OdDbObjectId& id)
{
    // The null handle ("0") stands for the closed filled arrow.
    OdDbDimVars::setOverride(d, code,
                             OdResBuf::newRb(1005, id.isNull() ? OdString("0") : id.getHandle().ascii()));
}
} // namespace dimvars
} // namespace

OdDbDimensionKind odDbDimensionKind(const OdDbDimension& dimension)
{
    const OdArray<OdString>& markers = dimension.kindMarkers();
    // These two go first because their type numbers, 5 and 4, are shared with the three-point
    // angular and radial kinds. Neither the seven-kind loop nor the type bits below could tell
    // them apart.
    for (const OdDbDimensionKind special : {OdDbDimensionKind::kArc, OdDbDimensionKind::kRadialLarge})
        if (markers.contains(OdString(QLatin1String(dimvars::kKindMarkers[int(special)]))))
            return special;
    // Searched from the last marker back, since a more specific class follows its base. A rotated
    // dimension carries the aligned marker and then the rotated one, and must come out as rotated.
    for (int i = int(markers.size()) - 1; i >= 0; --i)
        for (int kind = 0; kind < 7; ++kind)
            if (QString(markers[i]).compare(QLatin1String(dimvars::kKindMarkers[kind]), Qt::CaseInsensitive) == 0)
                return OdDbDimensionKind(kind);
    // With no known marker the low three bits decide: 33 & 7 is 1, aligned. The value 7 names no
    // kind and falls back to rotated.
    const int type = dimension.dimensionType() & 0x07;
    return type < 7 ? OdDbDimensionKind(type) : OdDbDimensionKind::kRotated;
}

OdSmartPtr<OdDbDimension> odDbNewDimension(OdDbDimensionKind kind)
{
    // The groups a file gives the kind, read as the file reader would.
    static const int kTypes[] = {0, 1, 2, 3, 4, 5, 6, 5, 4};
    // Group codes and values alternate, one to a line, so the empty line after "2" is an empty
    // value and has to stay.
    QByteArray groups = "100\nAcDbEntity\n8\n0\n100\nAcDbDimension\n2\n\n70\n";
    groups += QByteArray::number(kTypes[int(kind)] | 32) + "\n";
    // The base marker must come before the rotated one, as odDbDimensionKind takes the last marker
    // it knows.
    if (kind == OdDbDimensionKind::kRotated)
        groups += "100\nAcDbAlignedDimension\n";
    groups += "100\n" + QByteArray(dimvars::kKindMarkers[int(kind)]) + "\n";
    auto dimension = OdRxObjectImpl<OdDbDimension>::createObject();
    auto stream = OdFlatMemStream::createNew(groups);
    OdDxfTagReader reader(stream.get(), OdString("dimension"));
    OdDxfTextCodec codec;
    OdDbDxfInFiler filer(nullptr, OdString("dimension"), OdDb::kDHL_CURRENT, codec);
    // All groups are handed to the filer before the object reads itself from it.
    while (reader.next())
        filer.addGroup(reader);
    filer.readObject(dimension.get());
    return dimension;
}

namespace OdDbDimVars {
// Walks the chain "DSTYLE", "{", code, value, code, value, "}" and returns the value node, not the
// code. With 1070/40 followed by 1040/2.5, asking for 40 gives the 1040 node. The result is null
// when the list or the code is absent.
OdResBufPtr override(const OdDbObject& object, int code)
{
    OdResBufPtr rb = object.xData(OdString("ACAD"));
    while (rb && !dimvars::isText(rb.get(), 1000, "DSTYLE"))
        rb = rb->next();
    if (!rb)
        return OdResBufPtr();
    rb = rb->next();
    // The opening brace is optional here, so a list written without braces is still read.
    if (dimvars::isText(rb.get(), 1002, "{"))
        rb = rb->next();
    // Steps by whole pairs, so an integer value equal to the wanted code is not taken for a code.
    // The closing brace, being type 1002, ends the loop.
    for (; rb && rb->restype() == 1070 && rb->next(); rb = rb->next()->next())
        if (rb->getInt16() == code)
            return rb->next();
    return OdResBufPtr();
}

// Gives the value as text. Arrow codes yield a block name, empty when the id is null or the record
// does not open.
OdString effective(const OdDbDimension& dimension, int code)
{
    if (code == kDimblk || code == kDimblk1 || code == kDimblk2) {
        const OdDbObjectId id = dimvars::block(dimension, code);
        OdDbObjectPtr record;
        if (id.isNull() || id.openObject(record) != eOk)
            return OdString();
        const auto* named = OdDbSymbolTableRecord::cast(record.get());
        return named ? named->getName() : OdString();
    }
    // Seventeen significant digits let a double be read back from the text unchanged.
    if (OdResBufPtr value = override(dimension, code))
        return value->restype() == 1070 ? OdString(QString::number(value->getInt16()))
                                        : OdString(QString::number(value->getDouble(), 'g', 17));
    return odDbDimensionVariableText(dimension, code, false);
}

// Rebuilds the whole list with the one pair replaced or added, then stores it back, keeping the
// other entries in order. The value must not be null, and its node is linked into the new chain,
// so pass a fresh one for each call.
void setOverride(OdDbObject& object, int code, const OdResBufPtr& value)
{
    // The application's data as a list, the DSTYLE part found or added.
    std::vector<OdResBufPtr> items;
    // The nodes are new ones, so the relinking at the end leaves the chain being read here alone.
    for (OdResBufPtr rb = object.xData(OdString("ACAD")); rb; rb = rb->next()) {
        items.push_back(OdResBuf::newRb(rb->restype()));
        items.back()->setValue(rb->value());
    }
    // Extended data has to open with the application name.
    if (items.empty())
        items.push_back(OdResBuf::newRb(1001, OdString("ACAD")));
    size_t at = 0;
    while (at < items.size() && !dimvars::isText(items[at].get(), 1000, "DSTYLE"))
        ++at;
    if (at == items.size()) {
        items.push_back(OdResBuf::newRb(1000, OdString("DSTYLE")));
        items.push_back(OdResBuf::newRb(1002, OdString("{")));
        items.push_back(OdResBuf::newRb(1002, OdString("}")));
    } else if (at + 1 >= items.size() || !dimvars::isText(items[at + 1].get(), 1002, "{")) {
        // A list without braces gets them. In 1001, 1000, 1070, 1040 the opening brace goes in at
        // 2, the scan moves from 3 to 5 past the one pair, and the closing brace lands at 5.
        items.insert(items.begin() + long(at + 1), OdResBuf::newRb(1002, OdString("{")));
        size_t end = at + 2;
        while (end + 1 < items.size() && items[end]->restype() == 1070)
            end += 2;
        items.insert(items.begin() + long(end), OdResBuf::newRb(1002, OdString("}")));
    }
    // In every case the name is now at `at` and the opening brace after it, so the first code, or
    // the closing brace of an empty list, is at `at + 2`.
    size_t pair = at + 2;
    bool replaced = false;
    for (; pair + 1 < items.size() && items[pair]->restype() == 1070; pair += 2)
        if (items[pair]->getInt16() == code) {
            items[pair + 1] = value;
            replaced = true;
            break;
        }
    if (!replaced) {
        // The scan stopped at the end of the pairs. The value goes in first and the code then
        // pushes it back by one, giving code, value, before the closing brace.
        items.insert(items.begin() + long(pair), value);
        items.insert(items.begin() + long(pair), OdResBuf::newRb(1070, OdInt16(code)));
    }
    for (size_t i = 0; i + 1 < items.size(); ++i)
        items[i]->setNext(items[i + 1]);
    // The last link is cleared explicitly, as the chain must end here.
    items.back()->setNext(OdResBufPtr());
    object.setXData(items.front().get());
}

double dimasz(const OdDbDimension& d) { return dimvars::real(d, kDimasz); }
void setDimasz(OdDbDimension& d, double value) { setOverride(d, kDimasz, OdResBuf::newRb(1040, value)); }
double dimtxt(const OdDbDimension& d) { return dimvars::real(d, kDimtxt); }
void setDimtxt(OdDbDimension& d, double value) { setOverride(d, kDimtxt, OdResBuf::newRb(1040, value)); }
double dimlfac(const OdDbDimension& d) { return dimvars::real(d, kDimlfac); }
void setDimlfac(OdDbDimension& d, double value) { setOverride(d, kDimlfac, OdResBuf::newRb(1040, value)); }
bool dimsah(const OdDbDimension& d) { return dimvars::integer(d, kDimsah) != 0; }
void setDimsah(OdDbDimension& d, bool value) { setOverride(d, kDimsah, OdResBuf::newRb(1070, OdInt16(value ? 1 : 0))); }

// 0 is ByBlock, 1 to 255 are palette indices, and 256 or anything else out of range is ByLayer.
OdCmColor dimclrt(const OdDbDimension& d)
{
    const int index = dimvars::integer(d, kDimclrt);
    if (index == 0)
        return OdCmColor(OdCmEntityColor::byMethod(OdCmEntityColor::kByBlock));
    if (index <= 0 || index >= 256)
        return OdCmColor(OdCmEntityColor::byMethod(OdCmEntityColor::kByLayer));
    return OdCmColor(OdCmEntityColor::byACI(OdInt16(index)));
}

void setDimclrt(OdDbDimension& d, const OdCmColor& value)
{
    const OdCmEntityColor color = value.entityColor();
    // ByLayer, and any method not matched below, is stored as 256. A true colour is reduced to a
    // palette index, so dimclrt does not return the original RGB value.
    OdInt16 index = 256;
    if (color.colorMethod() == OdCmEntityColor::kByBlock)
        index = 0;
    else if (color.isByACI())
        index = color.colorIndex();
    else if (color.isByColor())
        index = OdCmEntityColor::lookUpACI(color.red(), color.green(), color.blue());
    setOverride(d, kDimclrt, OdResBuf::newRb(1070, index));
}

int dimaunit(const OdDbDimension& d) { return dimvars::integer(d, kDimaunit); }
void setDimaunit(OdDbDimension& d, int value)
{
    // Checked before the override is touched, so a rejected value leaves the dimension as it was.
    if (value < 0 || value > 4)
        throw OdError_InvalidSysvarValue(dimvars::variableName(kDimaunit));
    setOverride(d, kDimaunit, OdResBuf::newRb(1070, OdInt16(value)));
}
int dimlunit(const OdDbDimension& d) { return dimvars::integer(d, kDimlunit); }
void setDimlunit(OdDbDimension& d, int value)
{
    // Unlike dimaunit, this range starts at 1, so 0 is refused.
    if (value < 1 || value > 6)
        throw OdError_InvalidSysvarValue(dimvars::variableName(kDimlunit));
    setOverride(d, kDimlunit, OdResBuf::newRb(1070, OdInt16(value)));
}
// The separator is stored as its character code: a comma is 44.
char16_t dimdsep(const OdDbDimension& d) { return char16_t(dimvars::integer(d, kDimdsep)); }
void setDimdsep(OdDbDimension& d, char16_t value)
{
    // Accepts only 0x20 to 0x7e and 0xa0 to 0xff, which keeps out control characters and anything
    // beyond Latin-1.
    if (value < 0x20 || (value >= 0x7f && value < 0xa0) || value > 0xff)
        throw OdError_InvalidSysvarValue(dimvars::variableName(kDimdsep));
    setOverride(d, kDimdsep, OdResBuf::newRb(1070, OdInt16(value)));
}
// A null id can mean the closed filled arrow or a block that could not be found.
OdDbObjectId dimblk(const OdDbDimension& d) { return dimvars::block(d, kDimblk); }
void setDimblk(OdDbDimension& d, const OdDbObjectId& block) { dimvars::setBlock(d, kDimblk, block); }
OdDbObjectId dimblk1(const OdDbDimension& d) { return dimvars::block(d, kDimblk1); }
void setDimblk1(OdDbDimension& d, const OdDbObjectId& block) { dimvars::setBlock(d, kDimblk1, block); }
OdDbObjectId dimblk2(const OdDbDimension& d) { return dimvars::block(d, kDimblk2); }
void setDimblk2(OdDbDimension& d, const OdDbObjectId& block) { dimvars::setBlock(d, kDimblk2, block); }
} // namespace OdDbDimVars
