// The C interface's environment names, application ini file and
// configuration values.
#include "KrCApiSystemWorld.h"
#include "KrPathMacros.h"
#include "KrPrivateProfile.h"
#include "KrUtils.h"
#include <QDir>
#include <QFile>
#include <doctest/doctest.h>

using namespace KrCApiTest;
using namespace KrCApiSystemTest;

namespace capienvironmenttest {
QByteArray configBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
// The runner's per-user data folder, made when the sandbox has not yet.
QString userData()
{
    const QString folder = QString(GetKrUserDataPath(0, true, false));
    QDir().mkpath(folder);
    return folder;
}
} // namespace capienvironmenttest

using namespace capienvironmenttest;

TEST_CASE("environment names: built-in names by either prefix, then the process, then the stored environment")
{
    ApiDrawing drawing;
    World world;
    CKrAPI2& api = drawing.api;
    world.profile.files.support = {CKrString("/a/"), CKrString("/b/")};
    world.profile.files.smartNew = CKrString("/t/new.dwt");
    wchar_t buffer[200] = {};

    for (const wchar_t* name : {L"CADSUP", L"cadsup", L"TovmSup", L"CADDLG"}) {
        CAPTURE(Text(name));
        CHECK(api.GetEnvW(name, nullptr, nullptr, 200, buffer) == 5100);
        CHECK(Text(buffer) == "/a;/b");
    }
    // Only the exact spelling is the built-in template name.
    CHECK(api.GetEnvW(L"QnewTemplate", nullptr, nullptr, 200, buffer) == 5100);
    CHECK(Text(buffer) == "/t/new.dwt");
    qputenv("QNEWTEMPLATE", "from the process");
    CHECK(api.GetEnvW(L"QNEWTEMPLATE", nullptr, nullptr, 200, buffer) == 5100);
    CHECK(Text(buffer) == "from the process");
    qunsetenv("QNEWTEMPLATE");

    // A set of a read-only built-in name reaches the process and the store only.
    const QString program = QDir::toNativeSeparators(QString(CKrUtils::applicationDirPath()));
    CHECK(api.SetEnvW(L"CADSYS", L"/elsewhere") == 5100);
    CHECK(api.GetEnvW(L"CADSYS", nullptr, nullptr, 200, buffer) == 5100);
    CHECK(Text(buffer) == program);
    CHECK(qgetenv("CADSYS") == "/elsewhere");
    qunsetenv("CADSYS");

    // Settable built-in names: lists cleaned, numbers read as numbers.
    CHECK(api.SetEnvW(L"TOVMSUP", L"/x/./y//;;/z/../w/") == 5100);
    CHECK(world.profile.files.support == KrPathList{CKrString("/x/y"), CKrString("/w")});
    CHECK(api.SetEnvW(L"CADSUP", L";;") == -5001);
    CHECK(api.SetEnvW(L"CMDHISTLINES", L"abc") == 5100);
    CHECK(world.profile.system.GetOutputMaxLineCount() == 0);
    CHECK(api.SetEnvW(L"maxarray", L"250") == 5100);
    CHECK(api.GetEnvW(L"MAXARRAY", nullptr, nullptr, 200, buffer) == 5100);
    CHECK(Text(buffer) == "250");
    // The narrow form knows the configuration names only.
    char narrow[200] = {};
    CHECK(api.GetEnvA("MAXARRAY", nullptr, nullptr, 200, narrow) == -5001);
    CHECK(api.GetEnvA("tovmsup", nullptr, nullptr, 200, narrow) == 5100);
    CHECK(QString(narrow) == "/x/y;/w");

    // A buffer exactly as long as a built-in value: no room for the zero.
    CHECK(api.GetEnvW(L"CADSUP", nullptr, nullptr, 7, buffer) == -5001);
    CHECK(drawing.Errno() == 149);
    CHECK(api.GetEnvW(L"CADSUP", nullptr, nullptr, 8, buffer) == 5100);
    // A value of the process is cut instead.
    qputenv("KRTEST_CUT", "1234567");
    CHECK(api.GetEnvW(L"KRTEST_CUT", nullptr, nullptr, 7, buffer) == 5100);
    CHECK(Text(buffer) == "123456");
    CHECK(api.GetEnvA("KRTEST_CUT", nullptr, nullptr, 3, narrow) == 5100);
    CHECK(QString(narrow) == "12");
    qunsetenv("KRTEST_CUT");
    CHECK(api.GetEnvW(L"KRTEST_NOWHERE", nullptr, nullptr, 200, buffer) == -5001);
}

