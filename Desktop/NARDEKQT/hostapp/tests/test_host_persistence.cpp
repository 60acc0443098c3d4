/*
 * Saves the host's variables to a settings store, loads them back and checks that nothing is lost
 * and nothing invalid gets in. Store wraps a settings file in a temporary folder, and its reread
 * sends the values through the file into a second store, so that only what the file format keeps
 * can arrive. ForEachVariable hands each variable to a generic lambda as a typed reference with
 * name, flags, default, setter and getter, which lets one loop cover all value types. Loading is
 * mostly tested on a fresh host, so a value found there must have come from the store.
 */
#include "KrHostTestSupport.h"
#include "KrPathMacros.h"
#include "KrSettingsStore.h"
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <doctest/doctest.h>
#include <limits>

using namespace KrHostTest;

namespace {
// The value type of a variable reference, whose value member is a pointer. The generic lambdas
// need it to choose code by type at compile time.
template <class T>
using ValueOf = std::remove_pointer_t<T>;

const CKrString kGroup("variables");

struct Store
{
    // Declared before settings, so the folder exists when the store gets its path and is removed
    // only after the store is gone.
    QTemporaryDir dir;
    std::unique_ptr<CKrSettings> settings;
    explicit Store(const QString& name = QStringLiteral("profile.xml"))
        : settings(CreateKrSettingsStore(0, CKrString(dir.filePath(name)), 0))
    {
    }
    void set(const char* key, const QVariant& value) { settings->SetVariant(kGroup, CKrString(key), value); }
    QVariant get(const char* key) { return settings->GetVariant(kGroup, CKrString(key)); }
    // The store written to its file and read back into a new store.
    std::unique_ptr<CKrSettings> reread()
    {
        // REQUIRE, since comparing values would mean nothing if the file had not been written or
        // read.
        REQUIRE(settings->Save());
        auto again = CreateKrSettingsStore(0, settings->GetPath(), 0);
        REQUIRE(again->Load());
        return again;
    }
};

// Puts a path-macro list in place for a case.
struct Macros
{
    // The old list is taken by the initializer, before the constructor body sets the new one, and
    // the destructor puts it back. The object must stay alive over both saving and loading, as
    // both use the macro.
    QList<KrPathMacro> previous = GetPathMacros();
    explicit Macros(const QString& folder)
    {
        SetPathMacros({KrPathMacro(CKrString("KR_TEMP_PATH"), CKrString(QDir::toNativeSeparators(folder)))});
    }
    ~Macros() { SetPathMacros(previous); }
};

// A valid value other than the default, for the round trip.
template <class T>
T otherValue(const CKrHostVariableRef<T>& ref, const QString& folder)
{
    // Collects candidates that suit the type and returns the first that differs from the default
    // and passes the variable's check. If none does, the default comes back, and the caller does
    // not count the variable as changed.
    const T def = ref.defaultValue();
    std::vector<T> tries;
    if constexpr (std::is_same_v<T, bool>)
        tries = {!def};
    else if constexpr (std::is_same_v<T, double>)
        tries = {def + 1.0 / 3.0, def - 1.0 / 3.0, 0.1 + 0.2, 1.0 / 3.0};
    else if constexpr (std::is_same_v<T, OdString>)
        tries = {OdString(folder + QStringLiteral("/\u00e9\u4e2d")), OdString(folder), OdString("5")};
    else if constexpr (std::is_same_v<T, OdGePoint2d>)
        tries = {OdGePoint2d(1, 2)};
    else {
        using N = std::conditional_t<std::is_enum_v<T>, OdInt32, T>;
        // Reckoned in long long, so one more than the default cannot overflow: for a 16-bit
        // default of 32767 the candidate 32768 falls to the range test instead of wrapping. Enums
        // are treated as OdInt32, because numeric_limits gives only zeros for an enum type.
        for (long long n : {(long long)N(def) + 1, (long long)N(def) - 1, 1ll, 2ll, 211ll,
                            (long long)std::numeric_limits<N>::min(), (long long)std::numeric_limits<N>::max()})
            if (n >= (long long)std::numeric_limits<N>::min() && n <= (long long)std::numeric_limits<N>::max())
                tries.push_back(T(N(n)));
    }
    for (const T& t : tries)
        if (!KrVariableValuesEqual(t, def) && KrHvValid(ref.check, t))
            return t;
    return def;
}
} // namespace

