#pragma once
// The engine object of one document: a LISP engine with its own globals,
// reached by the program and the C interface through CKrLISP, reaching the
// document through its kernel (CKrLISPKernel).
#include "KrLISPObject.h"
#include "KrLispEngine.h"
#include <QHash>
#include <memory>

class CKrLISPKernel;
class KrLispLibraryRecord;

class CKrLISPImpl final : public CKrLISP, private krlisp::Host
{
public:
    CKrLISPImpl();
    ~CKrLISPImpl() override;

    // 1 to 28 (see CKrLISP).
    int ForwardCode(int code) noexcept override;
    int GetApplications(hvt_resbufW** chain) noexcept override;
    hvt_resbufW* GetArguments() noexcept override;
    int GetSymbolValue(const wchar_t* name, hvt_resbufW** value) noexcept override;
    int EvaluateList(const hvt_resbufW* list, hvt_resbufW** result) noexcept override;
    int LoadLispFile(const wchar_t* file) noexcept override;
    int LoadApiLibrary(const wchar_t* file) noexcept override;
    int UnloadApiLibrary(const wchar_t* file) noexcept override;
    int SetResult(hvt_resbufW* value) noexcept override;
    hvt_resbufW* GetArguments2() noexcept override;
    int SetSymbolValue(const wchar_t* name, const hvt_resbufW* value) noexcept override;
    int SetNamePair(const wchar_t* first, const wchar_t* second) noexcept override;
    int SetNamePairAndCode(const wchar_t* first, const wchar_t* second, int code) noexcept override;
    int UndefineFunction(const wchar_t* name) noexcept override;
    int DefineFunction(const wchar_t* name, int code) noexcept override;
    int EvaluateText(const wchar_t* text, hvt_resbufW** result) noexcept override;
    void AttachKernel(CKrLISPKernel* kernel) noexcept override;
    void* GetDialogHostValue() noexcept override;
    void* GetActiveDialog() noexcept override;
    void DialogCreated(void* dialog) noexcept override;
    void DialogEnded() noexcept override;
    void DialogsTerminated() noexcept override;
    int Evaluate(const OdResBuf* input, OdResBufPtr& output, bool resultWanted) noexcept override;
    void RunDocumentStartup() noexcept override;
    void DocumentClosing() noexcept override;
    void GetLoadedApplications(std::vector<std::wstring>& names) noexcept override;
    void Reserved27() noexcept override;
    void CompleteDocumentStartup() noexcept override;

    krlisp::Engine& engine() { return m_engine; }
    CKrLISPKernel* kernel() const { return m_kernel; }
    CKrAPI2* api() const;
    // Removes the functions of a library that goes (their calls become
    // errors) and the commands they defined.
    void ForgetLibrary(KrLispLibraryRecord* library);
    // A "-5002" from the C interface: the user cancelled.
    static void CheckCancel(int code);

    // Values and the interface's records.
    hvt_resbufW* ToRecords(const krlisp::Value& value) const;
    krlisp::Value FromRecords(const hvt_resbufW* chain) const;
    // The top-level values of the records, as a list.
    krlisp::Value FromRecordItems(const hvt_resbufW* chain) const;

private:
    // krlisp::Host
    void print(const QString& text) override;
    QString findLoadFile(const QString& name) override;
    bool canLoad(const QString& path, QString* why) override;
    void defined(const QString& name) override;
    void loaded(const QString& path) override;
    krlisp::Value callExternal(krlisp::Engine& engine, krlisp::ExSubrObj* function, const krlisp::Value* args,
                               int n) override;
    // The user's break (Esc, a close of the program), as the system
    // services report it; asking lets the program's events run.
    bool interrupted() override;

    // A top-level evaluation that the engine starts itself: the editor's
    // LISP events around it.
    krlisp::Outcome RunTopLevel(const QString& firstLine, const std::vector<krlisp::Value>& forms);
    krlisp::Outcome LoadTopLevel(const QString& path);
    void ReleaseChain(hvt_resbufW* chain) const;

    krlisp::Engine m_engine;
    CKrLISPKernel* m_kernel = nullptr;
    std::vector<void*> m_dialogs;
    QStringList m_loadedFiles;
    // The add-in function being called: its arguments and its result.
    struct Call
    {
        const std::vector<krlisp::Value>* args = nullptr;
        krlisp::Value result;
        bool resultSet = false;
        KrLispLibraryRecord* library = nullptr;
    };
    Call* m_call = nullptr;
    // The library that is being loaded (its functions are defined now).
    KrLispLibraryRecord* m_loadingLibrary = nullptr;
};

// The built-ins that reach the program (output, wildcards, and those that
// the families of operations add): one registration point.
void KrRegisterHostBuiltins(CKrLISPImpl& lisp);

class CKrDocument;
// The program's lookup of a document's engine (null until the program hands
// it over with GetLispFn), and the engine of a document through it.
void KrLISPSetDocumentLookup(CKrLISP* (*lookup)(CKrDocument*));
CKrLISP* KrLISPEngineOfDocument(CKrDocument* document);

// The curve family: the questions about a curve entity.
void KrRegisterCurveBuiltins(krlisp::Engine& engine);
// The entity family: entity data, the walk, erasing, handles.
void KrRegisterEntityBuiltins(krlisp::Engine& engine);
// The selection and input family: selection sets, picks, keyword set-up
// and prompts.
void KrRegisterSelectionBuiltins(krlisp::Engine& engine);
// The geometry, units, screen and file family: point geometry, transforms
// and snaps, unit conversion and number text, temporary vectors, status
// texts, screens, the file dialog, the file search and alerts.
void KrRegisterGeometryBuiltins(krlisp::Engine& engine);
// The command and variable family: command lists, command names, system
// variables, registered applications, the document list, zooming and the
// support folders.
void KrRegisterCommandBuiltins(krlisp::Engine& engine);
// The system family: environment names, configuration values, the
// registry, files and folders, extended-data sizes.
void KrRegisterSystemBuiltins(krlisp::Engine& engine);
// Forgets the tile actions (action_tile) of the engine's dialogs.
void KrForgetTileActions(CKrLISPImpl* lisp);
// Entity or record data as LISP sees it: ((code . value) ... (-3 ("APP"
// groups...) ...)), points as lists of reals, binary data as hexadecimal
// text; and back (an ill-formed list raises the LISP error, nothing kept).
krlisp::Value KrLispDataList(CKrAPI2* api, const hvt_resbufW* chain);
hvt_resbufW* KrLispDataRecords(CKrAPI2* api, const krlisp::Value& list);
