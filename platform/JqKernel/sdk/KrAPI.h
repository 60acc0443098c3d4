#pragma once
// The C application interface: the object through which the LISP engine,
// add-ins and the program's own libraries work on drawings, and the
// records, names and callbacks it takes and hands out. Clients reach an
// operation by its place in the table of CKrAPI2, so the order of the
// virtual operations below is part of the binary interface: new operations
// go only at the end.
//
// Self-contained: no Qt and no drawing-kit headers (kit types appear only as
// forward-declared classes behind pointers and references).
//
// Conventions:
// - Result codes: 5100 done, 5000 nothing, -5001 error (the reason, where
//   there is one, in the drawing variable ERRNO), -5002 cancelled by the
//   user, -5005 answered with a keyword. Every operation that works on a
//   drawing first clears ERRNO and answers -5001 when the object has no
//   drawing (the application-wide object never has one).
// - Operations ending in A take and give 8-bit texts (the process locale's
//   encoding, UTF-8 here) and narrow records; their twin without the A (or
//   ending in W) takes wchar_t texts (UTF-32 on this platform) and wide
//   records. A narrow operation converts and calls its wide twin.
// - Records, their strings and binary buffers, and strings handed out, are
//   the interface's memory: free them with its release operations
//   (ReleaseResBufChainW/A, FreeStringW/A, FreeMemory), never with free()
//   or delete.
// - An entity name is {0, the entity's handle in the object's drawing}; a
//   selection-set name is the interface's own serial number {n, 0}. Names
//   are looked up, never taken for addresses.
#include "KrAPITypes.h"
#include <cstdarg>
#include <cstddef>
#include <cstdint>

// --- result buffers ----------------------------------------------------------
// The chain header that every record made by the interface points to (the
// interface's own; clients leave it alone).
struct hvt_chain;

// Value kinds by type code: CKrAPI2::GetResultType. The value of a record:
//   5001 real, 5004 angle       rreal
//   5002, 5008, 5009 points     rpoint (and every kind not named here)
//   5003                        rint (16 bits)
//   5010                        rlong (32 bits)
//   5005, 5023, -4, -5 texts    rstring (owned by the record, may be null)
//   5006, -1, -2, 5007 names    rlname
//   5022 binary                 rbinary: clen bytes (0 to 32767) at buf,
//                               followed by one byte 0 (owned by the record)
union hvt_valueW
{
    double rreal;
    double rpoint[3];
    std::int16_t rint;
    std::int32_t rlong;
    wchar_t* rstring;
    std::int64_t rlname[2];
    struct
    {
        std::int16_t clen;
        char* buf;
    } rbinary;
};

struct hvt_resbufW
{
    hvt_resbufW* rbnext; // the next record, null at the end of the chain
    std::int16_t restype;
    hvt_valueW resval;
    hvt_chain* rbchain;  // the interface's own
    std::int16_t rbpins; // the interface's own: a record that the program
                         // keeps (pinned) survives ReleaseResBufChainW
};

union __attribute__((packed)) hvt_valueA
{
    double rreal;
    double rpoint[3];
    std::int16_t rint;
    std::int32_t rlong;
    char* rstring;
    std::int64_t rlname[2];
    struct __attribute__((packed))
    {
        std::int16_t clen;
        char* buf;
    } rbinary;
};

// The narrow record is packed: its fields are not aligned, so copy them
// (memcpy) rather than take their address.
struct __attribute__((packed)) hvt_resbufA
{
    hvt_resbufA* rbnext;
    std::int16_t restype;
    hvt_valueA resval;
    hvt_chain* rbchain; // the interface's own
};

static_assert(sizeof(hvt_resbufW) == 56, "wide record layout");
static_assert(offsetof(hvt_resbufW, rbnext) == 0, "wide record layout");
static_assert(offsetof(hvt_resbufW, restype) == 8, "wide record layout");
static_assert(offsetof(hvt_resbufW, resval) == 16, "wide record layout");
static_assert(offsetof(hvt_resbufW, rbchain) == 40, "wide record layout");
static_assert(offsetof(hvt_resbufW, rbpins) == 48, "wide record layout");
static_assert(sizeof(hvt_valueW) == 24, "wide value layout");
static_assert(offsetof(hvt_valueW, rbinary.buf) == 8, "wide binary layout");
static_assert(sizeof(hvt_resbufA) == 42, "narrow record layout");
static_assert(offsetof(hvt_resbufA, restype) == 8, "narrow record layout");
static_assert(offsetof(hvt_resbufA, resval) == 10, "narrow record layout");
static_assert(offsetof(hvt_resbufA, rbchain) == 34, "narrow record layout");
static_assert(sizeof(hvt_valueA) == 24, "narrow value layout");
static_assert(offsetof(hvt_valueA, rbinary.buf) == 2, "narrow binary layout");

// --- the interface -----------------------------------------------------------
class CHvtDatabaseReactor;
class CHvtSelectReactor;
class CHvtSelectionSets;
class CKrDocument;
class CKrImages;
class CKrSelectionSet;
class CKrUserIO;
class OdDbDatabase;
class OdDbObjectId;
class OdGeMatrix3d;
class OdGsView;
class OdResBuf;
struct OdGePoint3d;

class CKrAPI
{
public:
    // --- conversions that need no object -------------------------------------
    // The object id of an entity name in the drawing: 5100, or -5001 (id
    // null) for a name whose first word is not 0, an unknown handle or no
    // drawing. Nothing a client sends is dereferenced.
    static int GetObjectId(OdDbObjectId& id, const hvt_name name, OdDbDatabase* database);
    // The name of an object: 5100, or -5001 and {0, 0} for the null id.
    static int GetADSName(hvt_name name, const OdDbObjectId& id);
    // The name under which a registry of the interface holds the set: 5100,
    // or -5001 and {0, 0} for a set that no registry holds.
    static int GetSSName(hvt_name name, const CKrSelectionSet* set);
    // The set that a registry holds under the name, or null.
    static CKrSelectionSet* GetSSPtr(const hvt_name name);
    // The first record of the type in the chain: 5100, or -5001 (null) when
    // there is none.
    static int GetResBuf(const hvt_resbufW* chain, int type, const hvt_resbufW** found);
    static OdGePoint3d GetPoint3D(const double point[3]);
    static void GetPointHvt(double point[3], const OdGePoint3d& from);
    // Row by row (entry[row][column]), column vectors.
    static OdGeMatrix3d GetMatrix3D(const double matrix[4][4]);
    static void GetMatrixHvt(double matrix[4][4], const OdGeMatrix3d& from);

    // --- the table of operations ---------------------------------------------
    // The table begins with the destructor.
    virtual ~CKrAPI();
    // ReservedN: an operation without a name at place N of the table (the
    // destructor at 0).

    // views, application names, support paths and others
    virtual int RegAppA(const char* application) = 0;
    virtual int RegAppW(const wchar_t* application) = 0;

    // the LISP engine: names, files, results, evaluation, applications
    virtual int SendNamePairToLispA(const char* first, const char* second) = 0;
    virtual int SendNamePairToLispW(const wchar_t* first, const wchar_t* second) = 0;
    virtual int SendNamePairAndCodeToLispA(const char* first, const char* second, int code) = 0;
    virtual int SendNamePairAndCodeToLispW(const wchar_t* first, const wchar_t* second, int code) = 0;
    virtual int SendNameAndCodeToLispA(const char* name, int code) = 0;
    virtual int SendNameAndCodeToLispW(const wchar_t* name, int code) = 0;
    virtual int SendNameToLispA(const char* name) = 0;
    virtual int SendNameToLispW(const wchar_t* name) = 0;

    // configuration values
    virtual int GetCfgA(const char* name, char* buffer, int size) = 0;
    virtual int GetCfgW(const wchar_t* name, wchar_t* buffer, int size) = 0;
    virtual int SetCfgA(const char* name, const char* value) = 0;
    virtual int SetCfgW(const wchar_t* name, const wchar_t* value) = 0;

