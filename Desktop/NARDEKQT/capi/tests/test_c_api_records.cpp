// The C interface's result buffers as clients get them: the kinds of the
// type codes, the list and single-record builders, copies and release,
// with the interface's memory watched.
#include "KrAPIRecords.h"
#include "KrCApiTestSupport.h"
#include "KrHvtWrapper.h"
#include "OdResBuf.h"
#include <array>
#include <cstring>
#include <cwchar>
#include <doctest/doctest.h>
#include <string>

using namespace KrCApiTest;

// Each row pairs a type code with the kind it must resolve to. A row with two equal numbers is a
// code that comes back unchanged: 5001 and 5020, but also 85, 428, 1085 and -3.
TEST_CASE("the C interface's kinds of type codes")
{
    const struct
    {
        int type, kind;
    } rows[] = {
        {8, 5005},    {1071, 5010}, {1004, 5022}, {340, 5006},  {-3, -3},     {5001, 5001}, {85, 85},
        {1085, 1085}, {1010, 5009}, {2000, 5005}, {0, 5005},    {10, 5009},   {40, 5001},   {50, 5004},
        {70, 5003},   {90, 5010},   {310, 5022},  {330, 5006},  {420, 5010},  {428, 428},   {999, 5005},
        {1000, 5005}, {1040, 5001}, {-1, 5006},   {-4, 5005},   {-10, 5005},  {-6, -6},     {2001, 2001},
        {5020, 5020}, {5028, 5028},
    };
    CHvtWrapper api;
    for (const auto& row : rows) {
        CAPTURE(row.type);
        CHECK(api.GetResultType(row.type) == row.kind);
    }
}

