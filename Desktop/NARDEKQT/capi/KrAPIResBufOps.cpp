// The interface's result buffers: the list builders, single records,
// copies, release, strings and memory, and the kinds of the type codes.
// Records and their texts come from the interface's memory (KrAPIRecords.h).
#include "KrAPIImpl.h"
#include "KrAPIRecords.h"
#include "OdDbDatabase.h"
#include <cstring>
#include <cwchar>

namespace {
// One record of the kind, with the value, as a new chain in *chain: 0, or
// -1 when the memory runs out (the chain null).
int krMakeRecord(hvt_resbufW** chain, int type, int kind, const hvt_valueW& value)
{
    *chain = nullptr;
    return KrAPIAppendW(chain, type, kind, value);
}

// Makers set one member and rely on the remaining bytes being zero, for example the name in
// MakeNameResBuf when the caller passes null.
hvt_valueW krZero()
{
    hvt_valueW value;
    std::memset(&value, 0, sizeof value);
    return value;
}
} // namespace

hvt_resbufA* CKrAPIImpl::BuildListAV(int type, va_list args)
{
    ResetErrno();
    OdDbDatabase* database = GetDatabase();
    bool unknown = false;
    hvt_resbufA* list = KrAPIBuildListAV(type, args, ElevationOf(database), &unknown);
    // An unknown code is reported through ERRNO alone: the list is returned as the builder left
    // it, so a caller has to look at ERRNO as well as the pointer.
    if (unknown)
        SetErrno(22);
    return list;
}

hvt_resbufA* CKrAPIImpl::BuildListA(int type, ...)
{
    va_list args;
    // The variable arguments cannot be passed on directly, so the list form does the work and
    // va_end follows once it has returned.
    va_start(args, type);
    hvt_resbufA* list = BuildListAV(type, args);
    va_end(args);
    return list;
}

hvt_resbufW* CKrAPIImpl::BuildListWV(int type, va_list args)
{
    // ERRNO is not reset here, unlike in BuildListAV: a value from an earlier call stays unless
    // this one sets 22.
    bool unknown = false;
    hvt_resbufW* list = KrAPIBuildListWV(type, args, ActiveElevation(), &unknown);
    if (unknown)
        SetErrno(22);
    return list;
}

hvt_resbufW* CKrAPIImpl::BuildListW(int type, ...)
{
    va_list args;
    va_start(args, type);
    hvt_resbufW* list = BuildListWV(type, args);
    va_end(args);
    return list;
}

hvt_resbufA* CKrAPIImpl::NewResBufA(int type) { return KrAPINewRecordA(type); }
hvt_resbufW* CKrAPIImpl::NewResBufW(int type) { return KrAPINewRecordW(type); }
int CKrAPIImpl::CopyResBufChainA(const hvt_resbufA* chain, hvt_resbufA** copy) { return KrAPICopyChainA(chain, copy); }
int CKrAPIImpl::CopyResBufChainW(const hvt_resbufW* chain, hvt_resbufW** copy) { return KrAPICopyChainW(chain, copy); }

int CKrAPIImpl::ReleaseResBufChainA(hvt_resbufA* chain)
{
    KrAPIReleaseA(chain);
    return 5100;
}

int CKrAPIImpl::ReleaseResBufChainW(hvt_resbufW* chain)
{
    KrAPIReleaseW(chain);
    return 5100;
}

char* CKrAPIImpl::AllocStringA(int length)
{
    // A negative length must be stopped before the conversion to size_t, which would make it a
    // huge size.
    if (length < 0)
        return nullptr;
    // The length leaves out the terminator: 10 asks for 11 bytes. Writing the terminator first
    // makes the new buffer read as an empty text.
    auto* text = static_cast<char*>(KrAPIAlloc(std::size_t(length) + 1));
    if (text)
        text[0] = '\0';
    return text;
}

wchar_t* CKrAPIImpl::AllocStringW(int length)
{
    if (length < 0)
        return nullptr;
    // The length counts characters, not bytes: with a 2-byte wchar_t, 10 asks for 22 bytes.
    auto* text = static_cast<wchar_t*>(KrAPIAlloc((std::size_t(length) + 1) * sizeof(wchar_t)));
    if (text)
        text[0] = L'\0';
    return text;
}

void CKrAPIImpl::FreeStringA(char* text) { KrAPIFree(text); }
void CKrAPIImpl::FreeStringW(wchar_t* text) { KrAPIFree(text); }
// Size 0 gives null without an allocation, so null does not by itself mean that memory ran out.
void* CKrAPIImpl::AllocMemory(std::size_t size) { return size ? KrAPIAlloc(size) : nullptr; }
void CKrAPIImpl::FreeMemory(void* memory) { KrAPIFree(memory); }
int CKrAPIImpl::GetResultType(int type) { return KrAPIResultType(type); }

