// The registrar's passes and the classes root that COM reads.
#include "KrComError.h"
#include "KrComGuid.h"
#include "KrComRegistrar.h"
#include "KrComRuntime.h"
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace {
// Fixture that each test case here derives from, so the constructor runs before the body and the
// destructor after it. Both registry roots are backed by files in a fresh temporary directory,
// which keeps what one case writes out of the next.
struct RegistrarFiles
{
    QTemporaryDir dir;
    RegistrarFiles() { KrWin::SetRegistryFiles(dir.filePath("machine.ini"), dir.filePath("user.ini")); }
    // Runs while dir still exists: a member is destroyed after the destructor's body, so both
    // paths are replaced before the directory is deleted.
    ~RegistrarFiles() { KrWin::SetRegistryFiles(QString(), QString()); }

    // Reads the machine's half of the classes directly, not through a merged view, so a check can
    // tell which root a key was written to. user() does the same for the other half.
    static KrWin::RegistryKey machine(const QString& path)
    {
        return KrWin::RegistryKey(KrWin::RegistryRoot::LocalMachine, QStringLiteral("Software\\Classes\\") + path);
    }
    static KrWin::RegistryKey user(const QString& path)
    {
        return KrWin::RegistryKey(KrWin::RegistryRoot::CurrentUser, QStringLiteral("Software\\Classes\\") + path);
    }
};

// The braces belong to the text: it serves as a key name under CLSID and is compared with what
// KrGuidToString returns.
const char16_t* const kThingClsid = u"{10AE56F7-9898-4297-8E92-2A83EF184633}";

// Covers the script's forms: NoRemove and ForceRemove, a key with and without a default value, a
// named value (val), text (s) and number (d) data, and a quoted key name. With the replacements
// below, 'KrComTest.Thing.%KR_OBJECT_VERSION%' becomes KrComTest.Thing.24.7.
const QString kScript = QStringLiteral(R"(HKCR
{
    NoRemove CLSID
    {
        ForceRemove %KR_CLSID_Thing% = s 'Thing Class'
        {
            ProgID = s 'KrComTest.Thing.%KR_OBJECT_VERSION%'
            ForceRemove Programmable
            LocalServer32 = s '%module%'
            val AppID = s '%APPID%'
        }
    }
    'KrComTest.Thing.%KR_OBJECT_VERSION%' = s 'Thing Class'
    {
        CLSID = s '%KR_CLSID_Thing%'
    }
    KrComTest.Thing = s 'Thing Class'
    {
        CLSID = s '%KR_CLSID_Thing%'
        CurVer = s 'KrComTest.Thing.%kr_object_version%'
        Weight = d '0x10'
    }
})");

// Has to run before either pass, since kScript names these replacements and an unknown one makes
// the whole script fail. The clsid parameter lets two registrars enter the same ProgID for
// different classes.
void addReplacements(KrComRegistrar& registrar, const QString& clsid)
{
    REQUIRE(registrar.AddReplacement(QStringLiteral("APPID"), QStringLiteral("AEDB04D2-B553-496C-9E2E-A72086C54E41")) ==
            S_OK);
    REQUIRE(registrar.AddReplacement(QStringLiteral("KR_CLSID_Thing"), clsid) == S_OK);
    REQUIRE(registrar.AddReplacement(QStringLiteral("KR_OBJECT_VERSION"), QStringLiteral("24.7")) == S_OK);
    // A path with a quote and a percent sign: text of a replacement never
    // changes how the script reads.
    registrar.AddModuleReplacements(QStringLiteral("/opt/it's 100% velmc/bin/velmc"));
}
} // namespace

