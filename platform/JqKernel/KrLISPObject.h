#pragma once
// A document's LISP engine object, made by the engine module KRLISP.so
// (CreateKrLISP) when the document's drawing is attached. The program and
// the C interface reach its operations by their place in this table, so
// their order is fixed: the destructor, then positions 1 to 28. No
// operation lets an exception out; all run on the GUI thread.
//
// Records handed in and out are the C interface's wide records (KrAPI.h),
// made and released with the interface's allocators. The engine's own
// marker records:
//   5019 nil (the empty list, false)     5021 true (T)
//   5014 no value                        5016 / 5017 a list begins / ends
//   5018 the dotted end of a list (the record after it is the pair's tail)
// Values: 5010 integer, 5001 real, 5005 string, 5006 entity name, 5007
// selection-set name.
//
// Result codes of the engine's own: position 23's output record has the
// type -5001 after an error and -5002 after a cancel; position 16 answers
// 0 (done), -20 (cancelled), -14 (passed through to the command processor)
// or -5001 (not handled); position 5 answers the interface's codes (5100,
// -5001 error, -5002 cancelled), -5001 also when it does not handle the list.
#include "KrAPI.h"
#include "OdResBuf.h"
#include <string>
#include <vector>

class CKrLISPKernel;

class CKrLISP
{
public:
    virtual ~CKrLISP() = default;
    // 1: a code for the engine (kept as the value of the variable
    //    *KRAPI-CODE*); 5100.
    virtual int ForwardCode(int code) noexcept = 0;
    // 2: the applications the engine knows: a pair of records for each
    //    loaded C-interface library (its file name; an entity-name record
    //    whose first word is 0 and second the library's entry, found by the
    //    engine in the library itself). 5100 with the chain, or 5000 and
    //    null when none is loaded. The caller releases the chain.
    virtual int GetApplications(hvt_resbufW** chain) noexcept = 0;
    // 3: a copy of the arguments of the add-in function being called (null
    //    outside such a call); the caller releases it.
    virtual hvt_resbufW* GetArguments() noexcept = 0;
    // 4: the value of the named symbol as records (null for nil): 5100, or
    //    -5001 for an empty name.
    virtual int GetSymbolValue(const wchar_t* name, hvt_resbufW** value) noexcept = 0;
    // 5: calls a function: the list's first record names it (5005), the
    //    others are its arguments.
    virtual int EvaluateList(const hvt_resbufW* list, hvt_resbufW** result) noexcept = 0;
    // 6: loads a LISP file.
    virtual int LoadLispFile(const wchar_t* file) noexcept = 0;
    // 7 / 8: loads or unloads a C-interface library (ERRNO 74 / 80 when it
    //    cannot).
    virtual int LoadApiLibrary(const wchar_t* file) noexcept = 0;
    virtual int UnloadApiLibrary(const wchar_t* file) noexcept = 0;
    // 9: the result of the add-in function being called; the engine takes
    //    the chain over (and releases it).
    virtual int SetResult(hvt_resbufW* value) noexcept = 0;
    // 10: the same as 3 (a second copy for the wide clients).
    virtual hvt_resbufW* GetArguments2() noexcept = 0;
    // 11: sets the named symbol to the value of the records (a copy).
    virtual int SetSymbolValue(const wchar_t* name, const hvt_resbufW* value) noexcept = 0;
    // 12 / 13: binds the first name to the second as a string, or with a
    //    code to the pair (string . code).
    virtual int SetNamePair(const wchar_t* first, const wchar_t* second) noexcept = 0;
    virtual int SetNamePairAndCode(const wchar_t* first, const wchar_t* second, int code) noexcept = 0;
    // 14: removes the function of that name that the library being called
    //    or loaded defined.
    virtual int UndefineFunction(const wchar_t* name) noexcept = 0;
    // 15: defines a function of the library being called or loaded under
    //    the name: calling it invokes the library's entry with the code. A
    //    name "C:…" also becomes a command.
    virtual int DefineFunction(const wchar_t* name, int code) noexcept = 0;
    // 16: evaluates a text.
    virtual int EvaluateText(const wchar_t* text, hvt_resbufW** result) noexcept = 0;
    // 17: the document's kernel, through which the engine reaches it.
    virtual void AttachKernel(CKrLISPKernel* kernel) noexcept = 0;
    // 18: the value for the dialog host (this engine).
    virtual void* GetDialogHostValue() noexcept = 0;
    // 19 to 22: the dialog stack.
    virtual void* GetActiveDialog() noexcept = 0;
    virtual void DialogCreated(void* dialog) noexcept = 0;
    virtual void DialogEnded() noexcept = 0;
    virtual void DialogsTerminated() noexcept = 0;
    // 23: the command line's LISP input (a 5005 record holding the text):
    //    the output gets the value (resultWanted) or a record of type 5000;
    //    -5001 after an error, -5002 after a cancel. 5100 or the error code.
    virtual int Evaluate(const OdResBuf* input, OdResBufPtr& output, bool resultWanted) noexcept = 0;
    // 24: the document's start-up: loads "velmcdoc.lsp" when the program's
    //    file search finds it.
    virtual void RunDocumentStartup() noexcept = 0;
    // 25: the document closes.
    virtual void DocumentClosing() noexcept = 0;
    // 26: the LISP files the engine has loaded, in order.
    virtual void GetLoadedApplications(std::vector<std::wstring>& names) noexcept = 0;
    // 27: kept free.
    virtual void Reserved27() noexcept = 0;
    // 28: the document's start-up has ended (its add-ins are loaded).
    virtual void CompleteDocumentStartup() noexcept = 0;
};

// The module's entries (found with dlsym).
using KrCreateLISPFunction = CKrLISP* (*)();
using KrDeleteLISPFunction = void (*)(CKrLISP*);
using KrExitLISPFunction = void (*)();
