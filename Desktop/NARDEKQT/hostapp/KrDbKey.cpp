/*
 * Reads and writes the header of a drawing database through a filer, driven by one ordered list of
 * rows. Each row gives a primitive type, a condition on version or filer, and a rule for where its
 * value lives. Reading and full writing test the same conditions on the same list, which keeps the
 * two in step. Values go to header variables, to the header storage beside them, or nowhere. After
 * the rows, undo, purge and wblock filers get a tail of ids. The host services hand out the one
 * shared key that does this.
 */
#include "KrDbKey.h"
#include "KrHostAppServicesImpl.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbHostAppServices2.h"
#include "OdDbSymbolTables.h"
#include <QStringList>
#include <algorithm>

namespace {
// --- the header list ---------------------------------------------------------------

// The filer primitive of a row.
enum Type : unsigned char
{
    // L and CMC both travel as 32-bit integers, D and DATE both as doubles. HS, HP and HO are
    // handles and ids; writeTyped and readTyped throw on them, so rows of these types need a rule
    // that goes another way, such as Id or Seed.
    B, RC, C8, S, L, LL, D, T, P2, P3, HS, HP, HO, CMC, DATE
};

// When a row is filed (v: the filer's version).
enum When : unsigned char
{
    All,
    Le21,      // R13/R14
    Ge22,      // 2000 on
    Le23,      // up to 2000
    Ge24,      // 2004 on
    Ge26,      // 2007 on
    Ge28,      // 2010 on
    Ge30,      // 2013 on
    FileOnly,  // file filers only (HANDSEED)
    Le23File,  // up to 2000, file filers only (row 273)
    Ge22Named, // 2000 on while CEPSNTYPE is 3 (row 291)
};

// What a row reads into and writes from, beside a plain header variable.
enum Rule : unsigned char
{
    Plain,
    Id,           // an id kept in the header storage under the name
    ReservedReal, // index in `arg`
    ReservedString,
    ReservedInt,
    ReservedShort,
    Dropped,      // read and dropped; written as `arg` (0/1) or, for HostVar, from the host
    HostVar,      // R13/R14 values the host keeps
    WriteTrue,    // written as true when non-zero (DISPSILH, PELLIPSE)
    Low8,         // only the low 8 bits are kept
    BoolByte,     // a boolean kept in a byte
    XClipFrame,
    DimFit,
    DimUnit,
    DimBlkName,   // `arg` is the index of the name
    Seed,         // HANDSEED
    Flags,        // row 288
    PaperSpace,   // row 305
    ModelSpace,   // row 306
    NodEntry,     // an entry of the named-object dictionary, by `entry`
    Table,        // a symbol table's id, by `entry`
    Linetype,     // a linetype record, by `entry`
    Further,      // row 287
    Dropped10,    // written as 10
    DroppedOne,   // written as 1.0
};

// One field of the header. Its place in the list, not its number, decides where it sits in the
// stream. A name may occur in two rows when their conditions exclude each other, as DIMTOL does in
// row 153 (up to 21) and row 196 (from 22).
struct Row
{
    // Used for tracing and for the range tests of dwgOutHeader (12, 273, 309), so renumbering a
    // row can change what the id and purge filers receive.
    short number;
    // Empty for rows that stand for no variable; where such a row's id is kept in the map of ids,
    // readRow takes the key from entry instead.
    const char* name;
    Type type;
    When when;
    // Looked at only in the references-only mode, where rows 13 to 309 are written just when this
    // is set and their condition holds; row 273 is written there without either test.
    bool ref;
    Rule rule = Plain;
    // An index into the reserved values or the block names, or the constant that a Dropped row
    // writes.
    int arg = 0;
    // Null for *NAMED_OBJECTS, whose id is that of the dictionary itself and not of an entry in
    // it.
    const char* entry = nullptr;
};

// The three shorthands fix the fields a row leaves out: R is a Plain value, REF a reference with
// arg 0, and X a non-reference with a rule and its arg but no entry.
#define R(N, NAME, TYPE, WHEN) Row{N, NAME, TYPE, WHEN, false}
#define REF(N, NAME, TYPE, WHEN, RULE, ENTRY) Row{N, NAME, TYPE, WHEN, true, RULE, 0, ENTRY}
#define X(N, NAME, TYPE, WHEN, RULE, ARG) Row{N, NAME, TYPE, WHEN, false, RULE, ARG}

// The list is built on the first call and shared from then on; C++ makes that first call safe
// between threads.
const std::vector<Row>& headerRows()
{
    // This is the stream order, and fields are filed without tags, so a row moved, added or
    // removed shifts all that follows. CEPSNTYPE (290) must stay ahead of CPSNID (291), because
    // its value decides whether 291 is present. A variable filed on both sides of version 22 can
    // change type: DIMALTD is a byte in row 164 and a 16-bit integer in row 221.
    static const std::vector<Row> rows = {
        R(1, "REQUIREDVERSIONS", LL, Ge30),
        X(2, "", D, All, ReservedReal, 0), X(3, "", D, All, ReservedReal, 1),
        X(4, "", D, All, ReservedReal, 2), X(5, "", D, All, ReservedReal, 3),
        X(6, "", T, All, ReservedString, 0), X(7, "", T, All, ReservedString, 1),
        X(8, "", T, All, ReservedString, 2), X(9, "", T, All, ReservedString, 3),
        X(10, "", L, All, ReservedInt, 0), X(11, "", L, All, ReservedInt, 1),
        X(12, "", S, Le21, ReservedShort, 0),
        REF(13, "*VIEWPORT_ENTITY", HP, Le23, Id, nullptr),
        R(14, "DIMASO", B, All), R(15, "DIMSHO", B, All),
        X(16, "DIMSAV", B, Le21, Dropped, 0),
        R(17, "PLINEGEN", B, All), R(18, "ORTHOMODE", B, All), R(19, "REGENMODE", B, All),
        R(20, "FILLMODE", B, All), R(21, "QTEXTMODE", B, All), R(22, "PSLTSCALE", B, All),
        R(23, "LIMCHECK", B, All),
        X(24, "BLIPMODE", B, Le21, HostVar, 0),
        X(25, "", B, Ge24, Dropped, 0),
        R(26, "USRTIMER", B, All), R(27, "SKPOLY", B, All), R(28, "ANGDIR", B, All), R(29, "SPLFRAME", B, All),
        X(30, "ATTREQ", B, Le21, HostVar, 0), X(31, "ATTDIA", B, Le21, HostVar, 0),
        R(32, "MIRRTEXT", B, All), R(33, "WORLDVIEW", B, All),
        X(34, "WIREFRAME", B, Le21, Dropped, 0),
        R(35, "TILEMODE", B, All), R(36, "PLIMCHECK", B, All), R(37, "VISRETAIN", B, All),
        X(38, "DELOBJ", B, Le21, HostVar, 0),
        X(39, "DISPSILH", B, All, WriteTrue, 0), X(40, "PELLIPSE", B, All, WriteTrue, 0),
        R(41, "PROXYGRAPHICS", S, All),
        X(42, "DRAGMODE", S, Le21, HostVar, 0),
        R(43, "TREEDEPTH", S, All), R(44, "LUNITS", S, All), R(45, "LUPREC", S, All), R(46, "AUNITS", S, All),
        R(47, "AUPREC", S, All),
        X(48, "OSMODE", S, Le21, HostVar, 0),
        R(49, "ATTMODE", S, All),
        X(50, "COORDS", S, Le21, HostVar, 0),
        R(51, "PDMODE", S, All),
        X(52, "PICKSTYLE", S, Le21, HostVar, 0),
        X(53, "", L, Ge24, Dropped, 0), X(54, "", L, Ge24, Dropped, 0), X(55, "", L, Ge24, Dropped, 0),
        R(56, "USERI1", S, All), R(57, "USERI2", S, All), R(58, "USERI3", S, All), R(59, "USERI4", S, All),
        R(60, "USERI5", S, All),
        R(61, "SPLINESEGS", S, All), R(62, "SURFU", S, All), R(63, "SURFV", S, All), R(64, "SURFTYPE", S, All),
        R(65, "SURFTAB1", S, All), R(66, "SURFTAB2", S, All), R(67, "SPLINETYPE", S, All), R(68, "SHADEDGE", S, All),
        R(69, "SHADEDIF", S, All), R(70, "UNITMODE", S, All), R(71, "MAXACTVP", S, All), R(72, "ISOLINES", S, All),
        R(73, "CMLJUST", S, All), R(74, "TEXTQLTY", S, All),
        R(75, "LTSCALE", D, All), R(76, "TEXTSIZE", D, All), R(77, "TRACEWID", D, All), R(78, "SKETCHINC", D, All),
        R(79, "FILLETRAD", D, All), R(80, "THICKNESS", D, All), R(81, "ANGBASE", D, All), R(82, "PDSIZE", D, All),
        R(83, "PLINEWID", D, All),
        R(84, "USERR1", D, All), R(85, "USERR2", D, All), R(86, "USERR3", D, All), R(87, "USERR4", D, All),
        R(88, "USERR5", D, All),
        R(89, "CHAMFERA", D, All), R(90, "CHAMFERB", D, All), R(91, "CHAMFERC", D, All), R(92, "CHAMFERD", D, All),
        R(93, "FACETRES", D, All), R(94, "CMLSCALE", D, All), R(95, "CELTSCALE", D, All),
        R(96, "MENUNAME", T, All),
        R(97, "TDCREATE", DATE, All), R(98, "TDUPDATE", DATE, All),
        X(99, "", L, Ge24, Dropped, 0), X(100, "", L, Ge24, Dropped, 0), X(101, "", L, Ge24, Dropped, 0),
        R(102, "TDINDWG", DATE, All), R(103, "TDUSRTIMER", DATE, All),
        R(104, "CECOLOR", CMC, All),
        X(105, "HANDSEED", HS, FileOnly, Seed, 0),
        REF(106, "CLAYER", HP, All, Id, nullptr), REF(107, "TEXTSTYLE", HP, All, Id, nullptr),
        REF(108, "CELTYPE", HP, All, Id, nullptr), REF(109, "CMATERIAL", HP, Ge26, Id, nullptr),
        REF(110, "DIMSTYLE", HP, All, Id, nullptr), REF(111, "CMLSTYLE", HP, All, Id, nullptr),
        R(112, "PSVPSCALE", D, Ge22),
        R(113, "PINSBASE", P3, All), R(114, "PEXTMIN", P3, All), R(115, "PEXTMAX", P3, All),
        R(116, "PLIMMIN", P2, All), R(117, "PLIMMAX", P2, All), R(118, "PELEVATION", D, All),
        R(119, "PUCSORG", P3, All), R(120, "PUCSXDIR", P3, All), R(121, "PUCSYDIR", P3, All),
        REF(122, "PUCSNAME", HP, All, Id, nullptr), REF(123, "PUCSORTHOREF", HP, Ge22, Id, nullptr),
        R(124, "PUCSORTHOVIEW", S, Ge22), REF(125, "PUCSBASE", HP, Ge22, Id, nullptr),
        R(126, "PUCSORGTOP", P3, Ge22), R(127, "PUCSORGBOTTOM", P3, Ge22), R(128, "PUCSORGLEFT", P3, Ge22),
        R(129, "PUCSORGRIGHT", P3, Ge22), R(130, "PUCSORGFRONT", P3, Ge22), R(131, "PUCSORGBACK", P3, Ge22),
        R(132, "INSBASE", P3, All), R(133, "EXTMIN", P3, All), R(134, "EXTMAX", P3, All),
        R(135, "LIMMIN", P2, All), R(136, "LIMMAX", P2, All), R(137, "ELEVATION", D, All),
        R(138, "UCSORG", P3, All), R(139, "UCSXDIR", P3, All), R(140, "UCSYDIR", P3, All),
        REF(141, "UCSNAME", HP, All, Id, nullptr), REF(142, "UCSORTHOREF", HP, Ge22, Id, nullptr),
        R(143, "UCSORTHOVIEW", S, Ge22), REF(144, "UCSBASE", HP, Ge22, Id, nullptr),
        R(145, "UCSORGTOP", P3, Ge22), R(146, "UCSORGBOTTOM", P3, Ge22), R(147, "UCSORGLEFT", P3, Ge22),
        R(148, "UCSORGRIGHT", P3, Ge22), R(149, "UCSORGFRONT", P3, Ge22), R(150, "UCSORGBACK", P3, Ge22),
        R(151, "DIMPOST", T, Ge22), R(152, "DIMAPOST", T, Ge22),
        R(153, "DIMTOL", B, Le21), R(154, "DIMLIM", B, Le21), R(155, "DIMTIH", B, Le21), R(156, "DIMTOH", B, Le21),
        R(157, "DIMSE1", B, Le21), R(158, "DIMSE2", B, Le21), R(159, "DIMALT", B, Le21), R(160, "DIMTOFL", B, Le21),
        R(161, "DIMSAH", B, Le21), R(162, "DIMTIX", B, Le21), R(163, "DIMSOXD", B, Le21),
        R(164, "DIMALTD", RC, Le21), R(165, "DIMZIN", RC, Le21), R(166, "DIMSD1", B, Le21),
        R(167, "DIMSD2", B, Le21), R(168, "DIMTOLJ", RC, Le21), R(169, "DIMJUST", RC, Le21),
        X(170, "DIMFIT", RC, Le21, DimFit, 0),
        R(171, "DIMUPT", B, Le21), R(172, "DIMTZIN", RC, Le21), R(173, "DIMALTZ", RC, Le21),
        R(174, "DIMALTTZ", RC, Le21), R(175, "DIMTAD", RC, Le21),
        X(176, "DIMUNIT", S, Le21, DimUnit, 0),
        R(177, "DIMAUNIT", S, Le21), R(178, "DIMDEC", S, Le21), R(179, "DIMTDEC", S, Le21),
        R(180, "DIMALTU", S, Le21), R(181, "DIMALTTD", S, Le21),
        REF(182, "DIMTXSTY", HP, Le21, Id, nullptr),
        R(183, "DIMSCALE", D, All), R(184, "DIMASZ", D, All), R(185, "DIMEXO", D, All), R(186, "DIMDLI", D, All),
        R(187, "DIMEXE", D, All), R(188, "DIMRND", D, All), R(189, "DIMDLE", D, All), R(190, "DIMTP", D, All),
        R(191, "DIMTM", D, All),
        R(192, "DIMFXL", D, Ge26), R(193, "DIMJOGANG", D, Ge26), R(194, "DIMTFILL", S, Ge26),
        R(195, "DIMTFILLCLR", CMC, Ge26),
        R(196, "DIMTOL", B, Ge22), R(197, "DIMLIM", B, Ge22), R(198, "DIMTIH", B, Ge22), R(199, "DIMTOH", B, Ge22),
        R(200, "DIMSE1", B, Ge22), R(201, "DIMSE2", B, Ge22),
        X(202, "DIMTAD", S, Ge22, Low8, 0), X(203, "DIMZIN", S, Ge22, Low8, 0), X(204, "DIMAZIN", S, Ge22, Low8, 0),
        R(205, "DIMARCSYM", S, Ge26),
        R(206, "DIMTXT", D, All), R(207, "DIMCEN", D, All), R(208, "DIMTSZ", D, All), R(209, "DIMALTF", D, All),
        R(210, "DIMLFAC", D, All), R(211, "DIMTVP", D, All), R(212, "DIMTFAC", D, All), R(213, "DIMGAP", D, All),
        R(214, "DIMPOST", T, Le21), R(215, "DIMAPOST", T, Le21),
        X(216, "DIMBLK", T, Le21, DimBlkName, 0), X(217, "DIMBLK1", T, Le21, DimBlkName, 1),
        X(218, "DIMBLK2", T, Le21, DimBlkName, 2),
        R(219, "DIMALTRND", D, Ge22), R(220, "DIMALT", B, Ge22), R(221, "DIMALTD", S, Ge22),
        R(222, "DIMTOFL", B, Ge22), R(223, "DIMSAH", B, Ge22), R(224, "DIMTIX", B, Ge22), R(225, "DIMSOXD", B, Ge22),
        R(226, "DIMCLRD", CMC, All), R(227, "DIMCLRE", CMC, All), R(228, "DIMCLRT", CMC, All),
        R(229, "DIMADEC", S, Ge22), R(230, "DIMDEC", S, Ge22), R(231, "DIMTDEC", S, Ge22), R(232, "DIMALTU", S, Ge22),
        R(233, "DIMALTTD", S, Ge22), R(234, "DIMAUNIT", S, Ge22), R(235, "DIMFRAC", S, Ge22),
        R(236, "DIMLUNIT", S, Ge22), R(237, "DIMDSEP", S, Ge22), R(238, "DIMTMOVE", S, Ge22),
        X(239, "DIMJUST", S, Ge22, Low8, 0),
        R(240, "DIMSD1", B, Ge22), R(241, "DIMSD2", B, Ge22),
        X(242, "DIMTOLJ", S, Ge22, Low8, 0), X(243, "DIMTZIN", S, Ge22, Low8, 0), X(244, "DIMALTZ", S, Ge22, Low8, 0),
        X(245, "DIMALTTZ", S, Ge22, Low8, 0),
        R(246, "DIMUPT", B, Ge22), X(247, "DIMATFIT", S, Ge22, Low8, 0),
        R(248, "DIMFXLON", B, Ge26), R(249, "DIMTXTDIRECTION", B, Ge28), R(250, "DIMALTMZF", D, Ge28),
        R(251, "DIMALTMZS", T, Ge28), R(252, "DIMMZF", D, Ge28), R(253, "DIMMZS", T, Ge28),
        REF(254, "DIMTXSTY", HP, Ge22, Id, nullptr), REF(255, "DIMLDRBLK", HP, Ge22, Id, nullptr),
        REF(256, "DIMBLK", HP, Ge22, Id, nullptr), REF(257, "DIMBLK1", HP, Ge22, Id, nullptr),
        REF(258, "DIMBLK2", HP, Ge22, Id, nullptr), REF(259, "DIMLTYPE", HP, Ge26, Id, nullptr),
        REF(260, "DIMLTEX1", HP, Ge26, Id, nullptr), REF(261, "DIMLTEX2", HP, Ge26, Id, nullptr),
        R(262, "DIMLWD", S, Ge22), R(263, "DIMLWE", S, Ge22),
        REF(264, "*BLOCK_CONTROL", HO, All, Table, "BLOCK_RECORD"),
        REF(265, "*LAYER_CONTROL", HO, All, Table, "LAYER"),
        REF(266, "*STYLE_CONTROL", HO, All, Table, "STYLE"),
        REF(267, "*LTYPE_CONTROL", HO, All, Table, "LTYPE"),
        REF(268, "*VIEW_CONTROL", HO, All, Table, "VIEW"),
        REF(269, "*UCS_CONTROL", HO, All, Table, "UCS"),
        REF(270, "*VPORT_CONTROL", HO, All, Table, "VPORT"),
        REF(271, "*APPID_CONTROL", HO, All, Table, "APPID"),
        REF(272, "*DIMSTYLE_CONTROL", HO, All, Table, "DIMSTYLE"),
        REF(273, "*VIEWPORT_ENTITY_CONTROL", HO, Le23File, Id, nullptr),
        REF(274, "*GROUPS", HP, All, NodEntry, "ACAD_GROUP"),
        REF(275, "*MLINESTYLES", HP, All, NodEntry, "ACAD_MLINESTYLE"),
        REF(276, "*NAMED_OBJECTS", HO, All, NodEntry, nullptr),
        R(277, "TSTACKALIGN", S, Ge22), R(278, "TSTACKSIZE", S, Ge22), R(279, "HYPERLINKBASE", T, Ge22),
        R(280, "STYLESHEET", T, Ge22),
        REF(281, "*LAYOUTS", HP, Ge22, NodEntry, "ACAD_LAYOUT"),
        REF(282, "*PLOTSETTINGS", HP, Ge22, NodEntry, "ACAD_PLOTSETTINGS"),
        REF(283, "*PLOTSTYLENAMES", HP, Ge22, NodEntry, "ACAD_PLOTSTYLENAME"),
        REF(284, "*MATERIALS", HP, Ge24, NodEntry, "ACAD_MATERIAL_DICT"),
        REF(285, "*COLORS", HP, Ge24, NodEntry, "ACAD_COLOR_DICT"),
        REF(286, "*VISUALSTYLES", HP, Ge26, NodEntry, "ACAD_VISUALSTYLE"),
        REF(287, "", HP, Ge30, Further, nullptr),
        X(288, "", L, Ge22, Flags, 0),
        R(289, "INSUNITS", S, Ge22), R(290, "CEPSNTYPE", S, Ge22),
        REF(291, "CPSNID", HP, Ge22Named, Id, nullptr),
        R(292, "FINGERPRINTGUID", T, Ge22), R(293, "VERSIONGUID", T, Ge22),
        R(294, "SORTENTS", RC, Ge24), R(295, "INDEXCTL", RC, Ge24),
        X(296, "HIDETEXT", RC, Ge24, BoolByte, 0),
        X(297, "XCLIPFRAME", C8, Ge24, XClipFrame, 0),
        R(298, "DIMASSOC", RC, Ge24), R(299, "HALOGAP", RC, Ge24), R(300, "OBSCUREDCOLOR", S, Ge24),
        R(301, "INTERSECTIONCOLOR", S, Ge24), R(302, "OBSCUREDLTYPE", RC, Ge24),
        X(303, "INTERSECTIONDISPLAY", RC, Ge24, BoolByte, 0),
        R(304, "PROJECTNAME", T, Ge24),
        REF(305, "", HP, All, PaperSpace, nullptr),
        REF(306, "", HP, All, ModelSpace, nullptr),
        REF(307, "", HP, All, Linetype, "BYLAYER"),
        REF(308, "", HP, All, Linetype, "BYBLOCK"),
        REF(309, "", HP, All, Linetype, "CONTINUOUS"),
        R(310, "CAMERADISPLAY", B, Ge26),
        X(311, "", L, Ge26, Dropped, 0), X(312, "", L, Ge26, Dropped10, 0), X(313, "", D, Ge26, DroppedOne, 0),
        R(314, "STEPSPERSEC", D, Ge26), R(315, "STEPSIZE", D, Ge26), R(316, "3DDWFPREC", D, Ge26),
        R(317, "LENSLENGTH", D, Ge26), R(318, "CAMERAHEIGHT", D, Ge26), R(319, "SOLIDHIST", C8, Ge26),
        R(320, "SHOWHIST", C8, Ge26), R(321, "PSOLWIDTH", D, Ge26), R(322, "PSOLHEIGHT", D, Ge26),
        R(323, "LOFTANG1", D, Ge26), R(324, "LOFTANG2", D, Ge26), R(325, "LOFTMAG1", D, Ge26),
        R(326, "LOFTMAG2", D, Ge26), R(327, "LOFTPARAM", S, Ge26), R(328, "LOFTNORMALS", C8, Ge26),
        R(329, "LATITUDE", D, Ge26), R(330, "LONGITUDE", D, Ge26), R(331, "NORTHDIRECTION", D, Ge26),
        R(332, "TIMEZONE", L, Ge26), R(333, "LIGHTGLYPHDISPLAY", C8, Ge26), R(334, "TILEMODELIGHTSYNCH", C8, Ge26),
        R(335, "DWFFRAME", C8, Ge26), R(336, "DGNFRAME", C8, Ge26),
        X(337, "", B, Ge26, Dropped, 1),
        R(338, "INTERFERECOLOR", CMC, Ge26),
        REF(339, "INTERFEREOBJVS", HP, Ge26, Id, nullptr), REF(340, "INTERFEREVPVS", HP, Ge26, Id, nullptr),
        REF(341, "DRAGVS", HP, Ge26, Id, nullptr),
        R(342, "CSHADOW", C8, Ge26), R(343, "SHADOWPLANELOCATION", D, Ge26),
    };
    return rows;
}
#undef R
#undef REF
#undef X

// Rows 339-341 are references in the list but the references-only mode
// writes the whole block 310-343 with its values.
constexpr int kUndoTailRow = 344;
// The two tail numbers lie past the last row of the list, 343, so a trace can tell tails from
// rows. This one is shared by the purge and the wblock references; 344 stands for the undo tail.
constexpr int kReferenceTailRow = 345;
// The kind handed to addReference for each id of the purge and wblock tails.
constexpr int kHardPointer = 1;

// The innermost RowTrace alive on this thread, or null when rows are not being recorded. As it is
// kept per thread, a trace does not see rows filed on another thread.
thread_local CKrDbKey::RowTrace* t_trace = nullptr;

void trace(int row)
{
    if (t_trace)
        t_trace->record(row);
}

// Tells whether a row is in the stream for version v. Reader and writer must get the same answer,
// or they lose step. With v = 23, Ge22 and Le23 both hold while Le21 and Ge24 do not. The argument
// cepsnType matters only for Ge22Named.
bool holds(When when, int v, int filerType, OdInt16 cepsnType)
{
    switch (when) {
    case All: return true;
    case Le21: return v <= 21;
    case Ge22: return v >= 22;
    case Le23: return v <= 23;
    case Ge24: return v >= 24;
    case Ge26: return v >= 26;
    case Ge28: return v >= 28;
    case Ge30: return v >= 30;
    case FileOnly: return filerType == OdDbDwgFiler::kFileFiler;
    case Le23File: return v <= 23 && filerType == OdDbDwgFiler::kFileFiler;
    case Ge22Named: return v >= 22 && cepsnType == 3;
    }
    return false;
}

// --- values of the header -------------------------------------------------------------

OdResBufPtr headerValue(const OdDbDatabase* db, const char* name)
{
    // An unknown variable gives null rather than an error, so callers can tell a missing value
    // from zero and choose their own fallback.
    const OdString key(name);
    return db->hasHeaderVar(key) ? db->headerVar(key) : OdResBufPtr();
}

// Stores a value read, in the kind the header keeps the variable in.
void storeValue(OdDbDatabase* db, const char* name, const OdResBufPtr& read)
{
    const OdString key(name);
    const OdResBufPtr old = headerValue(db, name);
    // With no earlier value to take the kind from, the value goes in as read, in the type the row
    // gave it.
    if (!old) {
        db->initHeaderVar(key, read.get());
        return;
    }
    // The new buffer keeps the old type code, and the value is converted to the kind the old one
    // holds: a kRtShort read from the stream is stored as a boolean when the header has a boolean
    // there. Kinds without a case below take the read buffer whole, with its own type code.
    OdResBufPtr value = OdResBuf::newRb(old->restype());
    switch (old->value().index()) {
    case 1: value->setBool(read->getBool()); break;
    case 2: value->setInt8(read->getInt8()); break;
    case 3: value->setInt16(read->getInt16()); break;
    case 4: value->setInt32(read->getInt32()); break;
    case 5: value->setInt64(read->getInt64()); break;
    case 6: value->setDouble(read->getDouble()); break;
    case 7: value->setString(read->getString()); break;
    case 8: value->setPoint3d(read->getPoint3d()); break;
    case 11: value->setPoint2d(read->getPoint2d()); break;
    default: value = read; break;
    }
    db->initHeaderVar(key, value.get());
}

// Opens an object for reading and turns a null id and a failed open alike into a null pointer, so
// callers need just one test. Pass openErased to accept erased objects as well.
OdDbObjectPtr keyOpen(const OdDbObjectId& id, bool openErased = false)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, OdDb::kForRead, openErased) != eOk)
        return OdDbObjectPtr();
    return object;
}