TEST_CASE("the C interface's list builders: values by kind, group code 0, points at the elevation, unknown kinds")
{
    ApiDrawing drawing;
    // The elevation is 7 so that a z filled in by the builder cannot be taken for 0 or for a
    // coordinate given in the lists below.
    drawing.database->setHeaderVar(OdString("ELEVATION"), OdResBuf::newRb(40, 7.0).get());
    // The drawing has to be active before a list is built, because the builders take the missing z
    // of a two-coordinate point from the active drawing.
    ActiveDocument active(drawing.document);
    CHvtWrapper& api = drawing.api;

    SUBCASE("wide")
    {
        // The arguments are pairs of type and value, closed by a 0. A group code 0 can therefore
        // not be written as itself: 5020 stands in for it, and the record comes out with type 0.
        hvt_resbufW* list = api.BuildListW(5020, L"LINE", 8, L"0", 0);
        REQUIRE(list);
        CHECK(list->restype == 0);
        CHECK(std::wstring(list->resval.rstring) == L"LINE");
        REQUIRE(list->rbnext);
        CHECK(list->rbnext->restype == 8);
        CHECK(std::wstring(list->rbnext->resval.rstring) == L"0");
        CHECK(list->rbnext->rbnext == nullptr);
        // The list is released before the variable is used for the next one; nothing else holds
        // its head.
        api.ReleaseResBufChainW(list);

        const double xy[2] = {1, 2}, xyz[3] = {4, 5, 6};
        const std::int64_t name[2] = {0, 0x2A};
        const char bytes[3] = {'a', 0, 'b'};
        // Not every entry is one type and one value: 1004 takes a length and then the bytes, and
        // -3 takes no value, so the 0 after it already ends the list.
        list = api.BuildListW(5002, xy, 10, xyz, 70, 300000, 5010, 300000, 40, 2.5, -1, name, 1004, 3, bytes, -3, 0);
        REQUIRE(list);
        const hvt_resbufW* r = list;
        CHECK(r->restype == 5002);
        CHECK(r->resval.rpoint[0] == 1.0);
        CHECK(r->resval.rpoint[2] == 7.0); // the active drawing's elevation
        r = r->rbnext;
        CHECK(r->restype == 10);
        CHECK(r->resval.rpoint[2] == 6.0);
        r = r->rbnext;
        // Type 70 keeps 16 bits: 300000 - 4 * 65536 = 37856, which reads as -27680 when signed.
        // The same number under 5010 in the next record stays whole.
        CHECK(r->resval.rint == std::int16_t(300000));
        r = r->rbnext;
        CHECK(r->resval.rlong == 300000);
        r = r->rbnext;
        CHECK(r->resval.rreal == 2.5);
        r = r->rbnext;
        CHECK(r->resval.rlname[1] == 0x2A);
        r = r->rbnext;
        REQUIRE(r->resval.rbinary.clen == 3);
        // The bytes hold a zero in the middle, so they are compared by length; a text comparison
        // would stop after the first one.
        CHECK(std::memcmp(r->resval.rbinary.buf, bytes, 3) == 0);
        // The buffer holds one zero byte more than clen counts, here at index 3.
        CHECK(r->resval.rbinary.buf[3] == 0);
        r = r->rbnext;
        CHECK(r->restype == -3);
        CHECK(r->rbnext == nullptr);
        api.ReleaseResBufChainW(list);
    }
    SUBCASE("an unknown kind: ERRNO 22 and nothing, what was built let go")
    {
        MemoryWatch memory;
        // The text record comes first on purpose: it is already built when 85, a code without a
        // kind of its own, stops the list, and it must be freed although the caller gets no
        // pointer to it.
        CHECK(api.BuildListW(5005, L"kept?", 85, 1, 0) == nullptr);
        CHECK(drawing.Errno() == 22);
        CHECK(memory.Live() == 0);
        // A text that is missing, a binary length beyond 16 bits.
        CHECK(api.BuildListW(5005, static_cast<const wchar_t*>(nullptr), 0) == nullptr);
        CHECK(api.BuildListW(1004, 40000, "", 0) == nullptr);
        CHECK(memory.Live() == 0);
    }
    SUBCASE("narrow: its own twin of the builder, ERRNO cleared first")
    {
        // Leaves 106 behind as ERRNO, so that the 0 after the next call shows a reset and not
        // merely an untouched start.
        REQUIRE(drawing.RefuseASearch() == 106);
        // The array is a temporary that ends with this statement, so the point checked below must
        // be the record's own copy.
        hvt_resbufA* list = api.BuildListA(5020, "CIRCLE", 5002, std::array<double, 2>{3, 4}.data(), 0);
        CHECK(drawing.Errno() == 0);
        REQUIRE(list);
        CHECK(int(list->restype) == 0);
        CHECK(std::string(list->resval.rstring) == "CIRCLE");
        REQUIRE(static_cast<hvt_resbufA*>(list->rbnext) != nullptr);
        double point[3];
        // The value is copied out bytewise, which asks nothing of the alignment of the record's
        // value.
        std::memcpy(point, &list->rbnext->resval, sizeof point);
        CHECK(point[2] == 7.0);
        api.ReleaseResBufChainA(list);
    }
}