TEST_CASE("stored values load when they are values of their variable, else the default" * kKrRunnerOnly)
{
    Fixture f;
    QTemporaryDir dir;
    struct Row
    {
        const char* key;
        QVariant stored;
        const char* loaded; // the variable's text by name afterwards
    };
    // Each row loads one stored value. The number ranges are tried at their edges: POLARANG takes
    // 360 and falls back to 90 for 360.5. Values too large for their type must not wrap: 65539 cut
    // to 16 bits would be 3, but 3DMOPTIONS has to show its default 19. An unsigned variable does
    // take the text -5, as 4294967296 - 5 = 4294967291.
    const Row rows[] = {
        {"ACISOUTVER", 25, "70"},
        {"3DMSENSITIVITY", QStringLiteral("abc"), "60"},
        {"3DMSENSITIVITY", QStringLiteral("75"), "75"},
        {"OSMODE", -1, "37"},
        {"RASTERDPI", 99, "300"},
        {"RASTERDPI", 30000, "30000"},
        {"LWDEFAULT", 7, "25"},
        {"LWDEFAULT", 211, "211"},
        {"POINTCLOUDPOINTMAXLEGACY", 1000, "1500000"},
        {"POLARANG", 360.0, "360"},
        {"POLARANG", 360.5, "90"},
        {"POLARANG", QStringLiteral("nan"), "90"},
        {"CDEFAULTCOLOR", 16777216, "16291880"},
        {"ACADVER", QStringLiteral("2.0"), "17.0"},
        {"LOGFILEPATH", dir.filePath(QStringLiteral("missing")), ""},
        {"ANNOAUTOSCALE", -4, "-4"},
        {"ANNOAUTOSCALE", -5, "-4"},
        {"DTTOOLAREA", 1, "0"},
        // Numbers beyond their type are no values of it, as text or not.
        {"3DMOPTIONS", QStringLiteral("65539"), "19"},
        {"3DMOPTIONS", 65539, "19"},
        {"PICKBOX", QStringLiteral("65539"), "3"},
        {"OLEQUALITY", QStringLiteral("300"), "3"},
        {"POINTCLOUDPOINTMAXLEGACY", QStringLiteral("2147483648"), "1500000"},
        {"VerticalApplicationsMode", QStringLiteral("4294967291"), "4294967291"},
        {"VerticalApplicationsMode", QStringLiteral("-5"), "4294967291"},
        {"VerticalApplicationsMode", QStringLiteral("4294967296"), "4294967291"},
        {"FONTALT", QStringLiteral("\u00e9\u4e2d.shx"), "\u00e9\u4e2d.shx"},
    };
    for (const Row& r : rows) {
        CAPTURE(r.key);
        CAPTURE(r.stored.toString());
        // One host serves all rows, so the value loaded by the row before has to be cleared first.
        f.host->InitVariableDefaults();
        Store store;
        store.set(r.key, r.stored);
        f.host->LoadVariables(store.settings.get());
        const OdResBufPtr value = f.host->GetVariable(OdString(r.key));
        // Compared as text, which lets one table cover numbers, strings and versions.
        CHECK(ConvertToString(value.get()) == QString::fromUtf8(r.loaded));
    }
}

TEST_CASE("the texts of a flag: on, 1 and true in any case are true, every other text false")
{
    struct Row
    {
        const char* text;
        bool value;
    };
    // The text is compared as a whole: the space in front of the 1 is not trimmed, and 2 does not
    // count as true for being nonzero.
    for (const Row& r : {Row{"off", false}, Row{"FALSE", false}, Row{"no", false}, Row{"2", false}, Row{"", false},
                         Row{" 1", false}, Row{"On", true}, Row{"1", true}, Row{"TRUE", true}}) {
        CAPTURE(r.text);
        CHECK(ConvertStringToBool(CKrString(r.text)) == r.value);
    }
}

