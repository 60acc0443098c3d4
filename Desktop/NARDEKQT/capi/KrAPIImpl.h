#pragma once
// The program's implementation of the C interface: the operations that
// need nothing of a particular document. The per-document object
// (CHvtWrapper) derives from it and adds what needs the document.
//
// Every operation that a client calls follows one entry convention:
// ResetErrno through the interface first (ERRNO 0 on the attached drawing),
// then, when the operation works on a drawing, GetDatabase through the
// interface, answering -5001 at once without one; a failure stores its
// reason in ERRNO and answers -5001. The allocation, release, conversion
// and builder operations of the records, and the accessors, neither clear
// ERRNO nor test for a drawing.
#include "KrAPI.h"
#include "KrString.h"
#include "OdDbObject.h"
#include <memory>
#include <vector>

class CHvtTableUtils;
class CKrInputPointManager;

// One unit of the units file: its names (upper case, spaced: " INCH IN "),
// for a formula record ('F') the unit it is defined in (spaced) and the
// relation value in that unit = value * factor + offset; a synonym record
// ('V') has names only.
struct CKrUnitRecord
{
    QString names;
    QString relation;
    double factor = 0.0;
    double offset = 0.0;
    char kind = ' ';
};
class CKrEntityMaker;

class CKrAPIImpl : public CKrAPI2
{
public:
    CKrAPIImpl();
    ~CKrAPIImpl() override;
    CKrAPIImpl(const CKrAPIImpl&) = delete;
    CKrAPIImpl& operator=(const CKrAPIImpl&) = delete;

    // The last entity appended to the drawing through any means: set when
    // one is appended, null when it is erased and when the object is
    // detached.
    OdDbObjectId GetLastEntity() const { return m_lastEntity; }
    // The names, entries and walking positions of the attached drawing's
    // symbol tables and dictionaries.
    CHvtTableUtils& GetTableUtils() { return *m_tableUtils; }
    // The maker of entities from lists, with its open sequences.
    CKrEntityMaker& GetEntityMaker() { return *m_entityMaker; }
    void SetLastEntity(const OdDbObjectId& id) { m_lastEntity = id; }
    // The filter text of the file dialog for an extension list (pairs of
    // "*.ext&" twice, ended by "&"; "*.*&*.*&&" for none): 5100, or -5001
    // for an extension of 256 characters or more.
    static int BuildFileDialogFilter(const QString& extensions, QString& filter);

    // the object: its document, drawing, user input, view, reactors and registry
    OdGsView* GetActiveView() override;
    CHvtDatabaseReactor* GetDatabaseReactor() override;
    CHvtDatabaseReactor* GetDatabaseHooks() override;
    CHvtSelectReactor* GetSelectReactor() override;
    CHvtSelectReactor* GetSelectHooks() override;

    // result buffers: lists, records, copies, release, memory
    hvt_resbufA* BuildListAV(int type, va_list args) override;
    hvt_resbufA* BuildListA(int type, ...) override;
    hvt_resbufW* BuildListWV(int type, va_list args) override;
    hvt_resbufW* BuildListW(int type, ...) override;
    hvt_resbufA* NewResBufA(int type) override;
    hvt_resbufW* NewResBufW(int type) override;
    int CopyResBufChainA(const hvt_resbufA* chain, hvt_resbufA** copy) override;
    int CopyResBufChainW(const hvt_resbufW* chain, hvt_resbufW** copy) override;
    int ReleaseResBufChainA(hvt_resbufA* chain) override;
    int ReleaseResBufChainW(hvt_resbufW* chain) override;
    char* AllocStringA(int length) override;
    wchar_t* AllocStringW(int length) override;
    void FreeStringA(char* text) override;
    void FreeStringW(wchar_t* text) override;
    void* AllocMemory(std::size_t size) override;
    void FreeMemory(void* memory) override;
    int GetResultType(int type) override;
    int MakeStringResBuf(int type, const wchar_t* text, hvt_resbufW** chain) override;
    int MakeTextResBufs(int type, const wchar_t* text, hvt_resbufW** chain) override;
    int MakeBinaryResBuf(int type, const void* bytes, int length, hvt_resbufW** chain) override;
    int MakeShortResBuf(int type, int value, hvt_resbufW** chain) override;
    int MakeLongResBuf(int type, int value, hvt_resbufW** chain) override;
    int MakeRealResBuf(int type, double value, hvt_resbufW** chain) override;
    int MakePointResBuf(int type, double x, double y, double z, hvt_resbufW** chain) override;
    int MakeNameResBuf(int type, const hvt_name name, hvt_resbufW** chain) override;
    int MakeEmptyResBuf(int type, hvt_resbufW** chain) override;

