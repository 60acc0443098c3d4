// The C interface's result-buffer lists.
#include "KrHvtResBuf.h"
#include <doctest/doctest.h>

// Builds one list with an item of four different kinds and walks it through rbnext, so both the
// order and the stored form of the items are checked. An empty list gives a null pointer, and a
// point with nowhere to go gives -5001.
TEST_CASE("C interface lists: elements in order, UTF-16 strings whatever wchar_t is, points by their coordinates")
{
    // A text beyond the basic plane takes two UTF-16 units.
    const CKrString text(QStringLiteral("Plan \U0001F4D0 \u00e9"));
    hvt_resbufW* list = KrHvtBuildList({KrHvtListItem::Short(4), KrHvtListItem::Point(OdGePoint3d(1, 2, 3)),
                                        KrHvtListItem::Text(text), KrHvtListItem::Real(2.5)});
    REQUIRE(list);
    CHECK(list->restype == 5003);
    CHECK(list->resval.rint == 4);
    const hvt_resbufW* point = list->rbnext;
    REQUIRE(point);
    CHECK(point->restype == 5009);
    CHECK(point->resval.rpoint[0] == 1.0);
    CHECK(point->resval.rpoint[2] == 3.0);
    const hvt_resbufW* string = point->rbnext;
    REQUIRE(string);
    // "Plan " fills units 0 to 4, so unit 5 holds the high half of the pair.
    CHECK(string->resval.rstring[5] == char16_t(0xD83D));
    // 5 units for "Plan ", 2 for the pair, 1 space and 1 accented letter.
    CHECK(std::u16string(string->resval.rstring).size() == 9);
    CHECK(QString(KrHvtText(string)) == QString(text));
    REQUIRE(string->rbnext);
    CHECK(string->rbnext->resval.rreal == 2.5);
    CHECK(string->rbnext->rbnext == nullptr);
    KrHvtFreeList(list);

    CHECK(KrHvtBuildList({}) == nullptr);
    CHECK(KrHvtGetPoint(OdGePoint3d(), nullptr) == -5001);
}
