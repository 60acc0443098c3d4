/*
 * Checks the catalogue of host variables, their defaults, their typed setters and their access by
 * name against counts and values written out here. The broad cases walk the variables with
 * ForEachVariable, which hands a generic lambda a typed reference: the value, an optional sdkCopy,
 * the check, the getter and the setter. probes and pick turn such a reference into test input, and
 * nameOfRefusal turns a refused set into a name to compare. Cases that count events share the
 * fixture's log, so they clear it before the set they look at. The totals 485 and 483 stand in
 * several cases and have to change together.
 */
#include "KrHostDefaultsExpected.h"
#include "KrHostTestSupport.h"
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <doctest/doctest.h>
#include <limits>
#include <map>

using namespace KrHostTest;

namespace {
// A reference holds its value as a pointer, so decltype(ref.value) is for example OdInt16*, and
// this gives OdInt16.
template <class T>
using ValueOf = std::remove_pointer_t<T>;

// Values to try on a variable of type T, around its default.
template <class T>
std::vector<T> probes(const T& def, const QString& folder)
{
    // A bool has one value besides its default, so there is nothing else to try.
    if constexpr (std::is_same_v<T, bool>) {
        return {!def};
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        using N = std::conditional_t<std::is_enum_v<T>, OdInt32, T>;
        // The sums are made in long long, where a default at the end of its range cannot overflow:
        // 32767 in an OdInt16 gives the candidate 32768, which the range test below drops.
        const long long d = (long long)N(def);
        std::vector<T> values;
        // Order matters, because pick takes the first match: the neighbours of the default come
        // first, then small numbers, then large ones and the ends of the range. Candidates that N
        // cannot hold are left out, not wrapped into some other value: for an OdInt8, 127 stays
        // and 256 goes. An enumeration is filtered by the range of OdInt32.
        for (long long n : {d + 1, d - 1, 0ll, 1ll, 2ll, 5ll, 7ll, 15ll, 25ll, 54ll, 60ll, 90ll, 91ll, 101ll, 127ll,
                            256ll, 300ll, 512ll, 1000ll, 16777216ll, 1500000ll, 20000000ll, -1ll, -5ll, -91ll,
                            (long long)std::numeric_limits<N>::max(), (long long)std::numeric_limits<N>::min()})
            if (n >= (long long)std::numeric_limits<N>::min() && n <= (long long)std::numeric_limits<N>::max())
                values.push_back(T(N(n)));
        return values;
    } else if constexpr (std::is_same_v<T, double>) {
        // The NaN comes last and gives each double an invalid probe, even one whose check takes
        // any ordinary number.
        return {def + 0.25, def - 0.25, 0.5, -1.0, 1.0e9, std::numeric_limits<double>::quiet_NaN()};
    } else if constexpr (std::is_same_v<T, OdString>) {
        // The folder has to exist, so that checks of paths can accept it and refuse the missing
        // one below it. The other texts serve checks that look at the text itself.
        return {OdString(def + QStringLiteral("x")), OdString(folder), OdString("5"), OdString("not a colour"),
                OdString(folder + QStringLiteral("/missing"))};
    } else {
        // Points end up here, since enumerations are handled with the integers above. With a
        // single probe, pick finds either a valid or an invalid value for a point, not both.
        return {OdGePoint2d(1.0, 2.0)};
    }
}

// The first probe that differs from the stored value and passes (valid) or
// fails (!valid) the variable's check.
template <class T>
std::optional<T> pick(const CKrHostVariableRef<T>& ref, bool valid, const QString& folder)
{
    // The probes are built around the default but compared with the value stored now. A value
    // equal to the stored one is passed over because a setter takes it without an event or a
    // refusal, so it would show nothing.
    for (const T& value : probes(ref.defaultValue(), folder))
        if (!KrVariableValuesEqual(*ref.value, value) && KrHvValid(ref.check, value) == valid)
            return value;
    // An empty result is a normal answer: a variable with one legal value has no other valid
    // probe, and one whose check passes all the probes has no invalid one.
    return std::nullopt;
}

// Runs a setter and gives the variable name carried by its refusal, or "accepted" if nothing was
// thrown. Only OdError_InvalidSysvarValue is caught; another exception leaves the function and
// fails the test case.
template <class T>
OdString nameOfRefusal(const std::function<void()>& set)
{
    try {
        set();
    } catch (const OdError_InvalidSysvarValue& e) {
        return e.name();
    }
    return OdString("accepted");
}

const CKrHostVariableInfo& row(const char* name)
{
    // The lookup is exact about letter case. REQUIRE ends the test case on an unknown name, before
    // the null pointer could be dereferenced.
    const CKrHostVariableInfo* info = KrFindHostVariable(QString::fromLatin1(name), false);
    REQUIRE(info);
    return *info;
}
} // namespace