// The dictionary of the id; null when there is none; another class throws.
OdDbDictionaryPtr dictionaryOf(const OdDbObjectId& id)
{
    const OdDbObjectPtr object = keyOpen(id);
    if (!object)
        return OdDbDictionaryPtr();
    auto* dictionary = OdDbDictionary::cast(object.get());
    if (!dictionary)
        throw OdError_NotThatKindOfClass(object->isA(), OdDbDictionary::desc());
    return OdDbDictionaryPtr(dictionary);
}

// Gives a null id when the database has no named-object dictionary, but throws, through
// dictionaryOf, when that id leads to an object of another class.
OdDbObjectId nodEntry(const OdDbDatabase* db, const char* entry)
{
    const OdDbDictionaryPtr nod = dictionaryOf(db->getNamedObjectsDictionaryId());
    return nod ? nod->getAt(OdString(entry)) : OdDbObjectId();
}

// Looks a record up by name in a symbol table. An object of another class gives a null id here,
// where dictionaryOf would throw.
OdDbObjectId recordOf(const OdDbObjectId& tableId, const OdString& name)
{
    const OdDbObjectPtr object = keyOpen(tableId);
    const auto* table = OdDbSymbolTable::cast(object.get());
    return table ? table->getAt(name) : OdDbObjectId();
}