    // the LISP engine: names, files, results, evaluation, applications
    virtual int LoadLispFileA(const char* file) = 0;
    virtual int LoadLispFileW(const wchar_t* file) = 0;
    virtual int LoadApiLibraryA(const char* file) = 0;
    virtual int LoadApiLibraryW(const wchar_t* file) = 0;
    virtual int UnloadApiLibraryA(const char* file) = 0;
    virtual int UnloadApiLibraryW(const wchar_t* file) = 0;
    virtual hvt_resbufA* GetLispChainA() = 0;
    virtual hvt_resbufW* GetLispChainW() = 0;
    virtual int SetLispResultShort(int value) = 0;
    virtual int SetLispResultReal(double value) = 0;
    virtual int SetLispResultPoint(const double point[3]) = 0;
    virtual int SetLispResultMarker5019() = 0;
    virtual int SetLispResultMarker5021() = 0;
    virtual int SetLispResultMarker5014() = 0;
    virtual int SetLispResultStringA(const char* text) = 0;
    virtual int SetLispResultStringW(const wchar_t* text) = 0;
    virtual int SetLispResultName(const hvt_name name) = 0;
    virtual int SetLispResultListA(const hvt_resbufA* list) = 0;
    virtual int SetLispResultListW(const hvt_resbufW* list) = 0;
    virtual int SetLispResultChainA(const hvt_resbufA* chain) = 0;
    virtual int SetLispResultChainW(const hvt_resbufW* chain) = 0;
    virtual int EvaluateLispListA(const hvt_resbufA* list, hvt_resbufA** result) = 0;
    virtual int EvaluateLispListW(const hvt_resbufW* list, hvt_resbufW** result) = 0;
    virtual int EvaluateLispTextA(const char* text, hvt_resbufA** result) = 0;
    virtual int EvaluateLispTextW(const wchar_t* text, hvt_resbufW** result) = 0;
    virtual hvt_resbufA* GetLispChain2A() = 0;
    virtual hvt_resbufW* GetLispChain2W() = 0;
    virtual int LoadApplicationA(const char* application) = 0;
    virtual int LoadApplicationW(const wchar_t* application) = 0;
    virtual int UnloadApplicationA(const char* application) = 0;
    virtual int UnloadApplicationW(const wchar_t* application) = 0;
    virtual int GetLispNameValueA(const char* name, hvt_resbufA** value) = 0;
    virtual int GetLispNameValueW(const wchar_t* name, hvt_resbufW** value) = 0;
    virtual int SetLispNameValueA(const char* name, const hvt_resbufA* value) = 0;
    virtual int SetLispNameValueW(const wchar_t* name, const hvt_resbufW* value) = 0;

    // toolbars and the tool matrix
    virtual int GetUnavailableTextA(char* buffer, int size) = 0;
    virtual int GetUnavailableTextW(wchar_t* buffer, int size) = 0;
    virtual int ListToolBarsA(hvt_resbufA** list) = 0;
    virtual int ListToolBarsW(hvt_resbufW** list) = 0;
    virtual int LoadUIGroupA(const char* file) = 0;
    virtual int LoadUIGroupW(const wchar_t* file) = 0;
    virtual int UnloadUIGroupA(const char* name) = 0;
    virtual int UnloadUIGroupW(const wchar_t* name) = 0;
    virtual int ShowToolBarA(const char* name) = 0;
    virtual int ShowToolBarW(const wchar_t* name) = 0;
    virtual int HideToolBarA(const char* name) = 0;
    virtual int HideToolBarW(const wchar_t* name) = 0;
    virtual int ConfigureToolBars() = 0;
    virtual int ListMatrixToolBarsA(hvt_resbufA** list) = 0;
    virtual int ListMatrixToolBarsW(hvt_resbufW** list) = 0;
    virtual int AddToolBarToMatrixA(const char* name, int position) = 0;
    virtual int AddToolBarToMatrixW(const wchar_t* name, int position) = 0;
    virtual int CloseToolBarA(const char* name) = 0;
    virtual int CloseToolBarW(const wchar_t* name) = 0;
    virtual int GetMatrixToolBarExpandedA(const char* name, int* expanded) = 0;
    virtual int GetMatrixToolBarExpandedW(const wchar_t* name, int* expanded) = 0;
    virtual int SetMatrixToolBarExpandedA(const char* name, int expand) = 0;
    virtual int SetMatrixToolBarExpandedW(const wchar_t* name, int expand) = 0;
    virtual int GetToolBarDockPositionA(const char* name, int* position) = 0;
    virtual int GetToolBarDockPositionW(const wchar_t* name, int* position) = 0;
    virtual int DockToolBarA(const char* name, int position) = 0;
    virtual int DockToolBarW(const wchar_t* name, int position) = 0;
    virtual int GetToolMatrixDockPositionA(int* position) = 0;
    virtual int GetToolMatrixDockPositionW(int* position) = 0;
    virtual int SetToolMatrixDockPositionA(int position) = 0;
    virtual int SetToolMatrixDockPositionW(int position) = 0;
    virtual int SetAllToolBarsVisibleA(int show) = 0;
    virtual int SetAllToolBarsVisibleW(int show) = 0;
    virtual int ToolBarExistsA(const char* name, char* exists) = 0;
    virtual int ToolBarExistsW(const wchar_t* name, char* exists) = 0;
    virtual int DockToolBarAtA(const char* name, int position, int x, int y, int reserved1, int reserved2) = 0;
    virtual int DockToolBarAtW(const wchar_t* name, int position, int x, int y, int reserved1, int reserved2) = 0;

    // selection sets
    virtual int GetPickfirstSetA(hvt_resbufA** gripped, hvt_resbufA** pickfirst) = 0;
    virtual int GetPickfirstSetW(hvt_resbufW** gripped, hvt_resbufW** pickfirst) = 0;

    // views, application names, support paths and others
    virtual int SetPickfirstSetA(const hvt_name set) = 0;

    // alerts, file search, the file dialog, image menus
    virtual int AlertA(const char* message) = 0;
    virtual int AlertW(const wchar_t* message) = 0;
    virtual void PrintErrorA(const char* message) = 0;
    virtual void PrintErrorW(const wchar_t* message) = 0;

    // result buffers: lists, records, copies, release, memory
    // BuildListW(type, value, ..., 0): pairs of a type code and a value, read by
    // the kind of the code (5001/5004 a double, 5003/5010 an int, points a
    // pointer to three doubles (5002: x and y, z the active drawing's
    // elevation), names a pointer to two words, texts a pointer (5020 makes
    // group code 0), 5022 an int length 0 to 32767 and a pointer); null with
    // ERRNO 22 for a kind it does not know. The Make*ResBuf builders answer 0
    // or -1 (memory), MakeBinaryResBuf -5001 for a length beyond 0 to 32767.
    // ReleaseResBufChainW leaves records that the program keeps (pinned).
    virtual hvt_resbufA* BuildListAV(int type, va_list args) = 0;
    virtual hvt_resbufA* BuildListA(int type, ...) = 0;
    virtual hvt_resbufW* BuildListWV(int type, va_list args) = 0;
    virtual hvt_resbufW* BuildListW(int type, ...) = 0;
    virtual hvt_resbufA* NewResBufA(int type) = 0;
    virtual hvt_resbufW* NewResBufW(int type) = 0;
    virtual int CopyResBufChainA(const hvt_resbufA* chain, hvt_resbufA** copy) = 0;
    virtual int CopyResBufChainW(const hvt_resbufW* chain, hvt_resbufW** copy) = 0;
    virtual int ReleaseResBufChainA(hvt_resbufA* chain) = 0;
    virtual int ReleaseResBufChainW(hvt_resbufW* chain) = 0;

    // commands: running, redefining, translating
    virtual int RunCommandVA(int type, va_list args) = 0;
    virtual int RunCommandA(int type, ...) = 0;
    virtual int RunCommandVW(int type, va_list args) = 0;
    virtual int RunCommandW(int type, ...) = 0;
    virtual int RunCommandListA(const hvt_resbufA* list) = 0;
    virtual int RunCommandListW(const hvt_resbufW* list) = 0;
    virtual int SetCommandContextFlag(int flag) = 0;
    virtual int RedefineCommandA(const char* command) = 0;
    virtual int RedefineCommandW(const wchar_t* command) = 0;
    virtual int UndefineCommandA(const char* command) = 0;
    virtual int UndefineCommandW(const wchar_t* command) = 0;
    virtual int GetCommandNameA(const char* command, char** translated) = 0;
    virtual int GetCommandNameW(const wchar_t* command, wchar_t** translated) = 0;

    // symbol tables and dictionaries
    virtual int SnValidA(const char* name, int rules) = 0;
    virtual int SnValid(const wchar_t* name, int rules) = 0;

    // environment names
    virtual int GetBuiltInEnvironmentValueA(const char* name, char* value) = 0;
    virtual int GetBuiltInEnvironmentValueW(const wchar_t* name, wchar_t* value) = 0;
    virtual int GetEnvA(const char* name, const char* section, const char* iniFile, int size, char* value) = 0;
    virtual int GetEnvW(const wchar_t* name, const wchar_t* section, const wchar_t* iniFile, int size, wchar_t* value) = 0;
    virtual int SetEnvA(const char* name, const char* value) = 0;
    virtual int SetEnvW(const wchar_t* name, const wchar_t* value) = 0;