// The ids run from 4150 to 4525 (376 rows) and from 4617 to 4725 (109 rows), together 485. The
// catalogue has to list them in ascending order.
TEST_CASE("the catalogue holds the 485 host variables in two unbroken blocks of ids")
{
    const std::vector<CKrHostVariableInfo>& rows = KrHostVariableCatalogue();
    REQUIRE(rows.size() == 485);
    std::map<int, int> kinds;
    int expected = 4150, publicPairs = 0, readOnly = 0, ownSetters = 0;
    for (const CKrHostVariableInfo& info : rows) {
        CHECK(info.id == expected);
        // The next id follows from the row just read, not from the count, so one gap or duplicate
        // is reported where it occurs and does not fail all the rows after it.
        expected = info.id == 4525 ? 4617 : info.id + 1;
        ++kinds[info.kind];
        // Counts the rows without the flag: 485 rows less the two marked kHvNoAccessor leave the
        // 483 checked below.
        publicPairs += (info.flags & kHvNoAccessor) ? 0 : 1;
        readOnly += (info.flags & kHvReadOnly) ? 1 : 0;
        ownSetters += (info.flags & kHvOwnSetter) ? 1 : 0;
        // Comparing two bools checks both directions: a row of the second block without the flag
        // fails, and so does a row of the first block with it.
        CHECK(bool(info.flags & kHvSdk) == (info.id >= 4617));
        CHECK(bool(info.flags & kHvReset) == (info.id >= 4446 && info.id <= 4508));
    }
    // The last row has id 4725, so the walk must end on 4726.
    CHECK(expected == 4726);
    using K = CKrResBufVariant;
    // The whole map is compared, so a kind that is not listed fails as well as a wrong count. The
    // counts add up to 485; a new variable changes one of them and the totals.
    CHECK(kinds == std::map<int, int>{{K::kInt16, 303}, {K::kBool, 47}, {K::kString, 71}, {K::kInt32, 35},
                                      {K::kDouble, 10}, {K::kUInt32, 8}, {K::kInt8, 7}, {K::kUInt16, 1},
                                      {K::kPoint2d, 1}, {K::kLineWeight, 1}, {K::kProxyImage, 1}});
    CHECK(publicPairs == 483);
    CHECK(readOnly == 71);
    CHECK(ownSetters == 28);

    struct Row
    {
        const char* name;
        int id;
        CKrResBufVariant::Kind kind;
    };
    // The samples include both ends of each block: 4150, 4525, 4617 and 4725.
    for (const Row& r : {Row{"3DMSENSITIVITY", 4150, K::kInt16}, Row{"3DMOPTIONS", 4152, K::kInt16},
                         Row{"DEBUGMODE", 4411, K::kInt32}, Row{"SDI", 4340, K::kBool},
                         Row{"SCREENSIZE", 4478, K::kPoint2d}, Row{"PDFSHX", 4525, K::kInt16},
                         Row{"PLOTTRANSPARENCYOVERRIDE", 4617, K::kUInt16}, Row{"AcisProxyMode", 4649, K::kInt8},
                         Row{"SELECTIONEFFECT", 4694, K::kInt16}, Row{"TRACEOSNAP", 4725, K::kInt8},
                         Row{"FCTEMPLATE", 4228, K::kString}, Row{"_PKSER", 4446, K::kString}}) {
        CAPTURE(r.name);
        CHECK(row(r.name).id == r.id);
        CHECK(row(r.name).kind == r.kind);
    }
    CHECK((row("SDI").flags & kHvOwnSetter) != 0);
    CHECK((row("SELECTIONEFFECT").flags & kHvOwnSetter) != 0);
    CHECK((row("_PKSER").flags & kHvNoAccessor) != 0);
    // Two names that differ only in letter case are two variables.
    CHECK(row("TABLEINDICATOR").id == 4369);
    CHECK(row("TableIndicator").id == 4714);
}

