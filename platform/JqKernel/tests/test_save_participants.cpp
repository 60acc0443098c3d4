// What a save asks of the kernel: the items told before and after it, the
// annotation flag made valid, and the name of the user who saves.
#include "KrLayErpHandler.h"
#include "KrObjectAnnotationContext.h"
#include "KrUtils.h"
#include "OdaKit.h"
#include <QStringList>
#include <doctest/doctest.h>
#include <stdexcept>
#include <unistd.h>

TEST_CASE("save items are told in order, one that throws does not stop the others, and they go with the drawing")
{
    // Declared before the databases it creates, so that it is destroyed after them.
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase(false);
    OdDbDatabasePtr other = services.createDatabase(false);
    QStringList steps;
    // Makes a callback that notes its text when it is called, so the list shows which steps ran
    // and in what order. Only the pointer to the text is captured, which is enough for literals.
    const auto step = [&steps](const char* text) {
        return [&steps, text](OdDbDatabase*) { steps << QLatin1String(text); };
    };

    CHECK(CKrLayErpHandler::GetFirstItemName(db.get()).isEmpty());
    CKrLayErpHandler::RegisterItem(db.get(), CKrString("first"), step("begin first"), step("end first"));
    CKrLayErpHandler::RegisterItem(
        db.get(), CKrString("second"), [](OdDbDatabase*) { throw std::runtime_error("broken"); }, step("end second"));
    // An item without a name is not taken: "never" does not turn up in the list below.
    CKrLayErpHandler::RegisterItem(db.get(), CKrString(), step("never"), step("never"));
    CHECK(CKrLayErpHandler::GetFirstItemName(db.get()) == CKrString("first"));
    CHECK(CKrLayErpHandler::GetFirstItemName(other.get()).isEmpty());

    CKrLayErpHandler::onBeginSave(db.get());
    CKrLayErpHandler::onEndSave(db.get());
    // The end steps run in reverse order of registration. The second item's begin step threw and
    // left no entry, yet its end step still runs.
    CHECK(steps == QStringList({"begin first", "end second", "end first"}));

    // Registering a name again replaces its steps.
    steps.clear();
    // A step may be null. The second item throws again at the next save, and that again does not
    // reach the caller.
    CKrLayErpHandler::RegisterItem(db.get(), CKrString("first"), step("begin again"), nullptr);
    CKrLayErpHandler::onBeginSave(db.get());
    CHECK(steps == QStringList({"begin again"}));

    CHECK(CKrLayErpHandler::UnregisterItem(db.get(), CKrString("first")));
    CHECK_FALSE(CKrLayErpHandler::UnregisterItem(db.get(), CKrString("first")));
    CHECK(CKrLayErpHandler::GetFirstItemName(db.get()) == CKrString("second"));

    // A drawing that goes takes its items along: a new drawing at the same
    // address starts with none.
    const OdDbDatabase* address = db.get();
    // Drops the last reference, so the drawing is destroyed. From here on its address is only a
    // key to look up and is not dereferenced here.
    db = nullptr;
    OdDbDatabasePtr next = services.createDatabase(false);
    // Whether the new drawing gets the old address is up to the allocator, so this check applies
    // only when it does.
    if (next.get() == address)
        CHECK(CKrLayErpHandler::GetFirstItemName(next.get()).isEmpty());
    CHECK(CKrLayErpHandler::GetFirstItemName(address).isEmpty());
}

TEST_CASE("ANNOTATIVEDWG is made 0 or 1 before a save; valid or missing values are left alone")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db = services.createDatabase(false);
    const OdString name("ANNOTATIVEDWG");
    CHECK_FALSE(CKrObjectAnnotationContext::ValidateAndFixANNOTATIVEDWG(nullptr));
    // A new drawing may or may not have the variable. Its presence is noted first, to show that
    // the call does not add it.
    const bool had = db->hasHeaderVar(name);
    CHECK_FALSE(CKrObjectAnnotationContext::ValidateAndFixANNOTATIVEDWG(db.get()));
    CHECK(db->hasHeaderVar(name) == had);

    struct Case
    {
        OdResBufPtr value;
        bool fixed;
        OdInt16 after;
    };
    // The result tells whether the value was changed. Anything but 0 and 1 becomes 0 and is not
    // moved to the nearest valid number: 7 gives 0, not 1. A text is replaced by a number too.
    const Case cases[] = {
        {OdResBuf::newRb(70, OdInt16(1)), false, 1},
        {OdResBuf::newRb(70, OdInt16(0)), false, 0},
        {OdResBuf::newRb(70, OdInt16(7)), true, 0},
        {OdResBuf::newRb(70, OdInt16(-1)), true, 0},
        {OdResBuf::newRb(1, "yes"), true, 0},
    };
    for (const Case& c : cases) {
        db->initHeaderVar(name, c.value.get());
        CHECK(CKrObjectAnnotationContext::ValidateAndFixANNOTATIVEDWG(db.get()) == c.fixed);
        CHECK(db->headerVar(name)->getInt16() == c.after);
    }
}

TEST_CASE("the user name is the account's login name")
{
    const CKrString name = CKrUtilsBase::getUserName();
    CHECK_FALSE(name.isEmpty());
    // A slash would mean that a path, such as the home folder, came back instead of the name.
    CHECK_FALSE(name.contains(QLatin1Char('/')));
}
