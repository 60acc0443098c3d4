#pragma once
// Abstract kernel interfaces that the application implements and hands to
// the kernel with the SetKr… calls of KrServices.h.
#include "KrString.h"
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QtGlobal>
#include <qcontainerfwd.h>
#include <qnamespace.h>
#include <cstddef>
#include <memory>
#include <vector>

class CKrCallable;
class CKrTracker;
using CKrTrackerList = std::vector<CKrTracker*>;
class OdDbEntity;
class OdEdCommandContext;
class CKrUIGroup;
class CKrUIMenuItem;
class CKrUIRibbonTab;
class CKrUIWorkspace;
class OdCmEntityColor;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QWidget;
class QVariant;

// The allocator through which the kernel takes memory.
class CKrAlloc
{
public:
    virtual ~CKrAlloc() = default;
    virtual bool IsAvailable() const = 0;
    virtual void Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual void* Allocate(std::size_t size) = 0;
    virtual void Free(void* pointer) = 0;
};

class CKrDocument;

// Reads and sets the two LISP flags of a document's command context.
class CKrLispHelperUtils
{
public:
    virtual ~CKrLispHelperUtils() = default;
    // False without a document or command context.
    virtual bool IsLISPActive(CKrDocument* document) const = 0;
    virtual bool GetSecondLISPFlag(CKrDocument* document) const = 0;
    virtual void SetLISPActive(CKrDocument* document, bool active) = 0;
    virtual void SetSecondLISPFlag(CKrDocument* document, bool on) = 0;
};

class CKrCommandExpression;

// Told when the queued scripts end or are stopped.
class CKrScriptEngineReactor
{
public:
    virtual ~CKrScriptEngineReactor() = default;
    virtual void OnScriptsStopped() = 0;
};

// Turns script files and pasted text into queued command expressions.
class CKrScriptEngine
{
public:
    // The parser-data option field that marks script input; script lines
    // are command-line text.
    static constexpr int ScriptOption = 2;

    virtual ~CKrScriptEngine() = default;
    virtual bool RunScript(const CKrString& path) = 0;
    virtual void Reserved1() = 0;
    virtual void Reserved2() = 0;
    virtual bool RerunLastScript() = 0;
    virtual bool IsScriptActive() const = 0;
    virtual void SetScriptActive(bool active) = 0;
    virtual void StopScripts() = 0;
    virtual void AddHandler(CKrScriptEngineReactor* handler) = 0;
    virtual void RemoveHandler(CKrScriptEngineReactor* handler) = 0;
    virtual bool RunScriptText(const CKrString& text) = 0;
    // The queue of script expressions, oldest first; the input pump takes
    // from it and calls StopScripts when it has taken the last one.
    virtual QList<std::shared_ptr<CKrCommandExpression>>& GetQueue() = 0;
    virtual int GetQueueCount() const = 0;
};

class CKrSecurity
{
public:
    virtual ~CKrSecurity() = default;
    // Whether the executable file at path may be loaded.
    virtual bool CanLoad(const CKrString& path) = 0;
    // Why the file at path does not load now, asking nobody: which folder
    // is not trusted and which setting refuses it; empty when it would
    // load or no reason is known.
    virtual CKrString RefusalReason(const CKrString& /*path*/) { return CKrString(); }
};

// The list of blocked modules, which the drawing kit's module resolution
// refuses. A module is named by a bare name or a path.
class CKrModuleHandler
{
public:
    virtual ~CKrModuleHandler() = default;
    virtual bool IsModuleBlocked(const QString& name) const = 0;
    // Blocks each module of the list that is not blocked yet.
    virtual void BlockModules(const QStringList& names) = 0;
    // Unblocks each module of the list.
    virtual void UnblockModules(const QStringList& names) = 0;
    virtual QStringList GetBlockedModules() const = 0;
};

// Holder of the optional import and export format libraries.
class CKrIO
{
public:
    virtual ~CKrIO() = default;
    // Loads a format library into a slot, freeing the one it held; false
    // for a bad slot or a library that does not load (the slot is then empty).
    virtual bool LoadFormatLibrary(int slot, const QString& path) = 0;
    virtual void* GetFormatLibrary(int slot) const = 0;
    // Frees every loaded library and clears the handles.
    virtual void FreeLibraries() = 0;
};

