// The C interface's operations on the LISP engine: names, files, results,
// evaluation, applications. The client operations convert their arguments
// and call the object's forwarding operations, which reach the attached
// document's engine by its operations' places (KrLISPObject.h).
#include "KrHvtWrapper.h"
#include "KrAPIRecords.h"
#include "KrApplications.h"
#include "KrDocumentManager.h"
#include "KrLISPKernel.h"
#include "KrLISPObject.h"
#include "KrSystemServices.h"
#include "OdError.h"
#include <cstring>
#include <string>

namespace krapilispops_detail {
// Returns a temporary. Callers take its pointer inside the call that uses it, where it stays valid
// until that call returns; a pointer kept longer would dangle.
std::wstring wide(const char* text) { return KrAPIText(text).toStdWString(); }

// The narrow chain as a new wide chain (null for null).
hvt_resbufW* wideChain(CKrAPI& api, const hvt_resbufA* chain) { return chain ? api.ConvertChainToW(chain, 0) : nullptr; }

// Hands a wide result chain over as a narrow one in *narrow (the wide
// chain released); the code passes through.
int narrowResult(CKrAPI& api, int code, hvt_resbufW* result, hvt_resbufA** narrow)
{
    // The narrow copy is made before the release, since it is read from the wide chain. Without a
    // wide chain the caller's pointer is set to null, so it does not keep an old value.
    if (narrow)
        *narrow = result ? api.ConvertChainToA(result, 0) : nullptr;
    KrAPIReleaseW(result);
    return code;
}

// Nesting of EvaluateLispTextW in the whole process (GUI thread only).
int g_textEvaluations = 0;

// Whether a record's kind may travel in a list handed to the engine.
bool listKind(int kind) { return (kind >= 5001 && kind <= 5010) || (kind >= 5016 && kind <= 5019) || kind == 5021; }

hvt_valueW zero()
{
    // Clears the whole value, so that setting one member, such as the 16-bit integer, leaves no
    // stray bytes in the rest.
    hvt_valueW value;
    std::memset(&value, 0, sizeof value);
    return value;
}
} // namespace krapilispops_detail

using namespace krapilispops_detail;

// --- client operations ----------------------------------------------------------

int CKrAPIImpl::SendNamePairToLispA(const char* first, const char* second)
{
    return SendNamePairToLispW(wide(first).c_str(), wide(second).c_str());
}
// The null tells ForwardNamePairToLisp that there is no code. The variant with a code passes its
// address, so 0 remains a usable code.
int CKrAPIImpl::SendNamePairToLispW(const wchar_t* first, const wchar_t* second)
{
    return ForwardNamePairToLisp(first, second, nullptr);
}
int CKrAPIImpl::SendNamePairAndCodeToLispA(const char* first, const char* second, int code)
{
    return SendNamePairAndCodeToLispW(wide(first).c_str(), wide(second).c_str(), code);
}
int CKrAPIImpl::SendNamePairAndCodeToLispW(const wchar_t* first, const wchar_t* second, int code)
{
    return ForwardNamePairToLisp(first, second, &code);
}
int CKrAPIImpl::SendNameAndCodeToLispA(const char* name, int code)
{
    return SendNameAndCodeToLispW(wide(name).c_str(), code);
}
int CKrAPIImpl::SendNameAndCodeToLispW(const wchar_t* name, int code) { return ForwardNameAndCodeToLisp(name, code); }
int CKrAPIImpl::SendNameToLispA(const char* name) { return SendNameToLispW(wide(name).c_str()); }
int CKrAPIImpl::SendNameToLispW(const wchar_t* name) { return ForwardNameToLisp(name); }
int CKrAPIImpl::LoadLispFileA(const char* file) { return LoadLispFileW(wide(file).c_str()); }
int CKrAPIImpl::LoadLispFileW(const wchar_t* file) { return ForwardLispFileToLisp(file); }
int CKrAPIImpl::LoadApiLibraryA(const char* file) { return LoadApiLibraryW(wide(file).c_str()); }
// The last argument selects the action: 1 loads and 0 unloads through the same forwarding
// operation.
int CKrAPIImpl::LoadApiLibraryW(const wchar_t* file) { return ForwardApiLibraryToLisp(file, 1); }
int CKrAPIImpl::UnloadApiLibraryA(const char* file) { return UnloadApiLibraryW(wide(file).c_str()); }
int CKrAPIImpl::UnloadApiLibraryW(const wchar_t* file) { return ForwardApiLibraryToLisp(file, 0); }

