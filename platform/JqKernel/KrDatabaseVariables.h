#pragma once
// The drawing variables: the one table from which the database's variable
// members, their accessors and checks, the reactor notifications of each
// variable and the tests are made. A drawing variable lives in every
// drawing database: a plain one only in the program, a quasi one in the
// drawing kit's header as well (the kit's own getter and setter of that
// name, when it had them, are kept and serve the variable; see
// KrSavedSdkSysVar).
//
// Rows: X(NAME, ID, TYPE, READONLY, GET, SET, CHECKER, IMPERIAL, METRIC)
//   READONLY  1 when the variable cannot be set by name;
//   GET       Sdk (the kit's kept getter, else the member), Member, Body
//             (a value body of its own);
//   SET       Sdk (the kit's kept setter, else Set), Set, Body, Quiet
//             (stored without check, events or undo record);
//   CHECKER   the test of a new value (a callable object below);
//   IMPERIAL, METRIC  the starting value of a plain variable by
//             MEASUREMENT (0, 1); empty for the quasi ones, which start
//             at the type's zero.
// Quasi variables come first, then the plain ones, each run in id order.
#include "KrString.h"
#include "OdCodePage.h"
#include "OdDbObject.h"
#include "OdGe.h"
#include "OdString.h"
#include "OdSysVarDict.h"
#include "OdTimeStamp.h"
#include <cmath>
#include <cstring>