    // result buffers: lists, records, copies, release, memory
    virtual char* AllocStringA(int length) = 0;
    virtual wchar_t* AllocStringW(int length) = 0;
    virtual void FreeStringA(char* text) = 0;
    virtual void FreeStringW(wchar_t* text) = 0;
    virtual void* AllocMemory(std::size_t size) = 0;
    virtual void FreeMemory(void* memory) = 0;

    // printing, wildcard match, character classes
    // Print* write to the active document's command line; the formatted forms
    // show the arguments as written (never as markup), the plain ones hand the
    // text on as it is. Formats: printf's, with %s/%ls a wchar_t text in the
    // wide forms and %s a char text in the narrow ones; %n is plain text.
    // WcMatch: # digit, @ letter, . neither, * any run, ? one character, ~ at
    // the start negates, [...] / [~...] with ranges, ` escapes, , separates
    // alternatives; 5100 on a match, else -5001 with ERRNO 0.
    virtual int IsAlpha(int character) = 0;
    virtual int IsUpper(int character) = 0;
    virtual int IsLower(int character) = 0;
    virtual int IsDigit(int character) = 0;
    virtual int IsHexDigit(int character) = 0;
    virtual int IsSpace(int character) = 0;
    virtual int IsPunct(int character) = 0;
    virtual int IsAlnum(int character) = 0;
    virtual int IsPrint(int character) = 0;
    virtual int IsGraph(int character) = 0;
    virtual int IsCntrl(int character) = 0;
    virtual int ToUpper(int character) = 0;
    virtual int ToLower(int character) = 0;

    // the LISP engine: names, files, results, evaluation, applications
    virtual int SendApplicationMessage(int code, short value) = 0;

    // system variables
    virtual int SetVarA(const char* name, const hvt_resbufA* value) = 0;
    virtual int SetVarW(const wchar_t* name, const hvt_resbufW* value) = 0;
    virtual int GetVarA(const char* name, hvt_resbufA* value) = 0;
    virtual int GetVarW(const wchar_t* name, hvt_resbufW* value) = 0;

    // units and number formatting
    virtual int ConvertUnitA(double value, const char* fromUnit, const char* toUnit, double* result) = 0;
    virtual int ConvertUnitW(double value, const wchar_t* fromUnit, const wchar_t* toUnit, double* result) = 0;
    virtual int AngleToStringA(double angle, int mode, int precision, char* text, int size) = 0;
    virtual int AngleToStringW(double angle, int mode, int precision, wchar_t* text, int size) = 0;
    virtual int RealToStringA(double value, int mode, int precision, char* text, int size) = 0;
    virtual int RealToStringW(double value, int mode, int precision, wchar_t* text, int size) = 0;
    virtual int StringToAngleA(const char* text, int mode, double* angle) = 0;
    virtual int StringToAngleW(const wchar_t* text, int mode, double* angle) = 0;
    virtual int StringToDistanceA(const char* text, int mode, double* distance) = 0;
    virtual int StringToDistanceW(const wchar_t* text, int mode, double* distance) = 0;
    virtual int ReadRealA(const char* text, double* value) = 0;
    virtual int ReadRealW(const wchar_t* text, double* value) = 0;

    // printing, wildcard match, character classes
    virtual int WcMatchA(const char* text, const char* pattern) = 0;
    virtual int WcMatchW(const wchar_t* text, const wchar_t* pattern) = 0;
    virtual int PrintA(const char* text) = 0;
    virtual int PrintW(const wchar_t* text) = 0;
    virtual int PrintFormattedListA(const char* format, va_list args) = 0;
    virtual int PrintFormattedA(const char* format, ...) = 0;
    virtual int PrintFormattedListW(const wchar_t* format, va_list args) = 0;
    virtual int PrintFormattedW(const wchar_t* format, ...) = 0;

    // screen, graphic reads, temporary vectors, viewports, extents
    virtual int ShowGraphicsScreen() = 0;
    virtual int ShowTextScreen() = 0;
    virtual int ShowTextScreen2() = 0; // ShowTextScreen's second place in the table
    virtual int ClearTextScreen() = 0;
    virtual int StartProgressMeterA(const char* label) = 0;
    virtual int StartProgressMeterW(const wchar_t* label) = 0;
    virtual int RestoreStatusBar() = 0;
    virtual int SetProgressMeterPosition(int position) = 0;

    // selection sets
    virtual int ValidateEntityName(const hvt_name entity) = 0;
    virtual int SSGetA(const char* mode, const void* first, const void* second, const hvt_resbufA* filter, hvt_name set) = 0;
    virtual int SSGet(const wchar_t* mode, const void* first, const void* second, const hvt_resbufW* filter, hvt_name set) = 0;
    virtual int ReleaseSelectionSet(const hvt_name set) = 0;
    virtual int GetSelectionSetLength(const hvt_name set, std::int32_t* length) = 0;
    virtual int AddToSelectionSet(const hvt_name entity, const hvt_name set, hvt_name result, int currentSpace) = 0;
    virtual int GetSelectionSetEntity(const hvt_name set, std::int32_t index, hvt_name entity) = 0;
    virtual int GetSelectionSetEntityInfoA(hvt_resbufA** info, const hvt_name set, std::int32_t index) = 0;
    virtual int GetSelectionSetEntityInfoW(hvt_resbufW** info, const hvt_name set, std::int32_t index) = 0;
    virtual int GetSelectionSetDocumentId(const hvt_name set, int* documentId) = 0;
    virtual int IsSelectionSetMember(const hvt_name entity, const hvt_name set) = 0;
    virtual int RemoveFromSelectionSet(const hvt_name entity, const hvt_name set) = 0;
    virtual int RemoveEntityFromSelectionSets(const hvt_name entity) = 0;
    virtual int TransformSelectionSet(const hvt_name set, const double matrix[4][4]) = 0;

    // result buffers: lists, records, copies, release, memory
    virtual int GetResultType(int type) = 0;

    // selection sets
    virtual int AddRefSelectionSet(const hvt_name set) = 0;

    // entities: walking, reading, changing, making
    virtual int EntNext(const hvt_name entity, hvt_name next) = 0;
    virtual int EntStep(int kind, hvt_name entity) = 0;
    virtual int EntLast(hvt_name entity) = 0;
    virtual int EntDel(const hvt_name entity) = 0;
    virtual hvt_resbufA* EntGetA(const hvt_name entity, int openErased) = 0;
    virtual hvt_resbufW* EntGet(const hvt_name entity, int openErased) = 0;
    virtual hvt_resbufA* EntGetXA(const hvt_name entity, const hvt_resbufA* applications, int openErased) = 0;
    virtual hvt_resbufW* EntGetX(const hvt_name entity, const hvt_resbufW* applications, int openErased) = 0;
    virtual int EntModA(const hvt_resbufA* data) = 0;
    virtual int EntMod(const hvt_resbufW* data) = 0;
    virtual int EntCreateA(const hvt_resbufA* data) = 0;
    virtual int EntCreate(const hvt_resbufW* data) = 0;
    virtual int EntMakeA(const hvt_resbufA* data, hvt_name entity) = 0;
    virtual int EntMake(const hvt_resbufW* data, hvt_name entity) = 0;
    virtual int EntRegen(const hvt_name entity) = 0;
    virtual int CheckEntity(const hvt_name entity) = 0;

    // entity picking
    virtual int PickEntityA(const char* prompt, hvt_name entity, double point[3]) = 0;
    virtual int PickEntityW(const wchar_t* prompt, hvt_name entity, double point[3]) = 0;

    // entities: walking, reading, changing, making
    virtual int NEntSelA(const char* prompt, hvt_name entity, double point[3], double matrix[4][4], hvt_resbufA** containers) = 0;
    virtual int NEntSel(const wchar_t* prompt, hvt_name entity, double point[3], double matrix[4][4], hvt_resbufW** containers) = 0;

    // entity picking
    virtual int PickNestedEntityA(const char* prompt, hvt_name entity, double point[3], int pickFlag, double matrix[4][4], hvt_resbufA** containers) = 0;
    virtual int PickNestedEntityW(const wchar_t* prompt, hvt_name entity, double point[3], int pickFlag, double matrix[4][4], hvt_resbufW** containers) = 0;
    virtual int PickNestedEntityExA(const char* prompt, hvt_name entity, double point[3], int pickFlag, double matrix[4][4], hvt_resbufA** containers, int reserved, void** reservedOut) = 0;
    virtual int PickNestedEntityExW(const wchar_t* prompt, hvt_name entity, double point[3], int pickFlag, double matrix[4][4], hvt_resbufW** containers, int reserved, void** reservedOut) = 0;

