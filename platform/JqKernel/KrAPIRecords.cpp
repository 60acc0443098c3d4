/*
 * Builds, copies and releases chains of result records, with one set of templates for the wide and
 * the narrow form. Records built into a chain share one header, whose count says how many still
 * point to it. KrAPIResultType turns a record's type code into the kind of its value, and that
 * kind decides how the value is read, copied and freed. The appends, the copy and the list builder
 * all come together in krAppendAfter, which links a record only when nothing can fail any more.
 * Memory is taken and given back through KrAPIAlloc and KrAPIFree.
 */
#include "KrAPIRecords.h"
#include "OdAlloc.h"
#include <QTextCodec>
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>
#include <type_traits>

namespace {
void* krApiKitAlloc(std::size_t size)
{
    return odrxAlloc(size);
}

KrAPIMemory& krApiMemory()
{
    // Made on the first call, so the pair is ready even for a caller that runs during static
    // initialization.
    static KrAPIMemory memory{&krApiKitAlloc, &odrxFree};
    return memory;
}

// The kind of each code 0 to 999 by the rows of its range; 0 stands for
// "the code itself".
int krApiRowKind(int code)
{
    struct Row
    {
        int last;
        int kind;
    };
    // Each row starts one past the row before it, so the rows must stay in ascending order: code
    // 62 passes 59 and stops at 79, which gives 5003.
    static const Row rows[] = {
        {9, 5005},   {19, 5009},  {49, 5001},  {59, 5004},  {79, 5003},  {89, 0},     {99, 5010},
        {109, 5005}, {139, 5009}, {159, 5001}, {179, 5003}, {209, 0},    {239, 5009}, {269, 0},
        {299, 5003}, {309, 5005}, {319, 5022}, {369, 5006}, {389, 5003}, {399, 5006}, {409, 5003},
        {419, 5005}, {427, 5010}, {429, 0},    {437, 5005}, {439, 0},    {447, 5010}, {449, 0},
        {459, 5010}, {469, 5001}, {479, 5005}, {899, 0},    {909, 5005}, {919, 5009}, {949, 5001},
        {959, 0},    {979, 5003}, {998, 0},    {999, 5005},
    };
    for (const Row& row : rows)
        if (code <= row.last)
            return row.kind;
    return 0;
}

// What the two record forms share, so that one body serves both.
template <class R>
struct KrRecordTraits;
template <>
struct KrRecordTraits<hvt_resbufW>
{
    using Value = hvt_valueW;
    using Char = wchar_t;
    static Char* CopyText(const Char* text) { return KrAPICopyString(text); }
};
template <>
struct KrRecordTraits<hvt_resbufA>
{
    using Value = hvt_valueA;
    using Char = char;
    static Char* CopyText(const Char* text) { return KrAPICopyString(text); }
};

// The header's count is left alone here: krAppendAfter raises it once the value is in place, so a
// record that fails before that can be freed without undoing anything.
template <class R>
R* krNewRecord(int type, hvt_chain* header)
{
    void* memory = KrAPIAlloc(sizeof(R));
    if (!memory)
        return nullptr;
    std::memset(memory, 0, sizeof(R));
    R* record = static_cast<R*>(memory);
    // The type is cut to 16 bits, and krFillValue and the release work from this stored value, not
    // from the caller's int.
    record->restype = std::int16_t(type);
    record->rbchain = header;
    return record;
}

hvt_chain* krNewHeader()
{
    void* memory = KrAPIAlloc(sizeof(hvt_chain));
    if (!memory)
        return nullptr;
    return static_cast<hvt_chain*>(std::memset(memory, 0, sizeof(hvt_chain)));
}

// Frees one record without mending the links of its neighbours, so the caller has to read rbnext
// first. With three records on a header, the third call takes the count from 1 to 0 and frees the
// header too.
template <class R>
void krReleaseOne(R* record)
{
    if (hvt_chain* header = record->rbchain)
        if (--header->count <= 0)
            KrAPIFree(header);
    // What is freed follows from the type at this moment. A text record whose restype was changed
    // to a number type would leave its text behind, and the reverse would hand a number to
    // KrAPIFree as a pointer.
    const int kind = KrAPIResultType(record->restype);
    if (KrAPIIsStringKind(kind))
        KrAPIFree(record->resval.rstring);
    else if (kind == 5022)
        KrAPIFree(record->resval.rbinary.buf);
    KrAPIFree(record);
}

// What a record of the kind owns and its release frees: a text, a binary
// buffer, or nothing.
enum class KrOwned
{
    Nothing,
    Text,
    Bytes,
};
KrOwned krOwnedBy(int kind)
{
    if (KrAPIIsStringKind(kind))
        return KrOwned::Text;
    return kind == 5022 ? KrOwned::Bytes : KrOwned::Nothing;
}

// Fills the value of a new record by its kind: 0, -1 when the memory runs
// out or the value is refused (nothing allocated then). A value whose kind
// owns other memory than the record's type (a number for a text type, a
// text for a number type) is refused: the record is read, copied and
// released by its type, so it may only hold what its type holds.
template <class R>
int krFillValue(R* record, int kind, const typename KrRecordTraits<R>::Value& value, bool nullTextAllowed)
{
    // Kind 5005 with type 40 is refused, for instance: type 40 means 5001, so the release would
    // take the text for a number and never free it.
    if (krOwnedBy(kind) != krOwnedBy(KrAPIResultType(record->restype)))
        return -1;
    if (KrAPIIsStringKind(kind)) {
        const auto* text = value.rstring;
        // The record is already zeroed, so an allowed null text needs no further work. The chain
        // copy allows it, while the list builder and the plain appends do not.
        if (!text)
            return nullTextAllowed ? 0 : -1;
        auto* copy = KrRecordTraits<R>::CopyText(text);
        if (!copy)
            return -1;
        record->resval.rstring = copy;
        return 0;
    }
    if (kind == 5022) {
        const std::int16_t length = value.rbinary.clen;
        const char* bytes = value.rbinary.buf;
        if (length < 0 || (length > 0 && !bytes))
            return -1;
        // The extra byte holds the closing 0, so three bytes take four, and a length of 0 still
        // gets a buffer of one byte.
        auto* buffer = static_cast<char*>(KrAPIAlloc(std::size_t(length) + 1));
        if (!buffer)
            return -1;
        if (length > 0)
            std::memcpy(buffer, bytes, std::size_t(length));
        buffer[length] = 0;
        record->resval.rbinary.clen = length;
        record->resval.rbinary.buf = buffer;
        return 0;
    }
    // Any other kind is copied as raw bytes, whichever member is in use; a pointer among them
    // would be shared, not duplicated.
    std::memcpy(static_cast<void*>(&record->resval), &value, sizeof value);
    return 0;
}

// Appends after `last` (null: a new chain with a header of its own). A
// zero record keeps the value all zeros, whatever its type's kind: a null
// text, an empty binary value without buffer, 0.
template <class R>
int krAppendAfter(R*& first, R*& last, int type, int kind, const typename KrRecordTraits<R>::Value& value,
                  bool nullTextAllowed = false, bool zero = false)
{
    hvt_chain* header = last ? last->rbchain : nullptr;
    // Remembers a header made by this call, so that a failure frees that one and never the header
    // of an existing chain.
    hvt_chain* made = nullptr;
    if (!header) {
        header = made = krNewHeader();
        if (!header)
            return -1;
    }
    R* record = krNewRecord<R>(type, header);
    // Everything that can fail happens before the first link or count is changed, which is why a
    // failed append leaves the chain as it was.
    if (!record || (!zero && krFillValue(record, kind, value, nullTextAllowed) != 0)) {
        // A plain free is enough, since krFillValue leaves nothing allocated when it fails; either
        // pointer may be null here.
        KrAPIFree(record);
        KrAPIFree(made);
        return -1;
    }
    ++header->count;
    if (!header->first)
        header->first = record;
    header->last = record;
    if (last)
        last->rbnext = record;
    else
        first = record;
    last = record;
    return 0;
}

template <class R>
int krAppendZero(R*& first, R*& last, int type)
{
    typename KrRecordTraits<R>::Value zero;
    std::memset(&zero, 0, sizeof zero);
    // The last argument makes krAppendAfter skip krFillValue, so neither the value nor the
    // ownership check plays a part.
    return krAppendAfter(first, last, type, KrAPIResultType(type), zero, true, true);
}

// Appends at the end of the chain; with `zero`, a record of zeros whatever
// the type's kind.
template <class R>
int krAppend(R** chain, int type, int kind, const typename KrRecordTraits<R>::Value& value, R** added,
             bool zero = false)
{
    if (!chain)
        return -1;
    // Each append walks the whole chain to find its end. The copy and the builder keep their own
    // last pointer and call krAppendAfter directly, which avoids the walk.
    R* last = *chain;
    while (last && last->rbnext)
        last = last->rbnext;
    // Works on a copy of the head pointer, so *chain is written only after success.
    R* first = *chain;
    if (krAppendAfter(first, last, type, kind, value, zero, zero) != 0)
        return -1;
    *chain = first;
    if (added)
        *added = last;
    return 0;
}

// Copies record by record into a new chain with one header, however many headers the source
// records point to.
template <class R>
int krCopyChain(const R* chain, R** copy)
{
    if (!copy)
        return -5001;
    *copy = nullptr;
    if (!chain)
        return -5001;
    R* first = nullptr;
    R* last = nullptr;
    for (const R* record = chain; record; record = record->rbnext) {
        const int kind = KrAPIResultType(record->restype);
        typename KrRecordTraits<R>::Value value;
        std::memcpy(&value, &record->resval, sizeof value);
        int appended = 0;
        // The length has to be tested before the value reaches krFillValue, which would also
        // refuse a negative one but could not tell it from a shortage of memory: here they are
        // -5001 and -5000.
        if (kind == 5022 && value.rbinary.clen < 0) {
            appended = -5001;
        } else if (kind == 5022 && value.rbinary.clen == 0) {
            // No bytes: no buffer.
            appended = krAppendZero(first, last, int(record->restype)) == 0 ? 0 : -5000;
        } else {
            // A null text is allowed because a zero record of a text type holds one, and such a
            // record must be copyable.
            appended = krAppendAfter(first, last, record->restype, kind, value, true) == 0 ? 0 : -5000;
        }
        // Gives back the records copied so far; *copy is still null from the start.
        if (appended != 0) {
            if constexpr (std::is_same_v<R, hvt_resbufW>)
                KrAPIReleaseW(first);
            else
                KrAPIReleaseA(first);
            return appended;
        }
    }
    *copy = first;
    return 5100;
}

template <class R>
R* krBuildListV(int type, va_list args, double elevation, bool* unknownKind)
{
    using Value = typename KrRecordTraits<R>::Value;
    using Char = typename KrRecordTraits<R>::Char;
    if (unknownKind)
        *unknownKind = false;
    R* first = nullptr;
    R* last = nullptr;
    const auto fail = [&first]() -> R* {
        if constexpr (std::is_same_v<R, hvt_resbufW>)
            KrAPIReleaseW(first);
        else
            KrAPIReleaseA(first);
        return nullptr;
    };
    // Type 0 ends the list, so a record of group code 0 can only be asked for through 5020.
    for (; type != 0; type = va_arg(args, int)) {
        int kind = KrAPIResultType(type);
        if (kind == 5000)
            break;
        Value value;
        std::memset(&value, 0, sizeof value);
        int recordType = type;
        switch (kind) {
        // The argument has to be a real double: passing 1 instead of 1.0 is undefined behaviour,
        // as the compiler converts nothing in a variable argument list.
        case 5001:
        case 5004: value.rreal = va_arg(args, double); break;
        // A short arrives as an int by the language's promotion rules and is cut back here, so
        // 70000 is kept as 4464.
        case 5003: value.rint = std::int16_t(va_arg(args, int)); break;
        case 5010: value.rlong = va_arg(args, int); break;
        case 5002:
        case 5008:
        case 5009: {
            const double* point = va_arg(args, const double*);
            if (!point)
                return fail();
            // A 5002 point has only its first two numbers read: {1, 2} with an elevation of 5
            // becomes {1, 2, 5}. The other point kinds need all three.
            double xyz[3] = {point[0], point[1], kind == 5002 ? elevation : point[2]};
            std::memcpy(&value, xyz, sizeof xyz);
            break;
        }
        case 5006:
        case 5007:
        case -1:
        case -2:
            // A null name is not an error, unlike a null point: the value stays {0, 0} from the
            // memset above.
            if (const std::int64_t* name = va_arg(args, const std::int64_t*)) {
                const std::int64_t words[2] = {name[0], name[1]};
                std::memcpy(&value, words, sizeof words);
            }
            break;
        case 5020:
            // Type 0 has the kind 5005 as well, so the changed pair passes the ownership check in
            // krFillValue.
            recordType = 0;
            kind = 5005;
            value.rstring = const_cast<Char*>(va_arg(args, const Char*));
            break;
        case 5005:
        case -4:
        case -5: value.rstring = const_cast<Char*>(va_arg(args, const Char*)); break;
        case 5022: {
            const int length = va_arg(args, int);
            const char* bytes = va_arg(args, const char*);
            // Tested before the cast, because 40000 would turn into -25536 in 16 bits. Null bytes
            // with a length above 0 are refused later, in krFillValue.
            if (length < 0 || length > 32767)
                return fail();
            value.rbinary.clen = std::int16_t(length);
            value.rbinary.buf = const_cast<char*>(bytes);
            break;
        }
        case 5014:
        case 5016:
        case 5017:
        case 5018:
        case 5019:
        case 5021:
        // These kinds take no argument, so the next thing read from the list is already the next
        // type code.
        case -3: break;
        default:
            // Without a known kind the size of the next argument is unknown too, and nothing after
            // it could be read. Type 85 ends here: its row gives 0, so its kind is 85 itself.
            if (unknownKind)
                *unknownKind = true;
            return fail();
        }
        if (krAppendAfter(first, last, recordType, kind, value) != 0)
            return fail();
    }
    // Null here means an empty list, when the first code already ended it; a caller can't tell
    // that from a failure by the pointer alone.
    return first;
}

// One zeroed record of the type with a header of its own.
template <class R>
R* krNewChainRecord(int type)
{
    R* first = nullptr;
    R* last = nullptr;
    return krAppendZero(first, last, type) == 0 ? first : nullptr;
}

template <class R>
void krRelease(R* chain)
{
    while (chain) {
        // Read before the release, which frees the record that holds the link.
        R* next = chain->rbnext;
        krReleaseOne(chain);
        chain = next;
    }
}
} // namespace