TEST_CASE("the C interface's single-record builders and text pieces")
{
    CHvtWrapper api;
    MemoryWatch memory;
    // The chain starts as an address that is neither null nor usable, so a builder that forgets to
    // write its result is noticed. It must not be followed or released before a builder has set
    // it.
    hvt_resbufW* chain = reinterpret_cast<hvt_resbufW*>(1);

    // Text in pieces of at most 250 characters: 3 for all but the last, 1
    // for the last.
    const struct
    {
        int length;
        std::vector<std::pair<int, int>> pieces; // (type, length)
    } rows[] = {
        {600, {{3, 250}, {3, 250}, {1, 100}}},
        {250, {{1, 250}}},
        {0, {{1, 0}}},
    };
    // 600 characters split into 250 + 250 + 100. Exactly 250 is a single last piece of type 1 with
    // no empty piece after it, and an empty text still gives one record.
    for (const auto& row : rows) {
        CAPTURE(row.length);
        const std::wstring text(std::size_t(row.length), L'x');
        REQUIRE(api.MakeTextResBufs(0, text.c_str(), &chain) == 0);
        std::vector<std::pair<int, int>> seen;
        for (const hvt_resbufW* r = chain; r; r = r->rbnext)
            seen.emplace_back(r->restype, int(std::wcslen(r->resval.rstring)));
        CHECK(seen == row.pieces);
        api.ReleaseResBufChainW(chain);
    }
    // With 1 as first argument the type is 5005 instead of the group codes 1 and 3. A null text
    // counts as empty here, while BuildListW refuses one.
    REQUIRE(api.MakeTextResBufs(1, nullptr, &chain) == 0);
    CHECK(chain->restype == 5005);
    CHECK(std::wstring(chain->resval.rstring).empty());
    api.ReleaseResBufChainW(chain);

    REQUIRE(api.MakeShortResBuf(70, 70000, &chain) == 0);
    CHECK(chain->restype == 70);
    // 70000 - 65536 = 4464 is what remains in 16 bits; the call succeeds all the same.
    CHECK(chain->resval.rint == std::int16_t(70000));
    api.ReleaseResBufChainW(chain);
    REQUIRE(api.MakeEmptyResBuf(1, &chain) == 0);
    // The empty record of a text type holds a real, empty string. NewResBufW differs: it leaves
    // the pointer null for the client to fill.
    CHECK(std::wstring(chain->resval.rstring).empty());
    api.ReleaseResBufChainW(chain);
    REQUIRE(api.MakeBinaryResBuf(310, nullptr, 0, &chain) == 0);
    // No bytes at all become one zero byte, so the record still has a buffer and a length of 1.
    CHECK(chain->resval.rbinary.clen == 1);
    CHECK(chain->resval.rbinary.buf[0] == 0);
    api.ReleaseResBufChainW(chain);
    // A binary length outside 16 bits is refused, not wrapped.
    for (int length : {-1, 32768, 40000}) {
        CAPTURE(length);
        CHECK(api.MakeBinaryResBuf(310, "abc", length, &chain) == -5001);
        // After the release above the variable still holds the old address, so null here means the
        // refusing call itself reset it.
        CHECK(chain == nullptr);
    }
    CHECK(memory.Live() == 0);
}

TEST_CASE("a record only holds what its type holds: a number for a text type, or a text for a number type, is refused")
{
    CHvtWrapper api;
    MemoryWatch memory;
    hvt_valueW value;
    std::memset(&value, 0, sizeof value);
    // The value defaults to a double; the loop replaces it for texts, for 5003 and for binaries.
    // The row of kind 5010 keeps the double, as it has to be refused before its value matters.
    value.rreal = 1.5;
    const struct
    {
        int type, kind;
        bool taken;
    } rows[] = {
        {5005, 5001, false}, // a double in a text record would be freed as a pointer
        {1, 5003, false},    // so would the number 42
        {310, 5010, false},  // a number in a binary record
        {70, 5005, false},   // a text in a number record would never be freed
        {1004, 5005, false}, // nor one in a binary record
        {40, 5001, true},    {10, 5001, true}, // a number of another number kind stays
        {1, 5005, true},     {5005, 5005, true}, {310, 5022, true},
    };
    for (const auto& row : rows) {
        CAPTURE(row.type);
        CAPTURE(row.kind);
        hvt_valueW given = value;
        // The literals are not the interface's memory. An accepted record has to hold a copy,
        // since KrAPIReleaseW below frees what the record points to.
        if (KrAPIIsStringKind(row.kind))
            given.rstring = const_cast<wchar_t*>(L"text");
        else if (row.kind == 5003)
            given.rint = 42;
        else if (row.kind == 5022) {
            given.rbinary.clen = 2;
            given.rbinary.buf = const_cast<char*>("ab");
        }
        hvt_resbufW* chain = nullptr;
        CHECK((KrAPIAppendW(&chain, row.type, row.kind, given) == 0) == row.taken);
        // A refused value leaves the chain null, and the release that follows is then called with
        // null.
        CHECK((chain != nullptr) == row.taken);
        KrAPIReleaseW(chain);
    }
    // The single-record builders are refused alike, and leave no chain.
    hvt_resbufW* chain = reinterpret_cast<hvt_resbufW*>(1);
    // A value that does not fit its type answers -1, unlike a bad binary length, which answers
    // -5001.
    CHECK(api.MakeRealResBuf(5005, 1.5, &chain) == -1);
    CHECK(chain == nullptr);
    CHECK(api.MakeShortResBuf(1, 42, &chain) == -1);
    CHECK(chain == nullptr);
    // A record made empty, then filled by the client by its type, is freed
    // by its type.
    hvt_resbufW* record = api.NewResBufW(1);
    REQUIRE(record);
    CHECK(record->resval.rstring == nullptr);
    // The text comes from the interface's own allocator because the release below frees it
    // together with the record; the live count at the end confirms both are gone.
    record->resval.rstring = api.AllocStringW(3);
    api.ReleaseResBufChainW(record);
    CHECK(memory.Live() == 0);
}

