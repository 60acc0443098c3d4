/*
 * Describes the named header variables of a drawing in one constant table and reads, checks and
 * stores their values through it. A row gives the name, the group code, a check written as text
 * and the default, in some rows with a second default for metric drawings. The group code decides
 * the kind of value, and reading and writing both follow from that kind. A read takes the
 * database's own answer, the stored value or the row's default. A write tests the value against
 * the row, converts it to the row's code and changes the database last.
 */
#include "OdDbHeaderVariables.h"
#include "OdDbDatabase.h"
#include "OdDbSymbolTables.h"
#include <QHash>
#include <QStringList>
#include <cmath>
#include <limits>

namespace {
// The format's header, from the version line to the R12 settings; the
// values of a header that lacks a variable are those of a new drawing.
// ($ACADVER is the file's version, kept by the reader and the writer: by
// name ACADVER is the program's version. $MENU is read as MENUNAME.)
const OdDbHeaderVariable kRows[] = {
    {"ACADMAINTVER", 70, "readonly", "0", nullptr},
    {"DWGCODEPAGE", 3, "readonly", "ANSI_1252", nullptr},
    {"LASTSAVEDBY", 1, "readonly", "", nullptr},
    {"REQUIREDVERSIONS", 160, "readonly", "0", nullptr},
    {"INSBASE", 10, "", "0,0,0", nullptr},
    {"EXTMIN", 10, "readonly", "1e20,1e20,1e20", nullptr},
    {"EXTMAX", 10, "readonly", "-1e20,-1e20,-1e20", nullptr},
    {"LIMMIN", 10, "", "0,0", nullptr},
    {"LIMMAX", 10, "", "12,9", "420,297"},
    {"REGENMODE", 70, "0..1", "1", nullptr},
    {"FILLMODE", 70, "0..1", "1", nullptr},
    {"QTEXTMODE", 70, "0..1", "0", nullptr},
    {"MIRRTEXT", 70, "0..1", "0", nullptr},
    {"LTSCALE", 40, ">0", "1", nullptr},
    {"ATTMODE", 70, "0..2", "1", nullptr},
    {"TEXTSIZE", 40, ">0", "0.2", "2.5"},
    {"TRACEWID", 40, ">=0", "0.05", "1"},
    {"TEXTSTYLE", 7, "textstyle", "Standard", nullptr},
    {"CLAYER", 8, "layer", "0", nullptr},
    {"CELTYPE", 6, "linetype", "ByLayer", nullptr},
    {"CECOLOR", 62, "0..256", "256", nullptr},
    {"CELTSCALE", 40, ">0", "1", nullptr},
    {"DISPSILH", 70, "0..1", "0", nullptr},
    {"DIMSCALE", 40, ">=0", "1", nullptr},
    {"DIMASZ", 40, ">=0", "0.18", "2.5"},
    {"DIMEXO", 40, ">=0", "0.0625", "0.625"},
    {"DIMDLI", 40, ">=0", "0.38", "3.75"},
    {"DIMRND", 40, ">=0", "0", nullptr},
    {"DIMDLE", 40, ">=0", "0", nullptr},
    {"DIMEXE", 40, ">=0", "0.18", "1.25"},
    {"DIMTP", 40, "", "0", nullptr},
    {"DIMTM", 40, "", "0", nullptr},
    {"DIMTXT", 40, ">0", "0.18", "2.5"},
    {"DIMCEN", 40, "", "0.09", "2.5"},
    {"DIMTSZ", 40, ">=0", "0", nullptr},
    {"DIMTOL", 70, "0..1", "0", nullptr},
    {"DIMLIM", 70, "0..1", "0", nullptr},
    {"DIMTIH", 70, "0..1", "1", "0"},
    {"DIMTOH", 70, "0..1", "1", "0"},
    {"DIMSE1", 70, "0..1", "0", nullptr},
    {"DIMSE2", 70, "0..1", "0", nullptr},
    {"DIMTAD", 70, "0..4", "0", "1"},
    {"DIMZIN", 70, "0..15", "0", "8"},
    {"DIMBLK", 1, "", "", nullptr},
    {"DIMASO", 70, "0..1", "1", nullptr},
    {"DIMSHO", 70, "0..1", "1", nullptr},
    {"DIMPOST", 1, "", "", nullptr},
    {"DIMAPOST", 1, "", "", nullptr},
    {"DIMALT", 70, "0..1", "0", nullptr},
    {"DIMALTD", 70, "0..8", "2", "3"},
    {"DIMALTF", 40, ">0", "25.4", "0.03937007874"},
    {"DIMLFAC", 40, "!=0", "1", nullptr},
    {"DIMTOFL", 70, "0..1", "0", "1"},
    {"DIMTVP", 40, "", "0", nullptr},
    {"DIMTIX", 70, "0..1", "0", nullptr},
    {"DIMSOXD", 70, "0..1", "0", nullptr},
    {"DIMSAH", 70, "0..1", "0", nullptr},
    {"DIMBLK1", 1, "", "", nullptr},
    {"DIMBLK2", 1, "", "", nullptr},
    {"DIMSTYLE", 2, "readonly", "Standard", "ISO-25"},
    {"DIMCLRD", 70, "0..256", "0", nullptr},
    {"DIMCLRE", 70, "0..256", "0", nullptr},
    {"DIMCLRT", 70, "0..256", "0", nullptr},
    {"DIMTFAC", 40, ">0", "1", nullptr},
    {"DIMGAP", 40, "", "0.09", "0.625"},
    {"DIMJUST", 70, "0..4", "0", nullptr},
    {"DIMSD1", 70, "0..1", "0", nullptr},
    {"DIMSD2", 70, "0..1", "0", nullptr},
    {"DIMTOLJ", 70, "0..2", "1", "0"},
    {"DIMTZIN", 70, "0..15", "0", "8"},
    {"DIMALTZ", 70, "0..15", "0", nullptr},
    {"DIMALTTZ", 70, "0..15", "0", nullptr},
    {"DIMFIT", 70, "0..5", "3", nullptr},
    {"DIMUPT", 70, "0..1", "0", nullptr},
    {"DIMUNIT", 70, "1..8", "2", nullptr},
    {"DIMDEC", 70, "0..8", "4", "2"},
    {"DIMTDEC", 70, "0..8", "4", "2"},
    {"DIMALTU", 70, "1..8", "2", nullptr},
    {"DIMALTTD", 70, "0..8", "2", "3"},
    {"DIMTXSTY", 7, "textstyle", "Standard", nullptr},
    {"DIMAUNIT", 70, "0..4", "0", nullptr},
    {"DIMADEC", 70, "-1..8", "0", nullptr},
    {"DIMALTRND", 40, ">=0", "0", nullptr},
    {"DIMAZIN", 70, "0..3", "0", nullptr},
    {"DIMDSEP", 70, "1..255", "46", "44"},
    {"DIMATFIT", 70, "0..3", "3", nullptr},
    {"DIMFRAC", 70, "0..2", "0", nullptr},
    {"DIMLDRBLK", 1, "", "", nullptr},
    {"DIMLUNIT", 70, "1..6", "2", nullptr},
    {"DIMLWD", 70, "lineweight", "-2", nullptr},
    {"DIMLWE", 70, "lineweight", "-2", nullptr},
    {"DIMTMOVE", 70, "0..2", "0", nullptr},
    {"DIMFXL", 40, ">=0", "1", nullptr},
    {"DIMFXLON", 70, "0..1", "0", nullptr},
    {"DIMJOGANG", 40, "0.0872664626..1.5707963268", "0.785398163397", nullptr},
    {"DIMTFILL", 70, "0..2", "0", nullptr},
    {"DIMTFILLCLR", 70, "0..256", "0", nullptr},
    {"DIMARCSYM", 70, "0..2", "0", nullptr},
    {"DIMLTYPE", 6, "linetype?", "", nullptr},
    {"DIMLTEX1", 6, "linetype?", "", nullptr},
    {"DIMLTEX2", 6, "linetype?", "", nullptr},
    {"DIMTXTDIRECTION", 70, "0..1", "0", nullptr},
    {"LUNITS", 70, "1..5", "2", nullptr},
    {"LUPREC", 70, "0..8", "4", nullptr},
    {"SKETCHINC", 40, "", "0.1", "1"},
    {"FILLETRAD", 40, ">=0", "0", nullptr},
    {"AUNITS", 70, "0..4", "0", nullptr},
    {"AUPREC", 70, "0..8", "0", nullptr},
    {"ELEVATION", 40, "", "0", nullptr},
    {"PELEVATION", 40, "", "0", nullptr},
    {"THICKNESS", 40, "", "0", nullptr},
    {"LIMCHECK", 70, "0..1", "0", nullptr},
    {"CHAMFERA", 40, ">=0", "0", nullptr},
    {"CHAMFERB", 40, ">=0", "0", nullptr},
    {"CHAMFERC", 40, ">=0", "0", nullptr},
    {"CHAMFERD", 40, "", "0", nullptr},
    {"SKPOLY", 70, "0..2", "0", nullptr},
    {"TDCREATE", 40, "readonly", "0", nullptr},
    {"TDUCREATE", 40, "readonly", "0", nullptr},
    {"TDUPDATE", 40, "readonly", "0", nullptr},
    {"TDUUPDATE", 40, "readonly", "0", nullptr},
    {"TDINDWG", 40, "readonly", "0", nullptr},
    {"TDUSRTIMER", 40, "readonly", "0", nullptr},
    {"USRTIMER", 70, "0..1", "1", nullptr},
    {"ANGBASE", 50, "", "0", nullptr},
    {"ANGDIR", 70, "0..1", "0", nullptr},
    {"PDMODE", 70, "=0|1|2|3|4|32|33|34|35|36|64|65|66|67|68|96|97|98|99|100", "0", nullptr},
    {"PDSIZE", 40, "", "0", nullptr},
    {"PLINEWID", 40, ">=0", "0", nullptr},
    {"SPLFRAME", 70, "0..1", "0", nullptr},
    {"SPLINETYPE", 70, "=5|6", "6", nullptr},
    {"SPLINESEGS", 70, "", "8", nullptr},
    {"HANDSEED", 5, "readonly", "0", nullptr},
    {"SURFTAB1", 70, "2..32766", "6", nullptr},
    {"SURFTAB2", 70, "2..32766", "6", nullptr},
    {"SURFTYPE", 70, "=5|6|8", "6", nullptr},
    {"SURFU", 70, "0..200", "6", nullptr},
    {"SURFV", 70, "0..200", "6", nullptr},
    {"UCSBASE", 2, "ucs?", "", nullptr},
    {"UCSNAME", 2, "readonly", "", nullptr},
    {"UCSORG", 10, "readonly", "0,0,0", nullptr},
    {"UCSXDIR", 10, "readonly", "1,0,0", nullptr},
    {"UCSYDIR", 10, "readonly", "0,1,0", nullptr},
    {"UCSORTHOREF", 2, "readonly", "", nullptr},
    {"UCSORTHOVIEW", 70, "readonly", "0", nullptr},
    {"UCSORGTOP", 10, "", "0,0,0", nullptr},
    {"UCSORGBOTTOM", 10, "", "0,0,0", nullptr},
    {"UCSORGLEFT", 10, "", "0,0,0", nullptr},
    {"UCSORGRIGHT", 10, "", "0,0,0", nullptr},
    {"UCSORGFRONT", 10, "", "0,0,0", nullptr},
    {"UCSORGBACK", 10, "", "0,0,0", nullptr},
    {"PUCSBASE", 2, "ucs?", "", nullptr},
    {"PUCSNAME", 2, "readonly", "", nullptr},
    {"PUCSORG", 10, "readonly", "0,0,0", nullptr},
    {"PUCSXDIR", 10, "readonly", "1,0,0", nullptr},
    {"PUCSYDIR", 10, "readonly", "0,1,0", nullptr},
    {"PUCSORTHOREF", 2, "readonly", "", nullptr},
    {"PUCSORTHOVIEW", 70, "readonly", "0", nullptr},
    {"PUCSORGTOP", 10, "", "0,0,0", nullptr},
    {"PUCSORGBOTTOM", 10, "", "0,0,0", nullptr},
    {"PUCSORGLEFT", 10, "", "0,0,0", nullptr},
    {"PUCSORGRIGHT", 10, "", "0,0,0", nullptr},
    {"PUCSORGFRONT", 10, "", "0,0,0", nullptr},
    {"PUCSORGBACK", 10, "", "0,0,0", nullptr},
    {"USERI1", 70, "", "0", nullptr},
    {"USERI2", 70, "", "0", nullptr},
    {"USERI3", 70, "", "0", nullptr},
    {"USERI4", 70, "", "0", nullptr},
    {"USERI5", 70, "", "0", nullptr},
    {"USERR1", 40, "", "0", nullptr},
    {"USERR2", 40, "", "0", nullptr},
    {"USERR3", 40, "", "0", nullptr},
    {"USERR4", 40, "", "0", nullptr},
    {"USERR5", 40, "", "0", nullptr},
    {"WORLDVIEW", 70, "0..1", "1", nullptr},
    {"SHADEDGE", 70, "0..3", "3", nullptr},
    {"SHADEDIF", 70, "0..100", "70", nullptr},
    {"TILEMODE", 70, "0..1", "1", nullptr},
    {"MAXACTVP", 70, "2..64", "64", nullptr},
    {"PINSBASE", 10, "", "0,0,0", nullptr},
    {"PLIMCHECK", 70, "0..1", "0", nullptr},
    {"PEXTMIN", 10, "readonly", "1e20,1e20,1e20", nullptr},
    {"PEXTMAX", 10, "readonly", "-1e20,-1e20,-1e20", nullptr},
    {"PLIMMIN", 10, "readonly", "0,0", nullptr},
    {"PLIMMAX", 10, "readonly", "12,9", nullptr},
    {"UNITMODE", 70, "0..1", "0", nullptr},
    {"VISRETAIN", 70, "0..1", "1", nullptr},
    {"PLINEGEN", 70, "0..1", "0", nullptr},
    {"PSLTSCALE", 70, "0..1", "1", nullptr},
    {"TREEDEPTH", 70, "", "3020", nullptr},
    {"CMLSTYLE", 2, "readonly", "Standard", nullptr},
    {"CMLJUST", 70, "0..2", "0", nullptr},
    {"CMLSCALE", 40, "", "1", "20"},
    {"PROXYGRAPHICS", 70, "0..1", "1", nullptr},
    {"MEASUREMENT", 70, "0..1", "0", nullptr},
    {"CELWEIGHT", 370, "lineweight", "-1", nullptr},
    {"ENDCAPS", 280, "0..3", "0", nullptr},
    {"JOINSTYLE", 280, "0..3", "0", nullptr},
    {"LWDISPLAY", 290, "0..1", "0", nullptr},
    {"INSUNITS", 70, "0..20", "1", "4"},
    {"HYPERLINKBASE", 1, "", "", nullptr},
    {"STYLESHEET", 1, "", "", nullptr},
    {"XEDIT", 290, "0..1", "1", nullptr},
    {"CEPSNTYPE", 380, "0..3", "0", nullptr},
    {"CEPSNID", 390, "readonly", "", nullptr},
    {"PSTYLEMODE", 290, "readonly", "1", nullptr},
    {"FINGERPRINTGUID", 2, "readonly", "", nullptr},
    {"VERSIONGUID", 2, "readonly", "", nullptr},
    {"EXTNAMES", 290, "0..1", "1", nullptr},
    {"PSVPSCALE", 40, ">=0", "0", nullptr},
    {"OLESTARTUP", 290, "0..1", "0", nullptr},
    {"SORTENTS", 280, "0..127", "127", nullptr},
    {"INDEXCTL", 280, "0..3", "0", nullptr},
    {"HIDETEXT", 280, "0..1", "1", nullptr},
    {"XCLIPFRAME", 280, "0..2", "2", nullptr},
    {"HALOGAP", 280, "0..100", "0", nullptr},
    {"OBSCOLOR", 70, "0..257", "257", nullptr},
    {"OBSLTYPE", 280, "0..11", "0", nullptr},
    {"INTERSECTIONDISPLAY", 280, "0..1", "0", nullptr},
    {"INTERSECTIONCOLOR", 70, "0..257", "257", nullptr},
    {"DIMASSOC", 280, "0..2", "2", nullptr},
    {"PROJECTNAME", 1, "", "", nullptr},
    {"CAMERADISPLAY", 290, "0..1", "0", nullptr},
    {"LENSLENGTH", 40, ">0", "50", nullptr},
    {"CAMERAHEIGHT", 40, "", "0", nullptr},
    {"STEPSPERSEC", 40, "1..30", "2", nullptr},
    {"STEPSIZE", 40, ">0", "6", nullptr},
    {"3DDWFPREC", 40, "1..6", "2", nullptr},
    {"PSOLWIDTH", 40, ">0", "0.25", "5"},
    {"PSOLHEIGHT", 40, ">0", "4", "80"},
    {"LOFTANG1", 40, "0..6.2831853072", "1.570796326795", nullptr},
    {"LOFTANG2", 40, "0..6.2831853072", "1.570796326795", nullptr},
    {"LOFTMAG1", 40, "0..10", "0", nullptr},
    {"LOFTMAG2", 40, "0..10", "0", nullptr},
    {"LOFTPARAM", 70, "0..15", "7", nullptr},
    {"LOFTNORMALS", 280, "0..6", "1", nullptr},
    {"LATITUDE", 40, "-90..90", "37.795", nullptr},
    {"LONGITUDE", 40, "-180..180", "-122.394", nullptr},
    {"NORTHDIRECTION", 40, "", "0", nullptr},
    {"TIMEZONE", 70, "", "-8000", nullptr},
    {"LIGHTGLYPHDISPLAY", 280, "0..1", "1", nullptr},
    {"TILEMODELIGHTSYNCH", 280, "0..1", "1", nullptr},
    {"CMATERIAL", 347, "readonly", "", nullptr},
    {"SOLIDHIST", 280, "0..1", "0", nullptr},
    {"SHOWHIST", 280, "0..2", "1", nullptr},
    {"DWFFRAME", 280, "0..2", "2", nullptr},
    {"DGNFRAME", 280, "0..2", "2", nullptr},
    {"PDFFRAME", 280, "0..2", "1", nullptr},
    // Transparencies of new objects and new hatches: the method in the
    // top byte (0 by layer, 1 by block, 2 by alpha), the alpha in the
    // lowest.
    {"CETRANSPARENCY", 90, "", "0", nullptr},
    {"HPTRANSPARENCY", 90, "", "0", nullptr},
    {"REALWORLDSCALE", 290, "0..1", "1", nullptr},
    {"INTERFERECOLOR", 62, "0..256", "1", nullptr},
    {"INTERFEREOBJVS", 345, "readonly", "", nullptr},
    {"INTERFEREVPVS", 346, "readonly", "", nullptr},
    {"DRAGVS", 349, "readonly", "", nullptr},
    {"CSHADOW", 280, "0..3", "0", nullptr},
    {"SHADOWPLANELOCATION", 40, "", "0", nullptr},
    // Which layout pictures the program keeps up to date: 1 the model's,
    // 4 the sheets', 8 a layout's as it is left, 16 the current one's at a
    // save. Drawing files of the format do not carry it; a drawing that
    // never set it has them all but the one at a save.
    {"UPDATETHUMBNAIL", 70, "0..31", "15", nullptr},
    // What R12 files keep in the header besides.
    {"HANDLING", 70, "readonly", "1", nullptr},
    {"ATTDIA", 70, "0..1", "0", nullptr},
    {"ATTREQ", 70, "0..1", "1", nullptr},
    {"BLIPMODE", 70, "0..1", "0", nullptr},
    {"COORDS", 70, "0..2", "1", nullptr},
    {"DRAGMODE", 70, "0..2", "2", nullptr},
    {"OSMODE", 70, "0..16383", "0", nullptr},
};

// The weights from zero up that a "lineweight" check accepts, compared for exact equality: 25
// passes and 26 is refused. The three negative values are tested apart in numberPasses, so they do
// not belong in this list.
const int kLineweights[] = {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// The form in which a row's value is held, derived from its group code by kindOf. programValue and
// rowDefault have a case for each kind, while odDbSetHeaderVariable sends the numeric ones through
// its default branch, where a kind added here would be stored as a 64-bit integer until it gets a
// branch of its own.
enum class Kind
{
    Text,
    Point,
    Real,
    Short,
    Bool,
    Long,
    Int64,
};

// Maps the group code to a kind. LTSCALE with 40 and ANGBASE with 50 are reals, CECOLOR with 62,
// SORTENTS with 280 and CELWEIGHT with 370 are shorts, and LWDISPLAY with 290 is a flag. A code
// outside the tests becomes text, so a numeric row with a new code would be read and written as a
// string unless a range is added for it.
Kind kindOf(const OdDbHeaderVariable& row)
{
    const int c = row.code;
    if (c == 10)
        return Kind::Point;
    if (c >= 40 && c <= 59)
        return Kind::Real;
    if (c == 290)
        return Kind::Bool;
    if (c >= 90 && c <= 99)
        return Kind::Long;
    if (c == 160)
        return Kind::Int64;
    if ((c >= 60 && c <= 79) || (c >= 270 && c <= 289) || (c >= 370 && c <= 389))
        return Kind::Short;
    return Kind::Text; // names, texts and handles
}

// A point of two coordinates where the row's value has two.
bool isPlanar(const OdDbHeaderVariable& row)
{
    // Counts commas in the imperial default: "12,9" has one and is planar, "0,0,0" has two and is
    // not. The metric default is not looked at, so both defaults of a point row need the same
    // number of coordinates.
    return QString::fromLatin1(row.imperial).count(QLatin1Char(',')) == 1;
}

// Rewraps a value held under the row's group code as one of the kRt result types, for a stored
// value and a default alike. The row and not the buffer's own code chooses the getter, so the
// stored value has to be of the kind the row stands for.
OdResBufPtr programValue(const OdDbHeaderVariable& row, const OdResBuf& stored)
{
    switch (kindOf(row)) {
    case Kind::Text: return OdResBuf::newRb(kRtString, stored.getString());
    case Kind::Point:
        return isPlanar(row) ? OdResBuf::newRb(kRtPoint2d, stored.getPoint2d())
                             : OdResBuf::newRb(kRt3dPoint, stored.getPoint3d());
    case Kind::Real: return OdResBuf::newRb(kRtReal, stored.getDouble());
    case Kind::Short: return OdResBuf::newRb(kRtShort, stored.getInt16());
    // Flags leave as the short 1 or 0, so a caller meets the same type for LWDISPLAY, a flag in
    // the header, as for FILLMODE, a short there.
    case Kind::Bool: return OdResBuf::newRb(kRtShort, OdInt16(stored.getBool() ? 1 : 0));
    case Kind::Long: return OdResBuf::newRb(kRtLong, stored.getInt32());
    case Kind::Int64: return OdResBuf::newRb(kRtInt64, stored.getInt64());
    }
    return OdResBuf::newRb(kRtNone);
}

// The row's value for a header that lacks it, with the row's group code.
OdResBufPtr rowDefault(const OdDbHeaderVariable& row, bool metric)
{
    // The metric text is taken only when the drawing is metric and the row has one: DIMASZ gives
    // 2.5 there and 0.18 otherwise, while LTSCALE, with a null metric, gives 1 in both.
    const QString text = QString::fromLatin1(metric && row.metric ? row.metric : row.imperial);
    switch (kindOf(row)) {
    case Kind::Text: return OdResBuf::newRb(row.code, OdString(text));
    case Kind::Point: {
        // QStringList::value returns an empty string past the end, and that converts to 0, so a
        // short list does not fail. "420,297" has two parts and becomes the planar point (420,
        // 297); "1,0,0" has three and keeps its z.
        const QStringList parts = text.split(QLatin1Char(','));
        const double x = parts.value(0).toDouble(), y = parts.value(1).toDouble();
        return parts.size() == 2 ? OdResBuf::newRb(row.code, OdGePoint2d(x, y))
                                 : OdResBuf::newRb(row.code, OdGePoint3d(x, y, parts.value(2).toDouble()));
    }
    case Kind::Real: return OdResBuf::newRb(row.code, text.toDouble());
    case Kind::Short: return OdResBuf::newRb(row.code, OdInt16(text.toInt()));
    case Kind::Bool: return OdResBuf::newRb(row.code, text.toInt() != 0);
    case Kind::Long: return OdResBuf::newRb(row.code, OdInt32(text.toInt()));
    case Kind::Int64: return OdResBuf::newRb(row.code, OdInt64(text.toLongLong()));
    }
    return OdResBuf::newRb(kRtNone);
}

bool headerHoldsNumber(const OdResBuf::Value& v)
{
    return std::holds_alternative<bool>(v) || std::holds_alternative<OdInt8>(v) ||
           std::holds_alternative<OdInt16>(v) || std::holds_alternative<OdInt32>(v) ||
           std::holds_alternative<OdInt64>(v) || std::holds_alternative<double>(v);
}

// Ends a refusal with an exception that names the variable. Being noreturn matters to the callers:
// they go on to use a pointer or a name after calling it, without an else branch.
[[noreturn]] void refuse(const OdDbHeaderVariable& row)
{
    throw OdError_InvalidSysvarValue(OdString(row.name));
}

// Whether the number passes a numeric check ("" passes everything).
bool numberPasses(const QString& check, double v)
{
    if (check.isEmpty())
        return true;
    if (check == QLatin1String("lineweight")) {
        if (v == -1 || v == -2 || v == -3)
            return true;
        for (int w : kLineweights)
            if (v == w)
                return true;
        return false;
    }
    // A list of allowed values: for "=5|6|8" the leading sign is cut off and the rest split, so 6
    // passes and 7 does not. The listed values are small whole numbers, exact in a double, so
    // comparing with == works.
    if (check.startsWith(QLatin1Char('='))) {
        for (const QString& one : check.mid(1).split(QLatin1Char('|')))
            if (v == one.toDouble())
                return true;
        return false;
    }
    // This test has to come before the one for ">" alone. ">=0" starts with that sign too, and the
    // shorter test would cut off one character, get 0 from the failed parse of "=0" and refuse a
    // value of 0.
    if (check.startsWith(QLatin1String(">=")))
        return v >= check.mid(2).toDouble();
    if (check.startsWith(QLatin1Char('>')))
        return v > check.mid(1).toDouble();
    if (check.startsWith(QLatin1String("!=")))
        return v != check.mid(2).toDouble();
    // A range with both ends included. In "-1..8" the dots are found at index 2, which leaves "-1"
    // before and "8" after them. Decimals do not confuse the search, since it looks for two dots
    // together: "0.0872664626..1.5707963268" splits between the two numbers.
    const int dots = check.indexOf(QLatin1String(".."));
    if (dots > 0)
        return v >= check.left(dots).toDouble() && v <= check.mid(dots + 2).toDouble();
    // A check in none of the forms above lets the number through, so a misspelt one in a table row
    // switches the test off without any sign.
    return true;
}

// The record of the name in the table (letter case ignored), or null. No
// table at all: nothing to check against, the name stands.
OdDbObjectId recordOf(const OdDbObjectId& tableId, const OdString& name, bool& tableFound)
{
    OdDbObjectPtr object;
    // Cleared first, so that a null table id, a failed open and an object of another class all
    // report that there was no table. A null id returned with the flag set means something else:
    // the table is there and lacks the name.
    tableFound = false;
    if (tableId.isNull() || tableId.openObject(object) != eOk)
        return OdDbObjectId();
    const auto* table = OdDbSymbolTable::cast(object.get());
    if (!table)
        return OdDbObjectId();
    tableFound = true;
    return table->getAt(name);
}

// The name as the table spells it; refuses a name that no record has.
OdString checkedName(OdDbDatabase& db, const OdDbHeaderVariable& row, const QString& check, const OdString& name)
{
    QString table = check;
    // A trailing question mark allows the empty name, as in "ucs?" for UCSBASE; it is cut off so
    // that the comparisons below see the bare table word. CLAYER's "layer" has none, so an empty
    // name is refused there.
    const bool mayBeEmpty = table.endsWith(QLatin1Char('?'));
    if (mayBeEmpty)
        table.chop(1);
    if (name.isEmpty()) {
        if (mayBeEmpty)
            return name;
        refuse(row);
    }
    OdDbObjectId tableId;
    if (table == QLatin1String("layer"))
        tableId = db.getLayerTableId();
    else if (table == QLatin1String("textstyle"))
        tableId = db.getTextStyleTableId();
    else if (table == QLatin1String("linetype")) {
        // ByLayer and ByBlock are accepted in any letter case without asking the table, and
        // returned in one fixed spelling: "BYLAYER" comes back as "ByLayer".
        if (name.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0)
            return OdString("ByLayer");
        if (name.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) == 0)
            return OdString("ByBlock");
        tableId = db.getLinetypeTableId();
    } else if (table == QLatin1String("dimstyle"))
        tableId = db.getDimStyleTableId();
    else if (table == QLatin1String("ucs"))
        tableId = db.getUCSTableId();
    bool tableFound = false;
    const OdDbObjectId id = recordOf(tableId, name, tableFound);
    // This comes before the null test because recordOf also returns a null id when there is no
    // table, and that case is not a refusal.
    if (!tableFound)
        return name;
    if (id.isNull())
        refuse(row);
    OdDbObjectPtr record = id.openObject();
    if (const auto* layer = OdDbLayerTableRecord::cast(record.get()); layer && layer->isFrozen())
        refuse(row); // a frozen layer is never the current one
    const auto* named = OdDbSymbolTableRecord::cast(record.get());
    // The record's own spelling wins: if the layer is called "Walls", setting "WALLS" gives
    // "Walls".
    return named ? named->getName() : name;
}
} // namespace

