#pragma once
// The C interface object of a document (and the application-wide one, which
// is never attached to a document): what needs the document, its drawing
// and its registry of selection sets. While attached it owns a dialog host,
// which it hands the document, the LISP engine's value for dialogs, its
// image libraries and itself.
#include "KrAPIImpl.h"
#include "KrHvtSelectionSets.h"
#include "KrImages.h"
#include "KrMouseHookFace.h"
#include "KrSelectionUserIO.h"
#include "KrString.h"
#include "OdResBuf.h"
#include <functional>
#include <utility>
#include <vector>

class CHvtDialogs;
class CKrLISP;
class QString;

// A client's notice callback of the C interface: an event code (10 a
// command starts, with its global name; 11 it ended, with 5000, -5002 or
// -5001 as a 16-bit integer) and its value.
using KrAPINoticeCallback = std::function<void(int code, const OdResBuf& value)>;

class CHvtWrapper : public CKrAPIImpl
{
public:
    CHvtWrapper() = default;
    ~CHvtWrapper() override;

    // --- operations of the interface -------------------------------------------
    // the object: its document, drawing, user input, view, reactors and registry
    CKrDocument* GetDocument() override;
    OdDbDatabase* GetDatabaseUnchecked() override;
    OdDbDatabase* GetDatabase() override;
    CKrUserIO* GetUserIO() override;
    CKrUserIO* GetDocumentUserIO() override;
    CKrImages* GetImageLibraries() override;
    void StartUndoRecord() override;
    CHvtSelectionSets* GetSelectionSets() override;
    void ResetErrno() override;
    void SetDocument(CKrDocument* document) override;
    void ResetUndoRecordFlag() override;
    void ClearUndoRecordFlag() override;

    // the LISP engine: names, files, results, evaluation, applications
    int ForwardNamePairToLisp(const wchar_t* first, const wchar_t* second, const int* code) override;
    int ForwardNameAndCodeToLisp(const wchar_t* name, int code) override;
    int ForwardNameToLisp(const wchar_t* name) override;
    int ForwardApiLibraryToLisp(const wchar_t* file, int load) override;
    int ForwardLispFileToLisp(const wchar_t* file) override;
    hvt_resbufW* GetLispChainFromEngine() override;
    int ForwardResultToLisp(hvt_resbufW* result) override;
    int EvaluateText(const wchar_t* text, hvt_resbufW** result) override;
    int EvaluateList(const hvt_resbufW* list, hvt_resbufW** result) override;
    hvt_resbufW* GetLispChain2FromEngine() override;
    int ForwardNameQueryToLisp(const wchar_t* name, hvt_resbufW** value) override;
    int ForwardNameValueToLisp(const wchar_t* name, const hvt_resbufW* value) override;
    int ForwardCodeToLisp(int code) override;

    // hooks: selection, mouse and database hooks, the notified entity
    int AddSelectHookA(hvt_hook_callback callback, const char* application) override;
    int AddSelectHookW(hvt_hook_callback callback, const wchar_t* application) override;
    int SetSelectClientCallback(void* callback, void** previous) override;
    int RemoveSelectHook(hvt_hook_callback callback) override;
    int ClearSelectClientCallback() override;
    int ClearSelectHooks() override;
    int SetMouseHook(hvt_mouse_callback callback, int mode) override;
    int ClearMouseHook() override;
    int AddDatabaseHookA(hvt_hook_callback callback, const char* application) override;
    int AddDatabaseHookW(hvt_hook_callback callback, const wchar_t* application) override;
    int RemoveDatabaseHook(hvt_hook_callback callback) override;
    int ClearDatabaseHooks() override;
    int GetNotifiedEntity(const hvt_name entity, hvt_name notified) override;
    hvt_resbufA* GetNotifiedEntityDataA(const hvt_name entity, int openErased) override;
    hvt_resbufW* GetNotifiedEntityDataW(const hvt_name entity, int openErased) override;
    int ModifyNotifiedEntityA(const hvt_resbufA* data) override;
    int ModifyNotifiedEntityW(const hvt_resbufW* data) override;
    int GetNotificationKind() override;
    int HasDatabaseHooks() override;
    int HasDatabaseHooks2() override;
    int GetMouseHookMode() override;