    // views, application names, support paths and others
    virtual int Reserved217() = 0; // answers 0, nothing else

    // symbol tables and dictionaries
    virtual hvt_resbufA* TblNextA(const char* table, int rewind) = 0;
    virtual hvt_resbufW* TblNext(const wchar_t* table, int rewind) = 0;
    virtual hvt_resbufA* TblSearchA(const char* table, const char* entry, int setNext) = 0;
    virtual hvt_resbufW* TblSearch(const wchar_t* table, const wchar_t* entry, int setNext) = 0;
    virtual int TblObjNameA(const char* table, const char* entry, hvt_name object) = 0;
    virtual int TblObjName(const wchar_t* table, const wchar_t* entry, hvt_name object) = 0;
    virtual int TblModA(const hvt_resbufA* entry) = 0;
    virtual int TblMod(const hvt_resbufW* entry) = 0;
    virtual int TblMakeA(const hvt_resbufA* entry) = 0;
    virtual int TblMake(const hvt_resbufW* entry) = 0;
    virtual int TblSetCurrentA(const char* table, const char* entry) = 0;
    virtual int TblSetCurrent(const wchar_t* table, const wchar_t* entry) = 0;
    virtual int TblRenameA(const char* table, const char* oldName, const char* newName) = 0;
    virtual int TblRename(const wchar_t* table, const wchar_t* oldName, const wchar_t* newName) = 0;
    virtual int TblDeleteA(const char* table, const char* entry) = 0;
    virtual int TblDelete(const wchar_t* table, const wchar_t* entry) = 0;
    virtual int TblReservedA(const char* name, int value) = 0;
    virtual int TblReserved(const wchar_t* name, int value) = 0;
    virtual int TblIsReferencedA(const char* table, const char* entry) = 0;
    virtual int TblIsReferenced(const wchar_t* table, const wchar_t* entry) = 0;

    // coordinates, point geometry and object snap
    virtual int IntersectLines(const double from1[3], const double to1[3], const double from2[3], const double to2[3], int onSegments, double result[3]) = 0;
    virtual double PointAngle(const double first[3], const double second[3]) = 0;
    virtual double PointDistance(const double first[3], const double second[3]) = 0;
    virtual void PolarPoint(const double point[3], double angle, double distance, double result[3]) = 0;

    // prompts and user input
    virtual int InitGetA(int flags, const char* keywords) = 0;
    virtual int InitGetW(int flags, const wchar_t* keywords) = 0;
    virtual int GetAngleA(const double base[3], const char* prompt, double* angle) = 0;
    virtual int GetAngleW(const double base[3], const wchar_t* prompt, double* angle) = 0;
    virtual int GetCornerA(const double base[3], const char* prompt, double corner[3]) = 0;
    virtual int GetCornerW(const double base[3], const wchar_t* prompt, double corner[3]) = 0;
    virtual int GetDistanceA(const double base[3], const char* prompt, double* distance) = 0;
    virtual int GetDistanceW(const double base[3], const wchar_t* prompt, double* distance) = 0;
    virtual int GetOrientationA(const double base[3], const char* prompt, double* angle) = 0;
    virtual int GetOrientationW(const double base[3], const wchar_t* prompt, double* angle) = 0;
    virtual int GetPointA(const double base[3], const char* prompt, double point[3]) = 0;
    virtual int GetPointW(const double base[3], const wchar_t* prompt, double point[3]) = 0;
    virtual int GetIntegerA(const char* prompt, int* value) = 0;
    virtual int GetIntegerW(const wchar_t* prompt, int* value) = 0;
    virtual int GetKeywordA(const char* prompt, char* keyword, int size) = 0;
    virtual int GetKeywordW(const wchar_t* prompt, wchar_t* keyword, int size) = 0;
    virtual int GetRealA(const char* prompt, double* value) = 0;
    virtual int GetRealW(const wchar_t* prompt, double* value) = 0;
    virtual int GetInputA(char* text, int size) = 0;
    virtual int GetInputW(wchar_t* text, int size) = 0;
    virtual int GetStringA(int spaces, const char* prompt, char* text, int size) = 0;
    virtual int GetStringW(int spaces, const wchar_t* prompt, wchar_t* text, int size) = 0;

    // views, application names, support paths and others
    virtual void Reserved264() = 0; // clears ERRNO, nothing else

    // prompts and user input
    virtual int UserBreak() = 0;

    // alerts, file search, the file dialog, image menus
    virtual int ShowImageMenuA(const char* menu) = 0;
    virtual int ShowImageMenuW(const wchar_t* menu) = 0;
    virtual int FindFileA(const char* name, char* path) = 0;
    virtual int FindFileW(const wchar_t* name, wchar_t* path) = 0;
    virtual int GetFileDialogA(const char* title, const char* defaultName, const char* extensions, int flags, hvt_resbufA* result) = 0;
    virtual int GetFileDialogW(const wchar_t* title, const wchar_t* defaultName, const wchar_t* extensions, int flags, hvt_resbufW* result) = 0;

    // entities: walking, reading, changing, making
    virtual int HandEntA(const char* handle, hvt_name entity) = 0;
    virtual int HandEnt(const wchar_t* handle, hvt_name entity) = 0;

    // coordinates, point geometry and object snap
    virtual int TransformPointA(const double point[3], const hvt_resbufA* from, const hvt_resbufA* to, int displacement, double result[3]) = 0;
    virtual int TransformPointW(const double point[3], const hvt_resbufW* from, const hvt_resbufW* to, int displacement, double result[3]) = 0;

    // screen, graphic reads, temporary vectors, viewports, extents
    virtual int Redraw(const hvt_name entity, int mode) = 0;
    virtual int RegenAll() = 0;
    virtual int GrReadA(int trackFlags, int* kind, hvt_resbufA* result, int cursor) = 0;
    virtual int GrReadW(int trackFlags, int* kind, hvt_resbufW* result, int cursor) = 0;

    // views, application names, support paths and others
    virtual int Reserved280() = 0; // not supported: clears ERRNO, answers -5001
    virtual int Reserved281() = 0; // not supported: clears ERRNO, answers -5001

    // screen, graphic reads, temporary vectors, viewports, extents
    virtual int GrDraw(const double from[3], const double to[3], int color, int highlight) = 0;
    virtual int GrVecsA(const hvt_resbufA* vectors, const double matrix[4][4]) = 0;
    virtual int GrVecsW(const hvt_resbufW* vectors, const double matrix[4][4]) = 0;
    virtual int GrTextA(const char* text, int* box, int reserved) = 0;
    virtual int GrTextW(const wchar_t* text, int* box, int reserved) = 0;

    // views, application names, support paths and others
    virtual int Reserved287() = 0; // not supported: clears ERRNO, answers -5001

    // coordinates, point geometry and object snap
    virtual int OsnapA(const double point[3], const char* modes, double result[3]) = 0;
    virtual int OsnapW(const double point[3], const wchar_t* modes, double result[3]) = 0;
    virtual int OsnapByModes(const double point[3], int modes, double result[3]) = 0;
    virtual int ParseOsnapModesA(const char* modes, short* bits) = 0;
    virtual int ParseOsnapModesW(const wchar_t* modes, short* bits) = 0;

    // views, application names, support paths and others
    virtual int Reserved293() = 0; // not supported: clears ERRNO, answers -5001

    // screen, graphic reads, temporary vectors, viewports, extents
    virtual int TextBoxA(const hvt_resbufA* entity, double lowerLeft[3], double upperRight[3]) = 0;
    virtual int TextBoxW(const hvt_resbufW* entity, double lowerLeft[3], double upperRight[3]) = 0;
    virtual int GetPrimaryInputPoint(double point[3]) = 0;
    virtual int DragSelectionSetA(const hvt_name set, const char* prompt, int cursor, hvt_drag_callback callback, double point[3]) = 0;
    virtual int DragSelectionSetW(const hvt_name set, const wchar_t* prompt, int cursor, hvt_drag_callback callback, double point[3]) = 0;
    virtual int SetDragModeA(int mode, const hvt_resbufA* points) = 0;
    virtual int SetDragModeW(int mode, const hvt_resbufW* points) = 0;
    virtual int ResetDragMode() = 0;
    virtual int GetViewportListA(hvt_resbufA** viewports) = 0;
    virtual int GetViewportListW(hvt_resbufW** viewports) = 0;