TEST_CASE("right after construction every host variable holds its default and nothing has fired" * kKrRunnerOnly)
{
    Fixture f;
    f.open();
    // A second host is built next to the fixture's own, so its values come straight from the
    // constructor and no earlier set can have touched them.
    const auto built = OdRxObjectImpl<CKrHostAppServicesImpl>::createObject();
    CHECK(f.log.events.isEmpty());
    CHECK_FALSE(f.controller->HasRecords());

    CHECK(built->get3DMSENSITIVITY() == 60);
    CHECK(built->getACISOUTVER() == 70);
    CHECK(built->getANNOAUTOSCALE() == -4);
    CHECK(built->getAUTONEWNAME() == "NONAME_");
    CHECK(built->getFCTEMPLATE() == "standard.dwt");
    CHECK(built->getSCREENSIZE() == OdGePoint2d(0, 0));
    CHECK(built->getVerticalApplicationsMode() == 0xFFFFFFFBu);
    CHECK(built->getLWDEFAULT() == OdDb::LineWeight(25));

    int variables = 0;
    // The lambda is instantiated for each value type, so def has the variable's own type and is
    // compared without conversion.
    built->ForEachVariable([&variables](auto ref) {
        CAPTURE(ref.name);
        ++variables;
        const auto def = ref.defaultValue();
        CHECK(KrVariableValuesEqual(*ref.value, def));
        // Every default passes its own check.
        CHECK(KrHvValid(ref.check, def));
        // sdkCopy is null for a variable that the kit's base class does not hold as well; where it
        // is set, both places must start out equal.
        if (ref.sdkCopy)
            CHECK(KrVariableValuesEqual(*ref.sdkCopy, def));
    });
    CHECK(variables == 485);

    CHECK(built->patternManager()->applicationService() == built.get());
    REQUIRE(built->newProgressMeter());
    // Two calls must return the same object, so the meter is kept and not made anew for each
    // request.
    CHECK(built->newProgressMeter() == built->newProgressMeter());
}

namespace {
// One row of the written-out defaults.
struct ExpectedDefault
{
    int id;
    QString name, type, value;
};

// Reads one row per line, with id, name, type and value separated by tabs. A line without exactly
// four fields is dropped, such as the empty one after a final line break. A damaged row would
// vanish the same way, which is why the caller insists on the number of rows.
std::vector<ExpectedDefault> expectedDefaults()
{
    std::vector<ExpectedDefault> rows;
    for (const QString& line : QString::fromUtf8(kKrExpectedHostDefaults).split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 4)
            rows.push_back({f[0].toInt(), f[1], f[2], f[3]});
    }
    return rows;
}

// Gives the type names used by the written-out rows, where OdInt32 is "long" and OdString is
// "text". The last branch takes any type not listed, so a new value type needs a branch of its own
// before it.
template <class T>
const char* typeName()
{
    if constexpr (std::is_same_v<T, OdInt16>)
        return "short";
    else if constexpr (std::is_same_v<T, OdUInt16>)
        return "unsigned short";
    else if constexpr (std::is_same_v<T, OdInt32>)
        return "long";
    else if constexpr (std::is_same_v<T, OdUInt32>)
        return "unsigned long";
    else if constexpr (std::is_same_v<T, OdInt8>)
        return "signed char";
    else if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else if constexpr (std::is_same_v<T, OdString>)
        return "text";
    else if constexpr (std::is_same_v<T, OdGePoint2d>)
        return "2D point";
    else if constexpr (std::is_same_v<T, OdDb::LineWeight>)
        return "line weight";
    else
        return "proxy image";
}

// The value as the rows write it (not for doubles: isWritten reads those).
template <class T>
QString writtenValue(const T& value)
{
    // Texts are put in quotes to match the rows. An OdInt8 is promoted to int by QString::number,
    // so 5 becomes "5" and not a character.
    if constexpr (std::is_same_v<T, bool>)
        return value ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_same_v<T, double>)
        return QString::number(value, 'g', 17);
    else if constexpr (std::is_same_v<T, OdString>)
        return QLatin1Char('"') + QString(value) + QLatin1Char('"');
    else if constexpr (std::is_same_v<T, OdGePoint2d>)
        return QStringLiteral("(%1, %2)").arg(value.x).arg(value.y);
    else if constexpr (std::is_enum_v<T>)
        return QString::number(qlonglong(value));
    else
        return QString::number(value);
}