    // commands: running, redefining, translating
    int RunCommandVA(int type, va_list args) override;
    int RunCommandA(int type, ...) override;
    int RunCommandVW(int type, va_list args) override;
    int RunCommandW(int type, ...) override;
    int RunCommandListA(const hvt_resbufA* list) override;
    int RunCommandListW(const hvt_resbufW* list) override;
    int SetCommandContextFlag(int flag) override;
    int RedefineCommandA(const char* command) override;
    int RedefineCommandW(const wchar_t* command) override;
    int UndefineCommandA(const char* command) override;
    int UndefineCommandW(const wchar_t* command) override;
    int GetCommandNameA(const char* command, char** translated) override;
    int GetCommandNameW(const wchar_t* command, wchar_t** translated) override;

    // symbol tables and dictionaries
    int DictAddA(const hvt_name dictionary, const char* key, const hvt_name object) override;
    int DictAdd(const hvt_name dictionary, const wchar_t* key, const hvt_name object) override;
    int DictRemoveA(const hvt_name dictionary, const char* key, hvt_name object) override;
    int DictRemove(const hvt_name dictionary, const wchar_t* key, hvt_name object) override;
    hvt_resbufA* DictNextA(const hvt_name dictionary, int rewind) override;
    hvt_resbufW* DictNext(const hvt_name dictionary, int rewind) override;
    hvt_resbufA* DictSearchA(const hvt_name dictionary, const char* key, int setNext) override;
    hvt_resbufW* DictSearch(const hvt_name dictionary, const wchar_t* key, int setNext) override;
    int DictRenameA(const hvt_name dictionary, const char* oldKey, const char* newKey) override;
    int DictRename(const hvt_name dictionary, const wchar_t* oldKey, const wchar_t* newKey) override;
    int NamedObjDict(hvt_name dictionary) override;

    // curves
    int GetCurveArea(const hvt_name curve, double* area) override;
    int GetCurveClosestPoint(const hvt_name curve, const double point[3], int extend, double result[3]) override;
    int GetCurveClosestPointProjected(const hvt_name curve, const double point[3], const double direction[3], int extend, double result[3]) override;
    int GetCurveDistAtParam(const hvt_name curve, double parameter, double* distance) override;
    int GetCurveDistAtPoint(const hvt_name curve, const double point[3], double* distance) override;
    int GetCurveEndParam(const hvt_name curve, double* parameter) override;
    int GetCurveEndPoint(const hvt_name curve, double point[3]) override;
    int GetCurveStartParam(const hvt_name curve, double* parameter) override;
    int GetCurveStartPoint(const hvt_name curve, double point[3]) override;
    int GetCurveParamAtDist(const hvt_name curve, double distance, double* parameter) override;
    int GetCurvePointAtDist(const hvt_name curve, double distance, double point[3]) override;
    int GetCurvePointAtParam(const hvt_name curve, double parameter, double point[3]) override;
    int GetCurveParamAtPoint(const hvt_name curve, const double point[3], double* parameter) override;
    int GetCurveFirstDeriv(const hvt_name curve, double parameter, double vector[3]) override;
    int GetCurveSecondDeriv(const hvt_name curve, double parameter, double vector[3]) override;
    int IsCurveClosed(const hvt_name curve, int* closed) override;
    int IsCurvePeriodic(const hvt_name curve, int* periodic) override;
    int IsCurvePlanar(const hvt_name curve, int* planar) override;

    // selection sets
    int GetPickfirstSetA(hvt_resbufA** gripped, hvt_resbufA** pickfirst) override;
    int GetPickfirstSetW(hvt_resbufW** gripped, hvt_resbufW** pickfirst) override;
    int ValidateEntityName(const hvt_name entity) override;
    int SSGetA(const char* mode, const void* first, const void* second, const hvt_resbufA* filter, hvt_name set) override;
    int SSGet(const wchar_t* mode, const void* first, const void* second, const hvt_resbufW* filter, hvt_name set) override;
    int ReleaseSelectionSet(const hvt_name set) override;
    int GetSelectionSetLength(const hvt_name set, std::int32_t* length) override;
    int AddToSelectionSet(const hvt_name entity, const hvt_name set, hvt_name result, int currentSpace) override;
    int GetSelectionSetEntity(const hvt_name set, std::int32_t index, hvt_name entity) override;
    int GetSelectionSetEntityInfoA(hvt_resbufA** info, const hvt_name set, std::int32_t index) override;
    int GetSelectionSetEntityInfoW(hvt_resbufW** info, const hvt_name set, std::int32_t index) override;
    int GetSelectionSetDocumentId(const hvt_name set, int* documentId) override;
    int IsSelectionSetMember(const hvt_name entity, const hvt_name set) override;
    int RemoveFromSelectionSet(const hvt_name entity, const hvt_name set) override;
    int RemoveEntityFromSelectionSets(const hvt_name entity) override;
    int TransformSelectionSet(const hvt_name set, const double matrix[4][4]) override;
    int AddRefSelectionSet(const hvt_name set) override;
    int EraseSelectionSet(const hvt_name set) override;
    int SetPickfirstSet(const hvt_name set) override;
    int ForwardToLispEngine(int code) override;