// Borrows narrowResult for its conversion and its release of the wide chain; the 0 is a filler
// code that is ignored. Null comes back when there is no engine.
hvt_resbufA* CKrAPIImpl::GetLispChainA()
{
    hvt_resbufA* narrow = nullptr;
    narrowResult(*this, 0, GetLispChainW(), &narrow);
    return narrow;
}
hvt_resbufW* CKrAPIImpl::GetLispChainW() { return GetLispChainFromEngine(); }

namespace krapilispops_detail {
// One value record handed to the engine as the function's result.
int forwardValue(CKrAPIImpl& api, int type, int kind, const hvt_valueW& value)
{
    // Builds a chain of one record and gives it away: ForwardResultToLisp takes it over on success
    // and failure alike, so it must not be released here.
    hvt_resbufW* record = nullptr;
    if (KrAPIAppendW(&record, type, kind, value) != 0)
        return -5000;
    return api.ForwardResultToLisp(record);
}
} // namespace krapilispops_detail

int CKrAPIImpl::SetLispResultShort(int value)
{
    hvt_valueW v = zero();
    // Only the low 16 bits travel, so values outside -32768 to 32767 wrap: 70000 arrives as 4464.
    v.rint = std::int16_t(value);
    return forwardValue(*this, 5003, 5003, v);
}
int CKrAPIImpl::SetLispResultReal(double value)
{
    hvt_valueW v = zero();
    v.rreal = value;
    return forwardValue(*this, 5001, 5001, v);
}
int CKrAPIImpl::SetLispResultPoint(const double point[3])
{
    hvt_valueW v = zero();
    // A null point is sent as 0,0,0, because the value was cleared first.
    if (point)
        std::memcpy(v.rpoint, point, sizeof v.rpoint);
    return forwardValue(*this, 5009, 5009, v);
}
int CKrAPIImpl::SetLispResultMarker5019() { return forwardValue(*this, 5019, 5019, zero()); }
int CKrAPIImpl::SetLispResultMarker5021() { return forwardValue(*this, 5021, 5021, zero()); }
int CKrAPIImpl::SetLispResultMarker5014() { return forwardValue(*this, 5014, 5014, zero()); }
int CKrAPIImpl::SetLispResultStringA(const char* text)
{
    return SetLispResultStringW(wide(text).c_str());
}
int CKrAPIImpl::SetLispResultStringW(const wchar_t* text)
{
    hvt_valueW v = zero();
    // The cast is there because the field is not const. A null text is sent as an empty string.
    v.rstring = const_cast<wchar_t*>(text ? text : L"");
    return forwardValue(*this, 5005, 5005, v);
}
int CKrAPIImpl::SetLispResultName(const hvt_name name)
{
    // A name is a pair of words and both are copied below; a null name is refused before it is
    // read.
    if (!name)
        return -5001;
    hvt_valueW v = zero();
    v.rlname[0] = name[0];
    v.rlname[1] = name[1];
    return forwardValue(*this, 5006, 5006, v);
}
int CKrAPIImpl::SetLispResultListA(const hvt_resbufA* list)
{
    hvt_resbufW* chain = wideChain(*this, list);
    // A failed conversion has to be caught here. Passed on as null, it would look like an empty
    // list and be answered with the 5019 marker.
    if (list && !chain)
        return -5000;
    const int code = SetLispResultListW(chain);
    // SetLispResultListW builds a chain of its own, so the converted one still belongs to this
    // method.
    KrAPIReleaseW(chain);
    return code;
}
// Wraps the records between a 5016 and a 5017 record and hands the new chain to the engine. The
// caller keeps its list. A null list is sent as the single 5019 marker.
int CKrAPIImpl::SetLispResultListW(const hvt_resbufW* list)
{
    if (!list)
        return SetLispResultMarker5019();
    hvt_resbufW* chain = nullptr;
    bool ok = KrAPIAppendW(&chain, 5016, 5016, zero()) == 0;
    for (const hvt_resbufW* r = list; ok && r; r = r->rbnext) {
        // The mapped kind decides whether a record is taken, while its own type code is kept in
        // the copy. Records of other kinds are left out without an error: 5003, 5014, 5005 becomes
        // 5016, 5003, 5005, 5017.
        const int kind = GetResultType(r->restype);
        if (listKind(kind))
            ok = KrAPIAppendW(&chain, r->restype, kind, r->resval) == 0;
    }
    ok = ok && KrAPIAppendW(&chain, 5017, 5017, zero()) == 0;
    // A failed append ends the loop and skips the closing record, so the partial chain is released
    // instead of being sent.
    if (!ok) {
        KrAPIReleaseW(chain);
        return -5000;
    }
    return ForwardResultToLisp(chain);
}
int CKrAPIImpl::SetLispResultChainA(const hvt_resbufA* chain)
{
    if (!chain)
        return -5001;
    hvt_resbufW* converted = wideChain(*this, chain);
    if (!converted)
        return -5000;
    // Handed over for good, so there is no release here, in contrast to SetLispResultListA.
    return ForwardResultToLisp(converted);
}
int CKrAPIImpl::SetLispResultChainW(const hvt_resbufW* chain)
{
    if (!chain)
        return -5001;
    // Forwarding takes ownership of what it gets, so the caller's chain is copied and stays with
    // the caller.
    hvt_resbufW* copy = nullptr;
    const int copied = KrAPICopyChainW(chain, &copy);
    if (copied != 5100)
        return copied;
    return ForwardResultToLisp(copy);
}

