// The registry of C-interface libraries loaded into the engines.
#include "KrLISPLibraries.h"
#include "KrLISPEngineImpl.h"
#include "KrLISPKernel.h"
#include <dlfcn.h>

// Keeps one process-wide list of loaded libraries, each entry tying a library record to the engine
// that loaded it. Load checks a file, opens it, finds its entry function and calls it with the
// load message; Unload and UnloadAll take entries off the list and pass them to Close, which ends
// the library's code. While an entry function runs, the caller's loading pointer names its record.
// Remove withdraws one function by name from a record, and IsLive and ApplicationChain answer from
// the same list.
bool KrLispLibraryRecord::Remove(CKrLISPImpl* lisp, const QString& name)
{
    for (auto it = functions.begin(); it != functions.end(); ++it) {
        if (it->name != name)
            continue;
        // Lisp data may still hold this function object after the symbol is cleared, so the object
        // itself carries the mark.
        it->function.as<krlisp::ExSubrObj>()->removed = true;
        krlisp::SymObj* sym = lisp->engine().symbol(name);
        // A program may have given the symbol another value since; only the library's own function
        // is cleared.
        if (sym->value.eq(it->function))
            sym->value = krlisp::Value();
        // A name such as "C:FOO" is also a command, taken back from the kernel as "FOO".
        if (lisp->kernel() && name.startsWith(QLatin1String("C:")))
            lisp->kernel()->RemoveCommand(name.mid(2).toStdWString().c_str());
        functions.erase(it);
        return true;
    }
    return false;
}

KrLispLibraries& KrLispLibraries::Instance()
{
    static KrLispLibraries instance;
    return instance;
}

int KrLispLibraries::Load(CKrLISPImpl* lisp, const QString& file, KrLispLibraryRecord** loading)
{
    CKrLISPKernel* kernel = lisp->kernel();
    // ERRNO 74 says that this drawing's LISP has the library already (the
    // add-in manager counts it as loaded); other refusals leave ERRNO alone.
    // It is set after the message: printing goes through the C interface,
    // whose every call clears ERRNO.
    const auto fail = [&](const QString& why, bool loadedAlready = false) {
        lisp->engine().host().print(QStringLiteral("; error: %1\n").arg(why));
        if (kernel && loadedAlready)
            kernel->SetErrno(74);
        return -5001;
    };
    if (file.isEmpty() || !kernel)
        return fail(QStringLiteral("cannot load \"%1\"").arg(file));
    // The match is on the engine and the exact file text, so another engine can load the same
    // file.
    for (const Entry& e : m_entries) {
        if (e.lisp == lisp && e.library->file == file)
            return fail(QStringLiteral("\"%1\" is already loaded").arg(file), true);
    }
    const std::wstring wide = file.toStdWString();
    CKrString why;
    if (!kernel->CanLoad(wide.c_str(), &why))
        return fail(QStringLiteral("loading \"%1\" refused%2").arg(file, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    auto library = std::make_unique<KrLispLibraryRecord>();
    library->file = file;
    library->handle = kernel->LoadLibraryModule(wide.c_str());
    if (!library->handle)
        return fail(QStringLiteral("cannot load \"%1\"").arg(file));
    library->entry = reinterpret_cast<KrAddinEntryFunction>(::dlsym(library->handle, KR_ADDIN_ENTRY_NAME));
    // The record is not listed yet and has defined nothing, so closing the handle is enough here.
    if (!library->entry) {
        ::dlclose(library->handle);
        return fail(QStringLiteral("\"%1\" is not a C-interface library").arg(file));
    }
    KrLispLibraryRecord* record = library.get();
    // Listed before the entry function runs, so IsLive already answers true for the library during
    // its own load. The raw pointer stays good when the vector grows, since the record lives on
    // the heap.
    m_entries.push_back({lisp, std::move(library)});
    // Saved and put back after the call, so a load made from inside another library's entry
    // function returns to the outer record.
    KrLispLibraryRecord* outer = *loading;
    *loading = record;
    int answer = -5001;
    try {
        answer = record->entry(kKrAddinLoad, nullptr);
    } catch (...) {
        answer = -5001;
    }
    *loading = outer;
    if (answer == 5100)
        return 5100;
    // It refused: what it defined goes, then the library.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        // Searched again by record, because the entry function may have loaded or unloaded others
        // and moved the positions.
        if (it->library.get() == record) {
            std::unique_ptr<KrLispLibraryRecord> owned = std::move(it->library);
            m_entries.erase(it);
            Close(lisp, std::move(owned), false);
            break;
        }
    }
    return fail(QStringLiteral("\"%1\" refused to load").arg(file));
}

int KrLispLibraries::Unload(CKrLISPImpl* lisp, const QString& file)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->lisp != lisp || it->library->file != file)
            continue;
        // Ownership leaves the list before Close calls the library, so a nested Unload of the same
        // file finds no entry and cannot close it twice.
        std::unique_ptr<KrLispLibraryRecord> owned = std::move(it->library);
        m_entries.erase(it);
        Close(lisp, std::move(owned), true);
        return 5100;
    }
    if (lisp->kernel())
        lisp->kernel()->SetErrno(80);
    return -5001;
}