    // the LISP engine: names, files, results, evaluation, applications
    int SendNamePairToLispA(const char* first, const char* second) override;
    int SendNamePairToLispW(const wchar_t* first, const wchar_t* second) override;
    int SendNamePairAndCodeToLispA(const char* first, const char* second, int code) override;
    int SendNamePairAndCodeToLispW(const wchar_t* first, const wchar_t* second, int code) override;
    int SendNameAndCodeToLispA(const char* name, int code) override;
    int SendNameAndCodeToLispW(const wchar_t* name, int code) override;
    int SendNameToLispA(const char* name) override;
    int SendNameToLispW(const wchar_t* name) override;
    int LoadLispFileA(const char* file) override;
    int LoadLispFileW(const wchar_t* file) override;
    int LoadApiLibraryA(const char* file) override;
    int LoadApiLibraryW(const wchar_t* file) override;
    int UnloadApiLibraryA(const char* file) override;
    int UnloadApiLibraryW(const wchar_t* file) override;
    hvt_resbufA* GetLispChainA() override;
    hvt_resbufW* GetLispChainW() override;
    int SetLispResultShort(int value) override;
    int SetLispResultReal(double value) override;
    int SetLispResultPoint(const double point[3]) override;
    int SetLispResultMarker5019() override;
    int SetLispResultMarker5021() override;
    int SetLispResultMarker5014() override;
    int SetLispResultStringA(const char* text) override;
    int SetLispResultStringW(const wchar_t* text) override;
    int SetLispResultName(const hvt_name name) override;
    int SetLispResultListA(const hvt_resbufA* list) override;
    int SetLispResultListW(const hvt_resbufW* list) override;
    int SetLispResultChainA(const hvt_resbufA* chain) override;
    int SetLispResultChainW(const hvt_resbufW* chain) override;
    int EvaluateLispListA(const hvt_resbufA* list, hvt_resbufA** result) override;
    int EvaluateLispListW(const hvt_resbufW* list, hvt_resbufW** result) override;
    int EvaluateLispTextA(const char* text, hvt_resbufA** result) override;
    int EvaluateLispTextW(const wchar_t* text, hvt_resbufW** result) override;
    hvt_resbufA* GetLispChain2A() override;
    hvt_resbufW* GetLispChain2W() override;
    int LoadApplicationA(const char* application) override;
    int LoadApplicationW(const wchar_t* application) override;
    int UnloadApplicationA(const char* application) override;
    int UnloadApplicationW(const wchar_t* application) override;
    int GetLispNameValueA(const char* name, hvt_resbufA** value) override;
    int GetLispNameValueW(const wchar_t* name, hvt_resbufW** value) override;
    int SetLispNameValueA(const char* name, const hvt_resbufA* value) override;
    int SetLispNameValueW(const wchar_t* name, const hvt_resbufW* value) override;
    int SendApplicationMessage(int code, short value) override;

    // conversion between these records and the drawing kit's
    int OdResBufPtrToHvt(OdResBuf* chain, hvt_resbufW** result, int extendedData, int markers) override;
    int HvtToOdResBuf(const hvt_resbufW* chain, OdResBuf** result, int count) override;
    int PrependPointResBuf(hvt_resbufW** chain, int type, double x, double y, double z) override;
    int ReplaceTypeWithEntityName(hvt_resbufW* chain, const hvt_name entity) override;
    int RemoveResBufByCode(hvt_resbufW** chain, int type) override;
    int OdResBufToHvt(OdResBuf* chain, hvt_resbufW** result, int extendedData, int markers) override;