    // views, application names, support paths and others
    virtual int Reserved304() = 0; // not supported: clears ERRNO, answers -5001
    virtual int Reserved305() = 0; // not supported: clears ERRNO, answers -5001

    // documents
    virtual int NewDocumentA(const char* drawing, const char* templateName) = 0;
    virtual int NewDocumentW(const wchar_t* drawing, const wchar_t* templateName) = 0;
    virtual int NewDrawingInActiveDocumentA(const char* drawing, const char* templateName) = 0;
    virtual int NewDrawingInActiveDocumentW(const wchar_t* drawing, const wchar_t* templateName) = 0;
    virtual int OpenDocumentA(const char* path, int readOnly) = 0;
    virtual int OpenDocumentW(const wchar_t* path, int readOnly) = 0;
    virtual int OpenDrawingInActiveDocumentA(const char* path, int readOnly) = 0;
    virtual int OpenDrawingInActiveDocumentW(const wchar_t* path, int readOnly) = 0;
    virtual int SaveActiveDocument() = 0;
    virtual int SaveActiveDocumentAsA(const char* path) = 0;
    virtual int SaveActiveDocumentAsW(const wchar_t* path) = 0;
    virtual int CloseActiveDocument(int saveFirst) = 0;

    // views, application names, support paths and others
    virtual int Reserved318() = 0; // not supported: clears ERRNO, answers -5001

    // documents
    virtual int GetDocumentListA(hvt_resbufA** documents) = 0;
    virtual int GetDocumentListW(hvt_resbufW** documents) = 0;

    // views, application names, support paths and others
    virtual int Reserved321() = 0; // not supported: clears ERRNO, answers -5001
    virtual int Reserved322() = 0; // not supported: clears ERRNO, answers -5001
    virtual int Reserved323() = 0; // not supported: clears ERRNO, answers -5001
    virtual int Reserved324() = 0; // not supported: clears ERRNO, answers -5001

    // image libraries, previews and others
    virtual int DrawFilePreviewA(const char* file, std::int64_t first, std::int64_t second) = 0;
    virtual int DrawFilePreviewW(const wchar_t* file, std::int64_t first, std::int64_t second) = 0;

    // colours
    virtual int PickColorIndex(void* reserved, int initial, int flags, int* color) = 0;
    virtual int GetBackgroundColor(int* color) = 0;
    virtual int GetColorIndexRGB(int index, int* color) = 0;

    // views, application names, support paths and others
    virtual int Reserved330() = 0; // not supported: clears ERRNO, answers -5001

    // colours
    virtual int GetDisplayColorIndex(short type, short* index) = 0;
    virtual int SetDisplayColorIndex(short type, short index) = 0;
    virtual int ColorIndexToRGB(int index) = 0;

    // documents
    virtual int GetActiveDocumentInfoA(hvt_resbufA** info) = 0;
    virtual int GetActiveDocumentInfoW(hvt_resbufW** info) = 0;

    // views, application names, support paths and others
    virtual int SetViewParameters(short documentId, int viewIndex, const double direction[3], const double upVector[3], const double target[3], double height) = 0;
    virtual int SetViewA(const hvt_resbufA* view, int viewportIndex) = 0;
    virtual int SetViewW(const hvt_resbufW* view, int viewportIndex) = 0;
    virtual int GetDocumentViewport(short* documentId, short* viewport) = 0;
    virtual int SetCurrentViewport(short documentId, int viewportIndex) = 0;
    virtual int ZoomExtents(short documentId) = 0;

    // image libraries, previews and others
    virtual int GetMainWindowHandles(std::int64_t* mainWindow, std::int64_t* workspace) = 0;

    // views, application names, support paths and others
    virtual int Reserved343(const char* first, const char* second) = 0; // not supported: converts both texts, answers as Reserved344
    virtual int Reserved344(const wchar_t* first, const wchar_t* second) = 0; // not supported: clears ERRNO, answers -5001
    virtual int ActivateDocumentById(short documentId) = 0;
    virtual int Reserved346(short documentId) = 0; // not supported: looks the document up, answers -5001

    // polyline fitting
    virtual int SplineFitPolyline(const hvt_name entity) = 0;
    virtual int DecurvePolyline(const hvt_name entity) = 0;
    virtual int CurveFitPolyline(const hvt_name entity, int density, double tension) = 0;
    virtual int DecurvePolylineChecked(const hvt_name entity) = 0;

    // screen, graphic reads, temporary vectors, viewports, extents
    virtual hvt_resbufA* TrackedInputA(const char* prompt, int flags) = 0;
    virtual hvt_resbufW* TrackedInputW(const wchar_t* prompt, int flags) = 0;
    virtual int GetExtents(const hvt_name name, double minimum[3], double maximum[3]) = 0;

    // views, application names, support paths and others
    virtual int Reserved354() = 0; // not supported: clears ERRNO, answers -5001

    // screen, graphic reads, temporary vectors, viewports, extents
    virtual int LookupDocumentA(const char* text, short documentId, void* reserved1, void* reserved2) = 0;
    virtual int LookupDocumentW(const wchar_t* text, short documentId, void* reserved1, void* reserved2) = 0;

    // hooks: selection, mouse and database hooks, the notified entity
    virtual int AddSelectHookA(hvt_hook_callback callback, const char* application) = 0;
    virtual int AddSelectHookW(hvt_hook_callback callback, const wchar_t* application) = 0;
    virtual int SetSelectClientCallback(void* callback, void** previous) = 0;
    virtual int RemoveSelectHook(hvt_hook_callback callback) = 0;
    virtual int ClearSelectClientCallback() = 0;
    virtual int ClearSelectHooks() = 0;
    virtual int SetMouseHook(hvt_mouse_callback callback, int mode) = 0;
    virtual int ClearMouseHook() = 0;
    virtual int AddDatabaseHookA(hvt_hook_callback callback, const char* application) = 0;
    virtual int AddDatabaseHookW(hvt_hook_callback callback, const wchar_t* application) = 0;
    virtual int RemoveDatabaseHook(hvt_hook_callback callback) = 0;
    virtual int ClearDatabaseHooks() = 0;
    virtual int GetNotifiedEntity(const hvt_name entity, hvt_name notified) = 0;
    virtual hvt_resbufA* GetNotifiedEntityDataA(const hvt_name entity, int openErased) = 0;
    virtual hvt_resbufW* GetNotifiedEntityDataW(const hvt_name entity, int openErased) = 0;
    virtual int ModifyNotifiedEntityA(const hvt_resbufA* data) = 0;
    virtual int ModifyNotifiedEntityW(const hvt_resbufW* data) = 0;
    virtual int GetNotificationKind() = 0;
    virtual int HasDatabaseHooks() = 0;
    virtual int HasDatabaseHooks2() = 0;
    virtual int GetMouseHookMode() = 0;

    // image libraries, previews and others
    virtual int SetLispCommandHelpA(const char* command, const char* helpFile, const char* topic) = 0;
    virtual int SetLispCommandHelpW(const wchar_t* command, const wchar_t* helpFile, const wchar_t* topic) = 0;
    virtual int AddImageLibraryA(const char* first, const char* second, const char* third, short value) = 0;
    virtual int AddImageLibraryW(const wchar_t* first, const wchar_t* second, const wchar_t* third, short value) = 0;
    virtual short GetImageTypeA(const char* first, const char* second) = 0;
    virtual short GetImageTypeW(const wchar_t* first, const wchar_t* second) = 0;
    virtual int DeleteImageLibraryA(const char* first, const char* second) = 0;
    virtual int DeleteImageLibraryW(const wchar_t* first, const wchar_t* second) = 0;

    // selection sets
    virtual int EraseSelectionSet(const hvt_name set) = 0;

    // views, application names, support paths and others
    virtual int EraseCurrentSpace() = 0;
    virtual int ClearUndo() = 0;

    // selection sets
    virtual int SetPickfirstSet(const hvt_name set) = 0;