// Whether the value is the one the row writes.
template <class T>
bool isWritten(const T& value, const QString& written)
{
    // Doubles are compared as numbers, so a row may write 0.5 or 0.50. A text that is no number
    // converts to 0 and would match a default of 0.0; ok, read after the conversion, rules that
    // out.
    if constexpr (std::is_same_v<T, double>) {
        bool ok = false;
        return written.toDouble(&ok) == value && ok;
    } else {
        return writtenValue(value) == written;
    }
}

// Checks every variable of the host against the written-out rows: name,
// type and default.
void checkAgainstWrittenDefaults(CKrHostAppServicesImpl& host)
{
    // Names met in two spellings: the table keeps these.
    const QMap<QString, QString> spelledOtherwise{{"QXTEMPLATE", "FCTEMPLATE"},
                                                   {"QXMULTISEL", "FCMULTISEL"},
                                                   {"QXVERSION", "FCVERSION"}};
    const std::vector<ExpectedDefault> rows = expectedDefaults();
    // Without this an empty or cut table would pass, since the loop below checks only the rows it
    // is given.
    REQUIRE(rows.size() == 483);
    for (const ExpectedDefault& row : rows) {
        CAPTURE(row.name);
        // A copy, because one row gets a text known only at run time. value(0) gives an empty
        // string, not an access out of range, if the system reports no such folder.
        QString expected = row.value;
        // The description stands "pathname" for the user's documents folder.
        if (row.name == QLatin1String("MYDOCUMENTSPREFIX"))
            expected = QLatin1Char('"') +
                       QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0) +
                       QLatin1Char('"');
        const bool found = host.VisitVariable(row.id, [&](auto ref) {
            using T = ValueOf<decltype(ref.value)>;
            // A name missing from the map stands for itself; the row QXTEMPLATE is expected to be
            // found as FCTEMPLATE.
            CHECK(QString::fromLatin1(ref.name) == spelledOtherwise.value(row.name, row.name));
            CHECK(QString::fromLatin1(typeName<T>()) == row.type);
            const QString held = writtenValue(*ref.value);
            CAPTURE(held);
            CHECK(isWritten(*ref.value, expected));
            if (ref.sdkCopy)
                CHECK(isWritten(*ref.sdkCopy, expected));
        });
        // If the id is unknown the lambda does not run and none of its checks can fail, so the
        // result has to be checked separately.
        CHECK(found);
    }
}
} // namespace

TEST_CASE("every host variable starts with the default written out for it, and an empty store keeps it" *
          kKrRunnerOnly)
{
    Fixture f;
    const auto built = OdRxObjectImpl<CKrHostAppServicesImpl>::createObject();
    checkAgainstWrittenDefaults(*built);
    // Loading a store that holds nothing gives the same values.
    built->ForEachVariable([](auto ref) {
        using T = ValueOf<decltype(ref.value)>;
        // Flipping the booleans shows that the load writes defaults: had it left the values alone,
        // they would fail in the second pass. The other types still hold their defaults here.
        if constexpr (std::is_same_v<T, bool>)
            *ref.value = !*ref.value;
    });
    built->LoadVariables(nullptr);
    checkAgainstWrittenDefaults(*built);
}

TEST_CASE("construction fails whole without a hatch pattern manager class")
{
    Kit kit;
    try {
        // FAIL throws an exception of doctest's own, which is no OdError, so the handler below
        // cannot mistake it for the expected refusal.
        OdRxObjectImpl<CKrHostAppServicesImpl>::createObject(static_cast<OdRxClass*>(nullptr));
        FAIL("built without a pattern manager");
    } catch (const OdError& e) {
        CHECK(e.code() == eNotRegistered);
    }
    // A class that makes something else is not a pattern manager.
    const OdString other("KrTestNotAPatternManager");
    // The registered class creates a plain OdRxObject, so the class is found and only the kind of
    // object it makes is wrong.
    OdRxClass* cls = newOdRxClass(other, OdRxObject::desc(), [] { return OdRxObjectImpl<OdRxObject>::createObject(); });
    CHECK_THROWS_AS(OdRxObjectImpl<CKrHostAppServicesImpl>::createObject(cls), OdError_NotThatKindOfClass);
    // The check above does not end the case when it fails, so the temporary class is unregistered
    // either way and later cases do not meet it.
    deleteOdRxClass(cls);
}

