/*
 * Checks that an OdError shares ownership of the context object it carries. Copying or assigning
 * an error adds a reference, overwriting one gives a reference back, and the last release destroys
 * the object. numRefs() shows the shares in between, and a counter of live objects shows the
 * destruction.
 */
#include "OdTxErrorContext.h"
#include <doctest/doctest.h>

namespace {
// Counts the contexts alive.
int g_alive = 0;
struct Counted : OdRxObject
{
    Counted() { ++g_alive; }
    ~Counted() override { --g_alive; }
};
} // namespace

TEST_CASE("an error holds its context while any copy of it lives, and only then")
{
    g_alive = 0;
    {
        const OdRxObjectPtr context = OdRxObjectImpl<Counted>::createObject();
        OdError error(eTxError, OdString("with context"), context.get());
        CHECK(error.context().get() == context.get());
        OdError copy = error;
        OdError assigned(eInvalidInput);
        CHECK(assigned.context().isNull());
        assigned = copy;
        assigned = assigned; // self-assignment keeps it
        CHECK(assigned.code() == eTxError);
        CHECK(QString(assigned.description()) == "with context");
        CHECK(assigned.context().get() == context.get());
        CHECK(context->numRefs() == 4); // the pointer and three errors
        assigned = OdError(eInvalidInput);
        CHECK(assigned.context().isNull());
        // Overwriting assigned gave up its share, so the pointer, error and copy are left: 4 - 1 =
        // 3.
        CHECK(context->numRefs() == 3);
    }
    // Checked after the block, because the pointer and the errors release their shares only at its
    // end.
    CHECK(g_alive == 0);

    // Thrown and caught by value, as the kit's callers do.
    try {
        throw odrxTxApplicationError(OdTxApplicationErrorContext::kEarlierVersion, OdString("AecBase"));
    } catch (const OdError& e) {
        CHECK(e.code() == eTxError);
        CHECK(e.code() == 451);
        CHECK(QString(e.description()) == "Tx application error");
        const OdRxObjectPtr context = e.context();
        const auto* application = OdTxApplicationErrorContext::cast(context.get());
        // Ends the test if the cast fails, so the checks below never dereference null.
        REQUIRE(application);
        CHECK(application->applicationKind() == OdTxApplicationErrorContext::kEarlierVersion);
        CHECK(QString(application->applicationName()) == "AecBase");
    }
}