#define KR_DATABASE_QUASI_VARIABLES(X)                                                          \
    X(BACKZ, 4526, double, 1, Sdk, Sdk, KrCheckAny, , )                                          \
    X(CTAB, 4527, OdDbObjectId, 0, Sdk, Sdk, KrCheckObjectOpens, , )                             \
    X(CPLOTSTYLE, 4528, OdString, 0, Sdk, Sdk, KrCheckAny, , )                                   \
    X(CVPORT, 4529, OdInt16, 0, Sdk, Body, KrCheckAny, , )                                       \
    X(DWGNAME, 4530, OdString, 1, Body, Sdk, KrCheckAny, , )                                     \
    X(DWGPREFIX, 4531, OdString, 1, Body, Sdk, KrCheckAny, , )                                   \
    X(DWGTITLED, 4532, bool, 1, Body, Sdk, KrCheckAny, , )                                       \
    X(FRONTZ, 4536, double, 1, Sdk, Sdk, KrCheckAny, , )                                         \
    X(GRIDMODE, 4537, bool, 0, Body, Sdk, KrCheckBool, , )                                       \
    X(GRIDUNIT, 4538, OdGePoint2d, 0, Sdk, Sdk, KrCheckAny, , )                                  \
    X(SNAPANG, 4543, double, 0, Sdk, Sdk, KrCheckAny, , )                                        \
    X(SNAPBASE, 4544, OdGePoint2d, 0, Sdk, Sdk, KrCheckAny, , )                                  \
    X(SNAPISOPAIR, 4545, OdInt16, 0, Sdk, Sdk, KrCheckAny, , )                                   \
    X(SNAPMODE, 4546, bool, 0, Body, Sdk, KrCheckBool, , )                                       \
    X(SNAPSTYL, 4547, bool, 0, Sdk, Sdk, KrCheckBool, , )                                        \
    X(SNAPUNIT, 4548, OdGePoint2d, 0, Sdk, Sdk, KrCheckAny, , )                                  \
    X(SYSCODEPAGE, 4549, OdCodePageId, 1, Sdk, Sdk, KrCheckAny, , )                              \
    X(TARGET, 4550, OdGePoint3d, 1, Sdk, Sdk, KrCheckAny, , )                                    \
    X(UCSFOLLOW, 4551, bool, 0, Sdk, Sdk, KrCheckBool, , )                                       \
    X(UCSICON, 4552, OdInt16, 0, Sdk, Sdk, KrCheckAny, , )                                       \
    X(UCSVP, 4553, bool, 0, Sdk, Sdk, KrCheckBool, , )                                           \
    X(VIEWCTR, 4558, OdGePoint3d, 1, Sdk, Sdk, KrCheckAny, , )                                   \
    X(VIEWDIR, 4559, OdGeVector3d, 1, Sdk, Sdk, KrCheckAny, , )                                  \
    X(VIEWMODE, 4560, OdInt16, 1, Sdk, Sdk, KrCheckAny, , )                                      \
    X(VIEWSIZE, 4561, double, 1, Sdk, Sdk, KrCheckAny, , )                                       \
    X(VIEWTWIST, 4562, double, 1, Sdk, Sdk, KrCheckAny, , )                                      \
    X(WORLDUCS, 4563, OdInt16, 1, Sdk, Sdk, KrCheckAny, , )                                      \
    X(LOGINNAME, 4564, OdString, 1, Sdk, Sdk, KrCheckAny, , )                                    \
    X(DATE, 4565, OdDbDate, 1, Sdk, Sdk, KrCheckAny, , )                                         \
    X(CDATE, 4566, double, 1, Sdk, Sdk, KrCheckAny, , )                                          \
    X(CANNOSCALEVALUE, 4567, double, 1, Sdk, Sdk, KrCheckAny, , )                                \
    X(DIMANNO, 4568, bool, 1, Sdk, Sdk, KrCheckAny, , )                                          \
    X(PERSPECTIVE, 4569, bool, 0, Sdk, Sdk, KrCheckAny, , )                                      \
    X(IMAGEFRAME, 4571, OdInt16, 0, Sdk, Sdk, KrCheckAny, , )                                    \
    X(OLEFRAME, 4577, OdInt8, 0, Sdk, Sdk, KrCheckAny, , )                                       \
    X(GRIDDISPLAY, 4582, OdInt16, 0, Sdk, Sdk, KrCheckAny, , )                                   \
    X(GRIDMAJOR, 4583, OdInt16, 0, Sdk, Sdk, KrCheckAny, , )                                     \
    X(VSBACKGROUNDS, 4584, OdInt16, 0, Sdk, Sdk, (KrCheckRange<0, 1>), , )                       \
    X(VSEDGECOLOR, 4585, OdString, 0, Sdk, Sdk, KrCheckAny, , )                                  \
    X(VSEDGEJITTER, 4586, OdInt16, 0, Sdk, Sdk, (KrCheckRange<-3, 3>), , )                       \
    X(VSEDGELEX, 4587, OdInt16, 0, Sdk, Sdk, (KrCheckRange<-100, 100>), , )                      \
    X(VSEDGEOVERHANG, 4588, OdInt16, 0, Sdk, Sdk, KrCheckAny, , )                                \
    X(VSEDGES, 4589, OdInt16, 0, Sdk, Sdk, (KrCheckRange<0, 2>), , )                             \
    X(VSEDGESMOOTH, 4590, OdInt16, 0, Sdk, Sdk, (KrCheckRange<0, 180>), , )                      \
    X(VSFACECOLORMODE, 4591, OdInt16, 0, Sdk, Sdk, (KrCheckRange<0, 3>), , )                     \
    X(VSFACEHIGHLIGHT, 4592, OdInt16, 0, Sdk, Sdk, (KrCheckRange<-100, 100>), , )                \
    X(VSFACEOPACITY, 4593, OdInt16, 0, Sdk, Sdk, KrCheckAny, , )                                 \
    X(VSFACESTYLE, 4594, OdInt16, 0, Sdk, Sdk, (KrCheckRange<0, 2>), , )                         \
    X(VSHALOGAP, 4595, OdInt16, 0, Sdk, Sdk, (KrCheckRange<0, 100>), , )                         \
    X(VSINTERSECTIONCOLOR, 4596, OdString, 0, Sdk, Sdk, KrCheckAny, , )                          \
    X(VSINTERSECTIONEDGES, 4597, OdInt16, 0, Sdk, Sdk, (KrCheckRange<0, 1>), , )                 \
    X(VSINTERSECTIONLTYPE, 4598, OdInt16, 0, Sdk, Sdk, (KrCheckRange<1, 11>), , )                \
    X(VSISOONTOP, 4599, OdInt16, 0, Sdk, Sdk, (KrCheckRange<0, 1>), , )                          \
    X(VSLIGHTINGQUALITY, 4600, OdInt16, 0, Sdk, Sdk, (KrCheckRange<0, 2>), , )                   \
    X(VSMATERIALMODE, 4601, OdInt16, 0, Sdk, Sdk, (KrCheckRange<0, 2>), , )                      \
    X(VSMONOCOLOR, 4602, OdString, 0, Sdk, Sdk, KrCheckAny, , )                                  \
    X(VSOBSCUREDCOLOR, 4603, OdString, 0, Sdk, Sdk, KrCheckAny, , )                              \
    X(VSOBSCUREDEDGES, 4604, OdInt16, 0, Sdk, Sdk, KrCheckAny, , )                               \
    X(VSOBSCUREDLTYPE, 4605, OdInt16, 0, Sdk, Sdk, KrCheckAny, , )                               \
    X(VSOCCLUDEDCOLOR, 4606, OdString, 0, Sdk, Sdk, KrCheckAny, , )                              \
    X(VSOCCLUDEDEDGES, 4607, OdInt16, 0, Sdk, Sdk, (KrCheckRange<0, 1>), , )                     \
    X(VSOCCLUDEDLTYPE, 4608, OdInt16, 0, Sdk, Sdk, (KrCheckRange<1, 11>), , )                    \
    X(VSSHADOWS, 4609, OdInt16, 0, Sdk, Sdk, (KrCheckRange<0, 2>), , )                           \
    X(VSSILHEDGES, 4610, OdInt16, 0, Sdk, Sdk, (KrCheckRange<0, 1>), , )                         \
    X(VSSILHWIDTH, 4611, OdInt16, 0, Sdk, Sdk, (KrCheckRange<1, 25>), , )                        \
    X(NAVVCUBEDISPLAY, 4612, OdInt16, 0, Sdk, Sdk, (KrCheckRange<0, 3>), , )                     \
    X(DEFAULTLIGHTING, 4613, OdInt16, 0, Sdk, Sdk, (KrCheckRange<0, 1>), , )                     \
    X(DEFAULTLIGHTINGTYPE, 4614, OdInt16, 0, Sdk, Sdk, (KrCheckRange<0, 1>), , )                 \
    X(CGEOCS, 4615, OdString, 1, Sdk, Sdk, KrCheckAny, , )                                       \
    X(STUDENTDRAWING, 4616, bool, 1, Sdk, Sdk, KrCheckAny, , )