TEST_CASE("every public setter: a valid change fires both events, an invalid one throws with the name" * kKrRunnerOnly)
{
    Fixture f;
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString folder = dir.path();
    CKrHostAppServicesImpl& host = *f.host;
    int changed = 0, refused = 0, singleValued = 0;
    host.ForEachVariable([&](auto ref) {
        using T = ValueOf<decltype(ref.value)>;
        // Variables without a public setter are left out; 481 changed and 2 single-valued ones
        // make up the other 483.
        if (!ref.setter)
            return;
        CAPTURE(ref.name);
        const QString name = QString::fromLatin1(ref.name);
        const T def = ref.defaultValue();

        const std::optional<T> valid = pick(ref, true, folder);
        if (!valid) {
            ++singleValued; // DTTOOLAREA and DTTOOLAREASTYLE take 0 alone
            // Dereferencing pick needs an invalid probe to exist. It does here: where 0 is the
            // sole legal value, its neighbour 1 is refused.
            CHECK(nameOfRefusal<T>([&] { (host.*ref.setter)(*pick(ref, false, folder)); }) == name);
            return;
        }
        f.log.events.clear();
        (host.*ref.setter)(*valid);
        CHECK(KrVariableValuesEqual((host.*ref.getter)(), *valid));
        if (ref.sdkCopy)
            CHECK(KrVariableValuesEqual(*ref.sdkCopy, *valid));
        // Comparing the full list fixes the order and the number: one "will" event before one
        // "changed" event, both with the variable's name.
        CHECK(f.log.events == QStringList({QStringLiteral("will ") + name, QStringLiteral("changed ") + name}));
        ++changed;

        // The stored value again: accepted without a word.
        f.log.events.clear();
        (host.*ref.setter)(*valid);
        CHECK(f.log.events.isEmpty());

        // pick now compares with the valid value just stored. Variables whose check passes all the
        // probes skip this block, so the total below is only a lower bound.
        if (const std::optional<T> invalid = pick(ref, false, folder)) {
            CHECK(nameOfRefusal<T>([&] { (host.*ref.setter)(*invalid); }) == name);
            CHECK(KrVariableValuesEqual(*ref.value, *valid));
            if (ref.sdkCopy)
                CHECK(KrVariableValuesEqual(*ref.sdkCopy, *valid));
            // Stored already, the same invalid value is accepted silently.
            if constexpr (!std::is_floating_point_v<T>) {
                *ref.value = *invalid;
                (host.*ref.setter)(*invalid);
            }
            // A refusal must come before the "will" event, or the log would not be empty here.
            // Doubles skip the repeated set because the probe may be a NaN, which does not compare
            // equal even to itself.
            CHECK(f.log.events.isEmpty());
            ++refused;
        }
        *ref.value = def;
        // Both places are written directly, without the setter, so the next variable starts from
        // defaults and no event is logged.
        if (ref.sdkCopy)
            *ref.sdkCopy = def;
    });
    CHECK(changed == 481);
    CHECK(singleValued == 2);
    CHECK(refused > 300);
}