// Converts the list, evaluates it in wide form and converts the result back. The argument chain is
// released as soon as the evaluation returns. A null result pointer is passed down as null, so no
// result is asked for.
int CKrAPIImpl::EvaluateLispListA(const hvt_resbufA* list, hvt_resbufA** result)
{
    hvt_resbufW* chain = wideChain(*this, list);
    hvt_resbufW* out = nullptr;
    const int code = EvaluateLispListW(chain, result ? &out : nullptr);
    KrAPIReleaseW(chain);
    return narrowResult(*this, code, out, result);
}
int CKrAPIImpl::EvaluateLispListW(const hvt_resbufW* list, hvt_resbufW** result) { return EvaluateList(list, result); }
int CKrAPIImpl::EvaluateLispTextA(const char* text, hvt_resbufA** result)
{
    hvt_resbufW* out = nullptr;
    const int code = EvaluateLispTextW(wide(text).c_str(), result ? &out : nullptr);
    return narrowResult(*this, code, out, result);
}
int CKrAPIImpl::EvaluateLispTextW(const wchar_t* text, hvt_resbufW** result)
{
    // A text evaluation is not re-entered from what it evaluates.
    if (g_textEvaluations > 0)
        return -5001;
    // A refused nested call has already returned, so it leaves the caller's pointer as it was.
    if (result)
        *result = nullptr;
    // Raised before the try and lowered after the catch, so an exception cannot leave the count
    // above zero and block every later text evaluation.
    ++g_textEvaluations;
    int code = -5001;
    try {
        code = EvaluateText(text, result);
    } catch (...) {
        code = -5001;
    }
    --g_textEvaluations;
    // Maps the codes of EvaluateText to those of the interface: 0 becomes 5100 and -20 becomes
    // -5002, -14 passes unchanged, and others, such as -1, become -5001.
    switch (code) {
    case 0: return 5100;
    case -20: return -5002;
    case -14: return -14;
    default: return -5001;
    }
}
hvt_resbufA* CKrAPIImpl::GetLispChain2A()
{
    hvt_resbufA* narrow = nullptr;
    narrowResult(*this, 0, GetLispChain2W(), &narrow);
    return narrow;
}
hvt_resbufW* CKrAPIImpl::GetLispChain2W() { return GetLispChain2FromEngine(); }
int CKrAPIImpl::LoadApplicationA(const char* name) { return LoadApplicationW(wide(name).c_str()); }
int CKrAPIImpl::LoadApplicationW(const wchar_t* name)
{
    ResetErrno();
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || !name)
        return -5001;
    try {
        const CKrAppInfo* record =
            services->GetApplications().LoadApplication(GetDocument(), CKrString(KrAPIText(name)));
        // A returned record alone is not success: states 3 and 4 count as failures, as does a
        // missing record.
        return record && record->GetState() != 4 && record->GetState() != 3 ? 5100 : -5001;
    } catch (const OdError&) {
        return -5001; // no add-in manager
    }
}
int CKrAPIImpl::UnloadApplicationA(const char* name) { return UnloadApplicationW(wide(name).c_str()); }
int CKrAPIImpl::UnloadApplicationW(const wchar_t* name)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || !name)
        return -5001;
    try {
        return services->GetApplications().UnloadApplication(GetDocument(), CKrString(KrAPIText(name))) ? 5100
                                                                                                          : -5001;
    } catch (const OdError&) {
        return -5001;
    }
}
int CKrAPIImpl::GetLispNameValueA(const char* name, hvt_resbufA** value)
{
    hvt_resbufW* out = nullptr;
    const int code = GetLispNameValueW(wide(name).c_str(), value ? &out : nullptr);
    return narrowResult(*this, code, out, value);
}
int CKrAPIImpl::GetLispNameValueW(const wchar_t* name, hvt_resbufW** value)
{
    return ForwardNameQueryToLisp(name, value);
}
int CKrAPIImpl::SetLispNameValueA(const char* name, const hvt_resbufA* value)
{
    // The value is only lent for the call, unlike a result chain, so it is released here
    // afterwards.
    hvt_resbufW* chain = wideChain(*this, value);
    const int code = SetLispNameValueW(wide(name).c_str(), chain);
    KrAPIReleaseW(chain);
    return code;
}
int CKrAPIImpl::SetLispNameValueW(const wchar_t* name, const hvt_resbufW* value)
{
    return ForwardNameValueToLisp(name, value);
}