// The id of a reference row when writing.
OdDbObjectId idToWrite(OdDbDatabase* db, const Row& row)
{
    // The rule is looked at first: tables, linetypes, dictionary entries and model space are asked
    // of the database as it is now, and the copies of those ids that readRow keeps are not
    // consulted. Only rows of the Id rule go on to the stored ids below.
    OdDbHeaderStorage& storage = db->headerStorage();
    switch (row.rule) {
    case Table: return db->getSymbolTableId(OdString(row.entry));
    case Linetype: return recordOf(db->getLinetypeTableId(), OdString(row.entry));
    case NodEntry: return row.entry ? nodEntry(db, row.entry) : db->getNamedObjectsDictionaryId();
    case ModelSpace: return db->getModelSpaceId();
    case Further: return storage.furtherDictionary;
    // A block id kept by an earlier read or write wins over the database's present one. The
    // separate flag is needed because the kept id may itself be null.
    case PaperSpace:
        return storage.hasPaperSpaceBlock ? storage.paperSpaceBlock : db->getPaperSpaceId();
    default: break;
    }
    const QString name = QString::fromLatin1(row.name);
    // The test is for presence, not for null: an id that was read as null is written back as null
    // instead of falling through to the database's current layer or style.
    if (storage.ids.contains(name))
        return storage.ids.value(name);
    // What the database itself names.
    if (name == QLatin1String("CLAYER"))
        return db->getCLAYER();
    if (name == QLatin1String("TEXTSTYLE"))
        return db->getTEXTSTYLE();
    if (name == QLatin1String("CELTYPE"))
        return db->getCELTYPE();
    if (name == QLatin1String("DIMSTYLE"))
        return db->getDIMSTYLE();
    // Other names without a stored id, such as CMATERIAL or UCSNAME, are written as null ids, so
    // the field still takes its place in the stream.
    return OdDbObjectId();
}