// Hands out the table itself, not a copy. It is constant and static, so the pointer stays valid
// for the whole run, and the count follows the array when rows are added.
const OdDbHeaderVariable* odDbHeaderVariables(int& count)
{
    count = int(sizeof(kRows) / sizeof(kRows[0]));
    return kRows;
}

// Finds a row by its exact name, or returns null. Letter case counts, since the hash compares
// QString keys: "CLAYER" is found and "clayer" is not.
const OdDbHeaderVariable* odDbHeaderVariable(const OdString& name)
{
    // Built once, on the first call, and later calls only read it; the language makes that first
    // initialisation thread-safe. The entries point into kRows. insert replaces an earlier entry,
    // so of two rows with one name the later would win.
    static const QHash<QString, const OdDbHeaderVariable*> byName = [] {
        QHash<QString, const OdDbHeaderVariable*> made;
        for (const OdDbHeaderVariable& row : kRows)
            made.insert(QString::fromLatin1(row.name), &row);
        return made;
    }();
    return byName.value(name, nullptr);
}

// Gives the value a program sees, from the first source that has one: the database's own methods
// for four names, then the stored header value, then the row's default. The last two both pass
// through programValue, so the result type depends on the row and not on whether the header had
// the variable.
OdResBufPtr odDbHeaderVariableValue(OdDbDatabase& db, const OdDbHeaderVariable& row)
{
    const OdString name(row.name);
    // Values that the database answers itself (a program's database may
    // work them out).
    if (name == QLatin1String("PLIMMIN"))
        return OdResBuf::newRb(kRtPoint2d, db.getPLIMMIN());
    if (name == QLatin1String("PLIMMAX"))
        return OdResBuf::newRb(kRtPoint2d, db.getPLIMMAX());
    if (name == QLatin1String("TDINDWG"))
        return OdResBuf::newRb(kRtReal, db.getTDINDWG().julianFraction());
    if (name == QLatin1String("TDUSRTIMER"))
        return OdResBuf::newRb(kRtReal, db.getTDUSRTIMER().julianFraction());
    if (db.hasHeaderVar(name))
        return programValue(row, *db.headerVar(name));
    // MEASUREMENT picks the column of defaults: a drawing without a DIMTXT of its own answers 2.5
    // when metric and 0.18 when not. The buffer that rowDefault returns is a temporary, and lives
    // until programValue has read it.
    return programValue(row, *rowDefault(row, db.getMEASUREMENT() == OdDb::kMetric));
}