    // the selection filter
    bool TestSelectionFilter(const hvt_name entity, const hvt_resbufW* filter) override;

    // entity picking
    int PickEntityA(const char* prompt, hvt_name entity, double point[3]) override;
    int PickEntityW(const wchar_t* prompt, hvt_name entity, double point[3]) override;
    int PickNestedEntityA(const char* prompt, hvt_name entity, double point[3], int pickFlag, double matrix[4][4], hvt_resbufA** containers) override;
    int PickNestedEntityW(const wchar_t* prompt, hvt_name entity, double point[3], int pickFlag, double matrix[4][4], hvt_resbufW** containers) override;
    int PickNestedEntityExA(const char* prompt, hvt_name entity, double point[3], int pickFlag, double matrix[4][4], hvt_resbufA** containers, int reserved, void** reservedOut) override;
    int PickNestedEntityExW(const wchar_t* prompt, hvt_name entity, double point[3], int pickFlag, double matrix[4][4], hvt_resbufW** containers, int reserved, void** reservedOut) override;

    // DCL dialogs
    int NewDialogA(const char* name, int file, hvt_dialog_callbackA callback, hvt_dialog* dialog) override;
    int NewDialogW(const wchar_t* name, int file, hvt_dialog_callbackW callback, hvt_dialog* dialog) override;
    int LoadDialogA(const char* file, int* id) override;
    int LoadDialogW(const wchar_t* file, int* id) override;
    int UnloadDialog(int file) override;
    int StartDialog(hvt_dialog dialog, int* status) override;
    int DoneDialog(hvt_dialog dialog, int status) override;
    int NewPositionedDialogA(const char* name, int file, hvt_dialog_callbackA callback, int x, int y, hvt_dialog* dialog) override;
    int NewPositionedDialogW(const wchar_t* name, int file, hvt_dialog_callbackW callback, int x, int y, hvt_dialog* dialog) override;
    int DonePositionedDialog(hvt_dialog dialog, int status, int* x, int* y) override;
    int TermDialog() override;
    int StartListA(hvt_dialog dialog, const char* key, short operation, short index) override;
    int StartListW(hvt_dialog dialog, const wchar_t* key, short operation, short index) override;
    int AddListA(const char* item) override;
    int AddListW(const wchar_t* item) override;
    int GetListStringA(hvt_dialog dialog, const char* key, char* buffer, int size, int index) override;
    int GetListStringW(hvt_dialog dialog, const wchar_t* key, wchar_t* buffer, int size, int index) override;
    int EndList() override;
    int GetAttrA(hvt_dialog dialog, const char* key, const char* attribute, char* buffer, int size) override;
    int GetAttrW(hvt_dialog dialog, const wchar_t* key, const wchar_t* attribute, wchar_t* buffer, int size) override;
    int GetAttrStringA(hvt_tile tile, const char* attribute, char* buffer, int size) override;
    int GetAttrStringW(hvt_tile tile, const wchar_t* attribute, wchar_t* buffer, int size) override;
    int GetTileA(hvt_dialog dialog, const char* key, char* buffer, int size) override;
    int GetTileW(hvt_dialog dialog, const wchar_t* key, wchar_t* buffer, int size) override;
    int SetTileA(hvt_dialog dialog, const char* key, const char* value) override;
    int SetTileW(hvt_dialog dialog, const wchar_t* key, const wchar_t* value) override;
    int ActionTileA(hvt_dialog dialog, const char* key, hvt_dialog_callbackA callback) override;
    int ActionTileW(hvt_dialog dialog, const wchar_t* key, hvt_dialog_callbackW callback) override;
    int ModeTileA(hvt_dialog dialog, const char* key, short mode) override;
    int ModeTileW(hvt_dialog dialog, const wchar_t* key, short mode) override;
    int DimensionsTileA(hvt_dialog dialog, const char* key, short* width, short* height) override;
    int DimensionsTileW(hvt_dialog dialog, const wchar_t* key, short* width, short* height) override;
    int StartImageA(hvt_dialog dialog, const char* key) override;
    int StartImageW(hvt_dialog dialog, const wchar_t* key) override;
    int FillImage(int x, int y, int width, short height, short color) override;
    int SlideImageA(short x, short y, short width, short height, const char* slide) override;
    int SlideImageW(short x, short y, short width, short height, const wchar_t* slide) override;
    int VectorImage(int x1, int y1, int x2, short y2, short color) override;
    int EndImage() override;
    int ClientDataTileA(hvt_dialog dialog, const char* key, void* data) override;
    int ClientDataTileW(hvt_dialog dialog, const wchar_t* key, void* data) override;
    int GetTileKeyA(hvt_tile tile, char* buffer, int size) override;
    int GetTileKeyW(hvt_tile tile, wchar_t* buffer, int size) override;
    int ClientDataTileS(hvt_dialog dialog, const wchar_t* key, const wchar_t* data) override;