class CKrHostAppServices;

// The application object of the optional compatibility UI module
// "KRMFCUI", reached through its exported C function "GetKrMFCUI". Only the
// order of its operations is fixed; the module defines what they do.
class CKrMFCUIApp
{
public:
    virtual void* Operation0() = 0;
    virtual void* Operation1() = 0;
    virtual void* Initialize() = 0;
    virtual void* Uninitialize() = 0;
    virtual void* SetResourceModule(void* module) = 0;
    virtual void* Operation5(void* value) = 0;
    virtual void* Operation6(quint32 value) = 0;
    virtual void* Operation7(void* value) = 0;

protected:
    ~CKrMFCUIApp() = default;
};

// The loader of the optional compatibility UI module "KRMFCUI". Every
// forwarding operation does nothing and answers null while the module is
// not loaded or lacks its entry.
class CKrMFCUI
{
public:
    virtual ~CKrMFCUI() = default;
    virtual bool Load() = 0;
    virtual void Unload() = 0;
    virtual bool IsLoaded() const = 0;
    // The module's application object, asked anew at every call.
    virtual CKrMFCUIApp* GetApp() const = 0;
    virtual void* Initialize() = 0;
    virtual void* Uninitialize() = 0;
    // The resource module on top of the document manager's stack.
    virtual void* SetResourceModule(void* module) = 0;
};

// The one door through which the maker's command modules reach the main
// window, its docks, the drawing tabs and the notification centre. Every
// operation finds its object itself; a missing window, tab bar, document or
// item makes it do nothing and answer false, -1 or null.
class CKrUIItem;
class CKrUIWorkspace;
class CKrDocument;
class CKrQtNetworkAccess;
class QNetworkAccessManager;
class CKrNARDEKQTGate
{
public:
    virtual ~CKrNARDEKQTGate() = default;
    virtual bool CreateToolBars() = 0;
    virtual QWidget* GetPropertiesWindow() const = 0;
    // True while this run uses the new generation of palettes; fixed at the
    // first question (bit 0x4000000 of DEBUGMODE2 clear).
    virtual bool IsNewPaletteGeneration() = 0;
    virtual CKrString GetStartupUrl() const = 0;
    virtual CKrString GetStartupBimUrl() const = 0;
    // Auto-hide of a new-generation palette; other widgets are ignored.
    virtual void EnablePaletteAutohideButton(QWidget* widget, bool enable) = 0;
    virtual bool IsPaletteAutohidden(QWidget* widget) const = 0;
    virtual void SetPaletteAutohide(QWidget* widget, bool on) = 0;
    // The same on the first docked, visible new-generation palette of the
    // main window's dock area.
    virtual void EnableDockAreaAutohideButton(Qt::DockWidgetArea area, bool enable) = 0;
    virtual bool IsDockAreaAutohidden(Qt::DockWidgetArea area) const = 0;
    virtual void SetDockAreaAutohide(Qt::DockWidgetArea area, bool on) = 0;
    virtual void RefreshRibbonStyle() = 0;
    // The drawing tabs (only while FILETABSTATE is on and the tab bar
    // exists); the window title follows in any case.
    virtual void UpdateActiveDocumentTitles() = 0;
    virtual void UpdateDocumentTabIcon(CKrDocument* document) = 0;
    virtual QList<CKrString> GetDockWidgetNames() const = 0;
    virtual void UpdateDocumentTabText(CKrDocument* document, const QString& text) = 0;
    virtual int GetDocumentIdAtTab(int index) const = 0;
    virtual int GetTabIndexOfDocument(int id) const = 0;
    virtual bool MoveDocumentTab(int from, int to) = 0;
    virtual void RefreshQuiescentState() = 0;
    virtual bool IsEmbedding() const = 0;
    virtual bool IsUISuppressed() const = 0;
    virtual bool IsHeadless() const = 0;
    virtual void UpdateDocumentTitleAndStatusBar(CKrDocument* document) = 0;
    // Kinds 2 (row), 8 (separator) and unknown kinds are left alone.
    virtual void DisableRibbonItem(CKrUIItem* item, bool disable) = 0;
    // One notification per announcement id (compared without case).
    virtual void AddAppCastNotification(const QMap<QString, QVariant>& info) = 0;
    virtual void SaveDockLayout() = 0;
    virtual bool GetMenuBarState(CKrUIWorkspace* workspace) const = 0;
    virtual CKrUIWorkspace* SetMenuBarState(CKrUIWorkspace* workspace, int state) = 0;
    // In-place editing of a text entity by the input service of the command
    // context (the further arguments are that service's); -5001 without one.
    virtual int EditNoteEntity(OdEdCommandContext* context, OdDbEntity* entity, int mode, int value,
                               void* extra, void* unused, const CKrTrackerList* trackers, bool flag) = 0;
    virtual void ResetLayoutFromWorkspace() = 0;
    // The UI state into the current profile's settings.
    virtual void SaveUIState() = 0;
    // The MDI area's margins again, for the FILETABSTATE now in force.
    virtual void ApplyFileTabState() = 0;
    // Auto-hide of an old-generation palette; other widgets are ignored. The
    // area form switches every old palette of the widget's dock area.
    virtual void EnableOldPaletteAutohideButton(QWidget* widget, bool enable) = 0;
    virtual bool IsOldPaletteAutohidden(QWidget* widget) const = 0;
    virtual void SetOldPaletteAreaAutohide(QWidget* widget, bool on) = 0;
    // Through the UI manager; a null item or no UI manager: nothing.
    virtual void DisableMenuItem(CKrUIMenuItem* item, bool disable) = 0;
    // The Qt network access manager that the application's network manager
    // holds; null for null.
    virtual QNetworkAccessManager* GetQtNetworkAccessManager(CKrQtNetworkAccess* manager) const = 0;
    // Switches auto-hide of a new-generation palette's tab group with the
    // group's auto-hide buttons disabled meanwhile (an expanded group
    // collapses first when switched off); true, also when the mode was
    // already the one asked for. False, nothing changed, for other widgets.
    virtual bool SwitchPaletteGroupAutohide(QWidget* widget, bool on) = 0;
    // A new-generation palette in auto-hide mode, expanded now.
    virtual bool IsPaletteExpanded(QWidget* widget) const = 0;
};