    // entities: walking, reading, changing, making
    int EntNext(const hvt_name entity, hvt_name next) override;
    int EntStep(int kind, hvt_name entity) override;
    int EntLast(hvt_name entity) override;
    int EntDel(const hvt_name entity) override;
    hvt_resbufA* EntGetA(const hvt_name entity, int openErased) override;
    hvt_resbufW* EntGet(const hvt_name entity, int openErased) override;
    hvt_resbufA* EntGetXA(const hvt_name entity, const hvt_resbufA* applications, int openErased) override;
    hvt_resbufW* EntGetX(const hvt_name entity, const hvt_resbufW* applications, int openErased) override;
    int EntModA(const hvt_resbufA* data) override;
    int EntMod(const hvt_resbufW* data) override;
    int EntCreateA(const hvt_resbufA* data) override;
    int EntCreate(const hvt_resbufW* data) override;
    int EntMakeA(const hvt_resbufA* data, hvt_name entity) override;
    int EntMake(const hvt_resbufW* data, hvt_name entity) override;
    int EntRegen(const hvt_name entity) override;
    int CheckEntity(const hvt_name entity) override;
    int NEntSelA(const char* prompt, hvt_name entity, double point[3], double matrix[4][4], hvt_resbufA** containers) override;
    int NEntSel(const wchar_t* prompt, hvt_name entity, double point[3], double matrix[4][4], hvt_resbufW** containers) override;
    int HandEntA(const char* handle, hvt_name entity) override;
    int HandEnt(const wchar_t* handle, hvt_name entity) override;

    // symbol tables and dictionaries
    int SnValidA(const char* name, int rules) override;
    int SnValid(const wchar_t* name, int rules) override;
    hvt_resbufA* TblNextA(const char* table, int rewind) override;
    hvt_resbufW* TblNext(const wchar_t* table, int rewind) override;
    hvt_resbufA* TblSearchA(const char* table, const char* entry, int setNext) override;
    hvt_resbufW* TblSearch(const wchar_t* table, const wchar_t* entry, int setNext) override;
    int TblObjNameA(const char* table, const char* entry, hvt_name object) override;
    int TblObjName(const wchar_t* table, const wchar_t* entry, hvt_name object) override;
    int TblModA(const hvt_resbufA* entry) override;
    int TblMod(const hvt_resbufW* entry) override;
    int TblMakeA(const hvt_resbufA* entry) override;
    int TblMake(const hvt_resbufW* entry) override;
    int TblSetCurrentA(const char* table, const char* entry) override;
    int TblSetCurrent(const wchar_t* table, const wchar_t* entry) override;
    int TblRenameA(const char* table, const char* oldName, const char* newName) override;
    int TblRename(const wchar_t* table, const wchar_t* oldName, const wchar_t* newName) override;
    int TblDeleteA(const char* table, const char* entry) override;
    int TblDelete(const wchar_t* table, const wchar_t* entry) override;
    int TblReservedA(const char* name, int value) override;
    int TblReserved(const wchar_t* name, int value) override;
    int TblIsReferencedA(const char* table, const char* entry) override;
    int TblIsReferenced(const wchar_t* table, const wchar_t* entry) override;

