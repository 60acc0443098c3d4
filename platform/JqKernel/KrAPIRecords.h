#pragma once
// The C interface's records as the program makes, copies and frees them:
// every record points to the header of the chain it was built in, and the
// memory of records, headers, strings and binary buffers comes from the
// kit's allocator, so that whatever the interface hands out goes back
// through its release operations. None of these functions throws: a
// shortage of memory is an answer (null or -1).
#include "KrAPI.h"
#include <QString>

struct hvt_chain
{
    // The number of records that point to the header.
    std::int64_t count;
    void* first;
    void* last;
};
static_assert(sizeof(hvt_chain) == 24, "chain header layout");

// The interface's memory: at least `size` bytes, null when the memory runs
// out (never throws); KrAPIFree takes null.
void* KrAPIAlloc(std::size_t size);
void KrAPIFree(void* memory);
// Where that memory comes from: the kit's allocator unless a test puts
// another pair in place (answers the previous pair). An allocation that
// answers null or throws counts as memory run out.
struct KrAPIMemory
{
    void* (*alloc)(std::size_t size);
    void (*free)(void* memory);
};
KrAPIMemory KrAPISetMemory(const KrAPIMemory& memory);

// The kind of value that a record of the type holds (see hvt_valueW).
int KrAPIResultType(int type);
inline bool KrAPIIsStringKind(int kind) { return kind == 5005 || kind == 5023; }

// A new zeroed record of the type with a header of its own (count 1), or
// null when the memory runs out.
hvt_resbufW* KrAPINewRecordW(int type);
hvt_resbufA* KrAPINewRecordA(int type);

// Appends one record to the chain whose first record is *chain (null starts
// a chain), sharing its header. The value is read by `kind` (a string is
// copied, null refused; a binary value copies clen bytes, 0 to 32767, into
// clen + 1 bytes ending in 0; a name, a point or any other kind copies the
// whole value); the record gets the type code `type`. 0, or -1 (the chain
// unchanged) when the memory runs out or the value is refused. A value
// whose kind owns other memory than the kind of `type` (a text, a binary
// buffer, nothing) is refused: a record only ever holds what its type
// holds, since it is read, copied and released by its type. With `added`,
// the new record.
int KrAPIAppendW(hvt_resbufW** chain, int type, int kind, const hvt_valueW& value, hvt_resbufW** added = nullptr);
int KrAPIAppendA(hvt_resbufA** chain, int type, int kind, const hvt_valueA& value, hvt_resbufA** added = nullptr);
// The same with a value of zeros, whatever the type's kind (a null text,
// an empty binary value without buffer).
int KrAPIAppendZeroW(hvt_resbufW** chain, int type, hvt_resbufW** added = nullptr);
int KrAPIAppendZeroA(hvt_resbufA** chain, int type, hvt_resbufA** added = nullptr);

// Releases every record of the chain (null is nothing) with its string or
// binary buffer; a header goes with the last record that points to it. The
// wide release leaves pinned records (rbpins not 0) alone and cuts a pinned
// record's link to an unpinned one that it releases.
void KrAPIReleaseW(hvt_resbufW* chain);
void KrAPIReleaseA(hvt_resbufA* chain);

// A deep copy of the chain in one header: strings and binary buffers
// duplicated (an empty binary value has no buffer), names and every other
// value copied. 5100; -5001 for a null chain or a record whose binary
// length is negative; -5000 when the memory runs out. *copy is null unless
// the result is 5100.
int KrAPICopyChainW(const hvt_resbufW* chain, hvt_resbufW** copy);
int KrAPICopyChainA(const hvt_resbufA* chain, hvt_resbufA** copy);

// Texts in the interface's memory (free them with KrAPIFree): a copy, null
// for null or when the memory runs out; the narrow forms in the locale's
// encoding.
wchar_t* KrAPICopyString(const wchar_t* text);
char* KrAPICopyString(const char* text);
wchar_t* KrAPINewStringW(const QString& text);
char* KrAPINewStringA(const QString& text);

// Texts of the interface as the program's: wide texts are UTF-32, narrow
// ones in the process locale's encoding; null is empty.
QString KrAPIText(const wchar_t* text);
QString KrAPIText(const char* text);
QByteArray KrAPINarrow(const QString& text);

// Writes the text into a caller's buffer of `size` characters, cut to
// size - 1 and ending in 0 (a narrow text is cut at a character boundary);
// nothing for a null buffer or a size below 1. Answers whether it fitted.
bool KrAPICopyToBuffer(const QString& text, wchar_t* buffer, int size);
bool KrAPICopyToBuffer(const QString& text, char* buffer, int size);

// The list builders: pairs of a type code and a value, ended by 0 or a code
// whose kind is 5000. The value is read by the code's kind: 5001 and 5004 a
// double; 5003 (kept as 16 bits) and 5010 an int; 5002, 5008 and 5009 a
// pointer to three doubles (a 5002 point gets `elevation` as its z); 5006,
// 5007, -1 and -2 a pointer to a name (null: {0, 0}); 5005, 5020 (made as
// group code 0), -4 and -5 a pointer to a text, copied; 5022 an int length
// (0 to 32767) and a pointer to that many bytes; 5014, 5016 to 5019, 5021
// and -3 nothing. Null, releasing what was built, when the memory runs out,
// a text is null or a length is refused; null with *unknownKind set for a
// kind that carries no known value.
hvt_resbufW* KrAPIBuildListWV(int type, va_list args, double elevation, bool* unknownKind);
hvt_resbufA* KrAPIBuildListAV(int type, va_list args, double elevation, bool* unknownKind);
// The wide builder for the program's own lists (elevation 0). Free the list
// with KrAPIReleaseW.
hvt_resbufW* KrAPIBuildList(int type, ...);
// The text of a string record (empty for any other record or none).
QString KrAPIRecordText(const hvt_resbufW* record);