TEST_CASE_FIXTURE(RegistrarFiles, "the registrar writes a script's keys and values, and its unregister pass removes "
                                  "all but the NoRemove keys")
{
    const QString clsid = QString::fromUtf16(kThingClsid);
    // What ForceRemove replaces.
    REQUIRE(machine(QStringLiteral("CLSID\\") + clsid + QStringLiteral("\\Stale")).setValue(QString(), 1));
    // A neighbour that the script doesn't mention. It has to outlive the unregister pass, which
    // shows that NoRemove spares CLSID together with its other subkeys.
    REQUIRE(machine(QStringLiteral("CLSID\\{00000000-0000-0000-0000-00000000000A}")).setValue(QString(), 2));

    KrComRegistrar registrar;
    addReplacements(registrar, clsid);
    REQUIRE(registrar.StringRegister(kScript) == S_OK);

    const KrWin::RegistryKey thing = machine(QStringLiteral("CLSID\\") + clsid);
    CHECK(thing.stringValue(QString()) == "Thing Class");
    CHECK(thing.subKey(QStringLiteral("ProgID")).stringValue(QString()) == "KrComTest.Thing.24.7");
    // Had the path been pasted into the script before it was read, the quote in "it's" would have
    // ended the string and the percent sign would have opened a replacement.
    CHECK(thing.subKey(QStringLiteral("LocalServer32")).stringValue(QString()) == "/opt/it's 100% velmc/bin/velmc");
    // The script spells this value AppID, so finding it as appid shows that value names ignore
    // case.
    CHECK(thing.stringValue(QStringLiteral("appid")) == "AEDB04D2-B553-496C-9E2E-A72086C54E41");
    CHECK(thing.subKey(QStringLiteral("Programmable")).exists());
    // The script gives Programmable no "=", so the key exists without even a default value.
    CHECK(thing.subKey(QStringLiteral("Programmable")).valueNames().isEmpty());
    CHECK_FALSE(thing.subKey(QStringLiteral("Stale")).exists());
    // CurVer is written with %kr_object_version% in lower case while the replacement was added in
    // upper case, so replacement names ignore case too.
    CHECK(machine(QStringLiteral("KrComTest.Thing")).subKey(QStringLiteral("CurVer")).stringValue(QString()) ==
          "KrComTest.Thing.24.7");
    // The script's d '0x10' is read as hexadecimal, hence 16.
    CHECK(machine(QStringLiteral("KrComTest.Thing")).subKey(QStringLiteral("Weight")).value(QString()).toUInt() == 16);
    CHECK_FALSE(user(QStringLiteral("KrComTest.Thing")).exists());

    CLSID found = GUID_NULL;
    // The lookup goes from the ProgID's CLSID subkey to the class, and the next one back through
    // the ProgID subkey of the class, so both branches of the script are needed.
    REQUIRE(CLSIDFromProgID(u"KrComTest.Thing.24.7", &found) == S_OK);
    CHECK(KrGuidToString(found) == clsid);
    LPOLESTR progId = nullptr;
    REQUIRE(ProgIDFromCLSID(found, &progId) == S_OK);
    CHECK(KrQStringFromOleStr(progId) == "KrComTest.Thing.24.7");
    CoTaskMemFree(progId);

    // The same script and registrar serve again: the replacements are still needed to work out the
    // names of the keys to remove.
    REQUIRE(registrar.StringUnregister(kScript) == S_OK);
    CHECK_FALSE(thing.exists());
    CHECK_FALSE(machine(QStringLiteral("KrComTest.Thing")).exists());
    CHECK_FALSE(machine(QStringLiteral("KrComTest.Thing.24.7")).exists());
    CHECK(machine(QStringLiteral("CLSID")).exists());
    CHECK(machine(QStringLiteral("CLSID\\{00000000-0000-0000-0000-00000000000A}")).exists());
    CHECK(CLSIDFromProgID(u"KrComTest.Thing.24.7", &found) == CO_E_CLASSSTRING);
    // The CLSID is spelled out because found was the output of the failed lookup just above.
    CHECK(ProgIDFromCLSID(KrGuidFromLiteral("{10AE56F7-9898-4297-8E92-2A83EF184633}"), &progId) ==
          REGDB_E_CLASSNOTREG);
}

TEST_CASE_FIXTURE(RegistrarFiles, "per-user mapping writes below the user's classes, which shadow the machine's")
{
    // The machine's entry comes first and uses the same ProgID with another CLSID, so the CLSID
    // that a lookup returns tells which root answered.
    KrComRegistrar machineWide;
    addReplacements(machineWide, QString::fromUtf16(kThingClsid));
    REQUIRE(machineWide.StringRegister(kScript) == S_OK);

    KrComRegistrar perUser;
    perUser.SetPerUserMapping(true);
    const QString userClsid = QStringLiteral("{9C84B662-F5E5-4904-93C7-22AC66B056C4}");
    addReplacements(perUser, userClsid);
    REQUIRE(perUser.StringRegister(kScript) == S_OK);
    CHECK(user(QStringLiteral("KrComTest.Thing.24.7\\CLSID")).stringValue(QString()) == userClsid);

    CLSID found = GUID_NULL;
    REQUIRE(CLSIDFromProgID(u"KrComTest.Thing.24.7", &found) == S_OK);
    CHECK(KrGuidToString(found) == userClsid);
    // Removes just the user's keys. The next lookup then falls through to the machine's entry,
    // which must have stayed untouched.
    REQUIRE(perUser.StringUnregister(kScript) == S_OK);
    REQUIRE(CLSIDFromProgID(u"KrComTest.Thing.24.7", &found) == S_OK);
    CHECK(KrGuidToString(found) == QString::fromUtf16(kThingClsid));
}

TEST_CASE_FIXTURE(RegistrarFiles, "a script that does not read, or names an unknown replacement, writes nothing")
{
    KrComRegistrar registrar;
    addReplacements(registrar, QString::fromUtf16(kThingClsid));
    CHECK(registrar.AddReplacement(QString(), QStringLiteral("x")) == E_INVALIDARG);
    // One fault each: an unknown replacement, an open string, an unknown type letter, a missing
    // brace, an unknown root, and a number that isn't one. Written is well formed in all of them
    // and, but for the unknown root, stands before the fault, so a registrar that wrote while
    // reading would leave it behind.
    const QString scripts[] = {
        QStringLiteral("HKCR { Written = s 'yes' Unknown = s '%NOSUCH%' }"),
        QStringLiteral("HKCR { Written = s 'yes' Open = s 'not closed }"),
        QStringLiteral("HKCR { Written = s 'yes' Bad = x 'type' }"),
        QStringLiteral("HKCR { Written = s 'yes'"),
        QStringLiteral("HKXX { Written = s 'yes' }"),
        QStringLiteral("HKCR { Written = d 'ten' }"),
    };
    for (const QString& script : scripts) {
        CAPTURE(script.toStdString());
        CHECK(registrar.StringRegister(script) == DISP_E_EXCEPTION);
        CHECK_FALSE(KrComPeekErrorDescription().isEmpty());
        CHECK_FALSE(machine(QStringLiteral("Written")).exists());
    }
}