    // views, application names, support paths and others
    virtual int Reserved390() = 0; // not supported: clears ERRNO, answers -5001
    virtual int Reserved391() = 0; // not supported: clears ERRNO, answers -5001
    virtual int Reserved392(const hvt_name entity) = 0; // not supported: ERRNO 2 unless the name is an object's, answers -5001
    virtual int GetUnavailableListA(hvt_resbufA** list) = 0;
    virtual int GetUnavailableListW(hvt_resbufW** list) = 0;
    virtual CKrUserImageTracker* CreateUserImageTracker(const double first[2], const double second[2], void* reserved, hvt_image_callback callback, void* data) = 0;
    virtual int DeleteUserImageTracker(CKrUserImageTracker* tracker) = 0;
    virtual int Reserved397() = 0; // not supported: clears ERRNO, answers -5001
    virtual void Reserved398() = 0; // clears ERRNO, nothing else
    virtual int Reserved399(short documentId) = 0; // not supported: looks the document up, answers -5001
    virtual int Reserved400() = 0; // not supported: clears ERRNO, answers -5001
    virtual void Reserved401() = 0; // clears ERRNO, nothing else
    virtual int Reserved402() = 0; // not supported: clears ERRNO, answers -5001
    virtual int Reserved403() = 0; // not supported: clears ERRNO, answers -5001
    virtual int Reserved404() = 0; // not supported: clears ERRNO, answers -5001

    // the application's ini file
    virtual int GetIniStringA(const char* section, const char* key, const char* defaultText, char* buffer, int size) = 0;
    virtual int GetIniStringW(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText, wchar_t* buffer, int size) = 0;
    virtual int GetIniIntA(const char* section, const char* key, int defaultValue) = 0;
    virtual int GetIniIntW(const wchar_t* section, const wchar_t* key, int defaultValue) = 0;
    virtual int WriteIniStringA(const char* section, const char* key, const char* value) = 0;
    virtual int WriteIniStringW(const wchar_t* section, const wchar_t* key, const wchar_t* value) = 0;
    virtual int WriteIniIntA(const char* section, const char* key, int value) = 0;
    virtual int WriteIniIntW(const wchar_t* section, const wchar_t* key, int value) = 0;

    // the registry
    virtual int DeleteRegistryEntryA(const char* path, const char* value) = 0;
    virtual int DeleteRegistryEntryW(const wchar_t* path, const wchar_t* value) = 0;
    virtual hvt_resbufA* GetRegistrySubkeysA(const char* path, short reserved) = 0;
    virtual hvt_resbufW* GetRegistrySubkeysW(const wchar_t* path) = 0;
    virtual hvt_resbufA* GetRegistryValueA(const char* path, const char* value) = 0;
    virtual hvt_resbufW* GetRegistryValueW(const wchar_t* path, const wchar_t* value) = 0;
    virtual int SetRegistryValueA(const char* path, const char* value, const char* text) = 0;
    virtual int SetRegistryValueW(const wchar_t* path, const wchar_t* value, const wchar_t* text) = 0;

    // files and folders
    virtual int RemoveFileA(const char* file) = 0;
    virtual int RemoveFileW(const wchar_t* file) = 0;
    virtual int CopyOrAppendFileA(const char* source, const char* target, int append, int* size) = 0;
    virtual int CopyOrAppendFileW(const wchar_t* source, const wchar_t* target, int append, int* size) = 0;
    virtual int RenameFileA(const char* source, const char* target) = 0;
    virtual int RenameFileW(const wchar_t* source, const wchar_t* target) = 0;
    virtual int GetFileByteSizeA(const char* file, int* size) = 0;
    virtual int GetFileByteSizeW(const wchar_t* file, int* size) = 0;
    virtual int GetFileModifiedTimeA(const char* file, int* year, int* month, int* dayOfWeek, int* day, int* hour, int* minute, int* second, int* milliseconds) = 0;
    virtual int GetFileModifiedTimeW(const wchar_t* file, int* year, int* month, int* dayOfWeek, int* day, int* hour, int* minute, int* second, int* milliseconds) = 0;
    virtual int IsDirectoryA(const char* path) = 0;
    virtual int IsDirectoryW(const wchar_t* path) = 0;
    virtual int ListDirectoryA(const char* folder, const char* pattern, int mode, hvt_resbufA** names) = 0;
    virtual int ListDirectoryW(const wchar_t* folder, const wchar_t* pattern, int mode, hvt_resbufW** names) = 0;
    virtual int GetPathDirectoryA(const char* path, char* buffer, int size) = 0;
    virtual int GetPathDirectoryW(const wchar_t* path, wchar_t* buffer, int size) = 0;
    virtual int GetPathBaseNameA(const char* path, char* buffer, int size) = 0;
    virtual int GetPathBaseNameW(const wchar_t* path, wchar_t* buffer, int size) = 0;
    virtual int GetPathExtensionA(const char* path, char* buffer, int size) = 0;
    virtual int GetPathExtensionW(const wchar_t* path, wchar_t* buffer, int size) = 0;
    virtual int MakeTempFileNameA(const char* pattern, const char* folder, const char* extension, char* buffer, int size) = 0;
    virtual int MakeTempFileNameW(const wchar_t* pattern, const wchar_t* folder, const wchar_t* extension, wchar_t* buffer, int size) = 0;

    // symbol tables and dictionaries
    virtual int DictAddA(const hvt_name dictionary, const char* key, const hvt_name object) = 0;
    virtual int DictAdd(const hvt_name dictionary, const wchar_t* key, const hvt_name object) = 0;
    virtual int DictRemoveA(const hvt_name dictionary, const char* key, hvt_name object) = 0;
    virtual int DictRemove(const hvt_name dictionary, const wchar_t* key, hvt_name object) = 0;
    virtual hvt_resbufA* DictNextA(const hvt_name dictionary, int rewind) = 0;
    virtual hvt_resbufW* DictNext(const hvt_name dictionary, int rewind) = 0;
    virtual hvt_resbufA* DictSearchA(const hvt_name dictionary, const char* key, int setNext) = 0;
    virtual hvt_resbufW* DictSearch(const hvt_name dictionary, const wchar_t* key, int setNext) = 0;
    virtual int DictRenameA(const hvt_name dictionary, const char* oldKey, const char* newKey) = 0;
    virtual int DictRename(const hvt_name dictionary, const wchar_t* oldKey, const wchar_t* newKey) = 0;
    virtual int NamedObjDict(hvt_name dictionary) = 0;

    // curves
    virtual int GetCurveArea(const hvt_name curve, double* area) = 0;
    virtual int GetCurveClosestPoint(const hvt_name curve, const double point[3], int extend, double result[3]) = 0;
    virtual int GetCurveClosestPointProjected(const hvt_name curve, const double point[3], const double direction[3], int extend, double result[3]) = 0;
    virtual int GetCurveDistAtParam(const hvt_name curve, double parameter, double* distance) = 0;
    virtual int GetCurveDistAtPoint(const hvt_name curve, const double point[3], double* distance) = 0;
    virtual int GetCurveEndParam(const hvt_name curve, double* parameter) = 0;
    virtual int GetCurveEndPoint(const hvt_name curve, double point[3]) = 0;
    virtual int GetCurveStartParam(const hvt_name curve, double* parameter) = 0;
    virtual int GetCurveStartPoint(const hvt_name curve, double point[3]) = 0;
    virtual int GetCurveParamAtDist(const hvt_name curve, double distance, double* parameter) = 0;
    virtual int GetCurvePointAtDist(const hvt_name curve, double distance, double point[3]) = 0;
    virtual int GetCurvePointAtParam(const hvt_name curve, double parameter, double point[3]) = 0;
    virtual int GetCurveParamAtPoint(const hvt_name curve, const double point[3], double* parameter) = 0;
    virtual int GetCurveFirstDeriv(const hvt_name curve, double parameter, double vector[3]) = 0;
    virtual int GetCurveSecondDeriv(const hvt_name curve, double parameter, double vector[3]) = 0;
    virtual int IsCurveClosed(const hvt_name curve, int* closed) = 0;
    virtual int IsCurvePeriodic(const hvt_name curve, int* periodic) = 0;
    virtual int IsCurvePlanar(const hvt_name curve, int* planar) = 0;

    // image libraries, previews and others
    virtual int TranslateTextA(const char* context, const char* text, char* buffer, int size) = 0;
    virtual int TranslateTextW(const wchar_t* context, const wchar_t* text, wchar_t* buffer, int size) = 0;
    virtual int GetXDataSizeW(const hvt_resbufW* xdata, int* size) = 0;
    virtual int GetXDataSizeA(const hvt_resbufA* xdata, int* size) = 0;