TEST_CASE("the C interface's copies and release: pinned records stay, broken records are not copied")
{
    CHvtWrapper api;
    MemoryWatch memory;

    SUBCASE("a pinned record survives the release of its chain, its neighbours go")
    {
        hvt_resbufW* chain = api.BuildListW(1, L"a", 2, L"b", 3, L"c", 0);
        hvt_resbufW* pinned = chain->rbnext;
        // A nonzero rbpins holds a record back from release. The middle one is pinned so that a
        // neighbour on either side has to go.
        pinned->rbpins = 1;
        CHECK(api.ReleaseResBufChainW(chain) == 5100);
        // The pinned record is cut from the one after it, which is gone.
        CHECK(pinned->rbnext == nullptr);
        CHECK(std::wstring(pinned->resval.rstring) == L"b");
        // The header outlives the first record because the pinned one still belongs to the chain.
        // Once the pin is cleared, releasing that record takes all three blocks away.
        CHECK(memory.Live() == 3); // the record, its text and the chain's header
        pinned->rbpins = 0;
        api.ReleaseResBufChainW(pinned);
        CHECK(memory.Live() == 0);
    }
    SUBCASE("copies: deep, one header; null chains and negative lengths refused")
    {
        hvt_resbufW* copy = reinterpret_cast<hvt_resbufW*>(1);
        CHECK(api.CopyResBufChainW(nullptr, &copy) == -5001);
        CHECK(copy == nullptr);

        const char bytes[2] = {1, 2};
        const std::int64_t set[2] = {7, 0};
        hvt_resbufW* chain = api.BuildListW(1, L"text", 1004, 2, bytes, 5007, set, 0);
        REQUIRE(api.CopyResBufChainW(chain, &copy) == 5100);
        REQUIRE(copy);
        // The pointers must differ: with a shared text the two releases would free the same block
        // twice.
        CHECK(copy->resval.rstring != chain->resval.rstring);
        CHECK(std::wstring(copy->resval.rstring) == L"text");
        CHECK(copy->rbnext->resval.rbinary.buf != chain->rbnext->resval.rbinary.buf);
        CHECK(copy->rbnext->rbnext->resval.rlname[0] == 7);
        // All records of a copy refer to one common header, as those of a built list do.
        CHECK(copy->rbchain == copy->rbnext->rbchain);
        // The copy goes first while the original is still used below, which works because neither
        // owns anything of the other.
        api.ReleaseResBufChainW(copy);

        // A client's record whose length went negative is never copied.
        chain->rbnext->resval.rbinary.clen = -3;
        CHECK(api.CopyResBufChainW(chain, &copy) == -5001);
        CHECK(copy == nullptr);
        // The true length is put back before the chain is released, so the release sees the record
        // as it was built.
        chain->rbnext->resval.rbinary.clen = 2;
        api.ReleaseResBufChainW(chain);
        CHECK(memory.Live() == 0);
    }
    SUBCASE("running out of memory inside a builder: nothing left behind, the next builder works")
    {
        // Three text records need seven blocks: a header, and a record and a text for each.
        // Letting four through makes the build fail in the middle, with blocks to give back.
        memory.FailAfter(4);
        CHECK(api.BuildListW(1, L"a", 2, L"b", 3, L"c", 0) == nullptr);
        CHECK(memory.Live() == 0);
        memory.FailAfter(-1);
        // No failure sticks: the next call builds as usual.
        hvt_resbufW* chain = nullptr;
        CHECK(api.MakeStringResBuf(1, L"again", &chain) == 0);
        REQUIRE(chain);
        api.ReleaseResBufChainW(chain);
        // With 0 the very next allocation fails, and -1 lifts the limit again. Each part that sets
        // a limit has to lift it before the next build is expected to work.
        memory.FailAfter(0);
        CHECK(api.MakeRealResBuf(40, 1.0, &chain) == -1);
        CHECK(chain == nullptr);
        CHECK(api.NewResBufW(1) == nullptr);
        memory.FailAfter(-1);
        CHECK(api.MakeRealResBuf(40, 1.0, &chain) == 0);
        api.ReleaseResBufChainW(chain);
        CHECK(memory.Live() == 0);
    }
}