// Hooks that the maker's libraries may register with the API helper.
class CKrNativeEventHook
{
public:
    virtual ~CKrNativeEventHook() = default;
    virtual bool nativeEvent(const QByteArray& eventType, void* message, long* result) = 0;
};

class CKrIdleHook
{
public:
    virtual ~CKrIdleHook() = default;
    virtual void onIdle() = 0;
};

// What the API's clients are told of the user interface.
class CKrAPIUIHook
{
public:
    virtual ~CKrAPIUIHook() = default;
    // A further customization file was loaded as a group.
    virtual void OnCustomizationFileLoaded(const CKrString& path) = 0;
    // The ribbon was built again from the workspace in force, or a reload
    // of the customization has ended.
    virtual void OnWorkSpaceLoaded() {}
};

// Takes over the main window's drag-and-drop events while registered with
// the API helper.
class CKrDragDropHandler
{
public:
    virtual ~CKrDragDropHandler() = default;
    virtual void dragEnterEvent(QDragEnterEvent* event) = 0;
    virtual void dragLeaveEvent(QDragLeaveEvent* event) = 0;
    virtual void dragMoveEvent(QDragMoveEvent* event) = 0;
    virtual void dropEvent(QDropEvent* event) = 0;
};

// Loads managed-code add-ins (assemblies). This program has no managed
// runtime: its helper offers no loader, and such add-ins do not load.
class CKrManagedLoader
{
public:
    virtual ~CKrManagedLoader() = default;
    // Loads the assembly at the path; true when it is loaded.
    virtual bool LoadAssembly(const CKrString& path, bool flag) = 0;
};

class CKrDocumentManager;

