// The record data of views, viewports and dimension styles: their groups
// in the order of their tables' layouts, the values the kit keeps as
// groups, and the drawing's values for what a style does not set; a UCS
// made current.
#include "KrCApiTestSupport.h"
#include "KrAPIRecords.h"
#include "OdDbDatabase.h"
#include "OdDbSymbolTables.h"
#include "OdResBuf.h"
#include "OdTestUndoMemory.h"
#include <doctest/doctest.h>
#include <vector>

using namespace KrCApiTest;

namespace krRecordLayoutCases {

// Owns the list it is given and releases it at the end of the scope, also when a REQUIRE leaves
// the test case by an exception. Don't copy one: each copy would release the same head.
struct Chain
{
    explicit Chain(hvt_resbufW* c) : head(c) {}
    ~Chain() { KrAPIReleaseW(head); }
    // Gives the first group with the code, so of a repeated code the later ones are not seen here.
    // A missing code gives null, which callers must check before they read the value.
    const hvt_resbufW* find(int code) const
    {
        for (const hvt_resbufW* r = head; r; r = r->rbnext)
            if (r->restype == code)
                return r;
        return nullptr;
    }
    // Keeps the list's order and its duplicates, so comparing the result with a vector finds a
    // missing, an extra and a misplaced group alike.
    std::vector<int> codes() const
    {
        std::vector<int> out;
        for (const hvt_resbufW* r = head; r; r = r->rbnext)
            out.push_back(r->restype);
        return out;
    }
    // A missing group ends the test case here instead of reading through null.
    OdGePoint3d point(int code) const
    {
        const hvt_resbufW* r = find(code);
        REQUIRE(r);
        return OdGePoint3d(r->resval.rpoint[0], r->resval.rpoint[1], r->resval.rpoint[2]);
    }
    hvt_resbufW* head;
};

} // namespace krRecordLayoutCases

TEST_CASE("views, viewports and dimension styles come in their tables' layouts")
{
    using namespace krRecordLayoutCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    {
        OdSmartPtr<OdDbViewTableRecord> view = OdRxObjectImpl<OdDbViewTableRecord>::createObject();
        view->setName(OdString("FRONT"));
        view->setHeight(4.0);
        view->setWidth(6.0);
        view->setCenterPoint(OdGePoint2d(1, 2));
        // The table is opened for write inside this block, so that it is let go before the search
        // below reads it.
        OdDbObjectPtr table = db->getViewTableId().openObject(OdDb::kForWrite);
        static_cast<OdDbSymbolTable*>(table.get())->add(view.get());
    }
    {
        // The record was added as FRONT and is looked up as front: the search must not depend on
        // case.
        Chain view(drawing.api.TblSearch(L"VIEW", L"front", 0));
        REQUIRE(view.head);
        CHECK(view.codes() ==
              std::vector<int>{0, 2, 70, 40, 10, 41, 11, 12, 42, 43, 44, 50, 71, 72, 110, 111, 112, 79, 146});
        CHECK(view.find(40)->resval.rreal == 4.0);
        // The centre was set as the 2D point (1, 2) and comes back with a z of 0.
        CHECK(view.point(10) == OdGePoint3d(1, 2, 0));
        CHECK(view.find(41)->resval.rreal == 6.0);
        CHECK(view.find(42)->resval.rreal == 50.0); // the lens of a new view
        CHECK(view.find(72)->resval.rint == 0);
        CHECK(view.point(111) == OdGePoint3d(1, 0, 0)); // no UCS: the world's axes
        CHECK(view.point(112) == OdGePoint3d(0, 1, 0));
    }
    {
        Chain viewport(drawing.api.TblSearch(L"VPORT", L"*ACTIVE", 0));
        REQUIRE(viewport.head);
        CHECK(viewport.codes() == std::vector<int>{0,  2,  70, 10, 11, 12, 13, 14, 15, 16, 17,  40,  41,  42,  43, 44,
                                                   50, 51, 71, 72, 73, 74, 75, 76, 77, 78, 65, 110, 111, 112, 79, 146});
        // The expected numbers are read from the drawing's own record, so the checks hold for
        // whatever size the new drawing's viewport has.
        OdDbObjectPtr object;
        {
            OdDbObjectPtr table = db->getViewportTableId().openObject();
            REQUIRE(static_cast<OdDbSymbolTable*>(table.get())->getAt(OdString("*Active")).openObject(object) == eOk);
        }
        const auto* record = dynamic_cast<const OdDbViewportTableRecord*>(object.get());
        REQUIRE(record);
        CHECK(viewport.find(40)->resval.rreal == doctest::Approx(record->height()));
        // The record gives a height and a ratio but the group holds the width: a height of 10 with
        // a ratio of 1.5 must give 15.
        CHECK(viewport.find(41)->resval.rreal == doctest::Approx(record->height() * record->aspectRatio()));
        CHECK(viewport.point(16) == OdGePoint3d(0, 0, 1));
        CHECK(viewport.find(72)->resval.rint == int(record->circleSides()));
    }
    {
        Chain style(drawing.api.TblSearch(L"DIMSTYLE", L"Standard", 0));
        REQUIRE(style.head);
        const std::vector<int> codes = style.codes();
        // The order is the table's, not the numeric one: 340 stands between 274 and 275, and 70
        // comes before 3.
        const std::vector<int> expected{0,   2,   70,  3,   4,   5,   6,   7,   40,  41,  42,  43,  44,  45,  46,
                                        47,  48,  140, 141, 142, 143, 144, 145, 146, 147, 71,  72,  73,  74,  75,
                                        76,  77,  78,  170, 171, 172, 173, 174, 175, 176, 177, 178, 270, 271, 272,
                                        273, 274, 340, 275, 280, 281, 282, 283, 284, 285, 286, 287, 288};
        CHECK(codes == expected);
        // The imperial drawing's arrow size, text height and fit.
        CHECK(style.find(41)->resval.rreal == doctest::Approx(0.18));
        CHECK(style.find(140)->resval.rreal == doctest::Approx(0.18));
        CHECK(style.find(287)->resval.rint == 3);
        // The text style comes as an entity name, so a second call must turn it into a record
        // before its name in group 2 can be compared.
        const hvt_resbufW* textStyle = style.find(340);
        REQUIRE(textStyle);
        Chain named(drawing.api.EntGet(textStyle->resval.rlname, 0));
        REQUIRE(named.head);
        const hvt_resbufW* name = named.find(2);
        REQUIRE(name);
        CHECK(QString::fromWCharArray(name->resval.rstring).compare(QLatin1String("Standard"), Qt::CaseInsensitive) == 0);
    }
}