    // the dialog host's own dialogs
    virtual int HostLoadDialogA(const char* file, int* id) = 0;
    virtual int HostLoadDialogW(const wchar_t* file, int* id) = 0;
    virtual int HostUnloadDialog(int file) = 0;
    virtual int HostNewDialogA(const char* name, int file, hvt_dialog_callbackA callback, hvt_dialog* dialog) = 0;
    virtual int HostNewDialogW(const wchar_t* name, int file, hvt_dialog_callbackW callback, hvt_dialog* dialog) = 0;
    virtual int HostNewPositionedDialogA(const char* name, int file, hvt_dialog_callbackA callback, int x, int y, hvt_dialog* dialog) = 0;
    virtual int HostNewPositionedDialogW(const wchar_t* name, int file, hvt_dialog_callbackW callback, int x, int y, hvt_dialog* dialog) = 0;
    virtual int HostStartDialog(hvt_dialog dialog, int* status) = 0;
    virtual int HostDoneDialog(hvt_dialog dialog, int status) = 0;
    virtual int HostDonePositionedDialog(hvt_dialog dialog, int status, int* x, int* y) = 0;
    virtual int HostTermDialog() = 0;
    virtual int HostActionTileA(hvt_dialog dialog, const char* key, hvt_dialog_callbackA callback) = 0;
    virtual int HostActionTileW(hvt_dialog dialog, const wchar_t* key, hvt_dialog_callbackW callback) = 0;
    virtual int HostSetTileA(hvt_dialog dialog, const char* key, const char* value) = 0;
    virtual int HostSetTileW(hvt_dialog dialog, const wchar_t* key, const wchar_t* value) = 0;
    virtual int HostGetTileA(hvt_dialog dialog, const char* key, char* buffer, int size) = 0;
    virtual int HostGetTileW(hvt_dialog dialog, const wchar_t* key, wchar_t* buffer, int size) = 0;
    virtual int HostClientDataTileA(hvt_dialog dialog, const char* key, void* data) = 0;
    virtual int HostClientDataTileW(hvt_dialog dialog, const wchar_t* key, void* data) = 0;
    virtual int HostModeTileA(hvt_dialog dialog, const char* key, short mode) = 0;
    virtual int HostModeTileW(hvt_dialog dialog, const wchar_t* key, short mode) = 0;
    virtual int HostDimensionsTileA(hvt_dialog dialog, const char* key, short* width, short* height) = 0;
    virtual int HostDimensionsTileW(hvt_dialog dialog, const wchar_t* key, short* width, short* height) = 0;
    virtual int HostOperation22A(hvt_dialog dialog, const char* key, short value) = 0;
    virtual int HostOperation22W(hvt_dialog dialog, const wchar_t* key, short value) = 0;
    virtual int HostStartListA(hvt_dialog dialog, const char* key, short operation, short index) = 0;
    virtual int HostStartListW(hvt_dialog dialog, const wchar_t* key, short operation, short index) = 0;
    virtual int HostAddListA(const char* item) = 0;
    virtual int HostAddListW(const wchar_t* item) = 0;
    virtual int HostOperation25A(hvt_dialog dialog, char* buffer, int size) = 0;
    virtual int HostOperation25W(hvt_dialog dialog, wchar_t* buffer, int size) = 0;
    virtual int HostEndList() = 0;
    virtual int HostOperation27A(hvt_dialog dialog, const char* key, const char* text) = 0;
    virtual int HostOperation27W(hvt_dialog dialog, const wchar_t* key, const wchar_t* text) = 0;
    virtual int HostOperation28A(hvt_dialog dialog, const char* key, const char* text) = 0;
    virtual int HostOperation28W(hvt_dialog dialog, const wchar_t* key, const wchar_t* text) = 0;
    virtual int HostOperation29A(hvt_dialog dialog, const char* key, void* value, void* first, void* second, void* third, void* fourth) = 0;
    virtual int HostOperation29W(hvt_dialog dialog, const wchar_t* key, void* value, void* first, void* second, void* third, void* fourth) = 0;
    virtual int HostOperation30A(hvt_dialog dialog, const char* key, short value, int first, int second, int third, int fourth) = 0;
    virtual int HostOperation30W(hvt_dialog dialog, const wchar_t* key, short value, int first, int second, int third, int fourth) = 0;
    virtual int HostStartImageA(hvt_dialog dialog, const char* key) = 0;
    virtual int HostStartImageW(hvt_dialog dialog, const wchar_t* key) = 0;
    virtual int HostOperation32(hvt_dialog dialog) = 0;
    virtual int HostFillImage(int x, int y, int width, short height, short color) = 0;
    virtual int HostVectorImage(int x1, int y1, int x2, short y2, short color) = 0;
    virtual int HostSlideImageA(short x, short y, short width, short height, const char* name) = 0;
    virtual int HostSlideImageW(short x, short y, short width, short height, const wchar_t* name) = 0;
    virtual int HostOperation36A(short x, short y, short width, short height, const char* name) = 0;
    virtual int HostOperation36W(short x, short y, short width, short height, const wchar_t* name) = 0;
    virtual int HostOperation37A(short x, short y, short width, short height, const char* name) = 0;
    virtual int HostOperation37W(short x, short y, short width, short height, const wchar_t* name) = 0;
    virtual int HostOperation38A(short x, short y, short width, short height, const char* name) = 0;
    virtual int HostOperation38W(short x, short y, short width, short height, const wchar_t* name) = 0;
    virtual int HostOperation39A(short x, short y, short width, short height, const char* first, const char* second) = 0;
    virtual int HostOperation39W(short x, short y, short width, short height, const wchar_t* first, const wchar_t* second) = 0;

    // DCL dialogs
    virtual int NewDialogA(const char* name, int file, hvt_dialog_callbackA callback, hvt_dialog* dialog) = 0;
    virtual int NewDialogW(const wchar_t* name, int file, hvt_dialog_callbackW callback, hvt_dialog* dialog) = 0;
    virtual int LoadDialogA(const char* file, int* id) = 0;
    virtual int LoadDialogW(const wchar_t* file, int* id) = 0;
    virtual int UnloadDialog(int file) = 0;
    virtual int StartDialog(hvt_dialog dialog, int* status) = 0;
    virtual int DoneDialog(hvt_dialog dialog, int status) = 0;
    virtual int NewPositionedDialogA(const char* name, int file, hvt_dialog_callbackA callback, int x, int y, hvt_dialog* dialog) = 0;
    virtual int NewPositionedDialogW(const wchar_t* name, int file, hvt_dialog_callbackW callback, int x, int y, hvt_dialog* dialog) = 0;
    virtual int DonePositionedDialog(hvt_dialog dialog, int status, int* x, int* y) = 0;
    virtual int TermDialog() = 0;
    virtual int StartListA(hvt_dialog dialog, const char* key, short operation, short index) = 0;
    virtual int StartListW(hvt_dialog dialog, const wchar_t* key, short operation, short index) = 0;
    virtual int AddListA(const char* item) = 0;
    virtual int AddListW(const wchar_t* item) = 0;
    virtual int GetListStringA(hvt_dialog dialog, const char* key, char* buffer, int size, int index) = 0;
    virtual int GetListStringW(hvt_dialog dialog, const wchar_t* key, wchar_t* buffer, int size, int index) = 0;
    virtual int EndList() = 0;
    virtual int GetAttrA(hvt_dialog dialog, const char* key, const char* attribute, char* buffer, int size) = 0;
    virtual int GetAttrW(hvt_dialog dialog, const wchar_t* key, const wchar_t* attribute, wchar_t* buffer, int size) = 0;
    virtual int GetAttrStringA(hvt_tile tile, const char* attribute, char* buffer, int size) = 0;
    virtual int GetAttrStringW(hvt_tile tile, const wchar_t* attribute, wchar_t* buffer, int size) = 0;
    virtual int GetTileA(hvt_dialog dialog, const char* key, char* buffer, int size) = 0;
    virtual int GetTileW(hvt_dialog dialog, const wchar_t* key, wchar_t* buffer, int size) = 0;
    virtual int SetTileA(hvt_dialog dialog, const char* key, const char* value) = 0;
    virtual int SetTileW(hvt_dialog dialog, const wchar_t* key, const wchar_t* value) = 0;
    virtual int ActionTileA(hvt_dialog dialog, const char* key, hvt_dialog_callbackA callback) = 0;
    virtual int ActionTileW(hvt_dialog dialog, const wchar_t* key, hvt_dialog_callbackW callback) = 0;
    virtual int ModeTileA(hvt_dialog dialog, const char* key, short mode) = 0;
    virtual int ModeTileW(hvt_dialog dialog, const wchar_t* key, short mode) = 0;
    virtual int DimensionsTileA(hvt_dialog dialog, const char* key, short* width, short* height) = 0;
    virtual int DimensionsTileW(hvt_dialog dialog, const wchar_t* key, short* width, short* height) = 0;
    virtual int StartImageA(hvt_dialog dialog, const char* key) = 0;
    virtual int StartImageW(hvt_dialog dialog, const wchar_t* key) = 0;
    virtual int FillImage(int x, int y, int width, short height, short color) = 0;
    virtual int SlideImageA(short x, short y, short width, short height, const char* slide) = 0;
    virtual int SlideImageW(short x, short y, short width, short height, const wchar_t* slide) = 0;
    virtual int VectorImage(int x1, int y1, int x2, short y2, short color) = 0;
    virtual int EndImage() = 0;
    virtual int ClientDataTileA(hvt_dialog dialog, const char* key, void* data) = 0;
    virtual int ClientDataTileW(hvt_dialog dialog, const wchar_t* key, void* data) = 0;
    virtual int GetTileKeyA(hvt_tile tile, char* buffer, int size) = 0;
    virtual int GetTileKeyW(hvt_tile tile, wchar_t* buffer, int size) = 0;