#define KR_DATABASE_PLAIN_VARIABLES(X)                                                          \
    X(CIRCLERAD, 4098, double, 0, Member, Set, KrCheckNonNegative, 0.0, 0.0)                     \
    X(CMDECHO, 4099, OdInt16, 0, Member, Set, (KrCheckRange<0, 1>), 1, 1)                        \
    X(HPANG, 4100, double, 0, Member, Set, KrCheckFullTurn, 0.0, 0.0)                            \
    X(HPBOUND, 4101, OdInt16, 0, Member, Set, (KrCheckRange<0, 1>), 1, 1)                        \
    X(HPDOUBLE, 4102, OdInt16, 0, Member, Set, (KrCheckRange<0, 1>), 0, 0)                       \
    X(HPDRAWORDER, 4103, OdInt16, 0, Member, Set, (KrCheckRange<0, 4>), 3, 3)                    \
    X(HPNAME, 4104, OdString, 0, Member, Set, KrCheckAny, "ANSI31", "ANSI31")                    \
    X(HPSCALE, 4105, double, 0, Member, Set, KrCheckNonNegative, 1.0, 1.0)                       \
    X(HPSPACE, 4106, double, 0, Member, Set, KrCheckNonNegative, 1.0, 1.0)                       \
    X(INSNAME, 4107, OdString, 0, Member, Set, KrCheckAny, , )                                   \
    X(LSPALOAD, 4108, OdString, 0, Member, Set, KrCheckAny, , )                                  \
    X(LASTPOINT, 4109, OdGePoint3d, 0, Member, Set, KrCheckAny, , )                              \
    X(OFFSETDIST, 4110, double, 0, Member, Set, KrCheckAny, 1.0, 1.0)                            \
    X(DONUTID, 4111, double, 0, Member, Set, KrCheckNonNegative, 0.5, 0.5)                       \
    X(DONUTOD, 4112, double, 0, Member, Set, KrCheckNonNegative, 1.0, 1.0)                       \
    X(FILLETRAD3D, 4113, double, 0, Member, Set, KrCheckNonNegative, 1.0, 1.0)                   \
    X(DIMRAILFIRSTOFFSET, 4114, double, 0, Body, Body, KrCheckNonNegative, 0.4, 10.0)            \
    X(DIMRAILOFFSET, 4115, double, 0, Body, Body, KrCheckNonNegative, 0.25, 6.0)                 \
    X(DIMRAILANGLE, 4116, double, 0, Body, Body, KrCheckNonNegative, 0.2617993877991494,         \
      0.2617993877991494)                                                                        \
    X(DIMRAILSENABLED, 4117, OdInt16, 0, Body, Body, (KrCheckRange<0, 1>), 1, 1)                 \
    X(CLEXTENSION, 4118, double, 0, Body, Body, KrCheckNonNegative, 0.25, 2.5)                   \
    X(NUDGEOFFSET, 4119, double, 0, Body, Body, KrCheckNonNegative, 0.1, 2.5)                    \
    X(NUDGECONSTMULTIPLIER, 4120, double, 0, Body, Body, KrCheckNonNegative, 1.0, 1.0)           \
    X(NUDGEFACTOR, 4121, OdInt16, 0, Body, Body, (KrCheckRange<1, 10>), 1, 1)                    \
    X(COMPARECOLORCLOUD, 4122, OdString, 0, Body, Body, KrCheckColorName, "40", "40")            \
    X(COMPAREFRONT, 4123, OdInt16, 0, Body, Body, (KrCheckRange<1, 2>), 1, 1)                    \
    X(COMPAREHATCH, 4124, OdInt16, 0, Body, Body, (KrCheckRange<0, 1>), 0, 0)                    \
    X(COMPARERCMARGIN, 4125, OdInt16, 0, Body, Body, (KrCheckRange<1, 25>), 5, 5)                \
    X(COMPARERCSHAPE, 4126, OdInt16, 0, Body, Body, (KrCheckRange<0, 1>), 0, 0)                  \
    X(COMPARESHOW1, 4127, OdInt16, 0, Body, Body, (KrCheckRange<0, 1>), 1, 1)                    \
    X(COMPARESHOW2, 4128, OdInt16, 0, Body, Body, (KrCheckRange<0, 1>), 1, 1)                    \
    X(COMPARESHOWCOMMON, 4129, OdInt16, 0, Body, Body, (KrCheckRange<0, 1>), 1, 1)               \
    X(COMPARETEXT, 4130, OdInt16, 0, Body, Body, (KrCheckRange<0, 1>), 1, 1)                     \
    X(COMPARETOLERANCE, 4131, OdInt16, 0, Body, Body, (KrCheckRange<0, 14>), 6, 6)               \
    X(ANNOMONITOR, 4132, OdInt16, 0, Body, Body, (KrCheckRange<-2, 2>), -2, -2)                  \
    X(UNDOCTL, 4133, OdInt16, 1, Body, Body, KrCheckAny, 53, 53)                                 \
    X(AREA, 4134, double, 1, Member, Set, KrCheckAny, 0.0, 0.0)                                  \
    X(CMDACTIVE, 4135, OdInt16, 1, Body, Set, (KrCheckRange<0, 127>), 0, 0)                      \
    X(CMDNAMES, 4136, OdString, 1, Body, Set, KrCheckAny, , )                                    \
    X(DIASTAT, 4137, OdInt16, 1, Member, Body, KrCheckAny, 0, 0)                                 \
    X(DISTANCE, 4138, double, 1, Member, Set, KrCheckAny, 0.0, 0.0)                              \
    X(ERRNO, 4139, OdInt16, 1, Member, Quiet, KrCheckAny, 0, 0)                                  \
    X(HANDLES, 4140, OdInt16, 1, Member, Set, KrCheckAny, 1, 1)                                  \
    X(LASTANGLE, 4141, double, 1, Member, Set, KrCheckAny, 0.0, 0.0)                             \
    X(LOGFILENAME, 4142, OdString, 1, Body, Set, KrCheckAny, "output.log", "output.log")         \
    X(OPENFORMATVERSION, 4143, OdInt16, 1, Body, Set, KrCheckAny, 0, 0)                          \
    X(PERIMETER, 4144, double, 1, Member, Set, KrCheckAny, 0.0, 0.0)                             \
    X(PREVCMD, 4145, OdString, 1, Body, Set, KrCheckAny, , )                                     \
    X(VSMAX, 4146, OdGePoint3d, 1, Member, Set, KrCheckAny, , )                                  \
    X(VSMIN, 4147, OdGePoint3d, 1, Member, Set, KrCheckAny, , )                                  \
    X(WRITESTAT, 4148, OdInt16, 1, Member, Set, (KrCheckRange<0, 1>), 1, 1)                      \
    X(DBMOD, 4149, OdInt16, 1, Member, Quiet, KrCheckAny, 0, 0)