// Checks and converts a value for the row and then stores it. The refusals all come before the
// database is changed, so a refused value leaves the header as it was. A number may arrive as
// another numeric type than the header keeps: a real 2.0 for LUNITS is stored as the short 2.
void odDbSetHeaderVariable(OdDbDatabase& db, const OdDbHeaderVariable& row, const OdResBuf* value)
{
    const QString check = QString::fromLatin1(row.check);
    if (!value || check == QLatin1String("readonly"))
        refuse(row);
    const OdResBuf::Value& held = value->value();
    OdResBufPtr stored;
    const Kind kind = kindOf(row);
    switch (kind) {
    case Kind::Text: {
        const auto* text = std::get_if<OdString>(&held);
        if (!text)
            refuse(row);
        // For a text row a check that is not empty names a symbol table, "readonly" having been
        // refused above. Without one, as for DIMPOST, the text is stored as it comes, empty
        // included.
        const bool names = !check.isEmpty();
        stored = OdResBuf::newRb(row.code, names ? checkedName(db, row, check, *text) : *text);
        break;
    }
    case Kind::Point: {
        if (!std::holds_alternative<OdGePoint3d>(held) && !std::holds_alternative<OdGePoint2d>(held))
            refuse(row);
        const OdGePoint3d p = value->getPoint3d();
        // All three coordinates have to be finite, even for a planar row, which then drops z: for
        // LIMMIN the point (1, 2, 3) is stored as (1, 2).
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            refuse(row);
        stored = isPlanar(row) ? OdResBuf::newRb(row.code, OdGePoint2d(p.x, p.y)) : OdResBuf::newRb(row.code, p);
        break;
    }
    default: {
        if (!headerHoldsNumber(held))
            refuse(row);
        const double v = value->getDouble();
        // Finiteness is tested apart from the row's check, since an empty check passes everything
        // and ">0" would let infinity through.
        if (!std::isfinite(v) || !numberPasses(check, v))
            refuse(row);
        if (kind == Kind::Real) {
            stored = OdResBuf::newRb(row.code, v);
            break;
        }
        // Integers: no fraction, and within the type.
        const double limit = kind == Kind::Short ? 32767.0
                             : kind == Kind::Long ? 2147483647.0
                                                  : double(std::numeric_limits<OdInt64>::max());
        // The row's check alone is not enough for an integer: 2.5 lies within DIMTAD's "0..4" and
        // is refused here for its fraction, and 40000 passes the empty check of SPLINESEGS but is
        // above 32767. The lower bound is one further out, so a short may be -32768.
        if (v != std::floor(v) || v > limit || v < -limit - 1)
            refuse(row);
        if (kind == Kind::Bool) {
            if (v != 0 && v != 1)
                refuse(row);
            stored = OdResBuf::newRb(row.code, v != 0);
        } else if (kind == Kind::Short) {
            stored = OdResBuf::newRb(row.code, OdInt16(v));
        } else if (kind == Kind::Long) {
            stored = OdResBuf::newRb(row.code, OdInt32(v));
        } else {
            // Read again as an integer instead of cast from v, because a double cannot hold each
            // whole number beyond 2^53.
            stored = OdResBuf::newRb(row.code, value->getInt64());
        }
        break;
    }
    }
    const OdString name(row.name);
    // USRTIMER goes through its own setter and returns, so setHeaderVar is not called for it here.
    if (name == QLatin1String("USRTIMER")) {
        db.setUSRTIMER(stored->getBool()); // the timer starts or stops with it
        return;
    }
    db.setHeaderVar(name, stored.get());
}