// Calls the entry of each application the engine lists with the code and the chain. The chain
// stays with the caller, and the entries' return values are ignored.
int CKrAPIImpl::SendMessageToApplications(int code, hvt_resbufW* chain)
{
    CKrDocument* document = GetDocument();
    CKrLISPKernel* kernel = document ? document->GetLISPKernel() : nullptr;
    CKrLISP* engine = kernel ? kernel->GetEngine() : nullptr;
    hvt_resbufW* applications = nullptr;
    // Having nobody to notify counts as success, so a missing document, a missing engine or an
    // empty list gives 5100.
    if (!engine || engine->GetApplications(&applications) != 5100 || !applications)
        return 5100;
    // Pairs of records: the second of each holds the narrow entry in its
    // first word and the wide one in its second. The engine builds the
    // chain from the libraries it found the entries in itself.
    using Entry = int (*)(int, void*);
    // Moves two records at a time and needs both of a pair: of five records the first four are
    // used, and the fifth, having no partner, is skipped.
    for (hvt_resbufW* first = applications; first && first->rbnext; first = first->rbnext->rbnext) {
        const hvt_resbufW* entries = first->rbnext;
        // The narrow entry wins when both words are set. It gets a fresh conversion that is
        // released right after the call, so its changes do not reach the next application and it
        // must not keep the pointer. Wide entries all share the caller's chain.
        if (auto narrowEntry = reinterpret_cast<Entry>(entries->resval.rlname[0])) {
            hvt_resbufA* copy = chain ? ConvertChainToA(chain, 0) : nullptr;
            narrowEntry(code, copy);
            KrAPIReleaseA(copy);
        } else if (auto wideEntry = reinterpret_cast<Entry>(entries->resval.rlname[1])) {
            wideEntry(code, chain);
        }
    }
    ReleaseResBufChainW(applications);
    return 5100;
}

int CKrAPIImpl::SendApplicationMessage(int code, short value)
{
    // The closing 0 ends the variable argument list. The chain is released here because the
    // broadcast does not take it over.
    hvt_resbufW* list = KrAPIBuildList(5003, int(value), 0);
    SendMessageToApplications(code, list);
    KrAPIReleaseW(list);
    return 5100;
}

// --- forwarding operations of the document's object ------------------------------

namespace krapilispops_detail {
// Follows document, kernel and engine, and gives null as soon as one is missing. The forwarding
// operations look the engine up anew at each call instead of storing it.
CKrLISP* engineOf(CKrDocument* document)
{
    CKrLISPKernel* kernel = document ? document->GetLISPKernel() : nullptr;
    return kernel ? kernel->GetEngine() : nullptr;
}
} // namespace krapilispops_detail

int CHvtWrapper::ForwardNamePairToLisp(const wchar_t* first, const wchar_t* second, const int* code)
{
    CKrLISP* engine = engineOf(m_document);
    if (!engine)
        return -5001;
    // The pointer, not the number, selects the operation, so a code of 0 still goes through
    // SetNamePairAndCode.
    return code ? engine->SetNamePairAndCode(first, second, *code) : engine->SetNamePair(first, second);
}
int CHvtWrapper::ForwardNameAndCodeToLisp(const wchar_t* name, int code)
{
    CKrLISP* engine = engineOf(m_document);
    return engine ? engine->DefineFunction(name, code) : -5001;
}
int CHvtWrapper::ForwardNameToLisp(const wchar_t* name)
{
    CKrLISP* engine = engineOf(m_document);
    return engine ? engine->UndefineFunction(name) : -5001;
}
int CHvtWrapper::ForwardApiLibraryToLisp(const wchar_t* file, int load)
{
    CKrLISP* engine = engineOf(m_document);
    if (!engine)
        return -5001;
    // Only the low byte counts: 1 and 257 (0x101) load, while 0, 2 and other values unload.
    return (load & 0xff) == 1 ? engine->LoadApiLibrary(file) : engine->UnloadApiLibrary(file);
}
int CHvtWrapper::ForwardLispFileToLisp(const wchar_t* file)
{
    CKrLISP* engine = engineOf(m_document);
    return engine ? engine->LoadLispFile(file) : -5001;
}
hvt_resbufW* CHvtWrapper::GetLispChainFromEngine()
{
    CKrLISP* engine = engineOf(m_document);
    return engine ? engine->GetArguments() : nullptr;
}
// Takes ownership of the chain in every case, so callers must not touch or release it after this
// call.
int CHvtWrapper::ForwardResultToLisp(hvt_resbufW* result)
{
    CKrLISP* engine = engineOf(m_document);
    if (!engine) {
        // The chain was handed over: it goes here.
        KrAPIReleaseW(result);
        return -5001;
    }
    return engine->SetResult(result);
}

