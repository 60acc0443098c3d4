/*
 * Holds the host system variables as two macro lists and produces no storage or functions from
 * them by itself. An includer defines a macro of eight parameters, passes its name to a list, and
 * gets one expansion per row, so the same rows can become declarations, switch cases or table
 * entries. The combined list puts the program's rows before the kit's, which keeps the ids
 * ascending across both blocks. The flags enumeration and the documents-folder function come first
 * because rows name them, and both must be visible wherever a list is expanded with those columns
 * in use. A changed row reaches an expansion only when its source is recompiled.
 */
#pragma once
// The application-wide ("host") system variables: one row per variable,
// the only place where a variable's id, name, value type, default, check
// and flags are written down. Everything else about the host variables is
// made from these rows: the kit's own copies of its 109 variables, the
// public getter and setter of each variable, the variable objects, the
// defaults, the checks of the setters and of the load, loading and saving,
// the undo record and the catalogue by name.
//
// A row is X(id, NAME, type, default, check, check arguments, flags, access):
// - id: the variable's id, also the id of its undo record;
// - NAME: the variable's name exactly (it forms getNAME and setNAME);
// - type: the value type; long values are 32 bits (OdInt32, OdUInt32);
// - default: the built-in default, also the load's default;
// - check and its arguments: what a new value must pass: ANY (); RANGE
//   (low, high), inclusive; MIN (low); ONEOF (values...); FOLDER () an
//   existing folder; COLOUR () a text that names a colour. A double never
//   passes as NaN or an infinity;
// - flags: KrHostVariableFlag values;
// - access: PUBLIC for a variable with a public getter and setter, HIDDEN
//   for one that is only held (_PKSER and SERNUMBER).
//
// Ids 4150-4525 are the program's own block, 4617-4725 the variables that
// the drawing kit's host services define (and keep a copy of).
//
// Three names have been spelled in more than one way: 4228 is FCTEMPLATE,
// 4233 FCMULTISEL and 4457 FCVERSION (also met as the TV... and QX...
// forms).
#include "OdDbProxyImage.h"
#include "OdGe.h"
#include "OdGi.h"
#include "OdString.h"
#include <QStandardPaths>

// Each value other than zero is a single bit, so a row joins several with | and a reader must test
// one with &, not ==. ACTDB, for example, carries kHvReset | kHvReadOnly | kHvOwnSetter, which is
// 1 + 16 + 32 = 49. The result of | is a plain unsigned number, not this enumeration, so keep it
// in an unsigned or cast it. The bits are independent: ACADVER is both reset and read-only, while
// LASTOPENFOLDER is read-only without the reset bit. A further flag needs the next free bit, 64,
// since a value such as 33 would read as kHvReset plus kHvOwnSetter.
enum KrHostVariableFlag : unsigned
{
    // Zero has no bit to test: flags & kHvPlain gives 0 for every row, so a plain row is
    // recognised by flags == 0. Joining it to another flag changes nothing. Only rows of the
    // program's list use it, because each row of the kit's list carries at least kHvSdk; a test
    // for "no flags" therefore never selects a kit variable, even one that needs no other special
    // treatment.
    kHvPlain = 0,
    // Loading gives the default every time; the variable is never saved.
    kHvReset = 1,
    // Defined by the drawing kit's host services, which keep a copy.
    kHvSdk = 2,
    // One of the kit build's additions (4711-4725).
    kHvSdkAddition = 4,
    // Held, but without a public getter and setter (access HIDDEN).
    kHvNoAccessor = 8,
    // Read-only by name (the variable dictionary); the program's own code
    // still sets it through its setter.
    kHvReadOnly = 16,
    // Changed through a value body of its own in place of the plain set
    // step (see the value bodies of the system variables).
    kHvOwnSetter = 32,
};

// The default of MYDOCUMENTSPREFIX: the user's first documents folder.
inline OdString KrHostDocumentsFolder()
{
    // value(0) gives an empty string when Qt reports no documents location, where first() or an
    // index would require a non-empty list. The MYDOCUMENTSPREFIX row holds the call itself as its
    // default, not a stored result, so each place that evaluates the default asks Qt again. That
    // row uses ANY, so an empty text meets its check, and it carries kHvReset, so loading takes
    // the folder of the current user and not one kept from an earlier session. The function is
    // inline because the header may be included by many sources of one program.
    return QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
}