void KrLispLibraries::UnloadAll(CKrLISPImpl* lisp)
{
    // Runs from the last loaded to the first; erasing at i shifts only entries already passed
    // over.
    for (size_t i = m_entries.size(); i-- > 0;) {
        if (m_entries[i].lisp != lisp)
            continue;
        std::unique_ptr<KrLispLibraryRecord> owned = std::move(m_entries[i].library);
        m_entries.erase(m_entries.begin() + std::ptrdiff_t(i));
        Close(lisp, std::move(owned), true);
    }
}

void KrLispLibraries::Close(CKrLISPImpl* lisp, std::unique_ptr<KrLispLibraryRecord> library, bool notify)
{
    // A library that refused to load gets no unload message. An exception from the entry function
    // is swallowed so that the steps below still run.
    if (notify) {
        try {
            library->entry(kKrAddinUnload, nullptr);
        } catch (...) {
        }
    }
    // Nothing of the library may be reachable when its code goes away.
    lisp->ForgetLibrary(library.get());
    ::dlclose(library->handle);
}

// Compares addresses without reading through the pointer, so a record already destroyed can be
// asked about.
bool KrLispLibraries::IsLive(CKrLISPImpl* lisp, const KrLispLibraryRecord* library) const
{
    for (const Entry& e : m_entries) {
        if (e.lisp == lisp && e.library.get() == library)
            return true;
    }
    return false;
}

// Gives two records per library, the file text (5005) and then a name (5006) whose second word is
// the entry function's address. The caller owns the chain; null means no libraries or a failure.
hvt_resbufW* KrLispLibraries::ApplicationChain(CKrLISPImpl* lisp, CKrAPI2* api) const
{
    if (!api)
        return nullptr;
    hvt_resbufW* head = nullptr;
    hvt_resbufW** tail = &head;
    for (const Entry& e : m_entries) {
        if (e.lisp != lisp)
            continue;
        hvt_resbufW* name = nullptr;
        hvt_resbufW* entry = nullptr;
        const hvt_name words{0, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(e.library->entry))};
        // These two calls report success as 0, not 5100. On failure the new pair is not linked to
        // the chain yet, so each part is released separately.
        if (api->MakeStringResBuf(5005, e.library->file.toStdWString().c_str(), &name) != 0 ||
            api->MakeNameResBuf(5006, words, &entry) != 0) {
            api->ReleaseResBufChainW(name);
            api->ReleaseResBufChainW(entry);
            api->ReleaseResBufChainW(head);
            return nullptr;
        }
        name->rbnext = entry;
        *tail = name;
        tail = &entry->rbnext;
    }
    return head;
}
