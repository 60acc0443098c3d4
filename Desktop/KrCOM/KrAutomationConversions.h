#pragma once
// The automation objects' shared conversions between the COM forms of
// points, point lists, matrices and object lists (VARIANTs holding safe
// arrays) and the drawing kit's types; the active viewport and the paper
// layout of a drawing; the matrix of a coordinate-system kind; and the
// splitting of a prompt text into its message, default and keywords.
//
// Forms: a point is a one-dimensional VT_ARRAY|VT_R8 array (x, y[, z]), a
// point list the same with x, y, z of each point in turn, a matrix a 4 × 4
// VT_ARRAY|VT_R8 array (element (i, j) is row i, column j), an object list
// a VT_ARRAY|VT_VARIANT array of VT_DISPATCH elements; lower bounds 0.
// Errors come back as HRESULTs, except where a drawing-kit error is said to
// propagate (the caller's frame turns it into E_FAIL).
#include "KrComTypes.h"
#include "OdArray.h"
#include "OdDbObject.h"
#include "OdGe.h"
#include "OdSmartPtr.h"

class CKrKeywordArray;
class CKrString;
class OdDbDatabase;
class OdDbLayout;
using OdGePoint3dArray = OdArray<OdGePoint3d>;

// The point of a variant, (0, 0, 0) to start with and written in every case:
//  - text: comma-separated numbers, read in the C locale ("1.5,2" is
//    (1.5, 2, 0) whatever the process's locale). Each part is trimmed; a
//    part that does not begin with a sign, a point or a digit counts as
//    empty; an empty first part is E_INVALIDARG; reading stops at the
//    first empty part.
//  - a one-dimensional array of doubles (also by reference): elements 0,
//    1 and 2; one that cannot be read stays 0. Another dimension count is
//    E_INVALIDARG.
//  - VT_EMPTY and a false VT_BOOL: the origin; a VARIANT by reference: the
//    referenced one. Anything else is E_INVALIDARG.
HRESULT VariantToPoint3d(const VARIANT& variant, OdGePoint3d& point);
// Exactly VT_ARRAY|VT_R8 with an array, else E_INVALIDARG; elements 0, 1
// (and 2) in turn, the first failing read's HRESULT answered (the
// coordinates read before it stay written).
HRESULT SafeArrayToPoint3d(const VARIANT& variant, OdGePoint3d& point);
HRESULT SafeArrayToPoint2d(const VARIANT& variant, OdGePoint2d& point);
// The points of a flat list (trailing values that make no whole point are
// ignored); the output is emptied first, and the points read before a
// failing element stay.
HRESULT VariantToPoint3dArray(const VARIANT& variant, OdGePoint3dArray& points);

// The output VARIANT is overwritten, not cleared first.
HRESULT Point2dToVariant(const OdGePoint2d& point, VARIANT& variant);
HRESULT Point3dToVariant(const OdGePoint3d& point, VARIANT& variant);
HRESULT MatrixToVariant(const OdGeMatrix3d& matrix, VARIANT& variant);
// The objects' automation objects (the drawing kit's, with the parent as
// their application): VT_EMPTY for no ids; an element is a null VT_DISPATCH
// for an id without an automation object.
HRESULT ObjectIdsToVariant(const OdArray<OdDbObjectId>& ids, VARIANT& variant, IDispatch* parent);

// The paper-space block's layout (OdError_NotThatKindOfClass for an object
// of another class).
OdSmartPtr<OdDbLayout> GetActivePaperLayout(OdDbDatabase* database);
// Opened for write: with TILEMODE on the "*Active" viewport record, else
// the paper layout's active viewport entity.
OdDbObjectPtr GetActiveViewport(OdDbDatabase* database);
// The transformation from a coordinate system to world coordinates: kind
// 0 world (identity), 1 the drawing's user coordinate system, 2 the display
// of the active viewport, 3 the paper-space display of the active
// paper-space viewport (OdError_NotThatKindOfClass in model space), 4 the
// object system of the normal (VT_EMPTY or VT_ERROR: none given); any other
// kind raises OdError(eInvalidInput).
OdGeMatrix3d GetCoordinateSystemMatrix(int kind, const VARIANT& normal, OdDbDatabase* database);

// Splits a prompt that a client passes to an input method: the typed
// sequences "\r\n" and "\n" are removed and the text trimmed; a default in
// angle brackets ("Width <2.5>: ") becomes the default text; a keyword
// list in parentheses ("Side (Left/Right)") becomes keywords (each pushed
// as (word, "word,word")) when an array is given, else stays in the
// message. With a keyword list, angle brackets before it stay in the
// message, angle brackets inside it give the default and are removed, and
// a "<" after it is removed.
void ParsePromptText(const CKrString& prompt, CKrString& defaultText, CKrString& message,
                     CKrKeywordArray* keywords = nullptr);