KrAPIMemory KrAPISetMemory(const KrAPIMemory& memory)
{
    const KrAPIMemory previous = krApiMemory();
    // Change the pair only while no memory from the old one is in use: whatever is freed later
    // goes to the new free function.
    krApiMemory() = memory;
    return previous;
}

void* KrAPIAlloc(std::size_t size)
{
    // Turns a std::bad_alloc into null, so the callers have a single sign of shortage to test for.
    try {
        return krApiMemory().alloc(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void KrAPIFree(void* memory)
{
    if (memory)
        krApiMemory().free(memory);
}

// The order of the tests matters, as the special codes lie inside the ranges handled after them.
// Codes from 1010 to 1999 use the rows of the code less 1000: 1040 is read as 40 and gives 5001.
// Where the row has no kind, the full code is the answer, so 1085 stays 1085.
int KrAPIResultType(int type)
{
    if (type < 0) {
        if (type == -1 || type == -2)
            return 5006;
        if (type == -4 || type == -5 || type == -10)
            return 5005;
        return type;
    }
    // Codes such as 5005 are kinds already and stand for themselves.
    if (type > 2000)
        return type;
    if (type == 1004)
        return 5022;
    // By its row, 71, this code would come out as 5003 and keep only 16 bits, so it is picked out
    // first.
    if (type == 1071)
        return 5010;
    if (type >= 1000) {
        if (type <= 1009 || type == 2000)
            return 5005;
        const int kind = krApiRowKind(type - 1000);
        return kind ? kind : type;
    }
    const int kind = krApiRowKind(type);
    return kind ? kind : type;
}

hvt_resbufW* KrAPINewRecordW(int type)
{
    return krNewChainRecord<hvt_resbufW>(type);
}

hvt_resbufA* KrAPINewRecordA(int type)
{
    return krNewChainRecord<hvt_resbufA>(type);
}

int KrAPIAppendW(hvt_resbufW** chain, int type, int kind, const hvt_valueW& value, hvt_resbufW** added)
{
    return krAppend(chain, type, kind, value, added);
}

int KrAPIAppendA(hvt_resbufA** chain, int type, int kind, const hvt_valueA& value, hvt_resbufA** added)
{
    return krAppend(chain, type, kind, value, added);
}

namespace {
template <class R>
int krAppendZeroTo(R** chain, int type, R** added)
{
    typename KrRecordTraits<R>::Value zero;
    std::memset(&zero, 0, sizeof zero);
    return krAppend(chain, type, KrAPIResultType(type), zero, added, true);
}
} // namespace

int KrAPIAppendZeroW(hvt_resbufW** chain, int type, hvt_resbufW** added)
{
    return krAppendZeroTo(chain, type, added);
}

int KrAPIAppendZeroA(hvt_resbufA** chain, int type, hvt_resbufA** added)
{
    return krAppendZeroTo(chain, type, added);
}

void KrAPIReleaseW(hvt_resbufW* chain)
{
    // The pinned record directly before the current one, if there is one. For a pinned A, an
    // unpinned B and a pinned C, releasing B sets A's link to null, and C is no longer reached
    // from A. Two pinned neighbours keep the link between them.
    hvt_resbufW* pinned = nullptr;
    while (chain) {
        hvt_resbufW* next = chain->rbnext;
        if (chain->rbpins != 0) {
            pinned = chain;
        } else {
            if (pinned)
                pinned->rbnext = nullptr;
            pinned = nullptr;
            krReleaseOne(chain);
        }
        chain = next;
    }
}

void KrAPIReleaseA(hvt_resbufA* chain)
{
    krRelease(chain);
}

int KrAPICopyChainW(const hvt_resbufW* chain, hvt_resbufW** copy)
{
    return krCopyChain(chain, copy);
}

int KrAPICopyChainA(const hvt_resbufA* chain, hvt_resbufA** copy)
{
    return krCopyChain(chain, copy);
}

wchar_t* KrAPICopyString(const wchar_t* text)
{
    if (!text)
        return nullptr;
    // The count includes the closing 0: with a wchar_t of four bytes, a text of two characters
    // takes 12.
    const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    void* copy = KrAPIAlloc(bytes);
    return copy ? static_cast<wchar_t*>(std::memcpy(copy, text, bytes)) : nullptr;
}

char* KrAPICopyString(const char* text)
{
    if (!text)
        return nullptr;
    const std::size_t bytes = std::strlen(text) + 1;
    void* copy = KrAPIAlloc(bytes);
    return copy ? static_cast<char*>(std::memcpy(copy, text, bytes)) : nullptr;
}

wchar_t* KrAPINewStringW(const QString& text)
{
    // The copy stops at the first character 0, so a text with one inside is cut there. A null
    // QString gives an empty string, not a null pointer.
    const std::wstring wide = text.toStdWString();
    return KrAPICopyString(wide.c_str());
}

char* KrAPINewStringA(const QString& text)
{
    const QByteArray narrow = KrAPINarrow(text);
    return KrAPICopyString(narrow.constData());
}

QString KrAPIText(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

QString KrAPIText(const char* text)
{
    return text ? QTextCodec::codecForLocale()->toUnicode(text) : QString();
}

QByteArray KrAPINarrow(const QString& text)
{
    return QTextCodec::codecForLocale()->fromUnicode(text);
}

bool KrAPICopyToBuffer(const QString& text, wchar_t* buffer, int size)
{
    if (!buffer || size < 1)
        return false;
    const std::wstring wide = text.toStdWString();
    // One place is kept for the closing 0: five characters into a size of 4 leave three and answer
    // false, and a size of 1 leaves an empty text.
    const std::size_t length = std::min(wide.size(), std::size_t(size - 1));
    std::wmemcpy(buffer, wide.data(), length);
    buffer[length] = L'\0';
    return length == wide.size();
}

bool KrAPICopyToBuffer(const QString& text, char* buffer, int size)
{
    if (!buffer || size < 1)
        return false;
    QTextCodec* codec = QTextCodec::codecForLocale();
    QByteArray narrow = codec->fromUnicode(text);
    const bool fits = narrow.size() <= size - 1;
    if (!fits) {
        // The longest run of whole characters that fits.
        QByteArray kept;
        // Encodes one character at a time so that the cut never falls inside its bytes. A
        // surrogate pair is taken as one step, since neither half can be encoded alone. If
        // characters take 1, 2 and 2 bytes and the size is 4, the first two fill the 3 bytes and
        // the third is dropped.
        for (int i = 0; i < text.size();) {
            const int step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QByteArray next = codec->fromUnicode(text.mid(i, step));
            if (kept.size() + next.size() > size - 1)
                break;
            kept += next;
            i += step;
        }
        narrow = kept;
    }
    std::memcpy(buffer, narrow.constData(), std::size_t(narrow.size()));
    buffer[narrow.size()] = '\0';
    return fits;
}

hvt_resbufW* KrAPIBuildListWV(int type, va_list args, double elevation, bool* unknownKind)
{
    return krBuildListV<hvt_resbufW>(type, args, elevation, unknownKind);
}

hvt_resbufA* KrAPIBuildListAV(int type, va_list args, double elevation, bool* unknownKind)
{
    return krBuildListV<hvt_resbufA>(type, args, elevation, unknownKind);
}

hvt_resbufW* KrAPIBuildList(int type, ...)
{
    va_list args;
    va_start(args, type);
    hvt_resbufW* list = KrAPIBuildListWV(type, args, 0.0, nullptr);
    va_end(args);
    return list;
}

QString KrAPIRecordText(const hvt_resbufW* record)
{
    // The kind is tested first because in any other record the bytes of rstring belong to a
    // number, a name or a buffer, and must not be followed as a text pointer.
    if (!record || !KrAPIIsStringKind(KrAPIResultType(record->restype)))
        return QString();
    return KrAPIText(record->resval.rstring);
}