TEST_CASE("the text converters read numbers within their type and nothing else")
{
    CHECK(ConvertStringToShort(CKrString("-1")) == OdInt16(-1));
    CHECK_FALSE(ConvertStringToShort(CKrString("70000")));
    // Cut to 16 bits, 65535 would turn into -1. The converter gives no value instead, so the
    // caller can fall back to the default.
    CHECK_FALSE(ConvertStringToShort(CKrString("65535")));
    CHECK(ConvertStringToChar(CKrString("-128")) == OdInt8(-128));
    CHECK_FALSE(ConvertStringToChar(CKrString("300")));
    CHECK_FALSE(ConvertStringToChar(CKrString("abc")));
    CHECK(ConvertStringToLong(CKrString("2147483647")) == 2147483647);
    // No part of a text is taken: 1.5 does not become 1, and an empty text does not become 0.
    for (const char* bad : {"2147483648", "abc", "1.5", ""})
        CHECK_FALSE(ConvertStringToLong(CKrString(bad)));
    CHECK(ConvertStringToULong(CKrString("3266162093")) == 0xC2ADADADu);
    // Unlike the other converters, the unsigned one accepts a negative number and wraps it:
    // 4294967296 - 5 is 0xFFFFFFFB. One beyond the largest value, 4294967296 itself, is refused.
    CHECK(ConvertStringToULong(CKrString("-5")) == 0xFFFFFFFBu);
    CHECK_FALSE(ConvertStringToULong(CKrString("4294967296")));
    CHECK(ConvertStringToDouble(CKrString("0.5")) == 0.5);
    CHECK_FALSE(ConvertStringToDouble(CKrString("abc")));
    CHECK(ConvertStringToOdString(CKrString(QStringLiteral("\u4e2d"))) == QStringLiteral("\u4e2d"));

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("plain.txt")));
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.close();
    // An empty path counts as existing, so a folder variable may be left empty. A trailing slash
    // does no harm.
    CHECK(FolderExists(CKrString()));
    CHECK(FolderExists(CKrString(dir.path() + QLatin1Char('/'))));
    // The path exists but is a plain file, so existence alone is not enough.
    CHECK_FALSE(FolderExists(CKrString(file.fileName())));
    CHECK_FALSE(FolderExists(CKrString(dir.filePath(QStringLiteral("missing")))));
}

TEST_CASE("saving writes every variable that loading reads, in the types loading takes back" * kKrRunnerOnly)
{
    Fixture f;
    Store store;
    f.host->SaveVariables(store.settings.get());
    const std::vector<CKrString> keys = store.settings->GetChildKeys(kGroup);
    CHECK(keys.size() == 422);
    // Compared in lower case, so the test does not depend on the spelling in which the store
    // returns its keys.
    QStringList lower;
    for (const CKrString& key : keys)
        lower << key.toLower();
    for (const char* saved : {"3dmsensitivity", "vpcontrol", "expert", "wscurrent", "spldegree", "lastpublishfolder",
                              "pdfshx", "tableindicator", "tableindicator_4714", "traceosnap"})
        CHECK(lower.contains(QString::fromLatin1(saved)));
    for (const char* never : {"acadver", "screensize", "_pkser", "buildversion", "cprofile"})
        CHECK_FALSE(lower.contains(QString::fromLatin1(never)));
    // The stored type is part of the contract: each variable goes out in its own width and
    // signedness and not as text.
    CHECK(store.get("3DMSENSITIVITY").userType() == QMetaType::Short);
    CHECK(store.get("CDEFAULTCOLOR").userType() == QMetaType::Int);
    CHECK(store.get("PLOTTRANSPARENCYOVERRIDE").userType() == QMetaType::UShort);
    CHECK(store.get("VerticalApplicationsMode").userType() == QMetaType::UInt);
    CHECK(store.get("VerticalApplicationsMode").toUInt() == 0xFFFFFFFBu);
    // Seventeen significant digits are enough to get the same double back; the shorter 0.55 would
    // not show that they are written.
    CHECK(store.get("LWDISPSCALE").toString() == "0.55000000000000004");

    // A second save leaves the group as it was.
    QMap<QString, QVariant> first;
    // Taken before the second save, so the loop below compares every value with its earlier state
    // and not just the number of keys.
    for (const CKrString& key : keys)
        first.insert(key, store.settings->GetVariant(kGroup, key));
    f.host->SaveVariables(store.settings.get());
    CHECK(store.settings->GetChildKeys(kGroup).size() == keys.size());
    for (const CKrString& key : keys)
        CHECK(store.settings->GetVariant(kGroup, key) == first.value(key));
}