TEST_CASE("the C interface's narrow and wide records convert into each other through the locale's codec")
{
    CHvtWrapper api;
    // The locale has to be in force before the conversions, since the narrow texts below are UTF-8
    // bytes.
    Utf8Locale utf8;
    MemoryWatch memory;
    const char bytes[3] = {'\x01', '\0', '\x02'};
    const std::int64_t name[2] = {0, 0x51};
    const double point[3] = {1, 2, 3};
    hvt_resbufA* narrow = api.BuildListA(1, "gr\xC3\xBC\xC3\x9F", 10, point, 310, 3, bytes, -1, name, 70, 12, 0);
    REQUIRE(narrow);

    hvt_resbufW* wide = api.ConvertChainToW(narrow, 0);
    REQUIRE(wide);
    // Six bytes become four characters: C3 BC is U+00FC and C3 9F is U+00DF.
    CHECK(std::wstring(wide->resval.rstring) == L"gr\u00fc\u00df");
    CHECK(wide->rbnext->resval.rpoint[1] == 2.0);
    const hvt_resbufW* binary = wide->rbnext->rbnext;
    REQUIRE(binary->resval.rbinary.clen == 3);
    CHECK(std::memcmp(binary->resval.rbinary.buf, bytes, 3) == 0);
    CHECK(binary->rbnext->resval.rlname[1] == 0x51);
    CHECK(binary->rbnext->rbnext->resval.rint == 12);
    // The converted chain gets one header for all its records.
    CHECK(wide->rbchain == binary->rbchain);

    // The record form converts one record, not what follows it.
    hvt_resbufW* one = api.ConvertToW(narrow, 0);
    REQUIRE(one);
    CHECK(one->rbnext == nullptr);

    hvt_resbufA* back = api.ConvertChainToA(wide, 0);
    REQUIRE(back);
    CHECK(std::string(back->resval.rstring) == "gr\xC3\xBC\xC3\x9F");
    CHECK(int(back->rbnext->rbnext->resval.rbinary.clen) == 3);
    std::int64_t words[2];
    std::memcpy(words, &back->rbnext->rbnext->rbnext->resval, sizeof words);
    CHECK(words[1] == 0x51);

    // A null text stays null; a negative binary length is not converted.
    char* const text = narrow->resval.rstring;
    narrow->resval.rstring = nullptr;
    hvt_resbufW* noText = api.ConvertToW(narrow, 0);
    narrow->resval.rstring = text;
    REQUIRE(noText);
    CHECK(noText->resval.rstring == nullptr);
    const hvt_resbufA* broken = narrow->rbnext->rbnext;
    const_cast<hvt_resbufA*>(broken)->resval.rbinary.clen = -1;
    // One bad record, the third, makes the whole conversion answer null; the two good ones before
    // it must not stay behind in memory.
    CHECK(api.ConvertChainToW(narrow, 0) == nullptr);
    const_cast<hvt_resbufA*>(broken)->resval.rbinary.clen = 3;

    // Each conversion result owns its memory and is released by itself, with the release function
    // of its own width.
    for (hvt_resbufW* chain : {wide, one, noText})
        api.ReleaseResBufChainW(chain);
    api.ReleaseResBufChainA(back);
    api.ReleaseResBufChainA(narrow);
    CHECK(memory.Live() == 0);
}