// The lineweights by their 5-bit index (29 by layer, 30 by block, 31 the default).
const OdInt16 kLineWeights[] = {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120,
                                140, 158, 200, 211};

// Indexes 0 to 23 come from the table, so 7 gives 25. Indexes 24 to 28 have no weight here and
// fall to the default -3, together with 31.
OdInt16 lineWeightByIndex(int index)
{
    if (index >= 0 && index < int(sizeof kLineWeights / sizeof kLineWeights[0]))
        return kLineWeights[index];
    switch (index) {
    case 29: return -1;
    case 30: return -2;
    default: return -3;
    }
}

// The inverse of lineWeightByIndex: 25 gives 7 and -1 gives 29. A weight that is not in the table,
// such as 26, is not rounded to a neighbour but becomes 31, and so reads back as -3.
int lineWeightIndex(OdInt16 weight)
{
    switch (weight) {
    case -1: return 29;
    case -2: return 30;
    case -3: return 31;
    default: break;
    }
    for (int i = 0; i < int(sizeof kLineWeights / sizeof kLineWeights[0]); ++i)
        if (kLineWeights[i] == weight)
            return i;
    return 31;
}

// The fallback counts only when the variable is missing, not when it is zero.
OdInt64 intOf(const OdDbDatabase* db, const char* name, OdInt64 fallback = 0)
{
    const OdResBufPtr value = headerValue(db, name);
    return value ? value->getInt64() : fallback;
}