TEST_CASE("a saved signed byte is the integer, and folders under a path macro are written with it" * kKrRunnerOnly)
{
    Fixture f;
    QTemporaryDir folder;
    Macros macros(folder.path());
    // The folder really exists, because loading can drop a folder that does not: LOGFILEPATH came
    // out empty for a missing one above.
    QDir(folder.path()).mkpath(QStringLiteral("autosave"));
    const QString autosave = QDir::toNativeSeparators(folder.filePath(QStringLiteral("autosave")));
    f.host->setSAVEFILEPATH(OdString(autosave));
    f.host->setCOMPAREPROPS(OdInt8(100));

    Store store;
    f.host->SaveVariables(store.settings.get());
    // The part of the path that the macro stands for is replaced by its name; the rest, autosave,
    // stays as it is. Loading expands it again to the full path.
    CHECK(store.get("SAVEFILEPATH").toString() ==
          QDir::toNativeSeparators(QStringLiteral("%KR_TEMP_PATH%/autosave")));
    CHECK(store.get("COMPAREPROPS").userType() == QMetaType::Int);
    CHECK(store.get("COMPAREPROPS").toInt() == 100);

    // -1 goes as the integer -1 and comes back as -1, which the variable's
    // check (0 or more) then turns into its default.
    f.host->VisitVariable(4438, [](auto ref) {
        if constexpr (std::is_same_v<ValueOf<decltype(ref.value)>, OdInt8>)
            *ref.value = -1;
    });
    f.host->SaveVariables(store.settings.get());
    CHECK(store.get("COMPAREPROPS") == QVariant(int(-1)));

    auto again = store.reread();
    const auto loaded = OdRxObjectImpl<CKrHostAppServicesImpl>::createObject();
    loaded->LoadVariables(again.get());
    CHECK(loaded->getSAVEFILEPATH() == autosave);
    // The stored -1 was read as a number but failed the check, so the default 0 stands.
    CHECK(loaded->getCOMPAREPROPS() == 0);
}

TEST_CASE("every saved variable comes back from the settings file as it was" * kKrRunnerOnly)
{
    Fixture f;
    QTemporaryDir folder;
    Macros macros(folder.path());
    CKrHostAppServicesImpl& host = *f.host;
    int changed = 0;
    host.ForEachVariable([&](auto ref) {
        // Variables with this flag take no part in saving and loading, so they are left out here
        // and in the comparison below.
        if (ref.flags & kHvReset)
            return;
        const auto value = otherValue(ref, folder.path());
        changed += KrVariableValuesEqual(value, ref.defaultValue()) ? 0 : 1;
        // Some variables have no setter and keep the value they have.
        if (ref.setter)
            (host.*ref.setter)(value);
    });
    // Guards the test itself: if otherValue fell back to the default too often, the round trip
    // would prove little.
    CHECK(changed >= 416);
    // Replaces three of the loop's values with hard ones: the smallest 32-bit integer, a fraction
    // that needs all its digits, and an unsigned value above the signed range. The integer is
    // written as a difference because 2147483648 does not fit an int.
    host.setDEBUGMODE(-2147483647 - 1);
    host.setR12SaveDeviation(1.0 / 3.0);
    host.setVerticalApplicationsMode(0xC2ADADADu);

    Store store;
    host.SaveVariables(store.settings.get());
    auto again = store.reread();
    const auto loaded = OdRxObjectImpl<CKrHostAppServicesImpl>::createObject();
    loaded->LoadVariables(again.get());
    int compared = 0;
    loaded->ForEachVariable([&](auto ref) {
        if (ref.flags & kHvReset)
            return;
        CAPTURE(ref.name);
        const OdString name(QString::fromLatin1(ref.name));
        CHECK(ConvertToString(loaded->GetVariable(name).get()) == ConvertToString(host.GetVariable(name).get()));
        // Where a variable is kept a second time for the kit, loading has to update both copies,
        // or the two would disagree from then on.
        if (ref.sdkCopy)
            CHECK(KrVariableValuesEqual(*ref.sdkCopy, *ref.value));
        ++compared;
    });
    // The same number as the keys counted after a save, so no variable was skipped without notice.
    CHECK(compared == 422);
    CHECK(loaded->getDEBUGMODE() == -2147483647 - 1);
    CHECK(loaded->getR12SaveDeviation() == 1.0 / 3.0);
    CHECK(loaded->getVerticalApplicationsMode() == 0xC2ADADADu);
}