    // the registry
    int DeleteRegistryEntryA(const char* path, const char* value) override;
    int DeleteRegistryEntryW(const wchar_t* path, const wchar_t* value) override;
    hvt_resbufA* GetRegistrySubkeysA(const char* path, short reserved) override;
    hvt_resbufW* GetRegistrySubkeysW(const wchar_t* path) override;
    hvt_resbufA* GetRegistryValueA(const char* path, const char* value) override;
    hvt_resbufW* GetRegistryValueW(const wchar_t* path, const wchar_t* value) override;
    int SetRegistryValueA(const char* path, const char* value, const char* text) override;
    int SetRegistryValueW(const wchar_t* path, const wchar_t* value, const wchar_t* text) override;

    // files and folders
    int RemoveFileA(const char* file) override;
    int RemoveFileW(const wchar_t* file) override;
    int CopyOrAppendFileA(const char* source, const char* target, int append, int* size) override;
    int CopyOrAppendFileW(const wchar_t* source, const wchar_t* target, int append, int* size) override;
    int RenameFileA(const char* source, const char* target) override;
    int RenameFileW(const wchar_t* source, const wchar_t* target) override;
    int GetFileByteSizeA(const char* file, int* size) override;
    int GetFileByteSizeW(const wchar_t* file, int* size) override;
    int GetFileModifiedTimeA(const char* file, int* year, int* month, int* dayOfWeek, int* day, int* hour, int* minute, int* second, int* milliseconds) override;
    int GetFileModifiedTimeW(const wchar_t* file, int* year, int* month, int* dayOfWeek, int* day, int* hour, int* minute, int* second, int* milliseconds) override;
    int IsDirectoryA(const char* path) override;
    int IsDirectoryW(const wchar_t* path) override;
    int ListDirectoryA(const char* folder, const char* pattern, int mode, hvt_resbufA** names) override;
    int ListDirectoryW(const wchar_t* folder, const wchar_t* pattern, int mode, hvt_resbufW** names) override;
    int GetPathDirectoryA(const char* path, char* buffer, int size) override;
    int GetPathDirectoryW(const wchar_t* path, wchar_t* buffer, int size) override;
    int GetPathBaseNameA(const char* path, char* buffer, int size) override;
    int GetPathBaseNameW(const wchar_t* path, wchar_t* buffer, int size) override;
    int GetPathExtensionA(const char* path, char* buffer, int size) override;
    int GetPathExtensionW(const wchar_t* path, wchar_t* buffer, int size) override;
    int MakeTempFileNameA(const char* pattern, const char* folder, const char* extension, char* buffer, int size) override;
    int MakeTempFileNameW(const wchar_t* pattern, const wchar_t* folder, const wchar_t* extension, wchar_t* buffer, int size) override;