// The value of a host-kept R13/R14 variable, from the database's host.
OdInt64 hostValue(const OdDbDatabase* db, const char* name)
{
    // A host of another class gives 0, and so does a name without a branch below, so a new HostVar
    // row needs its branch here too.
    auto* host = OdDbHostAppServices2::cast(db->appServices());
    if (!host)
        return 0;
    const QString n = QString::fromLatin1(name);
    if (n == QLatin1String("BLIPMODE")) return host->getBLIPMODE();
    if (n == QLatin1String("ATTREQ")) return host->getATTREQ();
    if (n == QLatin1String("ATTDIA")) return host->getATTDIA();
    // The other settings are passed on as the host gives them; this one is reduced to 0 or 1.
    if (n == QLatin1String("DELOBJ")) return host->getDELOBJ() ? 1 : 0;
    if (n == QLatin1String("DRAGMODE")) return host->getDRAGMODE();
    if (n == QLatin1String("OSMODE")) return host->getOSMODE();
    if (n == QLatin1String("COORDS")) return host->getCOORDS();
    if (n == QLatin1String("PICKSTYLE")) return host->getPICKSTYLE();
    return 0;
}

// Writes one value of a row's type.
void writeTyped(OdDbDwgFiler* filer, Type type, const OdResBufPtr& value)
{
    // A missing variable is written from a kRtNone buffer, since leaving the field out would shift
    // the rest of the stream. The pointer none is filled only in that case, and it keeps the
    // buffer alive while v refers to it.
    const OdResBufPtr none = value ? OdResBufPtr() : OdResBuf::newRb(kRtNone);
    const OdResBuf& v = value ? *value : *none;
    switch (type) {
    case B: filer->wrBool(v.getBool()); break;
    // The value is fetched as a 64-bit integer and cut to its low 8 bits, so 255 and -1 both
    // become the byte 0xFF.
    case RC: filer->wrUInt8(OdUInt8(v.getInt64())); break;
    case C8: filer->wrInt8(v.getInt8()); break;
    case S: filer->wrInt16(v.getInt16()); break;
    case L: filer->wrInt32(v.getInt32()); break;
    case LL: filer->wrInt64(v.getInt64()); break;
    case D:
    case DATE: filer->wrDouble(v.getDouble()); break;
    case T: filer->wrString(v.getString()); break;
    case P2: filer->wrPoint2d(v.getPoint2d()); break;
    case P3: filer->wrPoint3d(v.getPoint3d()); break;
    case CMC: filer->wrInt32(v.getInt32()); break;
    default: throw OdError(eInvalidInput, OdString("A header value of no value type"));
    }
}

// Reads one value of a row's type.
OdResBufPtr readTyped(OdDbDwgFiler* filer, Type type)
{
    // Unsigned and signed bytes part here: 0xFF comes back as 255 for RC and as -1 for C8, both
    // widened to 16 bits. The result has the kind of the row; storeValue later turns it into the
    // kind of the header.
    switch (type) {
    case B: return OdResBuf::newRb(kDxfBool, filer->rdBool());
    case RC: return OdResBuf::newRb(kRtShort, OdInt16(filer->rdUInt8()));
    case C8: return OdResBuf::newRb(kRtShort, OdInt16(filer->rdInt8()));
    case S: return OdResBuf::newRb(kRtShort, filer->rdInt16());
    case L:
    case CMC: return OdResBuf::newRb(kRtLong, filer->rdInt32());
    case LL: return OdResBuf::newRb(kRtInt64, filer->rdInt64());
    case D:
    case DATE: return OdResBuf::newRb(kRtReal, filer->rdDouble());
    case T: return OdResBuf::newRb(kRtString, filer->rdString());
    case P2: return OdResBuf::newRb(kRtPoint2d, filer->rdPoint2d());
    case P3: return OdResBuf::newRb(kRt3dPoint, filer->rdPoint3d());
    default: throw OdError(eInvalidInput, OdString("A header value of no value type"));
    }
}

// HO is written as a hard owner and any other type as a hard pointer, so just HP and HO rows
// should come here. The same split in readId must stay equal to this one.
void writeId(OdDbDwgFiler* filer, Type type, const OdDbObjectId& id)
{
    if (type == HO)
        filer->wrHardOwnershipId(id);
    else
        filer->wrHardPointerId(id);
}

OdDbObjectId readId(OdDbDwgFiler* filer, Type type)
{
    return type == HO ? filer->rdHardOwnershipId() : filer->rdHardPointerId();
}