#define KR_DATABASE_VARIABLES(X) KR_DATABASE_QUASI_VARIABLES(X) KR_DATABASE_PLAIN_VARIABLES(X)

// --- checks of new values -------------------------------------------------
// Each takes the value as passed. Numbers that are not finite (and points
// or vectors with such a coordinate) pass no check: KrDbValueIsFinite is
// applied to every value before the variable's own check.

inline bool KrDbValueIsFinite(double v) { return std::isfinite(v); }
inline bool KrDbValueIsFinite(const OdGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
inline bool KrDbValueIsFinite(const OdGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
inline bool KrDbValueIsFinite(const OdGeVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
template <class T>
inline bool KrDbValueIsFinite(const T&)
{
    return true;
}

inline constexpr auto KrCheckAny = [](const auto&) { return true; };
inline constexpr auto KrCheckNonNegative = [](double v) { return v >= 0.0; };
// From 0 to a full turn (2π), both ends included.
inline constexpr auto KrCheckFullTurn = [](double v) { return v >= 0.0 && v <= 6.283185307179586; };
// A bool passed in from elsewhere may carry another byte than 0 or 1.
inline constexpr auto KrCheckBool = [](bool v) {
    unsigned char byte = 0;
    std::memcpy(&byte, &v, 1);
    return byte < 2;
};
template <int Lo, int Hi>
inline constexpr auto KrCheckRange = [](OdInt16 v) { return v >= Lo && v <= Hi; };
// The id opens for read, erased objects allowed.
inline constexpr auto KrCheckObjectOpens = [](const OdDbObjectId& id) {
    OdDbObjectPtr object;
    return id.openObject(object, OdDb::kForRead, true) == eOk;
};
// The text names a colour: a colour index from 0 (BYBLOCK) to 256
// (BYLAYER), "BYLAYER", "BYBLOCK", one of the seven named colours, or a
// true colour "RGB:r,g,b" (each 0-255); letter case and blanks around the
// parts do not count.
bool KrCheckColorNameText(const OdString& text);
inline constexpr auto KrCheckColorName = [](const OdString& text) { return KrCheckColorNameText(text); };

// The ids of the variables, as constants KrDbVarId_<NAME>.
#define KR_DB_VAR_ID(NAME, ID, ...) constexpr int KrDbVarId_##NAME = ID;
KR_DATABASE_VARIABLES(KR_DB_VAR_ID)
#undef KR_DB_VAR_ID

// --- the kit's own getters and setters of the quasi variables -------------

class OdDbDatabase;

// The getter and setter that the kit's variable dictionary held under the
// name of a quasi variable before the program put its own entry there;
// empty when the kit had none. Kept once while the variable table is
// built, read by every database afterwards.
struct CKrSavedSdkSysVar
{
    OdSysVarInfo::Getter getter;
    OdSysVarInfo::Setter setter;
};

// The kept pair of a quasi variable by id, or by name (case-sensitive);
// null for a name or id that is no quasi variable.
CKrSavedSdkSysVar* KrSavedSdkSysVar(int id);
CKrSavedSdkSysVar* KrSavedSdkSysVar(const OdString& name);
// Forgets every kept pair (at shut-down and in tests).
void KrClearSavedSdkSysVars();
