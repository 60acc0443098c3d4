/*
 * Runs the same four steps through KrRunSteps twice, first without and then with a failure
 * handler, and compares what ran. Each step notes itself before it may throw, so a failed step
 * counts as run. The handler receives the step's name and the exception's text, for OdError and
 * standard exceptions alike.
 */
#include "KrSteps.h"
#include "OdError.h"
#include <QStringList>
#include <doctest/doctest.h>
#include <stdexcept>

TEST_CASE("steps run in order; unguarded a failure ends the sequence, guarded every step runs")
{
    QStringList ran;
    const std::vector<CKrStep> steps = {
        {"first", [&] { ran << "first"; }},
        {"kit error", [&] { ran << "kit"; throw OdError(eNotRegistered, OdString("Class X is not registered")); }},
        {"std error", [&] { ran << "std"; throw std::runtime_error("broken"); }},
        {"last", [&] { ran << "last"; }},
    };

    CHECK_THROWS_AS(KrRunSteps(steps), OdError);
    CHECK(ran == QStringList({"first", "kit"}));

    ran.clear();
    QStringList failures;
    KrRunSteps(steps, [&](const char* step, const QString& error) { failures << QString::fromLatin1(step) + ": " + error; });
    CHECK(ran == QStringList({"first", "kit", "std", "last"}));
    CHECK(failures == QStringList({"kit error: Class X is not registered", "std error: broken"}));
}