// Writes one row that the caller has already found to apply; no condition is tested here. What a
// rule writes must match in type and size what readRow takes for it, even where the value is a
// constant.
void writeRow(OdDbDatabase* db, OdDbDwgFiler* filer, const Row& row, int v)
{
    // Recorded before the write, so a row that throws is in the trace too.
    trace(row.number);
    OdDbHeaderStorage& storage = db->headerStorage();
    switch (row.rule) {
    case Plain:
        writeTyped(filer, row.type, headerValue(db, row.name));
        return;
    case Id:
    case Table:
    case Linetype:
    case NodEntry:
    case ModelSpace:
    case Further:
        writeId(filer, row.type, idToWrite(db, row));
        return;
    case PaperSpace: {
        const OdDbObjectId id = idToWrite(db, row);
        writeId(filer, row.type, id);
        // A file write remembers the block it wrote, and later writes give the same id through
        // idToWrite. Writing to a file thus changes the header storage, while other filers leave
        // it as it was.
        if (filer->filerType() == OdDbDwgFiler::kFileFiler) {
            storage.paperSpaceBlock = id;
            storage.hasPaperSpaceBlock = true;
        }
        return;
    }
    case ReservedReal: filer->wrDouble(storage.reservedReals[row.arg]); return;
    case ReservedString: filer->wrString(storage.reservedStrings[row.arg]); return;
    case ReservedInt: filer->wrInt32(storage.reservedInts[row.arg]); return;
    case ReservedShort: filer->wrInt16(storage.reservedShort); return;
    // The constant is turned into the type of the row by writeTyped: row 53 writes a 32-bit 0, and
    // row 337, whose arg is 1, writes true.
    case Dropped: writeTyped(filer, row.type, OdResBuf::newRb(kRtShort, OdInt16(row.arg))); return;
    case Dropped10: filer->wrInt32(10); return;
    case DroppedOne: filer->wrDouble(1.0); return;
    // The host's number is wrapped as a 64-bit integer, from which writeTyped takes a boolean for
    // BLIPMODE and a 16-bit value for OSMODE.
    case HostVar: writeTyped(filer, row.type, OdResBuf::newRb(kRtInt64, hostValue(db, row.name))); return;
    case WriteTrue: filer->wrBool(intOf(db, row.name) != 0); return;
    case Low8: filer->wrInt16(OdInt16(intOf(db, row.name))); return;
    case BoolByte: filer->wrUInt8(intOf(db, row.name) != 0 ? 1 : 0); return;
    case XClipFrame: {
        const OdInt8 value = OdInt8(intOf(db, row.name));
        // Below version 29 only bit 0 is written: 1 stays 1, but 2 becomes 0. From 29 on the value
        // goes out whole.
        filer->wrInt8(v >= 29 ? value : OdInt8(value & 1));
        return;
    }
    // DIMFIT and DIMUNIT are not looked up as header variables; they live in the dimension info of
    // the storage, where readRow puts them as well.
    case DimFit: filer->wrUInt8(OdUInt8(storage.dimensionInfo.dimfit())); return;
    case DimUnit: filer->wrInt16(storage.dimensionInfo.dimunit()); return;
    case DimBlkName:
        // Rows 216 to 218 carry a name where rows 256 to 258 carry an id, under the same variable
        // names. The name is taken from the record of the stored id.
        filer->wrString(CKrDbKey::ReadSymbolRecordName(storage.ids.value(QString::fromLatin1(row.name))));
        return;
    case Seed: filer->wrHandle(db->handseed()); return;
    case Flags: {
        // Bits 0 to 4 hold the lineweight index, 5 and 6 ENDCAPS, 7 and 8 JOINSTYLE; bits 9, 10,
        // 11, 13 and 14 are one switch each, and bit 12 stays 0. With CELWEIGHT -1 (index 29),
        // ENDCAPS 2, JOINSTYLE 1, LWDISPLAY 0, XEDIT 1 and the rest 0, the word is 0x1D + 0x40 +
        // 0x80 + 0x200 = 0x2DD.
        OdUInt32 flags = OdUInt32(lineWeightIndex(OdInt16(intOf(db, "CELWEIGHT", -1)))) & 0x1Fu;
        flags |= (OdUInt32(intOf(db, "ENDCAPS")) & 3u) << 5;
        flags |= (OdUInt32(intOf(db, "JOINSTYLE")) & 3u) << 7;
        // Bits 9 and 10 are inverted: a set bit means off. By the fallbacks 0 and 1, a missing
        // LWDISPLAY counts as off and a missing XEDIT as on.
        if (intOf(db, "LWDISPLAY") == 0)
            flags |= 1u << 9;
        if (intOf(db, "XEDIT", 1) == 0)
            flags |= 1u << 10;
        flags |= (OdUInt32(intOf(db, "EXTNAMES")) & 1u) << 11;
        flags |= (OdUInt32(intOf(db, "PSTYLEMODE")) & 1u) << 13;
        flags |= (OdUInt32(intOf(db, "OLESTARTUP")) & 1u) << 14;
        filer->wrInt32(OdInt32(flags));
        return;
    }
    }
}