    // prompts and user input
    int InitGetA(int flags, const char* keywords) override;
    int InitGetW(int flags, const wchar_t* keywords) override;
    int GetAngleA(const double base[3], const char* prompt, double* angle) override;
    int GetAngleW(const double base[3], const wchar_t* prompt, double* angle) override;
    int GetCornerA(const double base[3], const char* prompt, double corner[3]) override;
    int GetCornerW(const double base[3], const wchar_t* prompt, double corner[3]) override;
    int GetDistanceA(const double base[3], const char* prompt, double* distance) override;
    int GetDistanceW(const double base[3], const wchar_t* prompt, double* distance) override;
    int GetOrientationA(const double base[3], const char* prompt, double* angle) override;
    int GetOrientationW(const double base[3], const wchar_t* prompt, double* angle) override;
    int GetPointA(const double base[3], const char* prompt, double point[3]) override;
    int GetPointW(const double base[3], const wchar_t* prompt, double point[3]) override;
    int GetIntegerA(const char* prompt, int* value) override;
    int GetIntegerW(const wchar_t* prompt, int* value) override;
    int GetKeywordA(const char* prompt, char* keyword, int size) override;
    int GetKeywordW(const wchar_t* prompt, wchar_t* keyword, int size) override;
    int GetRealA(const char* prompt, double* value) override;
    int GetRealW(const wchar_t* prompt, double* value) override;
    int GetInputA(char* text, int size) override;
    int GetInputW(wchar_t* text, int size) override;
    int GetStringA(int spaces, const char* prompt, char* text, int size) override;
    int GetStringW(int spaces, const wchar_t* prompt, wchar_t* text, int size) override;
    int UserBreak() override;

    // alerts, file search, the file dialog, image menus
    int AlertA(const char* message) override;
    int AlertW(const wchar_t* message) override;
    void PrintErrorA(const char* message) override;
    void PrintErrorW(const wchar_t* message) override;
    int ShowImageMenuA(const char* menu) override;
    int ShowImageMenuW(const wchar_t* menu) override;
    int FindFileA(const char* name, char* path) override;
    int FindFileW(const wchar_t* name, wchar_t* path) override;
    int GetFileDialogA(const char* title, const char* defaultName, const char* extensions, int flags, hvt_resbufA* result) override;
    int GetFileDialogW(const wchar_t* title, const wchar_t* defaultName, const wchar_t* extensions, int flags, hvt_resbufW* result) override;

    // units and number formatting
    int ConvertUnitA(double value, const char* fromUnit, const char* toUnit, double* result) override;
    int ConvertUnitW(double value, const wchar_t* fromUnit, const wchar_t* toUnit, double* result) override;
    int AngleToStringA(double angle, int mode, int precision, char* text, int size) override;
    int AngleToStringW(double angle, int mode, int precision, wchar_t* text, int size) override;
    int RealToStringA(double value, int mode, int precision, char* text, int size) override;
    int RealToStringW(double value, int mode, int precision, wchar_t* text, int size) override;
    int StringToAngleA(const char* text, int mode, double* angle) override;
    int StringToAngleW(const wchar_t* text, int mode, double* angle) override;
    int StringToDistanceA(const char* text, int mode, double* distance) override;
    int StringToDistanceW(const wchar_t* text, int mode, double* distance) override;
    int ReadRealA(const char* text, double* value) override;
    int ReadRealW(const wchar_t* text, double* value) override;

    // coordinates, point geometry and object snap
    int IntersectLines(const double from1[3], const double to1[3], const double from2[3], const double to2[3], int onSegments, double result[3]) override;
    double PointAngle(const double first[3], const double second[3]) override;
    double PointDistance(const double first[3], const double second[3]) override;
    void PolarPoint(const double point[3], double angle, double distance, double result[3]) override;
    int TransformPointA(const double point[3], const hvt_resbufA* from, const hvt_resbufA* to, int displacement, double result[3]) override;
    int TransformPointW(const double point[3], const hvt_resbufW* from, const hvt_resbufW* to, int displacement, double result[3]) override;
    int OsnapA(const double point[3], const char* modes, double result[3]) override;
    int OsnapW(const double point[3], const wchar_t* modes, double result[3]) override;
    int OsnapByModes(const double point[3], int modes, double result[3]) override;
    int ParseOsnapModesA(const char* modes, short* bits) override;
    int ParseOsnapModesW(const wchar_t* modes, short* bits) override;