TEST_CASE("a UCS made current gives model space its origin, axes and name; one undo puts the previous one back")
{
    using namespace krRecordLayoutCases;
    ApiDrawing drawing;
    OdDbDatabase* db = drawing.database.get();
    // Builds a UCS record as a list of groups 0, 2, 10, 11 and 12. Only the name and the origin's
    // x differ between calls, which is enough to tell the two records apart.
    const auto makeUcs = [&](const wchar_t* name, double x) {
        hvt_resbufW* list = nullptr;
        hvt_valueW v{};
        v.rstring = const_cast<wchar_t*>(L"UCS");
        REQUIRE(KrAPIAppendW(&list, 0, 5005, v) == 0);
        v.rstring = const_cast<wchar_t*>(name);
        REQUIRE(KrAPIAppendW(&list, 2, 5005, v) == 0);
        // Origin, X axis and Y axis. The axes are the world's turned by 90 degrees about Z, so an
        // X axis left at the world's (1, 0, 0) would show up as a y of 0 instead of 1.
        const double points[3][3] = {{x, 2, 3}, {0, 1, 0}, {-1, 0, 0}};
        for (int i = 0; i < 3; ++i) {
            v = {};
            for (int k = 0; k < 3; ++k)
                v.rpoint[k] = points[i][k];
            REQUIRE(KrAPIAppendW(&list, 10 + i, 5009, v) == 0);
        }
        // The list still belongs to the test after this call, hence the release below.
        CHECK(drawing.api.TblMake(list) == 5100);
        KrAPIReleaseW(list);
    };
    makeUcs(L"U1", 1);
    makeUcs(L"U2", 7);
    // Folds name, origin and X axis into one text, so that one comparison covers all three: U1
    // must read "U1 1 1" and U2 "U2 7 1".
    const auto current = [&] {
        return QStringLiteral("%1 %2 %3")
            .arg(QString(db->findHeaderVar(OdString("UCSNAME"))->getString()))
            .arg(db->findHeaderVar(OdString("UCSORG"))->getPoint3d().x)
            .arg(db->findHeaderVar(OdString("UCSXDIR"))->getPoint3d().y);
    };
    // Both the table's and the record's name are given in lower case on purpose.
    REQUIRE(drawing.api.TblSetCurrent(L"ucs", L"u1") == 5100);
    CHECK(current() == QStringLiteral("U1 1 1"));
    CHECK(db->findHeaderVar(OdString("UCSYDIR"))->getPoint3d() == OdGePoint3d(-1, 0, 0));

    // The controller is set after U1 was made current, so the undo below has the change to U2 to
    // take back and must stop at U1.
    OdSmartPtr<OdTestUndoMemory> controller = OdRxObjectImpl<OdTestUndoMemory>::createObject();
    db->setUndoController(controller.get());
    drawing.api.ResetUndoRecordFlag();
    REQUIRE(drawing.api.TblSetCurrent(L"UCS", L"U2") == 5100);
    CHECK(current() == QStringLiteral("U2 7 1"));
    db->startUndoRecord();
    REQUIRE(db->undo());
    CHECK(current() == QStringLiteral("U1 1 1"));
    db->setUndoController(nullptr);
    // A name without a record must be refused with an error code.
    CHECK(drawing.api.TblSetCurrent(L"UCS", L"NOUCS") == -5001);
}