// Takes the field of one row off the filer and stores it by the rule. The field must be consumed
// even when its value is not wanted, or the rows after it would read the wrong data. The array
// names is touched only by rows 216 to 218.
void readRow(OdDbDatabase* db, OdDbDwgFiler* filer, const Row& row, int v, OdString names[3])
{
    trace(row.number);
    OdDbHeaderStorage& storage = db->headerStorage();
    switch (row.rule) {
    case Plain:
        storeValue(db, row.name, readTyped(filer, row.type));
        return;
    case Id:
        storage.ids.insert(QString::fromLatin1(row.name), readId(filer, row.type));
        return;
    // The key is the name of the row, else its entry, else *MODEL_SPACE. So row 264 goes under
    // *BLOCK_CONTROL, row 307 under BYLAYER and row 306 under *MODEL_SPACE.
    case Table:
    case Linetype:
    case NodEntry:
    case ModelSpace:
        // Kept by the database itself; the stream's copy is kept beside it.
        storage.ids.insert(QString::fromLatin1(row.name[0] ? row.name : row.entry ? row.entry : "*MODEL_SPACE"),
                           readId(filer, row.type));
        return;
    case Further: storage.furtherDictionary = readId(filer, row.type); return;
    case PaperSpace: {
        const OdDbObjectId id = readId(filer, row.type);
        // The id is consumed for any filer but kept only for files and in persistent mode, so
        // another kind of read does not replace the block that idToWrite prefers.
        if (filer->filerType() == OdDbDwgFiler::kFileFiler || filer->isPersistentMode()) {
            storage.paperSpaceBlock = id;
            storage.hasPaperSpaceBlock = true;
        }
        return;
    }
    case ReservedReal: storage.reservedReals[row.arg] = filer->rdDouble(); return;
    case ReservedString: storage.reservedStrings[row.arg] = filer->rdString(); return;
    case ReservedInt: storage.reservedInts[row.arg] = filer->rdInt32(); return;
    case ReservedShort: storage.reservedShort = filer->rdInt16(); return;
    case Dropped:
    case Dropped10:
    case DroppedOne:
    // Read by the type of the row just to move the filer on. For HostVar this also means that a
    // drawing does not change the settings of the host.
    case HostVar: readTyped(filer, row.type); return;
    case WriteTrue: storeValue(db, row.name, OdResBuf::newRb(kDxfBool, filer->rdBool())); return;
    // The upper byte is cleared: 264, which is 0x108, is stored as 8.
    case Low8: storeValue(db, row.name, OdResBuf::newRb(kRtShort, OdInt16(filer->rdInt16() & 0xFF))); return;
    case BoolByte: storeValue(db, row.name, OdResBuf::newRb(kDxfBool, filer->rdUInt8() != 0)); return;
    // Nothing is cut by version here; the trim to bit 0 is made only on writing.
    case XClipFrame: storeValue(db, row.name, OdResBuf::newRb(kRtShort, OdInt16(filer->rdInt8()))); return;
    case DimFit: storage.dimensionInfo.setDimfit(OdInt16(filer->rdUInt8())); return;
    case DimUnit: storage.dimensionInfo.setDimunit(filer->rdInt16()); return;
    // In these rows the blocks come as names, not ids. They go back to the caller as text, and no
    // record is looked up here.
    case DimBlkName: names[row.arg] = filer->rdString(); return;
    case Seed: {
        const OdDbHandle seed = filer->rdHandle();
        // Set directly as handle text with type code 5 and not through storeValue, so the kind of
        // an earlier value has no influence.
        db->initHeaderVar(OdString("HANDSEED"), OdResBuf::newRb(5, seed.ascii()).get());
        return;
    }
    case Flags: {
        // Undoes the packing of writeRow. The word 0x2DD gives index 29 and so CELWEIGHT -1, then
        // ENDCAPS 2, JOINSTYLE 1, LWDISPLAY false and XEDIT true. Being unsigned, the copy brings
        // in no sign bits when shifted. Bits that are not picked out below, such as 12, are lost.
        const OdUInt32 flags = OdUInt32(filer->rdInt32());
        storeValue(db, "CELWEIGHT", OdResBuf::newRb(370, lineWeightByIndex(int(flags & 0x1Fu))));
        storeValue(db, "ENDCAPS", OdResBuf::newRb(kRtShort, OdInt16((flags >> 5) & 3u)));
        storeValue(db, "JOINSTYLE", OdResBuf::newRb(kRtShort, OdInt16((flags >> 7) & 3u)));
        storeValue(db, "LWDISPLAY", OdResBuf::newRb(kDxfBool, (flags & (1u << 9)) == 0));
        storeValue(db, "XEDIT", OdResBuf::newRb(kDxfBool, (flags & (1u << 10)) == 0));
        storeValue(db, "EXTNAMES", OdResBuf::newRb(kDxfBool, (flags & (1u << 11)) != 0));
        storeValue(db, "PSTYLEMODE", OdResBuf::newRb(kDxfBool, (flags & (1u << 13)) != 0));
        storeValue(db, "OLESTARTUP", OdResBuf::newRb(kDxfBool, (flags & (1u << 14)) != 0));
        return;
    }
    }
    (void)v;
}

// --- the tails by filer type ------------------------------------------------------------

void reference(OdDbDwgFiler* filer, const OdDbObjectId& id)
{
    // A missing standard entry or an unset current style is no reference.
    if (!id.isNull())
        filer->addReference(id, kHardPointer);
}

OdDbObjectId entryOf(const OdDbDictionaryPtr& dictionary, const char* name)
{
    return dictionary ? dictionary->getAt(OdString(name)) : OdDbObjectId();
}

// The dictionary entry named by a header variable (a style name).
OdDbObjectId currentStyle(const OdDbDatabase* db, const OdDbDictionaryPtr& dictionary, const char* variable)
{
    // A stored id wins. Otherwise the variable is taken as text that names an entry, and that
    // entry is looked up; without the variable or the dictionary the id is null.
    if (db->headerStorage().ids.contains(QString::fromLatin1(variable)))
        return db->headerStorage().ids.value(QString::fromLatin1(variable));
    const OdResBufPtr name = headerValue(db, variable);
    return name && dictionary ? dictionary->getAt(name->getString()) : OdDbObjectId();
}

// Adds references to the fixed ids, the ACAD application record, the current and Standard styles,
// the active viewports and the listed visual styles. Null ids are dropped inside reference, so
// entries that a drawing lacks need no test here.
void writePurgeReferences(OdDbDatabase* db, OdDbDwgFiler* filer)
{
    const OdDbHeaderStorage& storage = db->headerStorage();
    for (const OdDbObjectId& id : storage.fixedIds)
        reference(filer, id);
    reference(filer, recordOf(db->getRegAppTableId(), OdString("ACAD")));
    const OdString standard("Standard");

    // Unlike the scale list and the style dictionaries below, the multiline style dictionary gets
    // no reference of its own here; its id goes out with row 275.
    if (const OdDbDictionaryPtr styles = dictionaryOf(nodEntry(db, "ACAD_MLINESTYLE"))) {
        const OdDbObjectId current = currentStyle(db, styles, "CMLSTYLE");
        reference(filer, current);
        const OdDbObjectId standardId = styles->getAt(standard);
        // When the current style is Standard itself, this test keeps it from being referenced
        // twice.
        if (standardId != current)
            reference(filer, standardId);
    }
    if (const OdDbDictionaryPtr scales = dictionaryOf(nodEntry(db, "ACAD_SCALELIST"))) {
        reference(filer, scales->objectId());
        // With nothing stored this is a null id, which adds no reference, and currentStyle below
        // finds the scale by its name. With an id stored, currentStyle returns that same id and
        // the second reference is skipped.
        const OdDbObjectId current = storage.ids.value(QStringLiteral("CANNOSCALE"));
        reference(filer, current);
        const OdDbObjectId named = currentStyle(db, scales, "CANNOSCALE");
        if (named != current)
            reference(filer, named);
    }
    const struct
    {
        const char* dictionary;
        const char* current;
        // Whether the entry called Standard is referenced beside the current one.
        bool standard;
    } styleKinds[] = {
        {"ACAD_TABLESTYLE", "CTABLESTYLE", true},
        {"ACAD_MLEADERSTYLE", "CMLEADERSTYLE", true},
        {"ACAD_DETAILVIEWSTYLE", "CVIEWDETAILSTYLE", false},
        {"ACAD_SECTIONVIEWSTYLE", "CVIEWSECTIONSTYLE", false},
    };
    for (const auto& kind : styleKinds) {
        const OdDbDictionaryPtr styles = dictionaryOf(nodEntry(db, kind.dictionary));
        if (!styles)
            continue;
        reference(filer, styles->objectId());
        // The table style comes from the database's own getter; the other three kinds come from a
        // stored id or from the name in the header variable.
        const OdDbObjectId current = QLatin1String(kind.current) == QLatin1String("CTABLESTYLE")
                                         ? db->getCTABLESTYLE()
                                         : currentStyle(db, styles, kind.current);
        reference(filer, current);
        if (kind.standard) {
            const OdDbObjectId standardId = styles->getAt(standard);
            if (standardId != current)
                reference(filer, standardId);
        }
    }
    const OdDbObjectPtr tableObject = keyOpen(db->getViewportTableId());
    if (tableObject) {
        const auto* table = OdDbSymbolTable::cast(tableObject.get());
        // A table that cannot be opened is passed over, but an object of another class in its
        // place is an error.
        if (!table)
            throw OdError_NotThatKindOfClass(tableObject->isA(), OdDbSymbolTable::desc());
        // Several records can bear the name *Active, one for each tiled viewport, so the whole
        // table is walked instead of asking for a single record by name.
        for (const OdDbObjectId& id : table->recordIds()) {
            const OdDbObjectPtr record = keyOpen(id);
            const auto* viewport = OdDbSymbolTableRecord::cast(record.get());
            if (viewport && viewport->getName() == OdString("*Active"))
                reference(filer, id);
        }
    }
    if (const OdDbDictionaryPtr visualStyles = dictionaryOf(nodEntry(db, "ACAD_VISUALSTYLE"))) {
        // These are keys into the dictionary, not texts to show, so they must not be translated or
        // tidied.
        static const char* const names[] = {
            "Flat", "FlatWithEdges", "Gouraud", "GouraudWithEdges", "2dWireframe", "Wireframe", "Hidden", "Basic",
            "Realistic", "Conceptual", "Dim", "Brighten", "Thicken", "Linepattern", "Facepattern", "ColorChange",
            "JitterOff", "OverhangOff", "EdgeColorOff", "Shades of Gray", "Sketchy", "X-Ray", "Shaded with edges",
            "Shaded"};
        for (const char* name : names)
            reference(filer, visualStyles->getAt(OdString(name)));
    }
}