int CKrAPIImpl::MakeStringResBuf(int type, const wchar_t* text, hvt_resbufW** chain)
{
    // The Make functions answer 0 for success, unlike the 5100 of the other operations; callers
    // must compare with the right one.
    if (!chain)
        return -1;
    hvt_valueW value = krZero();
    value.rstring = const_cast<wchar_t*>(text ? text : L"");
    return krMakeRecord(chain, type, 5005, value);
}

// Cuts a long text into pieces of up to 250 characters, with code 3 for the leading pieces and
// code 1 for the last. A text of 600 characters gives 3, 3, 1 with 250, 250 and 100 characters;
// one of 500 gives 3 and 1. A null text gives a single empty record with code 5005 instead.
int CKrAPIImpl::MakeTextResBufs(int, const wchar_t* text, hvt_resbufW** chain)
{
    if (!chain)
        return -1;
    *chain = nullptr;
    constexpr std::size_t kPiece = 250;
    if (!text)
        return MakeStringResBuf(5005, L"", chain);
    const std::wstring all(text);
    std::size_t at = 0;
    // The test stands at the end so that an empty text still yields one record, with code 1.
    do {
        const std::wstring piece = all.substr(at, kPiece);
        at += piece.size();
        hvt_valueW value = krZero();
        value.rstring = const_cast<wchar_t*>(piece.c_str());
        // The position already lies past this piece, so being short of the end means that more
        // pieces follow.
        if (KrAPIAppendW(chain, at < all.size() ? 3 : 1, 5005, value) != 0) {
            // Pieces already appended are released, so the caller gets the full text or a null
            // chain.
            KrAPIReleaseW(*chain);
            *chain = nullptr;
            return -1;
        }
    } while (at < all.size());
    return 0;
}

int CKrAPIImpl::MakeBinaryResBuf(int type, const void* bytes, int length, hvt_resbufW** chain)
{
    if (!chain)
        return -1;
    *chain = nullptr;
    // The value holds a 16-bit length: a longer or negative one is refused
    // rather than wrapped.
    if (length < 0 || length > 32767)
        return -5001;
    static const char kZero = 0;
    hvt_valueW value = krZero();
    // Null bytes are stored as one zero byte, whatever length was asked for. A valid pointer with
    // length 0 gives an empty value instead.
    value.rbinary.clen = std::int16_t(bytes ? length : 1);
    value.rbinary.buf = const_cast<char*>(bytes ? static_cast<const char*>(bytes) : &kZero);
    return krMakeRecord(chain, type, 5022, value);
}

int CKrAPIImpl::MakeShortResBuf(int type, int integer, hvt_resbufW** chain)
{
    if (!chain)
        return -1;
    hvt_valueW value = krZero();
    // The low 16 bits are kept: 70000 is stored as 4464. MakeLongResBuf holds the full number.
    value.rint = std::int16_t(integer);
    return krMakeRecord(chain, type, 5003, value);
}

int CKrAPIImpl::MakeLongResBuf(int type, int integer, hvt_resbufW** chain)
{
    if (!chain)
        return -1;
    hvt_valueW value = krZero();
    value.rlong = integer;
    return krMakeRecord(chain, type, 5010, value);
}

int CKrAPIImpl::MakeRealResBuf(int type, double real, hvt_resbufW** chain)
{
    if (!chain)
        return -1;
    hvt_valueW value = krZero();
    value.rreal = real;
    return krMakeRecord(chain, type, 5001, value);
}

int CKrAPIImpl::MakePointResBuf(int type, double x, double y, double z, hvt_resbufW** chain)
{
    if (!chain)
        return -1;
    hvt_valueW value = krZero();
    value.rpoint[0] = x;
    value.rpoint[1] = y;
    value.rpoint[2] = z;
    return krMakeRecord(chain, type, 5009, value);
}

int CKrAPIImpl::MakeNameResBuf(int type, const hvt_name name, hvt_resbufW** chain)
{
    if (!chain)
        return -1;
    hvt_valueW value = krZero();
    // A null name is stored as the pair 0, 0 and is not refused.
    if (name) {
        value.rlname[0] = name[0];
        value.rlname[1] = name[1];
    }
    return krMakeRecord(chain, type, 5006, value);
}

int CKrAPIImpl::MakeEmptyResBuf(int type, hvt_resbufW** chain)
{
    if (!chain)
        return -1;
    const int kind = KrAPIResultType(type);
    hvt_valueW value = krZero();
    // A string kind needs a text to point at, because the zeroed value would be a null pointer.
    if (KrAPIIsStringKind(kind))
        value.rstring = const_cast<wchar_t*>(L"");
    return krMakeRecord(chain, type, kind, value);
}