    // image libraries, previews and others
    int GetMainWindowHandles(std::int64_t* mainWindow, std::int64_t* workspace) override;
    int SetLispCommandHelpA(const char* command, const char* helpFile, const char* topic) override;
    int SetLispCommandHelpW(const wchar_t* command, const wchar_t* helpFile, const wchar_t* topic) override;
    int AddImageLibraryA(const char* first, const char* second, const char* third, short value) override;
    int AddImageLibraryW(const wchar_t* first, const wchar_t* second, const wchar_t* third, short value) override;
    short GetImageTypeA(const char* first, const char* second) override;
    short GetImageTypeW(const wchar_t* first, const wchar_t* second) override;
    int DeleteImageLibraryA(const char* first, const char* second) override;
    int DeleteImageLibraryW(const wchar_t* first, const wchar_t* second) override;
    int TranslateTextA(const char* context, const char* text, char* buffer, int size) override;
    int TranslateTextW(const wchar_t* context, const wchar_t* text, wchar_t* buffer, int size) override;
    int GetXDataSizeW(const hvt_resbufW* xdata, int* size) override;
    int GetXDataSizeA(const hvt_resbufA* xdata, int* size) override;
    int GetLoadedApplicationsA(unsigned sources, hvt_resbufA** applications) override;
    int GetLoadedApplicationsW(unsigned sources, hvt_resbufW** applications) override;

    // the dialog host's own dialogs
    int HostLoadDialogA(const char* file, int* id) override;
    int HostLoadDialogW(const wchar_t* file, int* id) override;
    int HostUnloadDialog(int file) override;
    int HostNewDialogA(const char* name, int file, hvt_dialog_callbackA callback, hvt_dialog* dialog) override;
    int HostNewDialogW(const wchar_t* name, int file, hvt_dialog_callbackW callback, hvt_dialog* dialog) override;
    int HostNewPositionedDialogA(const char* name, int file, hvt_dialog_callbackA callback, int x, int y, hvt_dialog* dialog) override;
    int HostNewPositionedDialogW(const wchar_t* name, int file, hvt_dialog_callbackW callback, int x, int y, hvt_dialog* dialog) override;
    int HostStartDialog(hvt_dialog dialog, int* status) override;
    int HostDoneDialog(hvt_dialog dialog, int status) override;
    int HostDonePositionedDialog(hvt_dialog dialog, int status, int* x, int* y) override;
    int HostTermDialog() override;
    int HostActionTileA(hvt_dialog dialog, const char* key, hvt_dialog_callbackA callback) override;
    int HostActionTileW(hvt_dialog dialog, const wchar_t* key, hvt_dialog_callbackW callback) override;
    int HostSetTileA(hvt_dialog dialog, const char* key, const char* value) override;
    int HostSetTileW(hvt_dialog dialog, const wchar_t* key, const wchar_t* value) override;
    int HostGetTileA(hvt_dialog dialog, const char* key, char* buffer, int size) override;
    int HostGetTileW(hvt_dialog dialog, const wchar_t* key, wchar_t* buffer, int size) override;
    int HostClientDataTileA(hvt_dialog dialog, const char* key, void* data) override;
    int HostClientDataTileW(hvt_dialog dialog, const wchar_t* key, void* data) override;
    int HostModeTileA(hvt_dialog dialog, const char* key, short mode) override;
    int HostModeTileW(hvt_dialog dialog, const wchar_t* key, short mode) override;
    int HostDimensionsTileA(hvt_dialog dialog, const char* key, short* width, short* height) override;
    int HostDimensionsTileW(hvt_dialog dialog, const wchar_t* key, short* width, short* height) override;
    int HostOperation22A(hvt_dialog dialog, const char* key, short value) override;
    int HostOperation22W(hvt_dialog dialog, const wchar_t* key, short value) override;
    int HostStartListA(hvt_dialog dialog, const char* key, short operation, short index) override;
    int HostStartListW(hvt_dialog dialog, const wchar_t* key, short operation, short index) override;
    int HostAddListA(const char* item) override;
    int HostAddListW(const wchar_t* item) override;
    int HostOperation25A(hvt_dialog dialog, char* buffer, int size) override;
    int HostOperation25W(hvt_dialog dialog, wchar_t* buffer, int size) override;
    int HostEndList() override;
    int HostOperation27A(hvt_dialog dialog, const char* key, const char* text) override;
    int HostOperation27W(hvt_dialog dialog, const wchar_t* key, const wchar_t* text) override;
    int HostOperation28A(hvt_dialog dialog, const char* key, const char* text) override;
    int HostOperation28W(hvt_dialog dialog, const wchar_t* key, const wchar_t* text) override;
    int HostOperation29A(hvt_dialog dialog, const char* key, void* value, void* first, void* second, void* third, void* fourth) override;
    int HostOperation29W(hvt_dialog dialog, const wchar_t* key, void* value, void* first, void* second, void* third, void* fourth) override;
    int HostOperation30A(hvt_dialog dialog, const char* key, short value, int first, int second, int third, int fourth) override;
    int HostOperation30W(hvt_dialog dialog, const wchar_t* key, short value, int first, int second, int third, int fourth) override;
    int HostStartImageA(hvt_dialog dialog, const char* key) override;
    int HostStartImageW(hvt_dialog dialog, const wchar_t* key) override;
    int HostOperation32(hvt_dialog dialog) override;
    int HostFillImage(int x, int y, int width, short height, short color) override;
    int HostVectorImage(int x1, int y1, int x2, short y2, short color) override;
    int HostSlideImageA(short x, short y, short width, short height, const char* name) override;
    int HostSlideImageW(short x, short y, short width, short height, const wchar_t* name) override;
    int HostOperation36A(short x, short y, short width, short height, const char* name) override;
    int HostOperation36W(short x, short y, short width, short height, const wchar_t* name) override;
    int HostOperation37A(short x, short y, short width, short height, const char* name) override;
    int HostOperation37W(short x, short y, short width, short height, const wchar_t* name) override;
    int HostOperation38A(short x, short y, short width, short height, const char* name) override;
    int HostOperation38W(short x, short y, short width, short height, const wchar_t* name) override;
    int HostOperation39A(short x, short y, short width, short height, const char* first, const char* second) override;
    int HostOperation39W(short x, short y, short width, short height, const wchar_t* first, const wchar_t* second) override;