namespace krapilispops_detail {
// Evaluates the chain through the command processor of the document.
OdResBufPtr throughCommandProcessor(CKrDocument* document, const OdResBufPtr& chain)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services || !document)
        return OdResBufPtr();
    // The flag asks for the value of the evaluation, which comes back as the returned chain. An
    // OdError from the processor is left to the callers, which both catch it.
    CKrExpressionParserData data;
    data.SetLispResultWanted(true);
    return services->SendStringToExecute(document, &data, chain);
}
} // namespace krapilispops_detail

int CHvtWrapper::EvaluateText(const wchar_t* text, hvt_resbufW** result)
{
    CKrLISP* engine = engineOf(m_document);
    if (!engine)
        // Nothing can evaluate it: an error, not a success with no value.
        return -5001;
    const int code = engine->EvaluateText(text, result);
    // Any code but -5001 is the engine's final word. A -5001 sends the text on to the command
    // processor as a single 5005 record.
    if (code != -5001)
        return code;
    OdResBufPtr answer;
    try {
        answer = throughCommandProcessor(m_document, OdResBuf::newRb(5005, OdString(KrAPIText(text))));
    } catch (const OdError&) {
        return -1;
    }
    if (!result)
        return 0;
    // No answer, or a 5000 record, is a success without a value; the result pointer is not
    // written.
    if (!answer || answer->restype() == 5000)
        return 0;
    // An answer may itself be an error record. Its -5002 becomes -20 here, which EvaluateLispTextW
    // turns back into -5002.
    if (answer->restype() == -5002)
        return -20;
    if (answer->restype() == -5001)
        return -1;
    return OdResBufPtrToHvt(answer.get(), result, 1, 0) == 5100 ? 0 : -1;
}

// Unlike EvaluateText, it goes on to the command processor when there is no engine, as well as
// when the engine gives -5001.
int CHvtWrapper::EvaluateList(const hvt_resbufW* list, hvt_resbufW** result)
{
    CKrLISP* engine = engineOf(m_document);
    if (engine) {
        const int code = engine->EvaluateList(list, result);
        if (code != -5001)
            return code;
    }
    OdResBuf* converted = nullptr;
    if (!list || HvtToOdResBuf(list, &converted, 0) != 5100 || !converted)
        return -5001;
    // Attaching takes over the reference that came with the converted chain without adding one, so
    // the smart pointer frees it on every way out.
    OdResBufPtr chain(converted, kOdRxObjAttach);
    OdResBufPtr answer;
    try {
        answer = throughCommandProcessor(m_document, chain);
    } catch (const OdError&) {
        return -5001;
    }
    // The list has been sent by now. With no place for a result or no value to give, the code is
    // -5001, where EvaluateText would report 0.
    if (!result || !answer || answer->restype() == 5000)
        return -5001;
    return OdResBufPtrToHvt(answer.get(), result, 1, 0);
}

hvt_resbufW* CHvtWrapper::GetLispChain2FromEngine()
{
    CKrLISP* engine = engineOf(m_document);
    return engine ? engine->GetArguments2() : nullptr;
}
int CHvtWrapper::ForwardNameQueryToLisp(const wchar_t* name, hvt_resbufW** value)
{
    CKrLISP* engine = engineOf(m_document);
    return engine ? engine->GetSymbolValue(name, value) : -5001;
}
// The chain is const and stays with the caller; SetLispNameValueA releases its own once this
// returns.
int CHvtWrapper::ForwardNameValueToLisp(const wchar_t* name, const hvt_resbufW* value)
{
    CKrLISP* engine = engineOf(m_document);
    return engine ? engine->SetSymbolValue(name, value) : -5001;
}
int CHvtWrapper::ForwardCodeToLisp(int code)
{
    CKrLISP* engine = engineOf(m_document);
    return engine ? engine->ForwardCode(code) : -5001;
}
