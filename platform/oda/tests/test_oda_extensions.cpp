/*
 * Exercises the kit's process-wide extension points: overrules and protocol extensions attached to
 * runtime classes, the table of DWG type numbers, the main-thread hook and the assertion callback.
 * These registrations outlive a single test, so each test that changes them detaches its objects,
 * deletes its classes or puts the previous value back before its local objects go out of scope.
 */
#include "KrKitExtensions.h"
#include "OdAssert.h"
#include "OdDbEntities.h"
#include "OdRxOverrule.h"
#include "OdRxProtocolExtension.h"
#include <QStringList>
#include <doctest/doctest.h>

TEST_CASE("overrules are kept per class in order and removed once")
{
    OdStaticRxObject<OdRxOverrule> first, second;
    OdRxClass* const parent = newOdRxClass(OdString("KrTestOverruledParent"), OdDbEntity::desc());
    OdRxClass* const cls = newOdRxClass(OdString("KrTestOverruled"), parent);
    const bool wasOverruling = OdRxOverrule::isOverruling();

    OdRxOverrule::addOverrule(cls, &first, true);
    OdRxOverrule::addOverrule(cls, &second);
    // second was added later and without the flag, yet it stands ahead of first, which was added
    // with true.
    CHECK(OdRxOverrule::overrules(cls) == OdArray<OdRxOverrule*>({&second, &first}));
    // A duplicate for the same class and a null class both throw, and removal below still finds
    // exactly one entry of each overrule.
    CHECK_THROWS_AS(OdRxOverrule::addOverrule(cls, &first, true), OdError);
    CHECK_THROWS_AS(OdRxOverrule::addOverrule(nullptr, &first), OdError);
    CHECK_FALSE(OdRxOverrule::hasOverrule(parent, &first)); // not inherited by the parent

    CHECK(OdRxOverrule::removeOverrule(cls, &first));
    CHECK_FALSE(OdRxOverrule::removeOverrule(cls, &first));
    CHECK(OdRxOverrule::removeOverrule(cls, &second));
    CHECK(OdRxOverrule::overrules(cls).isEmpty());

    OdRxOverrule::setIsOverruling(true);
    CHECK(OdRxOverrule::isOverruling());
    // The switch is global, so the state found at the start is put back for the tests that follow.
    OdRxOverrule::setIsOverruling(wasOverruling);
    // The derived class goes before the parent it refers to.
    deleteOdRxClass(cls);
    deleteOdRxClass(parent);
}

TEST_CASE("protocol extensions replace, inherit to derived classes and detach")
{
    OdStaticRxObject<OdAbstractViewPE> kit, own;
    OdRxClass* const record = newOdRxClass(OdString("KrTestRecord"), OdDbObject::desc());
    OdRxClass* const view = newOdRxClass(OdString("KrTestViewRecord"), record);

    CHECK(odrxAddX(record, OdAbstractViewPE::desc(), &kit).isNull());
    CHECK(odrxGetX(view, OdAbstractViewPE::desc()).get() == &kit); // from the parent
    CHECK(odrxAddX(view, OdAbstractViewPE::desc(), &own).isNull());
    CHECK(odrxGetX(view, OdAbstractViewPE::desc()).get() == &own);
    CHECK(odrxGetX(view, OdDbLayoutPaperPE::desc()).isNull());

    // Lookup climbs to the parent class but removal does not: the second call answers null
    // although kit is still attached to record.
    CHECK(odrxDelX(view, OdAbstractViewPE::desc()).get() == &own);
    CHECK(odrxDelX(view, OdAbstractViewPE::desc()).isNull());
    CHECK(odrxDelX(record, OdAbstractViewPE::desc()).get() == &kit);
    // With kit gone from record there is nothing left for view to inherit.
    CHECK(odrxGetX(view, OdAbstractViewPE::desc()).isNull());
    CHECK_THROWS_AS(odrxAddX(view, OdAbstractViewPE::desc(), nullptr), OdError);
    deleteOdRxClass(view);
    deleteOdRxClass(record);
}

TEST_CASE("DWG class table answers the fixed type numbers")
{
    CHECK(odDbRegisteredDwgClass(34) == OdDbViewport::desc());
    CHECK(odDbRegisteredDwgClass(36) == OdDbSpline::desc());
    CHECK(odDbRegisteredDwgClass(38) == OdDb3dSolid::desc());
    CHECK(odDbRegisteredDwgClass(61) == OdDbViewTableRecord::desc());
    CHECK(odDbRegisteredDwgClass(65) == OdDbViewportTableRecord::desc());
    CHECK(odDbRegisteredDwgClass(82) == OdDbLayout::desc());
    CHECK(odDbRegisteredDwgClass(19) == OdDbLine::desc());
    CHECK(odDbRegisteredDwgClass(1000) == nullptr);
    CHECK(OdDbViewport::desc()->isDerivedFrom(OdDbEntity::desc()));
}

namespace {
// Counts the work passed to it and runs it at once on the calling thread; the other overrides only
// complete the interface.
struct CountingCore : CKrDbCoreExtension
{
    int calls = 0;
    void ExecuteInMainThread(const std::function<void()>& f) override
    {
        ++calls;
        f();
    }
    bool& SaveInProgressFlag() override { return saving; }
    OdString& SaveTargetFileName() override { return target; }
    void SetCoreFlag(bool) override {}
    bool GetCoreFlag() override { return false; }
    void SetPointList(OdUInt32, const OdGePoint2d*) override {}
    OdArray<OdGePoint2d>& GetPointList() override { return points; }
    bool saving = false;
    OdString target;
    OdArray<OdGePoint2d> points;
};

QStringList g_asserts;
void recordAssert(const char* expression, const char* file, int line)
{
    g_asserts << QStringLiteral("%1|%2|%3").arg(QString::fromUtf8(expression), QString::fromUtf8(file)).arg(line);
}
} // namespace

TEST_CASE("the main-thread hook runs work through the registered extension, or directly")
{
    CKrDbCoreExtension* previous = GetKrDbCoreExtension();
    int ran = 0;
    SetKrDbCoreExtension(nullptr);
    CKrDbCoreExtension::StaticExecuteInMainThread([&] { ++ran; });
    CHECK(ran == 1);

    // A local object registered through a raw pointer, so it has to be unregistered before the
    // test returns.
    CountingCore core;
    SetKrDbCoreExtension(&core);
    CKrDbCoreExtension::StaticExecuteInMainThread([&] { ++ran; });
    // An empty function is dropped before it reaches the extension, where calling it would throw
    // std::bad_function_call; calls therefore stays at 1.
    CKrDbCoreExtension::StaticExecuteInMainThread(std::function<void()>());
    CHECK(ran == 2);
    CHECK(core.calls == 1);
    SetKrDbCoreExtension(previous);
}

TEST_CASE("kit assertions reach the installed callback")
{
    g_asserts.clear();
    const OdAssertFunc previous = odSetAssertFunc(recordAssert);
    odAssertFailed("a == b", "file.cpp", 12);
    // The setter returns the callback it replaces, so one call both restores the old one and
    // proves that recordAssert was installed.
    const bool wasOurs = odSetAssertFunc(previous) == recordAssert;
    CHECK(wasOurs);
    CHECK(g_asserts == QStringList({QStringLiteral("a == b|file.cpp|12")}));
}
