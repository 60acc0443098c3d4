#pragma once
// The header variables that drawing files carry ($LTSCALE, $CLAYER, …), as
// the kit's variable dictionary offers them by name: each with the group
// code that gives its type, the check that a value set by name passes, and
// the value that a drawing whose header lacks it has (by its MEASUREMENT
// where the two systems differ).
#include "OdResBuf.h"

class OdDbDatabase;

struct OdDbHeaderVariable
{
    const char* name;     // without "$", in upper case
    OdInt16 code;         // the group code of the value; 10: a point
    const char* check;    // see below
    const char* imperial; // the value of a header that lacks it, as a file
                          // writes it ("x,y" or "x,y,z" for a point)
    const char* metric;   // the same for MEASUREMENT 1; null: as imperial
};

// The checks, as text:
//   ""            any value of the type
//   "a..b"        a number from a to b
//   ">a", ">=a"   a number above a, or a and above
//   "!=a"         a number other than a
//   "=a|b|c"      one of the numbers
//   "lineweight"  a lineweight (0 to 211 of the standard steps) or -1
//                 (by layer), -2 (by block), -3 (the default)
//   "layer", "textstyle", "linetype", "dimstyle", "ucs": the name of a
//                 record of that table (a layer neither frozen; linetype
//                 also ByLayer and ByBlock); with "?" after it, also empty
//   "readonly"    read by name only
// A value of another type (text for a number, a number with a fraction for
// an integer, no point for a point) is refused as well.

// Every row, in the order of the format's header.
const OdDbHeaderVariable* odDbHeaderVariables(int& count);
// The row of a name (upper case, without "$"); null when none.
const OdDbHeaderVariable* odDbHeaderVariable(const OdString& name);

// The value of the variable in the database as a result buffer of the
// program's kind (kRtReal, kRtShort, kRtLong, kRtInt64, kRtString,
// kRt3dPoint, kRtPoint2d): the header's value, else the row's for the
// drawing's MEASUREMENT.
OdResBufPtr odDbHeaderVariableValue(OdDbDatabase& db, const OdDbHeaderVariable& row);
// Checks the value and stores it in the header, with its group code (the
// header's change events and undo record); a value the row's check refuses
// throws OdError_InvalidSysvarValue and changes nothing.
void odDbSetHeaderVariable(OdDbDatabase& db, const OdDbHeaderVariable& row, const OdResBuf* value);