// The list is one logical line: every row but the last ends in a backslash with nothing after it,
// and a // comment between rows would swallow all the rows that follow. Check arguments sit in
// parentheses so that their commas stay within one macro argument; (15, 18, 20) counts as one, and
// ANY still passes (). A name such as 3DMSENSITIVITY is no identifier alone but becomes one once
// pasted after get or set. Apply # or ## to NAME directly, because passing it through another
// macro first would expand a name that happens to be defined as a macro.
#define KR_HOST_VARIABLES_PROGRAM(X) \
    X(4150, 3DMSENSITIVITY, OdInt16, 60, RANGE, (0, 100), kHvPlain, PUBLIC) \
    X(4151, 3DMVELOCITY, OdInt16, 60, RANGE, (1, 100), kHvPlain, PUBLIC) \
    X(4152, 3DMOPTIONS, OdInt16, 19, RANGE, (0, 31), kHvPlain, PUBLIC) \
    X(4153, ABORTINTERVALMIN, OdInt16, 5, RANGE, (0, 10000), kHvPlain, PUBLIC) \
    X(4154, ABORTINTERVALMAX, OdInt16, 50, RANGE, (0, 10000), kHvPlain, PUBLIC) \
    X(4155, ACISOUTVER, OdInt16, 70, ONEOF, (15, 18, 20, 21, 30, 31, 40, 50, 60, 70), kHvPlain, PUBLIC) \
    X(4156, AFLAGS, OdInt16, 16, RANGE, (0, 63), kHvPlain, PUBLIC) \
    X(4157, ANNOAUTOSCALE, OdInt16, -4, RANGE, (-4, 4), kHvOwnSetter, PUBLIC) \
    X(4158, APBOX, bool, false, ANY, (), kHvPlain, PUBLIC) \
    X(4159, ARLINEDISP, OdInt16, 0, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4160, AUDITCTL, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4161, AUTONEW, bool, true, ANY, (), kHvPlain, PUBLIC) \
    X(4162, AUTONEWNAME, OdString, u"NONAME_", ANY, (), kHvPlain, PUBLIC) \
    X(4163, BACKGROUNDPLOT, OdInt16, 2, RANGE, (0, 3), kHvPlain, PUBLIC) \
    X(4164, BACTIONCOLOR, OdString, u"", ANY, (), kHvPlain, PUBLIC) \
    X(4165, BDEPENDENCYHIGHLIGHT, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4166, BGRIPOBJCOLOR, OdString, u"141", ANY, (), kHvPlain, PUBLIC) \
    X(4167, BGRIPOBJSIZE, OdInt16, 8, RANGE, (1, 255), kHvPlain, PUBLIC) \
    X(4168, BIGFONTALT, OdString, u"", ANY, (), kHvPlain, PUBLIC) \
    X(4169, BLOCKEDITLOCK, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4170, BPARAMETERCOLOR, OdString, u"7", ANY, (), kHvPlain, PUBLIC) \
    X(4171, BPARAMETERFONT, OdString, u"simplex.shx", ANY, (), kHvPlain, PUBLIC) \
    X(4172, BPARAMETERSIZE, OdInt16, 12, RANGE, (1, 255), kHvPlain, PUBLIC) \
    X(4173, BTMARKDISPLAY, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4174, BVMODE, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4175, BPTEXTHORIZONTAL, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4176, CALCINPUT, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4177, CHAMMODE, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4178, CENTERMT, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4179, CMDDIA, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4180, COLORTHEME, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4181, COMPASS, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4182, CCONSTRAINTFORM, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4183, CONSTRAINTBARDISPLAY, OdInt16, 3, RANGE, (0, 3), kHvPlain, PUBLIC) \
    X(4184, CONSTRAINTBARMODE, OdInt16, 4095, RANGE, (0, 4095), kHvPlain, PUBLIC) \
    X(4185, CONSTRAINTNAMEFORMAT, OdInt16, 2, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4186, CONSTRAINTSOLVEMODE, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4187, DIMCONSTRAINTICON, OdInt16, 3, RANGE, (0, 3), kHvPlain, PUBLIC) \
    X(4188, DYNCONSTRAINTMODE, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4189, COPYMODE, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4190, CROSSINGAREACOLOR, OdInt16, 3, RANGE, (1, 255), kHvPlain, PUBLIC) \
    X(4191, CURSORSIZE, OdInt16, 5, RANGE, (1, 100), kHvPlain, PUBLIC) \
    X(4192, CMDINPUTHISTORYMAX, OdInt16, 5, ANY, (), kHvPlain, PUBLIC) \
    X(4193, CURSORMODE, OdInt16, 1, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4194, CURSORTYPE, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4195, CDEFAULTCOLOR, OdInt32, 16291880, RANGE, (0, 16777215), kHvPlain, PUBLIC) \
    X(4196, COPTIONSCOLOR, OdInt32, 355510, RANGE, (0, 16777215), kHvPlain, PUBLIC) \
    X(4197, DEVOPTIONS, OdInt32, 1, ANY, (), kHvPlain, PUBLIC) \
    X(4198, DBLCLKEDIT, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4199, DCTCUST, OdString, u"", ANY, (), kHvOwnSetter, PUBLIC) \
    X(4200, DCTMAIN, OdString, u"", ANY, (), kHvOwnSetter, PUBLIC) \
    X(4201, DEFPLSTYLE, OdString, u"ByLayer", ANY, (), kHvPlain, PUBLIC) \
    X(4202, DEFLPLSTYLE, OdString, u"Normal", ANY, (), kHvPlain, PUBLIC) \
    X(4203, DEFPLSTYLETABLE, OdString, u"", ANY, (), kHvPlain, PUBLIC) \
    X(4204, DIMFIT, OdInt16, 3, RANGE, (0, 5), kHvOwnSetter, PUBLIC) \
    X(4205, DIMENSIONPREVIEW, bool, true, ANY, (), kHvPlain, PUBLIC) \
    X(4206, DTEXTED, OdInt16, 2, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4207, TEXTED, OdInt16, 2, RANGE, (0, 2), kHvOwnSetter, PUBLIC) \
    X(4208, DRAGP1, OdInt16, 10, ANY, (), kHvPlain, PUBLIC) \
    X(4209, DRAGP2, OdInt16, 25, ANY, (), kHvPlain, PUBLIC) \
    X(4210, DTTOOLAREA, OdInt16, 0, RANGE, (0, 0), kHvPlain, PUBLIC) \
    X(4211, DTTOOLAREASTYLE, OdInt16, 0, RANGE, (0, 0), kHvPlain, PUBLIC) \
    X(4212, DXFPREC, OdInt16, 16, RANGE, (0, 16), kHvPlain, PUBLIC) \
    X(4213, AUTOSNAP, OdInt16, 63, RANGE, (0, 63), kHvOwnSetter, PUBLIC) \
    X(4214, DYNASNAP, OdInt16, 63, RANGE, (0, 63), kHvPlain, PUBLIC) \
    X(4215, DYNASNAPPOLARMODE, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4216, DYNASNAPSIZE, OdInt16, 10, RANGE, (1, 20), kHvPlain, PUBLIC) \
    X(4217, DYNDIGRIP, OdInt16, 31, RANGE, (0, 31), kHvPlain, PUBLIC) \
    X(4218, DYNDIVIS, OdInt16, 1, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4219, DYNMODE, OdInt16, 3, RANGE, (-3, 3), kHvPlain, PUBLIC) \
    X(4220, DYNPICOORDS, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4221, DYNPIFORMAT, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4222, DYNPIVIS, OdInt16, 1, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4223, DYNPROMPT, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4224, DYNTOOLTIPS, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4225, EDGEMODE, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4226, EXPLMODE, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4227, FACETRATIO, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4228, FCTEMPLATE, OdString, u"standard.dwt", ANY, (), kHvPlain, PUBLIC) \
    X(4229, FILETABPREVIEW, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4230, FILETABSTATE, OdInt16, 1, RANGE, (0, 1), kHvOwnSetter, PUBLIC) \
    X(4231, FONTMAP, OdString, u"", ANY, (), kHvOwnSetter, PUBLIC) \
    X(4232, FULLPLOTPATH, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4233, FCMULTISEL, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4234, GFANG, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4235, GFCLR1, OdString, u"", ANY, (), kHvPlain, PUBLIC) \
    X(4236, GFCLR2, OdString, u"", ANY, (), kHvPlain, PUBLIC) \
    X(4237, GFCLRLUM, double, 1.0, RANGE, (0.0, 1.0), kHvPlain, PUBLIC) \
    X(4238, GFCLRSTATE, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4239, GFNAME, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4240, GFSHIFT, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4241, GTAUTO, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4242, GTDEFAULT, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4243, GTLOCATION, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4244, HOLVANESTORAGESERVER, OdString, u"", ANY, (), kHvPlain, PUBLIC) \
    X(4245, HEADUPTIME, OdInt32, 3000, ANY, (), kHvPlain, PUBLIC) \
    X(4246, CONTEXTUALHELPDELAY, OdInt32, 3, ANY, (), kHvPlain, PUBLIC) \
    X(4247, CONTEXTUALHELPENABLED, bool, true, ANY, (), kHvPlain, PUBLIC) \
    X(4248, CONTEXTUALHELPCMDFINISH, OdInt32, 2, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4249, GRIPMULTIFUNCTIONAL, OdInt16, 0, RANGE, (0, 3), kHvPlain, PUBLIC) \
    X(4250, HIDEPRECISION, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4251, HIGHLIGHT, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4252, HIGHLIGHTCOLOR, OdInt16, 0, RANGE, (0, 254), kHvPlain, PUBLIC) \
    X(4253, HPANNOTATIVE, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4254, HPGAPTOL, double, 0.0, RANGE, (0.0, 5000.0), kHvPlain, PUBLIC) \
    X(4255, HPOBJWARNING, OdInt32, 10000, ANY, (), kHvPlain, PUBLIC) \
    X(4256, HPORIGINMODE, OdInt16, 0, RANGE, (0, 15), kHvPlain, PUBLIC) \
    X(4257, HPSEPARATE, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4258, HPQUICKPREVIEW, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4259, IMPLIEDFACE, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4260, INETLOCATION, OdString, u"", ANY, (), kHvPlain, PUBLIC) \
    X(4261, INIFILENAME, OdString, u"APPLICATION.INI", ANY, (), kHvPlain, PUBLIC) \
    X(4262, INPUTHISTORYMODE, OdInt16, 15, RANGE, (0, 15), kHvPlain, PUBLIC) \
    X(4263, INSUNITSDEFSOURCE, OdInt16, 0, RANGE, (0, 24), kHvPlain, PUBLIC) \
    X(4264, INSUNITSDEFTARGET, OdInt16, 0, RANGE, (0, 24), kHvPlain, PUBLIC) \
    X(4265, INTELLIGENTUPDATE, OdInt16, 20, RANGE, (0, 100), kHvPlain, PUBLIC) \
    X(4266, ISAVEBAK, bool, true, ANY, (), kHvPlain, PUBLIC) \
    X(4267, LAYERFILTERALERT, OdInt32, 2, RANGE, (0, 3), kHvPlain, PUBLIC) \
    X(4268, LAYOUTREGENCTL, OdInt32, 2, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4269, LANGUAGE, OdInt32, 0, RANGE, (0, 24), kHvOwnSetter, PUBLIC) \
    X(4270, LISPINIT, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4271, LWUNITS, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4272, LOGFILEPATH, OdString, u"", FOLDER, (), kHvPlain, PUBLIC) \
    X(4273, LOCKUI, OdInt16, 0, RANGE, (0, 15), kHvPlain, PUBLIC) \
    X(4274, MAXSORT, OdInt16, 1000, MIN, (0), kHvPlain, PUBLIC) \
    X(4275, MBUTTONPAN, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4276, MEASUREINIT, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4277, MENUBAR, OdInt16, 0, RANGE, (0, 1), kHvOwnSetter, PUBLIC) \
    X(4278, MENUCTL, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4279, MENUECHO, OdInt16, 0, RANGE, (0, 16), kHvPlain, PUBLIC) \
    X(4280, MODEMACRO, OdString, u"", ANY, (), kHvPlain, PUBLIC) \
    X(4281, MTEXTED, OdString, u"Internal", ANY, (), kHvOwnSetter, PUBLIC) \
    X(4282, MTEXTCOLUMN, OdInt16, 2, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4283, MSTOPONERR, bool, true, ANY, (), kHvPlain, PUBLIC) \
    X(4284, MTEXTFIXED, OdInt16, 2, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4285, MTJIGSTRING, OdString, u"abc", ANY, (), kHvPlain, PUBLIC) \
    X(4286, NOMUTT, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4287, NOTIFYDATALINK, OdInt16, 2, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4288, OFFSETGAPTYPE, OdInt16, 0, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4289, OPENFILTERINDEX, OdInt32, 0, RANGE, (0, 6), kHvPlain, PUBLIC) \
    X(4290, OPENGLTEXTURESIZEMAX, OdInt32, 1024, RANGE, (512, 32768), kHvPlain, PUBLIC) \
    X(4291, ORBITAUTOTARGET, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4292, LAYERDLGMODE, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4293, DIMSTYLEDLGMODE, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4294, OSNAPCOORD, OdInt32, 2, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4295, OSNAPNODELEGACY, OdInt32, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4296, OSNAPOVERRIDE, OdInt32, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4297, OSNAPHATCH, OdInt32, 0, RANGE, (0, 1), kHvOwnSetter, PUBLIC) \
    X(4298, OSNAPZ, OdInt32, 0, ANY, (), kHvPlain, PUBLIC) \
    X(4299, OSOPTIONS, OdInt32, 7, RANGE, (0, 7), kHvPlain, PUBLIC) \
    X(4300, 3DOSMODE, OdInt16, 11, RANGE, (1, 127), kHvPlain, PUBLIC) \
    X(4301, PALETTEOPAQUE, OdInt16, 0, RANGE, (0, 3), kHvPlain, PUBLIC) \
    X(4302, PANSCALE, double, 0.5, MIN, (0.0), kHvPlain, PUBLIC) \
    X(4303, PAPERUPDATE, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4304, PEDITACCEPT, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4305, PROPOBJLIMIT, OdInt16, 25000, MIN, (0), kHvPlain, PUBLIC) \
    X(4306, PICKAUTO, OdInt32, 5, RANGE, (-7, 7), kHvPlain, PUBLIC) \
    X(4307, PICKDRAG, OdInt32, 2, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4308, PLOTROTMODE, OdInt16, 2, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4309, PLOTOFFSET, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4310, PLOTTER, OdString, u"", ANY, (), kHvPlain, PUBLIC) \
    X(4311, PLQUIET, OdInt32, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4312, POLARDIST, double, 0.0, MIN, (0.0), kHvPlain, PUBLIC) \
    X(4313, POLARMODE, OdInt16, 0, RANGE, (0, 15), kHvPlain, PUBLIC) \
    X(4314, POLYSIDES, OdInt16, 4, RANGE, (3, 1024), kHvPlain, PUBLIC) \
    X(4315, PRESELECTIONEFFECT, OdInt16, 1, RANGE, (0, 1), kHvOwnSetter, PUBLIC) \
    X(4316, PREVIEWCREATIONTRANSPARENCY, OdInt32, 60, RANGE, (0, 90), kHvPlain, PUBLIC) \
    X(4317, PREVIEWFILTER, OdInt16, 7, RANGE, (0, 63), kHvPlain, PUBLIC) \
    X(4318, PREVIEWEFFECT, OdInt16, 2, RANGE, (0, 3), kHvPlain, PUBLIC) \
    X(4319, PROJMODE, OdInt16, 2, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4320, PROXYWEBSEARCH, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4321, PROXYNOTICE, bool, true, ANY, (), kHvPlain, PUBLIC) \
    X(4322, PSQUALITY, OdInt16, 2, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4323, PSPROLOG, OdString, u"", ANY, (), kHvPlain, PUBLIC) \
    X(4324, PSTYLEPOLICY, OdInt32, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4325, PUBLISHALLSHEETS, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4326, QAFLAGS, OdInt16, 0, MIN, (0), kHvPlain, PUBLIC) \
    X(4327, RASTERDPI, OdInt16, 300, MIN, (100), kHvPlain, PUBLIC) \
    X(4328, RASTERTHRESHOLD, OdInt16, 0, RANGE, (0, 2000), kHvPlain, PUBLIC) \
    X(4329, RASTERPREVIEW, bool, true, ANY, (), kHvPlain, PUBLIC) \
    X(4330, RCLICKCONTEXTMENUTIME, OdInt16, 250, RANGE, (100, 10000), kHvPlain, PUBLIC) \
    X(4331, RENDERENGINE, OdInt16, 2, RANGE, (0, 5), kHvPlain, PUBLIC) \
    X(4332, RE_INIT, OdInt16, 0, RANGE, (0, 16), kHvPlain, PUBLIC) \
    X(4333, RECOVERYMODE, OdInt16, 2, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4334, REMEMBERFOLDERS, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4335, REPORTERROR, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4336, RTDISPLAY, bool, false, ANY, (), kHvPlain, PUBLIC) \
    X(4337, SAVEFILEPATH, OdString, u"", FOLDER, (), kHvPlain, PUBLIC) \
    X(4338, SAVEFILTERINDEX, OdInt32, 0, RANGE, (0, 40), kHvPlain, PUBLIC) \
    X(4339, SAVETIME, OdInt32, 10, RANGE, (0, 600), kHvPlain, PUBLIC) \
    X(4340, SDI, bool, false, ANY, (), kHvOwnSetter, PUBLIC) \
    X(4341, SELECTBOX, OdInt32, 3, ANY, (), kHvOwnSetter, PUBLIC) \
    X(4342, SELECTIONANNODISPLAY, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4343, SELECTIONCYCLING, OdInt16, 2, RANGE, (-2, 2), kHvPlain, PUBLIC) \
    X(4344, SELECTIONPREVIEW, OdInt16, 3, RANGE, (0, 3), kHvPlain, PUBLIC) \
    X(4345, SELECTIONAREA, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4346, SELECTIONAREAOPACITY, OdInt16, 25, RANGE, (0, 100), kHvPlain, PUBLIC) \
    X(4347, SELECTSIMILARMODE, OdInt16, 130, ANY, (), kHvPlain, PUBLIC) \
    X(4348, SETBYLAYERMODE, OdInt16, 255, RANGE, (0, 255), kHvPlain, PUBLIC) \
    X(4349, SHAPEALT, OdString, u"", ANY, (), kHvPlain, PUBLIC) \
    X(4350, SHPNAME, OdString, u"", ANY, (), kHvPlain, PUBLIC) \
    X(4351, SHOWLAYERUSAGE, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4352, SHOWHYPERLINKCURSOR, bool, true, ANY, (), kHvPlain, PUBLIC) \
    X(4353, SIGWARN, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4354, SNAPTYPE, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4355, SHORTCUTMENU, OdInt16, 11, RANGE, (0, 63), kHvPlain, PUBLIC) \
    X(4356, RIBBONCONTEXTUALMODE, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4357, RIBBONSELECTMODE, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4358, RIBBONCONTEXTSELLIM, OdInt16, 2500, MIN, (0), kHvPlain, PUBLIC) \
    X(4359, SOLIDCHECK, bool, true, ANY, (), kHvPlain, PUBLIC) \
    X(4360, SPACESWITCH, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4361, SPLPERIODIC, bool, false, ANY, (), kHvPlain, PUBLIC) \
    X(4362, STARTUP, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4363, SSLOCATE, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4364, SSMAUTOOPEN, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4365, SSMPOLLTIME, OdInt16, 60, RANGE, (20, 600), kHvPlain, PUBLIC) \
    X(4366, SSMSHEETSTATUS, OdInt16, 2, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4367, STANDARDSVIOLATION, OdInt16, 1, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4368, SUNSTATUS, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4369, TABLEINDICATOR, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4370, TABLETOOLBAR, OdInt16, 2, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4371, TABMODE, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4372, TABDEVICEMODE, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4373, TASKBAR, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4374, TBCUSTOMIZE, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4375, TEMPOVERRIDES, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4376, TEXTEVAL, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4377, TOOLTIPS, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4378, TOOLTIPMERGE, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4379, TOUCHSCREENMODE, bool, false, ANY, (), kHvPlain, PUBLIC) \
    X(4380, TRACKPATH, OdInt16, 0, RANGE, (0, 3), kHvPlain, PUBLIC) \
    X(4381, TRANSPARENCYDISPLAY, OdInt32, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4382, TRAYICONS, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4383, TRAYNOTIFY, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4384, TRAYTIMEOUT, OdInt16, 0, RANGE, (0, 10), kHvPlain, PUBLIC) \
    X(4385, TREEMAX, OdInt32, 10000000, ANY, (), kHvPlain, PUBLIC) \
    X(4386, TRIMMODE, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4387, TSPACEFAC, double, 1.0, RANGE, (0.25, 4.0), kHvPlain, PUBLIC) \
    X(4388, TSPACETYPE, OdInt16, 1, RANGE, (1, 2), kHvPlain, PUBLIC) \
    X(4389, UCSAXISANG, OdInt16, 90, ANY, (), kHvPlain, PUBLIC) \
    X(4390, UCSDETECT, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4391, UCSORTHO, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4392, UNDOZOOMPANGROUPING, bool, true, ANY, (), kHvPlain, PUBLIC) \
    X(4393, VSHIDEPRECISION, OdInt16, 0, ANY, (), kHvPlain, PUBLIC) \
    X(4394, VTDURATION, OdInt16, 750, RANGE, (0, 5000), kHvPlain, PUBLIC) \
    X(4395, VTENABLE, OdInt16, 3, RANGE, (0, 7), kHvPlain, PUBLIC) \
    X(4396, VTFPS, OdInt16, 7, RANGE, (1, 30), kHvPlain, PUBLIC) \
    X(4397, WHIPARC, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4398, WHIPTHREAD, OdInt16, 1, RANGE, (0, 3), kHvPlain, PUBLIC) \
    X(4399, WINDOWAREACOLOR, OdInt16, 5, RANGE, (1, 255), kHvPlain, PUBLIC) \
    X(4400, WMFFOREGND, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4401, WMFBKGND, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4402, XLOADCTL, OdInt16, 2, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4403, XLOADPATH, OdString, u"", ANY, (), kHvPlain, PUBLIC) \
    X(4404, XREFCTL, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4405, XREFTYPE, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4406, XREFNOTIFY, OdInt16, 2, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4407, ZINSCALE, double, 0.5, MIN, (0.0), kHvPlain, PUBLIC) \
    X(4408, ZOOMFACTOR, OdInt16, 60, RANGE, (3, 100), kHvPlain, PUBLIC) \
    X(4409, ZOOMWHEEL, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4410, ZOUTSCALE, double, 2.0, MIN, (0.0), kHvPlain, PUBLIC) \
    X(4411, DEBUGMODE, OdInt32, 0, ANY, (), kHvPlain, PUBLIC) \
    X(4412, DEBUGMODE2, OdInt32, 0, ANY, (), kHvPlain, PUBLIC) \
    X(4413, DISPLAYOPTIONS, OdInt32, 0, ANY, (), kHvPlain, PUBLIC) \
    X(4414, PAGESETUPMANAGER, bool, false, ANY, (), kHvPlain, PUBLIC) \
    X(4415, POLARANG, double, 90.0, RANGE, (0.0, 360.0), kHvPlain, PUBLIC) \
    X(4416, POLARADDANG, OdString, u"", ANY, (), kHvPlain, PUBLIC) \
    X(4417, CMDLNTEXT, OdString, u"", ANY, (), kHvPlain, PUBLIC) \
    X(4418, INITGETFLAG, OdInt16, 0, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4419, UOSNAP, OdInt16, 0, RANGE, (0, 1), kHvOwnSetter, PUBLIC) \
    X(4420, APIPATH, OdString, u"", ANY, (), kHvPlain, PUBLIC) \
    X(4421, APILANGUAGE, OdInt16, 0, MIN, (0), kHvPlain, PUBLIC) \
    X(4422, APILEVEL, OdInt16, 0, MIN, (0), kHvPlain, PUBLIC) \
    X(4423, VSTALANGUAGE, OdInt16, 0, MIN, (0), kHvPlain, PUBLIC) \
    X(4424, ACTPATH, OdString, u"", ANY, (), kHvPlain, PUBLIC) \
    X(4425, GROUPDISPLAYMODE, OdInt16, 2, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4426, ATTIPE, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4427, ATTMULTI, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4428, INPUTSEARCHDELAY, OdInt16, 400, RANGE, (100, 10000), kHvPlain, PUBLIC) \
    X(4429, SECURELOAD, OdInt16, 1, RANGE, (0, 2), kHvOwnSetter, PUBLIC) \
    X(4430, TRUSTEDPATHS, OdString, u"", ANY, (), kHvOwnSetter, PUBLIC) \
    X(4431, LEGACYCODESEARCH, bool, false, ANY, (), kHvOwnSetter, PUBLIC) \
    X(4432, ACADLSPASDOC, bool, true, ANY, (), kHvOwnSetter, PUBLIC) \
    X(4433, SECUREREMOTEACCESS, bool, true, ANY, (), kHvOwnSetter, PUBLIC) \
    X(4434, FILEPREVIEW, bool, true, ANY, (), kHvPlain, PUBLIC) \
    X(4435, COMPARECOLOR1, OdString, u"82", COLOUR, (), kHvPlain, PUBLIC) \
    X(4436, COMPARECOLOR2, OdString, u"1", COLOUR, (), kHvPlain, PUBLIC) \
    X(4437, COMPARECOLORCOMMON, OdString, u"253", COLOUR, (), kHvPlain, PUBLIC) \
    X(4438, COMPAREPROPS, OdInt8, 0, MIN, (0), kHvPlain, PUBLIC) \
    X(4439, COMPARESHOWRC, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4440, DISPLAYVIEWCUBEIN2D, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4441, DISPLAYVIEWCUBEIN3D, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4442, NAVVCUBELOCATION, OdInt16, 0, RANGE, (0, 3), kHvPlain, PUBLIC) \
    X(4443, NAVVCUBEOPACITY, OdInt16, 50, RANGE, (0, 100), kHvPlain, PUBLIC) \
    X(4444, NAVVCUBEORIENT, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4445, VPCONTROL, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4446, _PKSER, OdString, u"", ANY, (), kHvReset, HIDDEN) \
    X(4447, ACADPREFIX, OdString, u"", ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4448, ACADVER, OdString, u"17.0", ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4449, ACTDB, OdInt16, -1, ANY, (), kHvReset | kHvReadOnly | kHvOwnSetter, PUBLIC) \
    X(4450, BLOCKEDITOR, OdInt16, 0, ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4451, CLEANSCREENSTATE, OdInt16, 0, ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4452, CPROFILE, OdString, u"<<Unnamed Profile>>", ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4453, CONSTRAINTRELAX, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4454, PARAMETERSSTATUS, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4455, ENTERPRISEMENU, OdString, u".", ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4456, ERSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4457, FCVERSION, OdString, u"8.00", ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4458, FULLOPEN, OdInt16, 0, ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4459, LASTPROMPT, OdString, u"", ANY, (), kHvReset | kHvReadOnly | kHvOwnSetter, PUBLIC) \
    X(4460, LIGHTLISTSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4461, LOCALE, OdString, u"", ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4462, MEMORYSIZE, OdInt32, 0, ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4463, MILLISECS, OdInt32, 0, ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4464, MYDOCUMENTSPREFIX, OdString, KrHostDocumentsFolder(), ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4465, OPMSTATE, OdInt16, 0, RANGE, (0, 2), kHvReset | kHvReadOnly, PUBLIC) \
    X(4466, CLOUDSTORAGESTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4467, COMMENTSPALETTESTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4468, DRAWINGCOMPARESTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4469, VELMASSISTANTSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4470, PFACEVMAX, OdInt16, 4, ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4471, PLATFORM, OdString, u"", ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4472, POPUPS, OdInt16, 1, ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4473, REFEDITNAME, OdString, u"", ANY, (), kHvReset | kHvReadOnly | kHvOwnSetter, PUBLIC) \
    X(4474, BEDITNAME, OdString, u"", ANY, (), kHvReset | kHvReadOnly | kHvOwnSetter, PUBLIC) \
    X(4475, ROAMABLEROOTPREFIX, OdString, u"pathname", ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4476, SAVEFILE, OdString, u"", ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4477, SAVENAME, OdString, u"", ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4478, SCREENSIZE, OdGePoint2d, OdGePoint2d(), ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4479, SERNUMBER, OdString, u"", ANY, (), kHvReset, HIDDEN) \
    X(4480, SCREENBOXES, OdInt16, 0, ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4481, SCREENMODE, OdInt16, 3, ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4482, SSFOUND, OdString, u"", ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4483, TEMPPREFIX, OdString, u"pathname", ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4484, VPMAXIMIZEDSTATE, OdInt16, 0, ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4485, ADCSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4486, APSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4487, ASSISTSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4488, CLISTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4489, DASHBOARDSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4490, DRSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4491, LAYERMANAGERSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4492, VPLAYEROVERRIDESMODE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4493, MATSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4494, MSMSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4495, PRODUCT, OdString, u"", ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4496, PROGRAM, OdString, u"", ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4497, QCSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4498, RENDERPREFSSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4499, SSMSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4500, SUNPROPERTIESSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4501, TPSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4502, BSSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4503, VSSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4504, ACTRECORDERSTATE, OdInt16, 0, RANGE, (0, 2), kHvReset | kHvReadOnly, PUBLIC) \
    X(4505, VSTAVISIBLE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4506, VSTASTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4507, VERSIONHISTORYSTATE, OdInt16, 0, RANGE, (0, 1), kHvReset | kHvReadOnly, PUBLIC) \
    X(4508, BUILDVERSION, OdString, u"", ANY, (), kHvReset | kHvReadOnly, PUBLIC) \
    X(4509, EXPERT, OdInt32, 0, RANGE, (0, 5), kHvPlain, PUBLIC) \
    X(4510, WSCURRENT, OdString, u"", ANY, (), kHvOwnSetter, PUBLIC) \
    X(4511, SPLDEGREE, OdInt16, 3, RANGE, (1, 5), kHvPlain, PUBLIC) \
    X(4512, SPLMETHOD, OdInt16, 0, RANGE, (0, 1), kHvPlain, PUBLIC) \
    X(4513, SPLKNOTS, OdInt16, 0, RANGE, (0, 2), kHvPlain, PUBLIC) \
    X(4514, LASTPUBLISHFOLDER, OdString, u"", ANY, (), kHvPlain, PUBLIC) \
    X(4515, LASTATTACHFOLDER, OdString, u"", ANY, (), kHvReadOnly, PUBLIC) \
    X(4516, LASTOPENFOLDER, OdString, u"", ANY, (), kHvReadOnly, PUBLIC) \
    X(4517, LASTINSERTFOLDER, OdString, u"", ANY, (), kHvReadOnly, PUBLIC) \
    X(4518, LASTSHAPEFOLDER, OdString, u"", ANY, (), kHvReadOnly, PUBLIC) \
    X(4519, LASTSCRIPTFOLDER, OdString, u"", ANY, (), kHvReadOnly, PUBLIC) \
    X(4520, LASTLISPFOLDER, OdString, u"", ANY, (), kHvReadOnly, PUBLIC) \
    X(4521, LASTAPPLOADFOLDER, OdString, u"", ANY, (), kHvReadOnly, PUBLIC) \
    X(4522, TABMENUNAME, OdString, u"", ANY, (), kHvReadOnly, PUBLIC) \
    X(4523, RIBBONSTATE, OdInt16, 0, RANGE, (0, 1), kHvReadOnly, PUBLIC) \
    X(4524, DGNMAPPINGPATH, OdString, u"", ANY, (), kHvReadOnly | kHvOwnSetter, PUBLIC) \
    X(4525, PDFSHX, OdInt16, 1, RANGE, (0, 1), kHvPlain, PUBLIC)