TEST_CASE("the checks of particular variables" * kKrRunnerOnly)
{
    Fixture f;
    CKrHostAppServicesImpl& host = *f.host;
    const auto accepts = [](const std::function<void()>& set) {
        try {
            set();
            return true;
        } catch (const OdError_InvalidSysvarValue&) {
            return false;
        }
    };

    CHECK(accepts([&] { host.set3DMSENSITIVITY(100); }));
    // These are the nearest values outside the accepted range, one above 100 and one below 0.
    for (OdInt16 v : {OdInt16(101), OdInt16(-1)}) {
        try {
            host.set3DMSENSITIVITY(v);
            FAIL("accepted");
        } catch (const OdError_InvalidSysvarValue& e) {
            CHECK(e.name() == "3DMSENSITIVITY");
            CHECK(e.code() == eInvalidSysvarValue);
        }
    }
    CHECK(host.get3DMSENSITIVITY() == 100);

    for (OdInt16 v : {OdInt16(-90), OdInt16(90)})
        CHECK(accepts([&] { host.setLAYLOCKFADECTL(v); }));
    for (OdInt16 v : {OdInt16(-91), OdInt16(91)})
        CHECK_FALSE(accepts([&] { host.setLAYLOCKFADECTL(v); }));

    QList<int> lineWeights, versions, toolArea;
    // The sweep collects the accepted numbers in ascending order, so the lists below must match
    // exactly, with nothing extra in between. Each accepted value stays stored, which leaves
    // LWDEFAULT at 211 and ACISOUTVER at 70.
    for (int v = -10; v <= 300; ++v) {
        if (accepts([&] { host.setLWDEFAULT(OdDb::LineWeight(v)); }))
            lineWeights << v;
        if (accepts([&] { host.setACISOUTVER(OdInt16(v)); }))
            versions << v;
        if (accepts([&] { host.setDTTOOLAREA(OdInt16(v)); }))
            toolArea << v;
    }
    CHECK(lineWeights == QList<int>({-3, -2, -1, 0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100,
                                     106, 120, 140, 158, 200, 211}));
    CHECK(versions == QList<int>({15, 18, 20, 21, 30, 31, 40, 50, 60, 70}));
    CHECK(toolArea == QList<int>({0}));

    CHECK_FALSE(accepts([&] { host.setCOMPARECOLOR1(OdString("no colour")); }));
    CHECK(accepts([&] { host.setCOMPARECOLOR1(OdString("RGB:10,20,30")); }));
    QTemporaryDir dir;
    CHECK(accepts([&] { host.setLOGFILEPATH(OdString(dir.path())); }));
    CHECK_FALSE(accepts([&] { host.setLOGFILEPATH(OdString(dir.path() + QStringLiteral("/missing"))); }));

    // A NaN passes no check of a double, not even where any value goes.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The sweeps and sets above have filled the log, so it is emptied before the refusals are
    // shown to fire nothing.
    f.log.events.clear();
    CHECK_FALSE(accepts([&] { host.setR12SaveDeviation(nan); }));
    CHECK_FALSE(accepts([&] { host.setPOLARANG(nan); }));
    CHECK_FALSE(accepts([&] { host.setPANSCALE(nan); }));
    CHECK(f.log.events.isEmpty());
    CHECK(host.getR12SaveDeviation() == 0.0);

    // -0.0 over 0.0 and a point within the kit's tolerance are no change;
    // letter case and the upper 16 bits of a line weight are.
    host.setHPGAPTOL(0.0);
    // The log has not been cleared since the NaN checks, so the set to 0.0 just before must also
    // count as no change.
    host.setHPGAPTOL(-0.0);
    host.setSCREENSIZE(OdGePoint2d(1.0e-12, 0.0));
    CHECK(f.log.events.isEmpty());
    host.setAUTONEWNAME(OdString("noname_"));
    CHECK(host.getAUTONEWNAME() == "noname_");
    // One change gives two events, and both come from AUTONEWNAME.
    CHECK(f.log.events.size() == 2);
    CHECK(accepts([&] { host.setLWDEFAULT(OdDb::LineWeight(25)); }));
    // 25 + 0x10000 is 65561, whose lower 16 bits are again 25. Cut to 16 bits it would look like
    // the value just stored and be accepted.
    CHECK_FALSE(accepts([&] { host.setLWDEFAULT(OdDb::LineWeight(25 + 0x10000)); }));

    // The kit's copy follows every change of the kit's variables.
    host.setATTDIA(true);
    CHECK(host.getATTDIA());
    // The qualified call bypasses the override and reads the base class's own copy.
    CHECK(host.OdDbHostAppServices2::getATTDIA());
    host.setVerticalApplicationsMode(0x12345678u);
    CHECK(host.getVerticalApplicationsMode() == 0x12345678u);
    CHECK(host.OdDbHostAppServices2::getVerticalApplicationsMode() == 0x12345678u);
    CHECK(nameOfRefusal<OdInt16>([&] { host.setAcisSaveAsMode(2); }) == "AcisSaveAsMode");
    CHECK(host.OdDbHostAppServices2::getAcisSaveAsMode() == host.getAcisSaveAsMode());
}