// Adds just four records: the application ACAD, layer 0, and the Standard text and dimension
// styles. By then the wblock filer has also received the rows with their values, since it is not
// one of the references-only kinds.
void writeWblockReferences(OdDbDatabase* db, OdDbDwgFiler* filer)
{
    reference(filer, recordOf(db->getRegAppTableId(), OdString("ACAD")));
    reference(filer, recordOf(db->getLayerTableId(), OdString("0")));
    const OdString standard("Standard");
    reference(filer, recordOf(db->getTextStyleTableId(), standard));
    reference(filer, recordOf(db->getDimStyleTableId(), standard));
}
} // namespace

// --- the key --------------------------------------------------------------------------

CKrDbKey& CKrDbKey::Instance()
{
    // Made on first use and kept until the program ends; C++ guards the first call between
    // threads.
    static CKrDbKey key;
    return key;
}

// Traces nest: the new one takes over recording on this thread, and the outer one gets no rows
// until the new one ends.
CKrDbKey::RowTrace::RowTrace() : m_outer(t_trace)
{
    t_trace = this;
}

// Puts the outer trace back. Traces must therefore end in the reverse order of their making, and
// on the thread that made them, as local objects in nested scopes do.
CKrDbKey::RowTrace::~RowTrace()
{
    t_trace = m_outer;
}

// Besides rows of the list, 344 can be asked for to see whether the undo tail was reached, and 345
// for the purge or wblock references.
bool CKrDbKey::RowTrace::has(int row) const
{
    return std::find(m_rows.begin(), m_rows.end(), row) != m_rows.end();
}

OdString CKrDbKey::ReadSymbolRecordName(const OdDbObjectId& id)
{
    // Erased records are opened too, so a block that has since been erased still gives its name.
    // An object that is not a symbol table record gives an empty string.
    const OdDbObjectPtr object = keyOpen(id, true);
    const auto* record = OdDbSymbolTableRecord::cast(object.get());
    return record ? record->getName() : OdString();
}

// Reads the header in one pass over the rows, then the undo tail where there is one. A null
// database or filer throws; names may be null, and the three block names are then read into a
// local array and lost. When given, names must have room for three strings.
OdResult CKrDbKey::dwgInHeader(OdDbDatabase* database, OdDbDwgFiler* filer, OdString names[3])
{
    if (!database || !filer)
        throw OdError(eNullPtr, OdString("The header is read from a filer into a database"));
    const int filerType = filer->filerType();
    const int v = filer->dwgVersion();
    OdString ignored[3];
    OdString* dimblk = names ? names : ignored;
    for (const Row& row : headerRows()) {
        // Looked up again for each row because row 290 can change it within this very loop. Taken
        // once before the loop, it would still be the old value when row 291 is decided; the
        // reader could then skip an id that is in the stream, or take one that is not.
        const OdInt16 cepsnType = OdInt16(intOf(database, "CEPSNTYPE"));
        if (holds(row.when, v, filerType, cepsnType))
            readRow(database, filer, row, v, dimblk);
    }
    // The undo tail is read by the rule it is written by: at every version.
    if (filerType == OdDbDwgFiler::kUndoFiler) {
        trace(kUndoTailRow);
        // The ids are filled in place and no count is filed, so the container must hold as many
        // entries as it did when the tail was written.
        for (OdDbObjectId& id : database->headerStorage().cachedDictionaries)
            id = filer->rdHardPointerId();
    }
    return eOk;
}

// Writes the rows and then the tail that belongs to the type of the filer. The id and purge filers
// get a reduced set of rows; other filers get each row whose condition holds. The result of
// dictionaryOf is not used: the call is there for its exception on an object of the wrong class,
// and a null dictionary passes.
void CKrDbKey::dwgOutHeader(OdDbDatabase* database, OdDbDwgFiler* filer)
{
    if (!database || !filer)
        throw OdError(eNullPtr, OdString("The header is written from a database through a filer"));
    const int filerType = filer->filerType();
    const int v = filer->dwgVersion();
    const bool referencesOnly = filerType == OdDbDwgFiler::kIdFiler || filerType == OdDbDwgFiler::kPurgeFiler;
    // The writer needs the named-object dictionary to be one.
    dictionaryOf(database->getNamedObjectsDictionaryId());
    // Once is enough here, unlike in dwgInHeader, because writing rows does not change this
    // variable.
    const OdInt16 cepsnType = OdInt16(intOf(database, "CEPSNTYPE"));
    for (const Row& row : headerRows()) {
        if (referencesOnly) {
            // Rows 1 to 12 hold numbers and texts but no ids.
            if (row.number <= 12)
                continue;
            // The condition of this row asks for a file filer, which neither the id nor the purge
            // filer is. It is therefore not tested, and the id goes out at any version.
            if (row.number == 273) {
                writeRow(database, filer, row, v);
                continue;
            }
            // Up to 309 only references pass: row 113 (PINSBASE) is skipped and row 122 (PUCSNAME)
            // is written. Later rows go on to the ordinary test below and are written with their
            // values, so at version 26 row 314 goes out although it is no reference.
            if (row.number <= 309) {
                if (row.ref && holds(row.when, v, filerType, cepsnType))
                    writeRow(database, filer, row, v);
                continue;
            }
        }
        if (holds(row.when, v, filerType, cepsnType))
            writeRow(database, filer, row, v);
    }
    // The tail comes after the last row, and nothing in the stream announces it; the reader knows
    // it by the type of the filer alone. File and id filers get none.
    switch (filerType) {
    case OdDbDwgFiler::kUndoFiler:
        trace(kUndoTailRow);
        for (const OdDbObjectId& id : database->headerStorage().cachedDictionaries)
            filer->wrHardPointerId(id);
        break;
    case OdDbDwgFiler::kPurgeFiler:
        trace(kReferenceTailRow);
        writePurgeReferences(database, filer);
        break;
    case OdDbDwgFiler::kWblockCloneFiler:
        trace(kReferenceTailRow);
        writeWblockReferences(database, filer);
        break;
    default: break;
    }
}

// --- the host services' part ------------------------------------------------------------

OdDbKey* CKrHostAppServicesImpl::getDbKey()
{
    // Waits until no other thread holds the services' lock, then hands the
    // one key out.
    { std::lock_guard<std::mutex> lock(m_keyMutex); }
    // The lock is released again by now, so it does not cover the use of the key. The key is a
    // static object, so callers must not delete it.
    return &CKrDbKey::Instance();
}