// Types here include the kit's enumerations, whose checks list plain numbers: LWDEFAULT takes 25
// but not 26, although 26 lies between two permitted values. Names keep their exact case, which
// matters for TableIndicator (4714, bool) and the program's TABLEINDICATOR (4369, OdInt16): they
// are separate variables that a comparison ignoring case would merge. The u suffixes keep the
// large defaults unsigned; 0xFFFFFFFBu has every bit set except the one worth 4.
// POINTCLOUDPOINTMAXLEGACY starts at its own lower bound, so 1499999 is refused. Rows from 4711 on
// carry kHvSdk | kHvSdkAddition, 2 + 4 = 6, so a test for kHvSdk still finds them.
#define KR_HOST_VARIABLES_SDK(X) \
    X(4617, PLOTTRANSPARENCYOVERRIDE, OdUInt16, 1, RANGE, (0, 2), kHvSdk, PUBLIC) \
    X(4618, ATTREQ, bool, true, ANY, (), kHvSdk, PUBLIC) \
    X(4619, ATTDIA, bool, false, ANY, (), kHvSdk, PUBLIC) \
    X(4620, BLIPMODE, bool, false, ANY, (), kHvSdk, PUBLIC) \
    X(4621, DELOBJ, bool, true, ANY, (), kHvSdk, PUBLIC) \
    X(4622, FILEDIA, bool, true, ANY, (), kHvSdk, PUBLIC) \
    X(4623, COORDS, OdInt16, 1, RANGE, (0, 3), kHvSdk, PUBLIC) \
    X(4624, DRAGMODE, OdInt16, 2, RANGE, (0, 2), kHvSdk, PUBLIC) \
    X(4625, OSMODE, OdInt16, 37, MIN, (0), kHvSdk, PUBLIC) \
    X(4626, PICKFIRST, bool, true, ANY, (), kHvSdk, PUBLIC) \
    X(4627, PICKBOX, OdInt16, 3, RANGE, (0, 50), kHvSdk, PUBLIC) \
    X(4628, APERTURE, OdInt16, 10, RANGE, (1, 50), kHvSdk, PUBLIC) \
    X(4629, PICKADD, OdInt16, 2, RANGE, (0, 2), kHvSdk, PUBLIC) \
    X(4630, PICKSTYLE, OdInt16, 1, RANGE, (0, 3), kHvSdk, PUBLIC) \
    X(4631, LWDISPSCALE, double, 0.55, RANGE, (0.1, 1.0), kHvSdk, PUBLIC) \
    X(4632, LWDEFAULT, OdDb::LineWeight, OdDb::LineWeight(25), ONEOF, (-3, -2, -1, 0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211), kHvSdk, PUBLIC) \
    X(4633, FONTALT, OdString, u"simplex.shx", ANY, (), kHvSdk, PUBLIC) \
    X(4634, PLINETYPE, OdInt16, 2, RANGE, (0, 2), kHvSdk, PUBLIC) \
    X(4635, PLINEREVERSEWIDTHS, bool, false, ANY, (), kHvSdk, PUBLIC) \
    X(4636, PROXYSHOW, OdDb::ProxyImage, OdDb::ProxyImage(1), RANGE, (0, 2), kHvSdk, PUBLIC) \
    X(4637, TEXTFILL, bool, true, ANY, (), kHvSdk, PUBLIC) \
    X(4638, GRIPHOVER, OdInt16, 3, RANGE, (1, 255), kHvSdk, PUBLIC) \
    X(4639, GRIPOBJLIMIT, OdInt16, 100, MIN, (0), kHvSdk, PUBLIC) \
    X(4640, GRIPTIPS, OdInt16, 1, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4641, HPASSOC, OdInt16, 1, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4642, LOCALROOTPREFIX, OdString, u"", ANY, (), kHvSdk, PUBLIC) \
    X(4643, LOGFILEMODE, OdInt16, 0, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4644, MAXHATCHDENSITY, OdUInt32, 100000u, ANY, (), kHvSdk, PUBLIC) \
    X(4645, SILHGENMODE, OdInt16, 0, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4646, SMOOTHMESHCONVERT, OdInt16, 0, RANGE, (0, 3), kHvSdk, PUBLIC) \
    X(4647, SILHWIDTH, OdInt16, -4, RANGE, (-4, 211), kHvSdk, PUBLIC) \
    X(4648, FIELDDISPLAY, OdInt16, 1, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4649, AcisProxyMode, OdInt8, 1, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4650, UCSVIEW, OdInt16, 1, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4651, GRIPBLOCK, OdInt16, 0, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4652, GRIPCOLOR, OdInt16, 160, RANGE, (1, 255), kHvSdk, PUBLIC) \
    X(4653, GRIPCONTOUR, OdInt16, 251, RANGE, (1, 255), kHvSdk, PUBLIC) \
    X(4654, GRIPDYNCOLOR, OdInt16, 140, RANGE, (1, 255), kHvSdk, PUBLIC) \
    X(4655, GRIPHOT, OdInt16, 1, RANGE, (1, 255), kHvSdk, PUBLIC) \
    X(4656, GRIPS, OdInt16, 2, RANGE, (0, 2), kHvSdk, PUBLIC) \
    X(4657, GRIPSIZE, OdInt16, 5, RANGE, (1, 255), kHvSdk, PUBLIC) \
    X(4658, SAVEFIDELITY, OdInt16, 1, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4659, DWFOSNAP, bool, true, ANY, (), kHvSdk, PUBLIC) \
    X(4660, DGNOSNAP, bool, true, ANY, (), kHvSdk, PUBLIC) \
    X(4661, OLEQUALITY, OdInt8, 3, RANGE, (0, 3), kHvSdk, PUBLIC) \
    X(4662, OLEHIDE, OdInt8, 0, RANGE, (0, 3), kHvSdk, PUBLIC) \
    X(4663, ISAVEPERCENT, OdInt16, 50, RANGE, (0, 100), kHvSdk, PUBLIC) \
    X(4664, DEMANDLOAD, OdInt16, 3, RANGE, (0, 3), kHvSdk, PUBLIC) \
    X(4665, LAYLOCKFADECTL, OdInt16, 50, RANGE, (-90, 90), kHvSdk, PUBLIC) \
    X(4666, THUMBSIZE, OdInt16, 3, RANGE, (0, 8), kHvSdk, PUBLIC) \
    X(4667, THUMBSIZE2D, OdInt16, 0, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4668, PUBLISHHATCH, OdInt16, 1, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4669, OPENPARTIAL, OdInt16, 1, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4670, DGNIMPORTMAX, OdUInt32, 10000000u, ANY, (), kHvSdk, PUBLIC) \
    X(4671, PLINECONVERTMODE, OdInt16, 0, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4672, PDFOSNAP, bool, true, ANY, (), kHvSdk, PUBLIC) \
    X(4673, XFADECTL, OdInt16, 50, RANGE, (0, 90), kHvSdk, PUBLIC) \
    X(4674, XDWGFADECTL, OdInt16, 50, RANGE, (-90, 90), kHvSdk, PUBLIC) \
    X(4675, PARAMETERCOPYMODE, OdInt16, 1, RANGE, (0, 4), kHvSdk, PUBLIC) \
    X(4676, OBJECTISOLATIONMODE, OdInt16, 0, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4677, ARRAYTYPE, OdInt16, 0, RANGE, (0, 2), kHvSdk, PUBLIC) \
    X(4678, POINTCLOUDAUTOUPDATE, OdInt16, 1, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4679, POINTCLOUDDENSITY, OdInt16, 15, RANGE, (1, 100), kHvSdk, PUBLIC) \
    X(4680, POINTCLOUDLOCK, OdInt16, 0, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4681, POINTCLOUDRTDENSITY, OdInt16, 5, RANGE, (1, 100), kHvSdk, PUBLIC) \
    X(4682, ARRAYASSOCIATIVITY, OdInt16, 1, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4683, POINTCLOUDBOUNDARY, OdInt16, 1, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4684, POINTCLOUDPOINTMAX, OdUInt32, 1500000u, ANY, (), kHvSdk, PUBLIC) \
    X(4685, TEXTALIGNMODE, OdInt16, 9, RANGE, (0, 11), kHvSdk, PUBLIC) \
    X(4686, LINESMOOTHING, OdInt16, 0, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4687, HPLINETYPE, OdInt16, 0, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4688, POINTCLOUDPOINTMAXLEGACY, OdInt32, 1500000, RANGE, (1500000, 10000000), kHvSdk, PUBLIC) \
    X(4689, POINTCLOUDLOD, OdInt16, 10, RANGE, (1, 10), kHvSdk, PUBLIC) \
    X(4690, REVCLOUDCREATEMODE, OdInt16, 1, RANGE, (0, 2), kHvSdk, PUBLIC) \
    X(4691, REVCLOUDGRIPS, OdInt16, 1, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4692, LTGAPSELECTION, bool, false, ANY, (), kHvSdk, PUBLIC) \
    X(4693, SELECTIONEFFECTCOLOR, OdInt16, 0, RANGE, (0, 255), kHvSdk, PUBLIC) \
    X(4694, SELECTIONEFFECT, OdInt16, 1, RANGE, (0, 1), kHvSdk | kHvOwnSetter, PUBLIC) \
    X(4695, IMAGEHLT, OdInt16, 0, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4696, HPMAXCONTOURPOINTS, OdUInt32, 100000u, ANY, (), kHvSdk, PUBLIC) \
    X(4697, HPCUTPOINTSLIMIT, OdUInt32, 7500u, ANY, (), kHvSdk, PUBLIC) \
    X(4698, HPSMOOTHEVALUATE, OdInt16, 0, MIN, (0), kHvSdk, PUBLIC) \
    X(4699, HPNEWDRAW, bool, true, ANY, (), kHvSdk, PUBLIC) \
    X(4700, SAVEROUNDTRIP, bool, true, ANY, (), kHvSdk, PUBLIC) \
    X(4701, R12SaveDeviation, double, 0.0, ANY, (), kHvSdk, PUBLIC) \
    X(4702, R12SaveAccuracy, OdInt16, 8, ANY, (), kHvSdk, PUBLIC) \
    X(4703, AcisSaveAsMode, OdInt16, 0, RANGE, (0, 1), kHvSdk, PUBLIC) \
    X(4704, PLINECACHE, bool, false, ANY, (), kHvSdk, PUBLIC) \
    X(4705, DxfTextAdjustAlignment, bool, false, ANY, (), kHvSdk, PUBLIC) \
    X(4706, RecomputeDimBlocksRequired, bool, true, ANY, (), kHvSdk, PUBLIC) \
    X(4707, AllowSavingEmptyAcisObjects, bool, false, ANY, (), kHvSdk, PUBLIC) \
    X(4708, RestoreHatchFromBlkRef, bool, true, ANY, (), kHvSdk, PUBLIC) \
    X(4709, MtMode, OdInt16, 3, RANGE, (0, 3), kHvSdk, PUBLIC) \
    X(4710, NegativeHandlesReserved, bool, false, ANY, (), kHvSdk, PUBLIC) \
    X(4711, VerticalApplicationsMode, OdUInt32, 0xFFFFFFFBu, ANY, (), kHvSdk | kHvSdkAddition, PUBLIC) \
    X(4712, EnableAcisAudit, bool, false, ANY, (), kHvSdk | kHvSdkAddition, PUBLIC) \
    X(4713, HonourLockedLayer, bool, false, ANY, (), kHvSdk | kHvSdkAddition, PUBLIC) \
    X(4714, TableIndicator, bool, true, ANY, (), kHvSdk | kHvSdkAddition, PUBLIC) \
    X(4715, TableLinkIndicator, bool, true, ANY, (), kHvSdk | kHvSdkAddition, PUBLIC) \
    X(4716, TableSelectIndicator, bool, true, ANY, (), kHvSdk | kHvSdkAddition, PUBLIC) \
    X(4717, TableIndicatorColor, OdUInt32, 0xC2ADADADu, ANY, (), kHvSdk | kHvSdkAddition, PUBLIC) \
    X(4718, FieldIndicatorColor, OdUInt32, 0xC2C0C0C0u, ANY, (), kHvSdk | kHvSdkAddition, PUBLIC) \
    X(4719, PDFIMPORTIMAGEPATH, OdString, u"", ANY, (), kHvSdk | kHvSdkAddition, PUBLIC) \
    X(4720, PartialViewingMode, bool, false, ANY, (), kHvSdk | kHvSdkAddition, PUBLIC) \
    X(4721, LineType3dPline, bool, false, ANY, (), kHvSdk | kHvSdkAddition, PUBLIC) \
    X(4722, XREFREGAPPCTL, OdInt16, 0, RANGE, (0, 1), kHvSdk | kHvSdkAddition, PUBLIC) \
    X(4723, TRACEPAPERCTL, OdInt8, 20, RANGE, (0, 50), kHvSdk | kHvSdkAddition, PUBLIC) \
    X(4724, TRACEFADECTL, OdInt8, 40, RANGE, (0, 90), kHvSdk | kHvSdkAddition, PUBLIC) \
    X(4725, TRACEOSNAP, OdInt8, 0, RANGE, (0, 1), kHvSdk | kHvSdkAddition, PUBLIC)

// Every host variable, in id order.
#define KR_HOST_VARIABLES(X) KR_HOST_VARIABLES_PROGRAM(X) KR_HOST_VARIABLES_SDK(X)