    // screen, graphic reads, temporary vectors, viewports, extents
    int ShowGraphicsScreen() override;
    int ShowTextScreen() override;
    int ShowTextScreen2() override;
    int ClearTextScreen() override;
    int StartProgressMeterA(const char* label) override;
    int StartProgressMeterW(const wchar_t* label) override;
    int RestoreStatusBar() override;
    int SetProgressMeterPosition(int position) override;
    int Redraw(const hvt_name entity, int mode) override;
    int RegenAll() override;
    int GrReadA(int trackFlags, int* kind, hvt_resbufA* result, int cursor) override;
    int GrReadW(int trackFlags, int* kind, hvt_resbufW* result, int cursor) override;
    int GrDraw(const double from[3], const double to[3], int color, int highlight) override;
    int GrVecsA(const hvt_resbufA* vectors, const double matrix[4][4]) override;
    int GrVecsW(const hvt_resbufW* vectors, const double matrix[4][4]) override;
    int GrTextA(const char* text, int* box, int reserved) override;
    int GrTextW(const wchar_t* text, int* box, int reserved) override;
    int TextBoxA(const hvt_resbufA* entity, double lowerLeft[3], double upperRight[3]) override;
    int TextBoxW(const hvt_resbufW* entity, double lowerLeft[3], double upperRight[3]) override;
    int GetPrimaryInputPoint(double point[3]) override;
    int DragSelectionSetA(const hvt_name set, const char* prompt, int cursor, hvt_drag_callback callback, double point[3]) override;
    int DragSelectionSetW(const hvt_name set, const wchar_t* prompt, int cursor, hvt_drag_callback callback, double point[3]) override;
    int SetDragModeA(int mode, const hvt_resbufA* points) override;
    int SetDragModeW(int mode, const hvt_resbufW* points) override;
    int ResetDragMode() override;
    int GetViewportListA(hvt_resbufA** viewports) override;
    int GetViewportListW(hvt_resbufW** viewports) override;
    hvt_resbufA* TrackedInputA(const char* prompt, int flags) override;
    hvt_resbufW* TrackedInputW(const wchar_t* prompt, int flags) override;
    int GetExtents(const hvt_name name, double minimum[3], double maximum[3]) override;
    int LookupDocumentA(const char* text, short documentId, void* reserved1, void* reserved2) override;
    int LookupDocumentW(const wchar_t* text, short documentId, void* reserved1, void* reserved2) override;

    // printing, wildcard match, character classes
    int IsAlpha(int character) override;
    int IsUpper(int character) override;
    int IsLower(int character) override;
    int IsDigit(int character) override;
    int IsHexDigit(int character) override;
    int IsSpace(int character) override;
    int IsPunct(int character) override;
    int IsAlnum(int character) override;
    int IsPrint(int character) override;
    int IsGraph(int character) override;
    int IsCntrl(int character) override;
    int ToUpper(int character) override;
    int ToLower(int character) override;
    int WcMatchA(const char* text, const char* pattern) override;
    int WcMatchW(const wchar_t* text, const wchar_t* pattern) override;
    int PrintA(const char* text) override;
    int PrintW(const wchar_t* text) override;
    int PrintFormattedListA(const char* format, va_list args) override;
    int PrintFormattedA(const char* format, ...) override;
    int PrintFormattedListW(const wchar_t* format, va_list args) override;
    int PrintFormattedW(const wchar_t* format, ...) override;

    // documents
    int NewDocumentA(const char* drawing, const char* templateName) override;
    int NewDocumentW(const wchar_t* drawing, const wchar_t* templateName) override;
    int NewDrawingInActiveDocumentA(const char* drawing, const char* templateName) override;
    int NewDrawingInActiveDocumentW(const wchar_t* drawing, const wchar_t* templateName) override;
    int OpenDocumentA(const char* path, int readOnly) override;
    int OpenDocumentW(const wchar_t* path, int readOnly) override;
    int OpenDrawingInActiveDocumentA(const char* path, int readOnly) override;
    int OpenDrawingInActiveDocumentW(const wchar_t* path, int readOnly) override;
    int SaveActiveDocument() override;
    int SaveActiveDocumentAsA(const char* path) override;
    int SaveActiveDocumentAsW(const wchar_t* path) override;
    int CloseActiveDocument(int saveFirst) override;
    int GetDocumentListA(hvt_resbufA** documents) override;
    int GetDocumentListW(hvt_resbufW** documents) override;
    int GetActiveDocumentInfoA(hvt_resbufA** info) override;
    int GetActiveDocumentInfoW(hvt_resbufW** info) override;