TEST_CASE("a double that is not finite is refused by its setter and never reaches the store" * kKrRunnerOnly)
{
    Fixture f;
    CKrHostAppServicesImpl& host = *f.host;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Pairs a name with pointers to its setter and getter, so one loop can try the direct call and
    // the call by name.
    struct Row
    {
        const char* name;
        double value;
        void (CKrHostAppServicesImpl::*set)(double);
        double (CKrHostAppServicesImpl::*get)() const;
    };
    const Row rows[] = {
        {"PANSCALE", inf, &CKrHostAppServicesImpl::setPANSCALE, &CKrHostAppServicesImpl::getPANSCALE},
        {"PANSCALE", -inf, &CKrHostAppServicesImpl::setPANSCALE, &CKrHostAppServicesImpl::getPANSCALE},
        {"PANSCALE", nan, &CKrHostAppServicesImpl::setPANSCALE, &CKrHostAppServicesImpl::getPANSCALE},
        {"R12SaveDeviation", -inf, &CKrHostAppServicesImpl::setR12SaveDeviation,
         &CKrHostAppServicesImpl::getR12SaveDeviation},
        {"R12SaveDeviation", inf, &CKrHostAppServicesImpl::setR12SaveDeviation,
         &CKrHostAppServicesImpl::getR12SaveDeviation},
        {"POLARANG", inf, &CKrHostAppServicesImpl::setPOLARANG, &CKrHostAppServicesImpl::getPOLARANG},
    };
    for (const Row& r : rows) {
        CAPTURE(r.name);
        CAPTURE(r.value);
        const double before = (host.*r.get)();
        // Emptied so that any event found later stems from the refused call.
        f.log.events.clear();
        // The exception that FAIL throws is of another type than the one caught here, so an
        // accepted value still ends the test as a failure.
        try {
            (host.*r.set)(r.value);
            FAIL("accepted");
        } catch (const OdError_InvalidSysvarValue& e) {
            CHECK(e.name() == r.name);
        }
        // The value is refused before any change is announced, and the old value stays.
        CHECK(f.log.events.isEmpty());
        CHECK((host.*r.get)() == before);
        // By name too.
        CHECK_THROWS_AS(host.SetVariable(OdString(r.name), OdResBuf::newRb(kRtReal, r.value)),
                        OdError_InvalidSysvarValue);
        // Both attempts are over by now, so the saved value shows that neither left a trace.
        Store store;
        host.SaveVariables(store.settings.get());
        CHECK(store.get(r.name).toDouble() == before);
    }
}