    // views, application names, support paths and others
    virtual int PushResourceModule(void* module) = 0;
    virtual void PopResourceModule() = 0;
    virtual int RegisterModelessDialog(std::uint64_t window, void* module) = 0;
    virtual int UnregisterModelessDialog(std::uint64_t window) = 0;
    virtual int AddSupportPathA(const char* folder) = 0;
    virtual int AddSupportPathW(const wchar_t* folder) = 0;
    virtual int RemoveSupportPathA(const char* folder) = 0;
    virtual int RemoveSupportPathW(const wchar_t* folder) = 0;

    // image libraries, previews and others
    virtual int GetLoadedApplicationsA(unsigned sources, hvt_resbufA** applications) = 0;
    virtual int GetLoadedApplicationsW(unsigned sources, hvt_resbufW** applications) = 0;

    // plot devices, profile values, bitmaps
    virtual int GetPlotDevicesA(hvt_resbufA** devices) = 0;
    virtual int GetPlotDevicesW(hvt_resbufW** devices) = 0;
    virtual int GetMediaNamesA(const char* device, hvt_resbufA** media) = 0;
    virtual int GetMediaNamesW(const wchar_t* device, hvt_resbufW** media) = 0;
    virtual int LoadBitmapA(const char* file, std::int64_t* bitmap) = 0; // *bitmap: a key of the program's image table (premultiplied ARGB), not an address; KrAPIReleaseBitmap gives it back
    virtual int LoadBitmapW(const wchar_t* file, std::int64_t* bitmap) = 0;
    virtual int GetProfileValueA(const char* group, const char* key, hvt_resbufA** value) = 0;
    virtual int GetProfileValueW(const wchar_t* group, const wchar_t* key, hvt_resbufW** value) = 0;
    virtual int SetProfileValueA(const char* group, const char* key, const hvt_resbufA* value) = 0;
    virtual int SetProfileValueW(const wchar_t* group, const wchar_t* key, const hvt_resbufW* value) = 0;

    // conversion between these records and the drawing kit's
    virtual int OdResBufPtrToHvt(OdResBuf* chain, hvt_resbufW** result, int extendedData, int markers) = 0;
    virtual int HvtToOdResBuf(const hvt_resbufW* chain, OdResBuf** result, int count) = 0;
    virtual int PrependPointResBuf(hvt_resbufW** chain, int type, double x, double y, double z) = 0;

    // the object: its document, drawing, user input, view, reactors and registry
    virtual CKrDocument* GetDocument() = 0;
    virtual OdDbDatabase* GetDatabaseUnchecked() = 0;
    virtual OdDbDatabase* GetDatabase() = 0;
    virtual CKrUserIO* GetUserIO() = 0;
    virtual CKrUserIO* GetDocumentUserIO() = 0;
    virtual OdGsView* GetActiveView() = 0;

    // the selection filter
    virtual bool TestSelectionFilter(const hvt_name entity, const hvt_resbufW* filter) = 0;

    // the object: its document, drawing, user input, view, reactors and registry
    virtual CKrImages* GetImageLibraries() = 0;
    // The narrow and wide forms of one record (the record alone) and of a
    // chain, new in the interface's memory; null when the memory runs out
    // or a binary length is negative. The second argument is reserved (0).
    virtual hvt_resbufW* ConvertToW(const hvt_resbufA* record, int reserved);
    virtual hvt_resbufW* ConvertChainToW(const hvt_resbufA* chain, int reserved);
    virtual hvt_resbufA* ConvertToA(const hvt_resbufW* record, int reserved);
    virtual hvt_resbufA* ConvertChainToA(const hvt_resbufW* chain, int reserved);

    // DCL dialogs
    virtual int ClientDataTileS(hvt_dialog dialog, const wchar_t* key, const wchar_t* data) = 0;

    // toolbars and the tool matrix
    virtual int SetToolBarVisibleByName(const wchar_t* name, int show) = 0;

    // conversion between these records and the drawing kit's
    virtual int ReplaceTypeWithEntityName(hvt_resbufW* chain, const hvt_name entity) = 0;
    virtual int RemoveResBufByCode(hvt_resbufW** chain, int type) = 0;

    // the object: its document, drawing, user input, view, reactors and registry
    virtual CHvtDatabaseReactor* GetDatabaseReactor() = 0;
    virtual CHvtDatabaseReactor* GetDatabaseHooks() = 0;
    virtual CHvtSelectReactor* GetSelectReactor() = 0;
    virtual CHvtSelectReactor* GetSelectHooks() = 0;

    // conversion between these records and the drawing kit's
    virtual int OdResBufToHvt(OdResBuf* chain, hvt_resbufW** result, int extendedData, int markers) = 0;

    // the object: its document, drawing, user input, view, reactors and registry
    virtual void StartUndoRecord() = 0;
    virtual CHvtSelectionSets* GetSelectionSets() = 0;

    // the LISP engine: names, files, results, evaluation, applications
    virtual int ForwardNamePairToLisp(const wchar_t* first, const wchar_t* second, const int* code) = 0;
    virtual int ForwardNameAndCodeToLisp(const wchar_t* name, int code) = 0;
    virtual int ForwardNameToLisp(const wchar_t* name) = 0;
    virtual int ForwardApiLibraryToLisp(const wchar_t* file, int load) = 0;
    virtual int ForwardLispFileToLisp(const wchar_t* file) = 0;
    virtual hvt_resbufW* GetLispChainFromEngine() = 0;
    virtual int ForwardResultToLisp(hvt_resbufW* result) = 0;
    virtual int EvaluateText(const wchar_t* text, hvt_resbufW** result) = 0;
    virtual int EvaluateList(const hvt_resbufW* list, hvt_resbufW** result) = 0;
    virtual hvt_resbufW* GetLispChain2FromEngine() = 0;
    virtual int ForwardNameQueryToLisp(const wchar_t* name, hvt_resbufW** value) = 0;
    virtual int ForwardNameValueToLisp(const wchar_t* name, const hvt_resbufW* value) = 0;

    // the object: its document, drawing, user input, view, reactors and registry
    virtual void ResetErrno() = 0;

    // result buffers: lists, records, copies, release, memory
    virtual int MakeStringResBuf(int type, const wchar_t* text, hvt_resbufW** chain) = 0;
    virtual int MakeTextResBufs(int type, const wchar_t* text, hvt_resbufW** chain) = 0;
    virtual int MakeBinaryResBuf(int type, const void* bytes, int length, hvt_resbufW** chain) = 0;
    virtual int MakeShortResBuf(int type, int value, hvt_resbufW** chain) = 0;
    virtual int MakeLongResBuf(int type, int value, hvt_resbufW** chain) = 0;
    virtual int MakeRealResBuf(int type, double value, hvt_resbufW** chain) = 0;
    virtual int MakePointResBuf(int type, double x, double y, double z, hvt_resbufW** chain) = 0;
    virtual int MakeNameResBuf(int type, const hvt_name name, hvt_resbufW** chain) = 0;
    virtual int MakeEmptyResBuf(int type, hvt_resbufW** chain) = 0;
};

// The interface as the program implements it: the table above and five
// operations of the per-document object after it.
class CKrAPI2 : public CKrAPI
{
public:
    // selection sets
    virtual int ForwardToLispEngine(int code) = 0;

    // the object: its document, drawing, user input, view, reactors and registry
    virtual void SetDocument(CKrDocument* document) = 0;
    virtual void ResetUndoRecordFlag() = 0;
    virtual void ClearUndoRecordFlag() = 0;

    // the LISP engine: names, files, results, evaluation, applications
    virtual int ForwardCodeToLisp(int code) = 0;
};

// The active document's object, or the application-wide one when no
// document is active; null before the program has made them.
CKrAPI2* KRAPI();
// The document's object, or the application-wide one for null.
CKrAPI2* KRAPI(CKrDocument* document);
