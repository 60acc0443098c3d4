#pragma once
// The C-interface libraries loaded into the engines: for each engine, the
// libraries it loaded, each with the entry the engine found in it and the
// functions it defined. The application list (position 2) is made from
// this registry only, never from records a client hands in.
#include "KrAddin.h"
#include "KrLispValue.h"
#include <QString>
#include <memory>
#include <vector>

class CKrLISPImpl;

class KrLispLibraryRecord
{
public:
    QString file;    // as the client named it
    void* handle = nullptr;
    KrAddinEntryFunction entry = nullptr;
    struct Function
    {
        QString name;
        krlisp::Value function; // its ExSubr
    };
    std::vector<Function> functions;
    // Removes one of its functions from the engine: false when it has none
    // of that name.
    bool Remove(CKrLISPImpl* lisp, const QString& name);
};

class KrLispLibraries
{
public:
    static KrLispLibraries& Instance();
    // Loads the library into the engine: through the kernel's module
    // search and load check, then its entry with the load message, during
    // which *loading names it. 5100, or -5001 with ERRNO 74.
    int Load(CKrLISPImpl* lisp, const QString& file, KrLispLibraryRecord** loading);
    // The unload message, the library's functions and commands removed from
    // the engine, then the library closed. 5100, or -5001 with ERRNO 80.
    int Unload(CKrLISPImpl* lisp, const QString& file);
    void UnloadAll(CKrLISPImpl* lisp);
    bool IsLive(CKrLISPImpl* lisp, const KrLispLibraryRecord* library) const;
    // Two records a library: its file name (5005) and its entry (5006: the
    // first word 0, the second the entry). Null when none is loaded.
    hvt_resbufW* ApplicationChain(CKrLISPImpl* lisp, CKrAPI2* api) const;

private:
    void Close(CKrLISPImpl* lisp, std::unique_ptr<KrLispLibraryRecord> library, bool notify);
    struct Entry
    {
        CKrLISPImpl* lisp;
        std::unique_ptr<KrLispLibraryRecord> library;
    };
    std::vector<Entry> m_entries;
};