TEST_CASE("environment names set in one run are read in the next; loader names are never set")
{
    ApiDrawing drawing;
    World world;
    CKrAPI2& api = drawing.api;
    wchar_t buffer[200] = {};

    CHECK(api.SetEnvW(L"KRTEST_KEPT", L"kept value") == 5100);
    CHECK(qgetenv("KRTEST_KEPT") == "kept value");
    qunsetenv("KRTEST_KEPT");
    world.Reload();
    CHECK(api.GetEnvW(L"KRTEST_KEPT", nullptr, nullptr, 200, buffer) == 5100);
    CHECK(Text(buffer) == "kept value");
    // The narrow set without a value removes both.
    qputenv("KRTEST_KEPT", "again");
    CHECK(api.SetEnvA("KRTEST_KEPT", nullptr) == 5100);
    CHECK_FALSE(qEnvironmentVariableIsSet("KRTEST_KEPT"));
    CHECK(api.GetEnvW(L"KRTEST_KEPT", nullptr, nullptr, 200, buffer) == -5001);

    // Names are kept as given: letter case counts, and a name that holds
    // separators of the settings store is one name.
    CHECK(api.SetEnvW(L"KRTEST_AUDITX", L"upper") == 5100);
    CHECK(api.SetEnvW(L"krtest_auditx", L"lower") == 5100);
    CHECK(api.SetEnvW(L"KrTest/Sub\\Name", L"slashes") == 5100);
    for (const char* name : {"KRTEST_AUDITX", "krtest_auditx", "KrTest/Sub\\Name"})
        qunsetenv(name);
    world.Reload();
    const struct
    {
        const wchar_t* name;
        const char* value;
    } stored[] = {{L"KRTEST_AUDITX", "upper"}, {L"krtest_auditx", "lower"}, {L"KrTest/Sub\\Name", "slashes"},
                  {L"Krtest_Auditx", nullptr}, {L"KrTest", nullptr}, {L"krtest/sub\\name", nullptr}};
    for (const auto& row : stored) {
        CAPTURE(Text(row.name));
        CHECK(api.GetEnvW(row.name, nullptr, nullptr, 200, buffer) == (row.value ? 5100 : -5001));
        if (row.value)
            CHECK(Text(buffer) == row.value);
    }

    for (const wchar_t* name : {L"LD_PRELOAD", L"LD_LIBRARY_PATH", L"ld_audit"}) {
        CAPTURE(Text(name));
        CHECK(api.SetEnvW(name, L"/tmp/evil.so") == -5001);
        CHECK(qgetenv(QString::fromWCharArray(name).toLatin1().constData()) != "/tmp/evil.so");
        CHECK_FALSE(world.fixedProfile.settings->ContainsKey(CKrString("system_environment"),
                                                             CKrString(QString::fromWCharArray(name))));
    }
    CHECK(api.SetEnvW(L"A=B", L"x") == -5001);
    CHECK(api.SetEnvW(L"", L"x") == -5001);
    CHECK(api.SetEnvW(L"X", nullptr) == -5001);

    // A get with an ini section and file reads only that file.
    const QString ini = world.dir.filePath("own.ini");
    REQUIRE(KrWin::WriteProfileString("Sec", "KRTEST_INI", "from ini", ini));
    const std::wstring file = ini.toStdWString();
    CHECK(api.GetEnvW(L"KRTEST_INI", L"sec", file.c_str(), 200, buffer) == 5100);
    CHECK(Text(buffer) == "from ini");
    CHECK(api.GetEnvW(L"CADSYS", L"Sec", file.c_str(), 200, buffer) == -5001);
    CHECK(api.GetEnvW(L"KRTEST_INI", L"", file.c_str(), 200, buffer) == -5001);
}

