#pragma once
// The drawing kit's system services as the application answers them: files
// through the kernel's file buffer, file times and sizes, the system code
// page, the kit's warnings on the command line, the loading and unloading
// of modules, the texts of the kit's result and message codes, and the
// keyboard poll of the user break.
#include "KrString.h"
#include "OdAssert.h"
#include "OdRxDynamicLinker.h"
#include "OdRxSystemServices.h"
#include <QElapsedTimer>
#include <map>
#include <mutex>

class CKrLogger;
class CKrModuleHandler;

class CODASystemServices : public OdRxSystemServices
{
public:
    // The kit's build suffix of module file names.
    static constexpr const char* kModuleSuffix = "_24.7_17";

    CODASystemServices();
    ~CODASystemServices() override;

    // --- files -------------------------------------------------------------
    // A kernel file buffer open on the file; throws OdError(eNoFileName) for
    // an empty name and OdError(eCantOpenFile) when the file cannot be
    // opened.
    OdStreamBufPtr createFile(const OdString& fileName, OdUInt32 accessMode = Oda::kFileRead,
                              OdUInt32 shareMode = Oda::kShareDenyNo,
                              OdUInt32 creationDisposition = Oda::kOpenExisting) override;
    // Whether the file could be opened with the kit's access bits; write
    // access is asked for as appending, never as truncation.
    bool accessFile(const OdString& fileName, OdUInt32 accessMode) override;
    // Seconds since 1970-01-01 UTC as an unsigned 32-bit number (0xFFFFFFFF
    // when the time cannot be given so), or -1 for a missing file.
    OdInt64 getFileCTime(const OdString& fileName) override;
    OdInt64 getFileMTime(const OdString& fileName) override;
    OdInt64 getFileSize(const OdString& fileName) override;

    // --- messages ----------------------------------------------------------
    // The text of a kit code, translated in the context "CODASystemServices"
    // unless the code's text is kept untranslated; with arguments the text
    // is formatted over them (KrStringFormat.h gives the argument types). A
    // translation whose conversions differ from the English text's is not
    // used. Codes without a text give an empty text, codes from 913 on
    // "Unknown message (code: <n>)".
    OdString formatMessage(OdUInt32 code, va_list* argList = nullptr) override;
    // The English text of a code, or empty; whether it is translated.
    static const char* MessageSource(OdUInt32 code, bool* translated = nullptr);

    // The application system services' code page; 0 without them.
    OdInt32 systemCodePage() override;
    // Writes the warning to the command line on the GUI thread and returns
    // when it was written; a warning of the group "FNTSUBST" is dropped.
    // Every "AcDb" is removed and "AUDIT" becomes "CHECK".
    //
    // A worker thread that warns waits for the GUI thread, so the GUI thread
    // must never block waiting for a thread that may warn (or call any
    // other main-thread hand-over): it would wait for itself.
    void warning(const char* group, const OdString& message) override;

    // --- modules -----------------------------------------------------------
    // The path of a module name: a relative name lies in the program
    // folder (it may not leave it); a name whose file is missing is looked
    // for in the program folder with the build suffix before its extension
    // ("TD_Foo.tx" -> "TD_Foo_24.7_17.tx"), unless its base name carries the
    // suffix already. Empty when no file is found.
    CKrString ResolveModulePath(const CKrString& name) const;
    // The linker's key of a module name: empty for a module that the module
    // handler blocks (by its name or its file), the resolved path when the
    // name names a module file, else the name itself (modules made without
    // a file).
    OdString resolveModuleName(const OdString& name) override;
    // Loads the module file of the name through the kit, unless the
    // security or the module handler refuse it (null); a module loaded
    // already is answered at once. A module built into the program (made by
    // the kit's factory of that name, with no file of its own) goes the
    // same way under its name, without the security's question: it is part
    // of the program that runs. Each load is logged and shown in the
    // status bar while it runs on the GUI thread. Any thread.
    OdRxModulePtr loadModule(const OdString& name, bool silent) override;
    // Forgets the module and unloads it through the kit. The map holds no
    // reference: a module goes back through here before its last reference
    // goes (the kit's linker does so).
    void unloadModule(OdRxModule* module) override;

    // The handler whose blocked modules are refused (not owned; null: the
    // kernel's module handler).
    void SetModuleHandler(CKrModuleHandler* handler) { m_moduleHandler = handler; }
    CKrModuleHandler* GetModuleHandler() const;
    // Test seams: the program folder (empty: the application's) and the
    // logger of the module records (null: the system log).
    void SetProgramFolder(const CKrString& folder) { m_programFolder = folder; }
    CKrString GetProgramFolder() const;
    void SetLogger(CKrLogger* logger) { m_logger = logger; }
    // The loaded module of a resolved path, or null.
    OdRxModule* GetLoadedModule(const CKrString& path) const;

    // --- user break ----------------------------------------------------------
    // Polls the user's input at most every kUserBreakPollMs (false sooner
    // after the last poll) and never in the automated-test mode: work that
    // runs long keeps the program alive through it. It takes every pending
    // key and mouse-button event off the queue, answers true when one of
    // them presses Escape (or Control+C in the command window), and lets
    // the other pending events be delivered (paints, posted events, the
    // bus and the signals' notifier; timers wait).
    bool PollUserBreak();
    static constexpr int kUserBreakPollMs = 50;
    // Forgets the time of the last poll.
    void ResetUserBreakPoll() { m_lastPoll.invalidate(); }

private:
    void logModuleRecord(const char* function, const QString& message) const;

    CKrModuleHandler* m_moduleHandler = nullptr;
    CKrString m_programFolder;
    CKrLogger* m_logger = nullptr;
    QElapsedTimer m_lastPoll;

    // Resolved path -> loaded module (not counted). Loads may come from any
    // thread: the map is only used under the lock, which the kit's own
    // loading runs outside of.
    mutable std::mutex m_modulesMutex;
    std::map<QString, OdRxModule*> m_modules;
};