    // --- the program's own ------------------------------------------------------
    // The dialog host while attached (null otherwise, or when none could be
    // made).
    CHvtDialogs* GetDialogHost() const { return m_dialogs; }
    // Whether the changes made through the interface since the last reset
    // have opened their undo record.
    bool IsUndoRecordStarted() const { return m_undoRecordStarted; }

    // Registers a notice callback; the answer names it for removal.
    int AddNoticeCallback(KrAPINoticeCallback callback);
    void RemoveNoticeCallback(int id);
    // Hands (code, a string buffer of the text) to every registered
    // callback; a callback removed meanwhile is not called. Answers 5100.
    int NotifyTextEvent(int code, const CKrString& text);
    // The same with a 16-bit integer buffer (5003) of the value.
    int NotifyShortEvent(int code, int value);


    // The selection sets handed out to clients, by name.
    const CHvtSelectionSets& GetSelectionSetRegistry() const { return m_selectionSets; }
    // A copy of the active document's pickfirst set, registered, and its
    // name: 5100; -5003 (no name) without an active document or when its
    // pickfirst set is empty.
    int GetPickfirstSet(OdAdsName& name);
    // The same as lists of the C interface: the pickfirst list becomes one
    // element of type 5007 with the name (null without); the gripped list
    // stays null. Free them with ReleaseResBufChainW.
    int GetPickfirstSet(hvt_resbufW** gripped, hvt_resbufW** pickfirst);

    // --- Selection sets by name (KrHvtSelectionSetOps.cpp) ----------------
    // Every operation clears the drawing's ERRNO first and answers -5001
    // without a drawing. Entity names are {0, the entity's handle} in this
    // object's drawing.
    // Selects by the mode text (see the C interface's documentation: mode
    // letters such as "W", "C", "CP", "F", "L", "P", "X", "I", ":S", ":$",
    // ":K", ":E", and the option modifiers "+#", "-W" ...), its two
    // arguments (corner points as three doubles, point lists, prompts or
    // keywords as the mode says) and the filter list (null: every entity).
    // 5100 with a new registered set's name; -5001 when nothing was
    // selected (no set is handed out), -5002 cancel, -5005 a keyword.
    int SSGet(const char16_t* mode, const void* first, const void* second, const hvt_resbufW* filter,
              OdAdsName& name);
    // ReleaseByName of the registry.
    int ReleaseSelectionSet(const OdAdsName& set);
    // The number of members of a registered set (0 and ERRNO 2 otherwise).
    int GetSelectionSetLength(const OdAdsName& set, std::int32_t& length);
    // Adds the entity (may be null: none) to the registered set, or to a
    // new registered set when set is null; output receives the set's name.
    // With currentSpace only an entity of the current space is taken.
    int AddToSelectionSet(const OdAdsName* entity, const OdAdsName* set, OdAdsName& output, bool currentSpace);
    // The member at the index (ERRNO 137 outside 0 to length - 1).
    int GetSelectionSetEntity(const OdAdsName& set, std::int32_t index, OdAdsName& entity);
    // 5100 when the entity is a member (ERRNO 2 when not, or for an
    // unregistered set); the remove form takes it out.
    int IsSelectionSetMember(const OdAdsName& entity, const OdAdsName& set);
    int RemoveFromSelectionSet(const OdAdsName& entity, const OdAdsName& set);
    // The entity leaves every registered set that holds it (ERRNO 2 when
    // none held it).
    int RemoveEntityFromSelectionSets(const OdAdsName& entity);