    // environment names
    int GetBuiltInEnvironmentValueA(const char* name, char* value) override;
    int GetBuiltInEnvironmentValueW(const wchar_t* name, wchar_t* value) override;
    int GetEnvA(const char* name, const char* section, const char* iniFile, int size, char* value) override;
    int GetEnvW(const wchar_t* name, const wchar_t* section, const wchar_t* iniFile, int size, wchar_t* value) override;
    int SetEnvA(const char* name, const char* value) override;
    int SetEnvW(const wchar_t* name, const wchar_t* value) override;

    // the application's ini file
    int GetIniStringA(const char* section, const char* key, const char* defaultText, char* buffer, int size) override;
    int GetIniStringW(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText, wchar_t* buffer, int size) override;
    int GetIniIntA(const char* section, const char* key, int defaultValue) override;
    int GetIniIntW(const wchar_t* section, const wchar_t* key, int defaultValue) override;
    int WriteIniStringA(const char* section, const char* key, const char* value) override;
    int WriteIniStringW(const wchar_t* section, const wchar_t* key, const wchar_t* value) override;
    int WriteIniIntA(const char* section, const char* key, int value) override;
    int WriteIniIntW(const wchar_t* section, const wchar_t* key, int value) override;

    // colours
    int PickColorIndex(void* reserved, int initial, int flags, int* color) override;
    int GetBackgroundColor(int* color) override;
    int GetColorIndexRGB(int index, int* color) override;
    int GetDisplayColorIndex(short type, short* index) override;
    int SetDisplayColorIndex(short type, short index) override;
    int ColorIndexToRGB(int index) override;

    // image libraries, previews and others
    int DrawFilePreviewA(const char* file, std::int64_t first, std::int64_t second) override;
    int DrawFilePreviewW(const wchar_t* file, std::int64_t first, std::int64_t second) override;

    // system variables
    int SetVarA(const char* name, const hvt_resbufA* value) override;
    int SetVarW(const wchar_t* name, const hvt_resbufW* value) override;
    int GetVarA(const char* name, hvt_resbufA* value) override;
    int GetVarW(const wchar_t* name, hvt_resbufW* value) override;

    // configuration values
    int GetCfgA(const char* name, char* buffer, int size) override;
    int GetCfgW(const wchar_t* name, wchar_t* buffer, int size) override;
    int SetCfgA(const char* name, const char* value) override;
    int SetCfgW(const wchar_t* name, const wchar_t* value) override;

    // toolbars and the tool matrix
    int GetUnavailableTextA(char* buffer, int size) override;
    int GetUnavailableTextW(wchar_t* buffer, int size) override;
    int ListToolBarsA(hvt_resbufA** list) override;
    int ListToolBarsW(hvt_resbufW** list) override;
    int LoadUIGroupA(const char* file) override;
    int LoadUIGroupW(const wchar_t* file) override;
    int UnloadUIGroupA(const char* name) override;
    int UnloadUIGroupW(const wchar_t* name) override;
    int ShowToolBarA(const char* name) override;
    int ShowToolBarW(const wchar_t* name) override;
    int HideToolBarA(const char* name) override;
    int HideToolBarW(const wchar_t* name) override;
    int ConfigureToolBars() override;
    int ListMatrixToolBarsA(hvt_resbufA** list) override;
    int ListMatrixToolBarsW(hvt_resbufW** list) override;
    int AddToolBarToMatrixA(const char* name, int position) override;
    int AddToolBarToMatrixW(const wchar_t* name, int position) override;
    int CloseToolBarA(const char* name) override;
    int CloseToolBarW(const wchar_t* name) override;
    int GetMatrixToolBarExpandedA(const char* name, int* expanded) override;
    int GetMatrixToolBarExpandedW(const wchar_t* name, int* expanded) override;
    int SetMatrixToolBarExpandedA(const char* name, int expand) override;
    int SetMatrixToolBarExpandedW(const wchar_t* name, int expand) override;
    int GetToolBarDockPositionA(const char* name, int* position) override;
    int GetToolBarDockPositionW(const wchar_t* name, int* position) override;
    int DockToolBarA(const char* name, int position) override;
    int DockToolBarW(const wchar_t* name, int position) override;
    int GetToolMatrixDockPositionA(int* position) override;
    int GetToolMatrixDockPositionW(int* position) override;
    int SetToolMatrixDockPositionA(int position) override;
    int SetToolMatrixDockPositionW(int position) override;
    int SetAllToolBarsVisibleA(int show) override;
    int SetAllToolBarsVisibleW(int show) override;
    int ToolBarExistsA(const char* name, char* exists) override;
    int ToolBarExistsW(const wchar_t* name, char* exists) override;
    int DockToolBarAtA(const char* name, int position, int x, int y, int reserved1, int reserved2) override;
    int DockToolBarAtW(const wchar_t* name, int position, int x, int y, int reserved1, int reserved2) override;
    int SetToolBarVisibleByName(const wchar_t* name, int show) override;

