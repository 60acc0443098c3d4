#pragma once
// Abstract kernel interfaces that the application implements and hands to
// the kernel with the SetKr… calls of KrServices.h.
#include "KrString.h"
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <cstddef>
#include <memory>

class QWidget;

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

// The optional MFC-compatibility UI module "KRMFCUI". Every operation does
// nothing while the module is not loaded.
class CKrMFCUI
{
public:
    virtual ~CKrMFCUI() = default;
    virtual bool Load() = 0;
    virtual void Initialize() = 0;
    virtual void Uninitialize() = 0;
    virtual void Unload() = 0;
    virtual bool IsLoaded() const = 0;
};

// The action-macro manager: the macros ("*.am" files) of the action folder,
// each registered as a command while loaded.
class CKrActionMacroManager
{
public:
    virtual ~CKrActionMacroManager() = default;
    // Loads the macros of the action folder (null: the registered
    // services' host services).
    virtual void LoadMacros(CKrHostAppServices* host = nullptr) = 0;
    // Writes the loaded macros back and releases them.
    virtual void UnloadMacros(CKrHostAppServices* host = nullptr) = 0;
    virtual QStringList GetMacroNames() const = 0;
};


class CKrNARDEKQTGate
{
public:
    virtual ~CKrNARDEKQTGate() = default;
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
};

class CKrAPIHelper
{
public:
    virtual ~CKrAPIHelper() = default;
    virtual CKrNativeEventHook* GetNativeEventHook() const = 0;
    virtual CKrIdleHook* GetIdleHook() const = 0;
    // Null unless a client asked to be told.
    virtual CKrAPIUIHook* GetUIHook() const { return nullptr; }

    // The stack of the input requests that run: each Get request registers
    // the record of its arguments while it runs (KrInputCallScope). A
    // helper that keeps no such stack ignores them.
    virtual void PushInputCall(const void* /*arguments*/) {}
    virtual void PopInputCall() {}
    virtual int GetInputCallCount() const { return 0; }
    // The innermost registered record, or null.
    virtual const void* GetTopInputCall() const { return nullptr; }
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