class QObject;
class CKrAPIHelper
{
public:
    virtual ~CKrAPIHelper() = default;
    // Lets the document manager make, open and activate documents, or
    // holds that off while the caller works; the manager, null without
    // one.
    virtual CKrDocumentManager* AllowDocumentActivation(bool allowed);
    // The managed-code loader; null without a managed runtime.
    virtual CKrManagedLoader* GetManagedLoader() const { return nullptr; }
    virtual CKrNativeEventHook* GetNativeEventHook() const = 0;
    virtual CKrIdleHook* GetIdleHook() const = 0;
    // The drag-and-drop handler; null while none is registered.
    virtual CKrDragDropHandler* GetDragDropHandler() const { return nullptr; }
    virtual void SetDragDropHandler(CKrDragDropHandler* /*handler*/) {}
    // Runs the task on the GUI thread and deletes it: at once on that
    // thread, else later through the application object's event 1305.
    virtual void RunInMainThread(CKrCallable* task);
    // Whether the caller runs on the application's (GUI) thread.
    virtual bool IsMainThread() const;
    // Writes the group to the path (empty: its own file), keeping the file
    // it replaces as path + ".bak" when asked; false, the file as it was,
    // when anything fails.
    virtual bool SaveGroupFile(CKrUIGroup* /*group*/, bool /*keepBackup*/, const CKrString& /*path*/) { return false; }
    // Runs the colour dialog on the colour; 1 when a colour was picked and
    // set, the dialog's result when it was cancelled, 0 when the answer
    // names no colour or no dialog could be shown.
    virtual int PickColor(OdCmEntityColor& /*color*/, bool /*flag*/) { return 0; }
    // The UI manager's workspaces in name order; null out of range.
    virtual int GetWorkspaceCount() const { return 0; }
    virtual CKrUIWorkspace* GetWorkspaceAt(int /*index*/) const { return nullptr; }
    // The current workspace's ribbon tab shown as the ribbon's current page;
    // null while the ribbon is off.
    virtual CKrUIRibbonTab* GetCurrentRibbonTab() const { return nullptr; }
    // Null unless a client asked to be told.
    virtual CKrAPIUIHook* GetUIHook() const { return nullptr; }
    // Where the command can be started in the running interface: one path
    // of Qt objects per place (the ribbon's, then the menu bar's, then a
    // shown toolbar's), each from the outermost container to the control
    // that runs it. False, with no path, when nothing runs it, without an
    // interface, or off the GUI thread.
    virtual bool LocateCommand(const QString& command, QList<QList<QObject*>>& paths);
    // The interface's search behind LocateCommand (none: nothing is found).
    using CommandLocator = bool (*)(const QString& command, QList<QList<QObject*>>& paths);
    static void SetCommandLocator(CommandLocator locator);

    // The stack of the input requests that run: each Get request registers
    // the record of its arguments while it runs (KrInputCallScope). A
    // helper that keeps no such stack ignores them.
    virtual void PushInputCall(const void* /*arguments*/) {}
    virtual void PopInputCall() {}
    virtual int GetInputCallCount() const { return 0; }
    // The innermost registered record, or null.
    virtual const void* GetTopInputCall() const { return nullptr; }
    // With the ribbon on, makes the first page titled exactly as the tab's
    // name the ribbon's current page; nothing changes when none is.
    virtual void ActivateRibbonTab(CKrUIRibbonTab* /*tab*/) {}
};

// Registers a Get request's argument record with the registered API helper
// for the scope, and takes it off on every way out, exceptions included.
class KrInputCallScope
{
public:
    explicit KrInputCallScope(const void* arguments);
    ~KrInputCallScope();
    KrInputCallScope(const KrInputCallScope&) = delete;
    KrInputCallScope& operator=(const KrInputCallScope&) = delete;

private:
    CKrAPIHelper* m_helper;
};

// The single-instance face of the application object.
class CKrISingleApplication
{
public:
    virtual ~CKrISingleApplication() = default;
    virtual bool IsRunning() = 0;
    virtual QString Id() const = 0;
    virtual void Initialize(bool activateOnMessage) = 0;
    virtual void SetActivationWindow(QWidget* window) = 0;
    virtual QWidget* ActivationWindow() const = 0;
    virtual bool sendMessage(const QString& message, int timeout, int flags, const QString& key = QString()) = 0;
    virtual void activateWindow() = 0;
    virtual void SysInit() = 0;
    virtual void SysCleanup() = 0;
};