    // --- Entity picking and the drag (KrHvtPickOps.cpp) -------------------
    // One entity picked by the user: its name and, when point is given,
    // the pick point (three doubles, user coordinates). An empty prompt
    // asks "Specify entity". 5100; -5002 cancel (ERRNO 52); -5005 a
    // keyword; -5001 Enter (ERRNO 52) or nothing picked (ERRNO 7).
    int PickEntity(const char16_t* prompt, OdAdsName& name, double* point);
    // The innermost entity under a pick through block references: point
    // in and out (where to pick when pickFlag is not 0; the pick point),
    // the transform from the entity's block to the drawing, and the
    // containing block references as a new list of entity names (5006),
    // innermost first (free it with ReleaseResBufChainW). An attribute is
    // named without its own reference among the containers, an old-style 2D
    // polyline by its first vertex. Results as PickEntity; -5001 at once
    // without a point. The extended form (ex) answers the pick's own result
    // when nothing was picked (a cancel, a keyword, Enter, empty space)
    // without setting ERRNO, and -5001 when the picked member carries no
    // record of how it was selected.
    int PickNestedEntity(const char16_t* prompt, OdAdsName& name, double* point, int pickFlag,
                         double matrix[4][4], hvt_resbufW** containers, bool ex = false);
    // Drags a registered set under the client's transform until the user
    // gives a point (user coordinates, written whatever the drag answered);
    // the drag's result, -5001 for a set that is not registered.
    int DragSelectionSet(const OdAdsName& set, const char16_t* prompt, int cursorKind, KrDragGenCallback callback,
                         double* point);

    // The selection's predicate for a filter list (TestSelectionFilter of
    // a copy of it, kept by the predicate); null for no filter.
    CKrSelectionFilter MakeSelectionFilter(const hvt_resbufW* filter);

    // The option mask that a mode text offers at the selection prompt.
    static int SelectionOptionMask(const QString& upperMode);
    // What a mode text selects, and what it reads its first argument as.
    struct SelectionModeRow
    {
        enum Argument
        {
            kNone,      // not read (or two prompts, with ":$")
            kOnePoint,  // three doubles, when given
            kCorners,   // three doubles, the second argument as well
            kPointList, // a list of points (5009, 5002)
        };
        int modeValue = 1;
        int removeFlags = 0;
        Argument first = kNone;
        bool prompts = false;     // ":$": the first argument holds two prompts
        bool single = false;      // points that the prompts stand in for: one pass
        bool pickautoOff = false; // "+." with ":E" or ":S"
        bool interactive = false;
    };
    // The row of the mode text (upper-cased) for a first argument that is
    // given or not.
    static SelectionModeRow SelectionModeOf(const QString& upperMode, bool firstGiven);

private:
    // The drawing with its ERRNO cleared, or null.
    OdDbDatabase* ClearedDatabase();
    // The document's LISP engine, told about DCL dialogs (null without one);
    // TellCreated hands it a dialog made with the result 5100.
    CKrLISP* DialogEngine() const;
    int TellCreated(int result, hvt_dialog* dialog);
    OdDbObjectId ObjectIdOf(const OdAdsName& entity) const;
    static OdAdsName EntityName(const OdDbObjectId& id);
    void Notify(int code, const OdResBuf& value);

    std::vector<std::pair<int, KrAPINoticeCallback>> m_callbacks;
    int m_nextCallbackId = 1;

    CHvtSelectionSets m_selectionSets;
    CHvtDialogs* m_dialogs = nullptr;
    CKrImages m_images;
    CKrDocument* m_document = nullptr;
    bool m_undoRecordStarted = false;
};