    // plot devices, profile values, bitmaps
    int GetPlotDevicesA(hvt_resbufA** devices) override;
    int GetPlotDevicesW(hvt_resbufW** devices) override;
    int GetMediaNamesA(const char* device, hvt_resbufA** media) override;
    int GetMediaNamesW(const wchar_t* device, hvt_resbufW** media) override;
    int LoadBitmapA(const char* file, std::int64_t* bitmap) override;
    int LoadBitmapW(const wchar_t* file, std::int64_t* bitmap) override;
    int GetProfileValueA(const char* group, const char* key, hvt_resbufA** value) override;
    int GetProfileValueW(const wchar_t* group, const wchar_t* key, hvt_resbufW** value) override;
    int SetProfileValueA(const char* group, const char* key, const hvt_resbufA* value) override;
    int SetProfileValueW(const wchar_t* group, const wchar_t* key, const hvt_resbufW* value) override;

    // polyline fitting
    int SplineFitPolyline(const hvt_name entity) override;
    int DecurvePolyline(const hvt_name entity) override;
    int CurveFitPolyline(const hvt_name entity, int density, double tension) override;
    int DecurvePolylineChecked(const hvt_name entity) override;

    // views, application names, support paths and others
    int RegAppA(const char* application) override;
    int RegAppW(const wchar_t* application) override;
    int SetPickfirstSetA(const hvt_name set) override;
    int Reserved217() override;
    void Reserved264() override;
    int Reserved280() override;
    int Reserved281() override;
    int Reserved287() override;
    int Reserved293() override;
    int Reserved304() override;
    int Reserved305() override;
    int Reserved318() override;
    int Reserved321() override;
    int Reserved322() override;
    int Reserved323() override;
    int Reserved324() override;
    int Reserved330() override;
    int SetViewParameters(short documentId, int viewIndex, const double direction[3], const double upVector[3], const double target[3], double height) override;
    int SetViewA(const hvt_resbufA* view, int viewportIndex) override;
    int SetViewW(const hvt_resbufW* view, int viewportIndex) override;
    int GetDocumentViewport(short* documentId, short* viewport) override;
    int SetCurrentViewport(short documentId, int viewportIndex) override;
    int ZoomExtents(short documentId) override;
    int Reserved343(const char* first, const char* second) override;
    int Reserved344(const wchar_t* first, const wchar_t* second) override;
    int ActivateDocumentById(short documentId) override;
    int Reserved346(short documentId) override;
    int Reserved354() override;
    int EraseCurrentSpace() override;
    int ClearUndo() override;
    int Reserved390() override;
    int Reserved391() override;
    int Reserved392(const hvt_name entity) override;
    int GetUnavailableListA(hvt_resbufA** list) override;
    int GetUnavailableListW(hvt_resbufW** list) override;
    CKrUserImageTracker* CreateUserImageTracker(const double first[2], const double second[2], void* reserved, hvt_image_callback callback, void* data) override;
    int DeleteUserImageTracker(CKrUserImageTracker* tracker) override;
    int Reserved397() override;
    void Reserved398() override;
    int Reserved399(short documentId) override;
    int Reserved400() override;
    void Reserved401() override;
    int Reserved402() override;
    int Reserved403() override;
    int Reserved404() override;
    int PushResourceModule(void* module) override;
    void PopResourceModule() override;
    int RegisterModelessDialog(std::uint64_t window, void* module) override;
    int UnregisterModelessDialog(std::uint64_t window) override;
    int AddSupportPathA(const char* folder) override;
    int AddSupportPathW(const wchar_t* folder) override;
    int RemoveSupportPathA(const char* folder) override;
    int RemoveSupportPathW(const wchar_t* folder) override;

