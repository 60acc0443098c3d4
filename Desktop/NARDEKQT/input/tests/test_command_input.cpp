#include "KrResBufList.h"
#include <doctest/doctest.h>

namespace {
QStringList types(OdResBufPtr chain)
{
    QStringList out;
    for (; chain; chain = chain->next())
        out << QString::number(chain->restype());
    return out;
}

} // namespace

TEST_CASE("argument lists become result-buffer chains")
{
    const OdResBufPtr chain = BuildResBufList(kRtCancel, kRtCancel, kRtString, CKrString("_EXIT"), kRtShort, 7,
                                              kRtReal, 2.5, kRt3dPoint, OdGePoint3d(1, 2, 3), kRtNone, kRtLong, 9);
    CHECK(types(chain) == QStringList({"-5002", "-5002", "5005", "5003", "5001", "5009"}));
    CHECK(chain->next()->next()->getString() == "_EXIT");
    CHECK(chain->next()->next()->next()->getInt16() == 7);
    CHECK(chain->next()->next()->next()->next()->getDouble() == 2.5);

    CHECK_FALSE(BuildResBufList(0, kDxfText, CKrString("x")));
    CHECK(types(BuildResBufList(kDxfText, CKrString("LINE"))) == QStringList({"1000"}));
    // The list ends at 5000; -5002 takes no value.
    const OdResBufPtr ended =
        BuildResBufList(kDxfText, CKrString("A"), kRtCancel, kRtReal, 2.5, kRtNone, kRtString, CKrString("x"));
    CHECK(types(ended) == QStringList({"1000", "-5002", "5001"}));
    // A code it does not know stops the build: its value is never read as a code.
    CHECK_THROWS_AS(BuildResBufList(4711, kRtShort, 1), OdError);
    CHECK_THROWS_AS(BuildResBufList(5004, 1.5), OdError);
    CHECK_THROWS_AS(BuildResBufList(5002, OdGePoint3d(1, 2, 3)), OdError);
    // Nothing is guessed: a value of the wrong kind or a missing one is refused.
    CHECK_THROWS_AS(BuildResBufList(kRtString, 5), OdError);
    CHECK_THROWS_AS(BuildResBufList(kRtShort), OdError);
    CHECK_THROWS_AS(BuildResBufList(kRt3dPoint, CKrString("1,2")), OdError);
}