TEST_CASE("the kit's 27 flags are saved as booleans and load back from the file" * kKrRunnerOnly)
{
    Fixture f;
    CKrHostAppServicesImpl& host = *f.host;
    // Each flag the other way round from its default, so that the file has
    // both values.
    host.ForEachVariable([&host](auto ref) {
        // Only kit flags with an even id are flipped; those with an odd id keep their default.
        if constexpr (std::is_same_v<ValueOf<decltype(ref.value)>, bool>)
            if ((ref.flags & kHvSdk) && ref.id % 2 == 0)
                (host.*ref.setter)(!ref.defaultValue());
    });
    Store store;
    host.SaveVariables(store.settings.get());
    int flags = 0;
    host.ForEachVariable([&](auto ref) {
        using T = ValueOf<decltype(ref.value)>;
        if (!(ref.flags & kHvSdk))
            return;
        CAPTURE(ref.name);
        // The key is asked from the host, as a variable may be stored under another key than its
        // name.
        const QVariant stored = store.settings->GetVariant(
            kGroup, host.GetSettingsKey(CKrString(QString::fromLatin1(ref.name))));
        if constexpr (std::is_same_v<T, bool>) {
            CHECK(stored.userType() == QMetaType::Bool);
            CHECK(stored.toBool() == *ref.value);
            ++flags;
        } else {
            // The other way round: a kit variable of another type must not end up as a boolean, or
            // loading would lose its number.
            CHECK(stored.userType() != QMetaType::Bool);
        }
    });
    // Makes sure the loop met the flags at all; with none found, every check above would pass
    // unseen.
    CHECK(flags == 27);

    auto again = store.reread();
    const auto loaded = OdRxObjectImpl<CKrHostAppServicesImpl>::createObject();
    loaded->LoadVariables(again.get());
    loaded->ForEachVariable([&host](auto ref) {
        if constexpr (std::is_same_v<ValueOf<decltype(ref.value)>, bool>) {
            CAPTURE(ref.name);
            // The reference belongs to the loaded host, but its getter is a member pointer and can
            // be called on the saving host for the expected value.
            CHECK((*ref.value) == (host.*ref.getter)());
        }
    });
}

namespace {
// Host services whose key mapping answers the mapped keys of `keys` (any
// other name maps to itself).
struct MappedKeys : CKrHostAppServicesImpl
{
    // Set per object and not saved, so a host that loads needs the same entries as the one that
    // saved. Lookup here is exact in letter case.
    QMap<QString, QString> keys;
    CKrString GetSettingsKey(const CKrString& name) const override
    {
        return keys.contains(name) ? CKrString(keys.value(name)) : CKrHostAppServicesImpl::GetSettingsKey(name);
    }
};
} // namespace

TEST_CASE("a key mapped to \"NoOp\" in any letter case sends the savers to the plain name" * kKrRunnerOnly)
{
    Fixture f;
    struct Row
    {
        const char* name; // a program variable and a kit one
        const char* key;
        const char* savedUnder;
    };
    // In any spelling, NoOp means that no mapped key applies and the value is saved under the
    // variable's name. Any other key replaces the name. Each rule is tried on both kinds of
    // variable.
    const Row rows[] = {
        {"3DMSENSITIVITY", "NoOp", "3DMSENSITIVITY"}, {"3DMSENSITIVITY", "noop", "3DMSENSITIVITY"},
        {"3DMSENSITIVITY", "NOOP", "3DMSENSITIVITY"}, {"3DMSENSITIVITY", "elsewhere", "elsewhere"},
        {"ATTDIA", "nOoP", "ATTDIA"},                 {"ATTDIA", "elsewhere", "elsewhere"},
    };
    for (const Row& r : rows) {
        CAPTURE(r.name);
        CAPTURE(r.key);
        const auto host = OdRxObjectImpl<MappedKeys>::createObject();
        host->keys.insert(QString::fromLatin1(r.name), QString::fromLatin1(r.key));
        host->SetVariable(OdString(r.name), OdResBuf::newRb(kRtShort, OdInt16(1)));
        Store store;
        host->SaveVariables(store.settings.get());
        CHECK(store.get(r.savedUnder).toInt() == 1);
        // With a real mapped key, the value must not be written a second time under the plain
        // name.
        if (QString::fromLatin1(r.savedUnder) != QLatin1String(r.name))
            CHECK_FALSE(store.get(r.name).isValid());
        // Loading asks the mapped key first, then the plain name.
        const auto loaded = OdRxObjectImpl<MappedKeys>::createObject();
        // For the elsewhere rows the value is found under the mapped key; for the NoOp rows that
        // key holds nothing and the plain name gives the 1.
        loaded->keys = host->keys;
        loaded->LoadVariables(store.settings.get());
        CHECK(loaded->GetVariable(OdString(r.name))->getInt64() == 1);
    }
}