TEST_CASE("variables by name: kinds of value, exact names first, values that do not fit refused" * kKrRunnerOnly)
{
    Fixture f;
    CKrHostAppServicesImpl& host = *f.host;
    const QStringList names = host.VariableNames();
    CHECK(names.size() == 483);
    CHECK(names.first() == "3DMSENSITIVITY");
    CHECK(names.contains("AcisSaveAsMode"));
    // A variable marked kHvNoAccessor stays out of the list and out of HasVariable, though the
    // catalogue has a row for it.
    CHECK_FALSE(names.contains("_PKSER"));
    CHECK_FALSE(host.HasVariable(OdString("_PKSER")));

    CHECK(host.GetVariable(OdString("3dmsensitivity"))->getInt16() == 60);
    CHECK(host.VariableKind("FCTEMPLATE") == kRtString);
    CHECK(host.VariableKind("VerticalApplicationsMode") == kRtLong);
    // 0xFFFFFFFB does not fit a signed 32-bit integer, where it would read as -5; the 64-bit
    // getter must give 4294967291.
    CHECK(host.GetVariable(OdString("VerticalApplicationsMode"))->getInt64() == 0xFFFFFFFBll);
    CHECK(host.VariableKind("NOSUCHVAR") == kRtNone);

    // If letter case were ignored first, both sets would reach one variable and one of the two
    // checks below would fail.
    host.SetVariable(OdString("TABLEINDICATOR"), OdResBuf::newRb(kRtShort, OdInt16(0)));
    host.SetVariable(OdString("TableIndicator"), OdResBuf::newRb(kRtShort, OdInt16(1)));
    CHECK(host.getTABLEINDICATOR() == 0);
    CHECK(host.getTableIndicator());

    // Written as a subtraction because 2147483648 does not fit an int. This is the lowest 32-bit
    // value and must be accepted.
    host.SetVariable(OdString("DEBUGMODE"), OdResBuf::newRb(kRtLong, OdInt32(-2147483647 - 1)));
    CHECK(host.getDEBUGMODE() == -2147483647 - 1);
    struct Refused
    {
        const char* name;
        OdResBufPtr value;
    };
    // The rows are a number one above the 32-bit maximum, one too large for 16 bits, a text for a
    // number, a number for a text, 2 for a bool, and a null buffer.
    for (const Refused& r : {Refused{"DEBUGMODE", OdResBuf::newRb(kRtInt64, OdInt64(2147483648ll))},
                             Refused{"OSMODE", OdResBuf::newRb(kRtLong, OdInt32(70000))},
                             Refused{"OSMODE", OdResBuf::newRb(kRtString, "1")},
                             Refused{"FCTEMPLATE", OdResBuf::newRb(kRtShort, OdInt16(1))},
                             Refused{"ATTDIA", OdResBuf::newRb(kRtShort, OdInt16(2))},
                             Refused{"OSMODE", OdResBufPtr()}}) {
        CAPTURE(r.name);
        CHECK_THROWS_AS(host.SetVariable(OdString(r.name), r.value), OdError_InvalidSysvarValue);
    }
    CHECK(host.getDEBUGMODE() == -2147483647 - 1);
    try {
        host.GetVariable(OdString("NOSUCHVAR"));
        FAIL("found");
    } catch (const OdError& e) {
        // Reading an unknown name throws, whereas VariableKind answers kRtNone for it.
        CHECK(e.code() == eKeyNotFound);
    }
}

TEST_CASE("host variables are found ignoring case by the variable dictionary's rule")
{
    struct Case
    {
        const char* asked;
        bool ignoreCase;
        const char* found; // null: none
    };
    const Case cases[] = {
        {"TableIndicator", false, "TableIndicator"},
        {"TABLEINDICATOR", false, "TABLEINDICATOR"},
        {"tableindicator", false, nullptr},
        // Two names equal ignoring case: the all-upper-case one.
        {"tableindicator", true, "TABLEINDICATOR"},
        {"TableINDICATOR", true, "TABLEINDICATOR"},
        // A single name equal ignoring case.
        {"traceosnap", true, "TRACEOSNAP"},
        {"traceosnap", false, nullptr},
        {"", true, nullptr},
    };
    for (const Case& c : cases) {
        CAPTURE(c.asked);
        CAPTURE(c.ignoreCase);
        const CKrHostVariableInfo* info = KrFindHostVariable(QString::fromLatin1(c.asked), c.ignoreCase);
        // Null is turned into "(none)" on both sides, so a failure prints two readable names.
        CHECK(QString::fromLatin1(info ? info->name : "(none)") == QString::fromLatin1(c.found ? c.found : "(none)"));
    }
}