    // Hands the message code and the chain to every application that the
    // attached document's LISP engine lists (its narrow entry gets a narrow
    // copy, an application with only a wide entry the chain itself); 5100.
    int SendMessageToApplications(int code, hvt_resbufW* chain);

protected:
    // The prompt of a numeric, point or string request as the command
    // window shows it (a missing or empty prompt is a line feed): the
    // keyword note cleared, the text encoded, its last line in the
    // user-input service's prompt form.
    CKrString PreparePrompt(const wchar_t* prompt);
    // The same for a keyword request (the note is left alone).
    CKrString PrepareKeywordPrompt(const wchar_t* prompt);
    // The angle (0), distance (1) or orientation (2) request.
    int GetValueRequest(int kind, const double base[3], const wchar_t* prompt, double* value);

    // An operation of a family that is not built yet: clears ERRNO and
    // answers `value`.
    template <class T>
    T NotBuilt(T value)
    {
        ResetErrno();
        return value;
    }
    // ERRNO := value on the attached drawing, when there is one.
    void SetErrno(int value);
    // The current elevation of the drawing, and of the active document's
    // drawing; 0 without one.
    static double ElevationOf(OdDbDatabase* database);
    static double ActiveElevation();

    // Coordinates: the normal of an entity's own coordinate system (left
    // as it is for lines, points and faces; ERRNO 2 and -5001 for an object
    // that is no entity), of a descriptor (5006 an entity, 5009 a vector,
    // -5001 for a zero one), a point or displacement between the codes 0-3,
    // and the snap point (world) of the modes nearest the world point
    // within the aperture: 5100, 5000 nothing to snap at, -5001.
    int GetEntityNormal(const hvt_name entity, OdGeVector3d& normal);
    int GetDescriptorNormal(const hvt_resbufW* descriptor, OdGeVector3d& normal);
    int TransformByCodes(int from, int to, bool displacement, OdGePoint3d& point);
    // The matrix from the display system of the sheet's viewport to the
    // sheet's display (PSDCS): 5100, or -5001 without such a viewport.
    int GetDisplayToPaperMatrix(OdGeMatrix3d& matrix);
    int FindSnapPoint(const OdGePoint3d& world, int modes, OdGePoint3d& snapped);
    // Reads the units file into the unit list (records read before a fault
    // stay): 5100, or -5001 when it is missing, unreadable or faulty.
    int LoadUnitsFile();
    void ClearUnits();
    // The support search for a name (the find-file caches off meanwhile):
    // 5100 and the full path, or -5001.
    int FindSupportFile(const QString& name, QString& path);
    // The input point manager of the object's document, or null.
    CKrInputPointManager* GetInputPoints();

private:
    OdDbObjectId m_lastEntity;
    std::unique_ptr<CHvtTableUtils> m_tableUtils;
    std::unique_ptr<CHvtDatabaseReactor> m_databaseReactor;
    std::unique_ptr<CHvtSelectReactor> m_selectReactor;
    // The units of the units file, in file order; read by the first
    // conversion that finds it empty.
    std::vector<CKrUnitRecord> m_units;
    std::unique_ptr<CKrEntityMaker> m_entityMaker;
};
