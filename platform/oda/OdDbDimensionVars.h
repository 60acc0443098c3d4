#pragma once
// A dimension's own values of the dimension variables (its overrides), as
// the drawing file keeps them: the extended data of "ACAD" with "DSTYLE"
// and, between the braces "{" and "}", pairs of the variable's group code
// (1070) and its value (1040 for reals, 1070 for integers, 1005 for the
// handle of an arrow block). A dimension without an override of a variable
// shows its style's value (else the header's, else the default).
//
// Also the kind of a dimension (the kit keeps one dimension class; the kind
// follows its type and the subclass markers it was read with).
#include "OdCmColor.h"
#include "OdDbEntities.h"
#include "OdResBuf.h"

enum class OdDbDimensionKind
{
    kRotated = 0,
    kAligned,
    k2LineAngular,
    kDiametric,
    kRadial,
    k3PointAngular,
    kOrdinate,
    kArc,
    kRadialLarge,
};

// The kind: the arc and jogged-radius markers first, else the last kind
// marker read, else the low bits of the type.
OdDbDimensionKind odDbDimensionKind(const OdDbDimension& dimension);
// A new dimension of the kind (not in a drawing): its type and markers set
// as the file would give them.
OdSmartPtr<OdDbDimension> odDbNewDimension(OdDbDimensionKind kind);

namespace OdDbDimVars {
// The group codes of the variables.
enum Code
{
    kDimasz = 41,
    kDimtxt = 140,
    kDimlfac = 144,
    kDimsah = 173,
    kDimclrt = 178,
    kDimaunit = 275,
    kDimlunit = 277,
    kDimdsep = 278,
    kDimblk = 342,
    kDimblk1 = 343,
    kDimblk2 = 344,
};

// The override's value (1040, 1070 or 1005); null without one. Leaders and
// tolerances keep their overrides the same way.
OdResBufPtr override(const OdDbObject& object, int code);
// The value in effect, as text (a block variable: the block's name).
OdString effective(const OdDbDimension& dimension, int code);
// Puts in or replaces the override; the dimension must be open for write.
// The other overrides and the other extended data stay as they were.
void setOverride(OdDbObject& object, int code, const OdResBufPtr& value);

double dimasz(const OdDbDimension& d);
void setDimasz(OdDbDimension& d, double value);
double dimtxt(const OdDbDimension& d);
void setDimtxt(OdDbDimension& d, double value);
double dimlfac(const OdDbDimension& d);
void setDimlfac(OdDbDimension& d, double value);
bool dimsah(const OdDbDimension& d);
void setDimsah(OdDbDimension& d, bool value);
// By block (0), by layer (256) or a palette index; a true colour is kept
// as its nearest palette index.
OdCmColor dimclrt(const OdDbDimension& d);
void setDimclrt(OdDbDimension& d, const OdCmColor& value);
int dimaunit(const OdDbDimension& d);
// 0 to 4; others throw OdError_InvalidSysvarValue.
void setDimaunit(OdDbDimension& d, int value);
int dimlunit(const OdDbDimension& d);
// 1 to 6; others throw OdError_InvalidSysvarValue.
void setDimlunit(OdDbDimension& d, int value);
// The decimal separator's character code.
char16_t dimdsep(const OdDbDimension& d);
// A printable character of Latin-1 (the variable's range is 1 to 255); a
// control character, or one beyond Latin-1, throws
// OdError_InvalidSysvarValue.
void setDimdsep(OdDbDimension& d, char16_t value);
// The arrow block (null: the closed filled arrow, or a block the drawing
// lacks).
OdDbObjectId dimblk(const OdDbDimension& d);
void setDimblk(OdDbDimension& d, const OdDbObjectId& block);
OdDbObjectId dimblk1(const OdDbDimension& d);
void setDimblk1(OdDbDimension& d, const OdDbObjectId& block);
OdDbObjectId dimblk2(const OdDbDimension& d);
void setDimblk2(OdDbDimension& d, const OdDbObjectId& block);
} // namespace OdDbDimVars
