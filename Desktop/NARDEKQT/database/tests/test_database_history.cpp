// The history of a drawing database: the twelve named stacks, look-up by
// exact name, replacing a stack, and a construction that fails half-way.
#include "KrDatabaseHistoryImpl.h"
#include "KrDatabaseImpl.h"
#include "KrInputHistoryFactory.h"
#include "KrTestSupport.h"
#include <doctest/doctest.h>
#include <memory>

namespace {
int g_stacksDeleted = 0;

struct CountedStack : CKrHistoryStackImpl
{
    ~CountedStack() override { ++g_stacksDeleted; }
};

// Makes counted stacks and fails on the first undo stack of in-place
// editing.
struct FailingFactory : CKrInputHistoryFactory
{
    CKrHistoryStack* CreateUCSHistory(CKrDatabase*) override { return new CountedStack; }
    CKrHistoryStack* CreateRefEditHistory(CKrDatabase*) override { return new CountedStack; }
    CKrHistoryStack* CreateRefEditHistoryForUndo() override { throw std::bad_alloc(); }
    CKrRecentlyErased* CreateRecentlyErased(CKrDatabase*) override { return nullptr; }
};

CKrHistoryStack* stackOf(CKrDatabaseImpl& db, const char* name)
{
    return db.GetDatabaseHistory()->GetHistory(CKrString(QLatin1String(name)));
}
} // namespace

TEST_CASE("a new database has exactly the twelve stacks, found by their exact names")
{
    CKrDatabaseImplPtr db = CKrDatabaseImpl::createObject();
    auto* history = static_cast<CKrDatabaseHistoryImpl*>(db->GetDatabaseHistory());
    const std::vector<CKrString> expected = {"AUTOSAVE",  "BEDIT",        "BEDITUNDO",          "CCS",
                                             "DWG_HIGHER_VERSION", "FINDFILEDATA", "LASTDIM", "MLEADERCMDSETTINGS",
                                             "REFEDIT",   "REFEDITUNDO",  "TRACK_UCS",          "VERTEXMARKER"};
    CHECK(history->GetNames() == expected);
    CHECK(stackOf(*db, "bedit") == nullptr);
    CHECK(stackOf(*db, "BEDIT") != nullptr);
    CHECK(stackOf(*db, "CCS") != stackOf(*db, "TRACK_UCS"));
    CHECK(stackOf(*db, "REFEDIT") != stackOf(*db, "BEDIT"));
    CHECK(CKrDatabaseHistoryImpl::Find(db.get()) == history);
    CHECK(CKrDatabaseHistoryImpl::Attach(db.get()) == history);

    // The stacks keep what is pushed, last in first out (a plain stack: the
    // coordinate-system and in-place edit stacks of the user-input library
    // hold elements of their own kinds).
    CKrHistoryStack* ccs = stackOf(*db, "LASTDIM");
    int first = 1, second = 2;
    ccs->Push(&first);
    ccs->Push(&second);
    CHECK(ccs->Top() == &second);
    ccs->Pop();
    CHECK(ccs->Top() == &first);
    ccs->Pop();
    ccs->Pop();
    CHECK(ccs->IsEmpty());
    CHECK(ccs->Top() == nullptr);

    const OdDbDatabase* gone = db.get();
    db = nullptr;
    CHECK(CKrDatabaseHistoryImpl::Find(gone) == nullptr);
}

TEST_CASE("a stack set under a taken name replaces the old one, which the history no longer deletes")
{
    g_stacksDeleted = 0;
    auto* replaced = new CountedStack;
    {
        CKrDatabaseHistoryImpl history(nullptr);
        // The stack the history made goes to whoever replaces it.
        std::unique_ptr<CKrHistoryStack> made(history.GetHistory(CKrString("CCS")));
        REQUIRE(made);
        history.SetHistory(CKrString("CCS"), replaced);
        history.SetHistory(CKrString("CCS"), new CountedStack);
        CHECK(history.GetHistory(CKrString("CCS")) != replaced);
    }
    CHECK(g_stacksDeleted == 1);
    delete replaced;
    CHECK(g_stacksDeleted == 2);
}

TEST_CASE("a history whose construction fails deletes the stacks it made" * kKrRunnerOnly)
{
    FailingFactory failing;
    SetKrInputHistoryFactory(&failing);
    g_stacksDeleted = 0;
    CHECK_THROWS_AS(CKrDatabaseHistoryImpl(nullptr), std::bad_alloc);
    // "CCS" and "REFEDIT" were made before "REFEDITUNDO" failed.
    CHECK(g_stacksDeleted == 2);
    // And so does the database that makes it.
    CHECK_THROWS_AS(CKrDatabaseImpl::createObject(), std::bad_alloc);
    SetKrInputHistoryFactory(nullptr);
    CHECK(CKrDatabaseImpl::createObject());
}