TEST_CASE("the application ini file lies in Support of the per-user folder and reads as the system's functions do")
{
    World world;
    CHvtWrapper api;
    const QString support = QDir(userData()).filePath("Support");
    QDir(support).removeRecursively();
    // The Support folder is not made: nothing is written.
    CHECK(api.WriteIniStringW(L"S", L"k", L"v") == -5001);
    REQUIRE(QDir().mkpath(support));

    wchar_t buffer[50] = {};
    CHECK(api.GetIniStringW(L"S", L"absent", L"d", buffer, 50) == 5100);
    CHECK(Text(buffer) == "d");
    CHECK(api.GetIniStringW(L"S", L"absent", L"", buffer, 50) == -5001);
    CHECK(api.WriteIniIntW(L"S", L"n", -12) == 5100);
    CHECK(api.GetIniIntW(L"s", L"N", 7) == -12);
    CHECK(api.GetIniStringW(L"S", L"n", nullptr, buffer, 50) == 5100);
    CHECK(Text(buffer) == "-12");
    CHECK(api.GetIniIntA("S", "absent", 7) == 7);
    // A narrow write without a value writes an empty value.
    CHECK(api.WriteIniStringA("S", "empty", nullptr) == 5100);
    CHECK(api.GetIniStringW(L"S", L"empty", L"d", buffer, 50) == -5001);
    const QStringList files = QDir(support).entryList(QDir::Files);
    REQUIRE(files.size() == 1);
    CHECK(files.first().endsWith(".ini"));
    CHECK(KrWin::ProfileKeyNames("S", QDir(support).filePath(files.first())) == QStringList{"n", "empty"});
    // The wide write without a value removes the key; a missing key lists.
    CHECK(api.WriteIniStringW(L"S", L"empty", nullptr) == 5100);
    CHECK(api.GetIniStringW(L"S", nullptr, nullptr, buffer, 50) == 5100);
    CHECK(Text(buffer) == "n");
    CHECK(buffer[2] == 0);
    char narrow[3] = {};
    CHECK(api.GetIniStringA("S", "n", "", narrow, 3) == 5100);
    CHECK(QByteArray(narrow) == "-1");
}

TEST_CASE("configuration values: APPDATA names in APPDATA.INI of the per-user folder")
{
    World world;
    CHvtWrapper api;
    const QString file = QDir(userData()).filePath("APPDATA.INI");
    QFile::remove(file);

    CHECK(api.SetCfgW(L"APPDATA/Tools/Width", L"5") == 5100);
    CHECK(configBytes(file) == "[APPDATA/Tools]\nWidth=5\n");
    CHECK(api.SetCfgW(L"APPDATA/x", L"7") == 5100);
    wchar_t buffer[20] = {};
    CHECK(api.GetCfgW(L"apPdAtA/x", buffer, 20) == 5100);
    CHECK(Text(buffer) == "7");
    CHECK(api.GetCfgW(L"APPDATA/TOOLS/width", buffer, 20) == 5100);
    CHECK(Text(buffer) == "5");
    CHECK_FALSE(QFile::exists(QDir(QString(CKrUtils::applicationDirPath())).filePath("APPDATA.INI")));

    const std::wstring longKey = L"APPDATA/" + std::wstring(256, L'k');
    for (const wchar_t* refused : {L"APPDATA/", L"APPDATA/Tools/", L"OTHER/x", L"APPDATAx/y", longKey.c_str()}) {
        CAPTURE(Text(refused).left(20));
        CHECK(api.SetCfgW(refused, L"1") == -5001);
        CHECK(api.GetCfgW(refused, buffer, 20) == -5001);
    }
    // An empty value reads as nothing; the narrow buffer is written anyway.
    CHECK(api.SetCfgA("APPDATA/x", nullptr) == 5100);
    char narrow[10] = "garbage";
    CHECK(api.GetCfgA("APPDATA/x", narrow, 10) == -5001);
    CHECK(narrow[0] == 0);
    {
        Utf8Locale utf8;
        CHECK(api.SetCfgA("APPDATA/n", "Gr\xC3\xBC\xC3\x9F") == 5100);
        CHECK(api.GetCfgW(L"APPDATA/n", buffer, 20) == 5100);
        CHECK(Text(buffer) == QString::fromUtf8("Grüß"));
        CHECK(api.GetCfgA("APPDATA/n", narrow, 10) == 5100);
        CHECK(QByteArray(narrow) == "Gr\xC3\xBC\xC3\x9F");
    }
    // A missing value through the wide form removes the key.
    CHECK(api.SetCfgW(L"APPDATA/n", nullptr) == 5100);
    CHECK(api.GetCfgW(L"APPDATA/n", buffer, 20) == -5001);
}
