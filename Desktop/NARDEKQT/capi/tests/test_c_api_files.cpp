// The C interface's registry and file operations.
#include "KrAPIRecords.h"
#include "KrCApiSystemWorld.h"
#include "KrHostAppServicesImpl.h"
#include "KrTestSupport.h"
#include "KrUserFolders.h"
#include "KrWinRegistry.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <doctest/doctest.h>

using namespace KrCApiTest;
using namespace KrCApiSystemTest;

namespace capifilestest {
// Drives the C interface through CHvtWrapper, first its registry calls on paths in words, then its
// file and file-name calls, and compares return codes: 5100 when the call did its work, -5001 when
// it refused or failed. For a registry case the fixture redirects the machine's and the user's
// registry to two ini files in a temporary folder, so values set in one case do not reach the
// next. Values go in through the interface or directly through KrWin::RegistryKey and come back as
// record chains, which Items turns into comparable strings and releases. The file cases work in
// the folder of a World, and their steps build on the files left by the steps before.
struct Registry
{
    QTemporaryDir dir;
    Registry() { KrWin::SetRegistryFiles(dir.filePath("machine.ini"), dir.filePath("user.ini")); }
    // The body runs before the member dir is destroyed, so the registry lets go of the two ini
    // files before their folder is removed.
    ~Registry() { KrWin::SetRegistryFiles(QString(), QString()); }
};

// (type, text or number) of each record.
QStringList Items(hvt_resbufW* list)
{
    // A null list gives an empty result, so a call that returns no chain compares equal to {}.
    QStringList items;
    for (const hvt_resbufW* r = list; r; r = r->rbnext) {
        // The type code decides which member of the value may be read: a short for 5003, a long
        // for 5010, and for 5022 just the byte count, not the bytes.
        if (r->restype == 5003)
            items << QStringLiteral("5003 %1").arg(r->resval.rint);
        else if (r->restype == 5010)
            items << QStringLiteral("5010 %1").arg(r->resval.rlong);
        else if (r->restype == 5022)
            items << QStringLiteral("5022 %1").arg(r->resval.rbinary.clen);
        else
            items << QStringLiteral("%1 %2").arg(r->restype).arg(KrAPIRecordText(r));
    }
    // The text has been copied by now, so the chain can go. The caller's pointer must not be used
    // again after Items returns.
    KrAPIReleaseW(list);
    return items;
}

// WriteOnly truncates, so old content is replaced. The file is flushed and closed when the QFile
// leaves scope, before the interface gets to read it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
// A file that cannot be opened gives the same empty array as an empty file, so compare with
// non-empty content.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
// Returns a temporary: its c_str() lives just until the end of the full expression, which is
// enough for an argument in a call.
std::wstring W(const QString& text) { return text.toStdWString(); }
// For listings whose order should not matter to the test; duplicates collapse.
QSet<QString> AsSet(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }
} // namespace capifilestest

using namespace capifilestest;

TEST_CASE_FIXTURE(Registry, "registry values by path: roots in words, typed values, writes under the user's root only")
{
    CHvtWrapper api;
    CHECK(api.SetRegistryValueW(L"\\HKEY_CURRENT_USER\\Software\\X", L"n", L"<INT>42") == 5100);
    // "4x" is not a whole number, so the value stays text and keeps its <INT> prefix, unlike
    // "<INT>42" above, which becomes the number 42.
    CHECK(api.SetRegistryValueW(L"HKEY_CURRENT_USER\\Software\\X", L"s", L"<INT>4x") == 5100);
    // A null name addresses the key's default value, and a null value stores empty text.
    CHECK(api.SetRegistryValueW(L"HKEY_CURRENT_USER\\Software\\X", nullptr, nullptr) == 5100);
    REQUIRE(KrWin::RegistryKey(QStringLiteral("HKEY_CURRENT_USER\\Software\\X"))
                .setTypedValue(QStringLiteral("q"), KrWin::RegQword, qlonglong(-1)));
    // The empty string ends the list on reading: "a" and "b" come back, "c" after it does not.
    REQUIRE(KrWin::RegistryKey(QStringLiteral("HKEY_CURRENT_USER\\Software\\X"))
                .setTypedValue(QStringLiteral("m"), KrWin::RegMultiString, QStringList{"a", "b", "", "c"}));
    // Reads back as 1*16777216 + 2*65536 + 3*256 + 4 = 16909060, so the byte order is already
    // resolved for the caller.
    REQUIRE(KrWin::RegistryKey(QStringLiteral("HKEY_CURRENT_USER\\Software\\X"))
                .setTypedValue(QStringLiteral("be"), KrWin::RegDwordBigEndian, 0x01020304));
    // Comes back as no list at all, where the 3-byte value below yields its record: an oversized
    // value is refused whole, not cut.
    REQUIRE(KrWin::RegistryKey(QStringLiteral("HKEY_CURRENT_USER\\Software\\X"))
                .setTypedValue(QStringLiteral("big"), KrWin::RegBinary, QByteArray(40000, 'x')));
    REQUIRE(KrWin::RegistryKey(QStringLiteral("HKEY_CURRENT_USER\\Software\\X"))
                .setTypedValue(QStringLiteral("small"), KrWin::RegBinary, QByteArray(3, 'x')));

    const struct
    {
        const wchar_t* name;
        // The first record holds the value's registry type as a 5003, the records after it the
        // data. An empty list stands for a null result.
        QStringList items;
    } rows[] = {
        {L"n", {"5003 4", "5010 42"}},
        {L"S", {"5003 1", "5005 <INT>4x"}},
        {nullptr, {"5003 1", "5005 "}},
        {L"q", {"5003 11", "5005 -1"}},
        {L"m", {"5003 7", "5005 a", "5005 b"}},
        {L"be", {"5003 5", "5010 16909060"}},
        {L"big", {}},
        {L"small", {"5003 3", "5022 3"}},
        {L"absent", {}},
    };
    for (const auto& row : rows) {
        CAPTURE(Text(row.name ? row.name : L"(default)"));
        // The root is in lower case here and one row asks for "S" where "s" was written: neither
        // roots nor value names depend on case.
        CHECK(Items(api.GetRegistryValueW(L"hkey_current_user\\Software\\X", row.name)) == row.items);
    }
    // Narrow chains have their own release call; Items takes wide records only.
    hvt_resbufA* narrow = api.GetRegistryValueA("HKEY_CURRENT_USER\\Software\\X", "n");
    REQUIRE(narrow);
    CHECK(int(narrow->restype) == 5003);
    api.ReleaseResBufChainA(narrow);

    // Refused: the machine's and the users' roots, and a path without a root.
    for (const wchar_t* path : {L"HKEY_LOCAL_MACHINE\\Software\\X", L"HKEY_USERS\\x", L"SOFTWARE\\X",
                                L"HKEY_CLASSES_ROOT\\x", L"HKEY_CURRENT_USERS\\x"}) {
        CAPTURE(Text(path));
        // HKEY_CURRENT_USERS is one letter longer than the accepted root, so matching roots by
        // prefix would wrongly let it through.
        CHECK(api.SetRegistryValueW(path, L"v", L"1") == -5001);
        CHECK(api.DeleteRegistryEntryW(path, L"v") == -5001);
        CHECK(api.DeleteRegistryEntryW(path, nullptr) == -5001);
    }
    // QFile reports size 0 for a missing file too, so this holds whether the refused writes left
    // no file or an empty one.
    CHECK(QFile(dir.filePath("machine.ini")).size() <= 0);
    // A path without a root reads the machine's root values.
    REQUIRE(KrWin::RegistryKey(KrWin::RegistryRoot::LocalMachine, QString()).setValue(QStringLiteral("top"), "t"));
    // "top" was written at the machine's root itself, not under SOFTWARE\X: without a root word
    // the key part of the path plays no role in the read.
    CHECK(Items(api.GetRegistryValueW(L"SOFTWARE\\X", L"top")) == QStringList{"5003 1", "5005 t"});
}

// Builds Y with the subkeys A and B, then deletes from the inside out, since a key can go only
// once it has no subkeys.
TEST_CASE_FIXTURE(Registry, "registry keys: subkeys listed, deletes report their outcome and keep keys with subkeys")
{
    CHvtWrapper api;
    CHECK(api.SetRegistryValueW(L"HKEY_CURRENT_USER\\Software\\Y\\A", L"v", L"1") == 5100);
    CHECK(api.SetRegistryValueW(L"HKEY_CURRENT_USER\\Software\\Y\\B", nullptr, L"default") == 5100);
    CHECK(api.SetRegistryValueW(L"HKEY_CURRENT_USER\\Software\\Y\\B", L"other", L"o") == 5100);
    CHECK(AsSet(Items(api.GetRegistrySubkeysW(L"HKEY_CURRENT_USER\\Software\\Y"))) ==
          QSet<QString>{"5005 A", "5005 B"});
    // A holds a value but no subkey, and the answer is null, the same as for a missing key or a
    // null path.
    CHECK(api.GetRegistrySubkeysW(L"HKEY_CURRENT_USER\\Software\\Y\\A") == nullptr);
    CHECK(api.GetRegistrySubkeysW(L"HKEY_CURRENT_USER\\Software\\None") == nullptr);
    CHECK(api.GetRegistrySubkeysW(nullptr) == nullptr);

    // A narrow delete without a value name deletes the default value.
    CHECK(api.DeleteRegistryEntryA("HKEY_CURRENT_USER\\Software\\Y\\B", nullptr) == 5100);
    CHECK(api.GetRegistryValueW(L"HKEY_CURRENT_USER\\Software\\Y\\B", nullptr) == nullptr);
    // The other value survives, which shows that the narrow call removed one value and not the
    // key.
    CHECK(Items(api.GetRegistryValueW(L"HKEY_CURRENT_USER\\Software\\Y\\B", L"other")) ==
          QStringList{"5003 1", "5005 o"});
    CHECK(api.DeleteRegistryEntryW(L"HKEY_CURRENT_USER\\Software\\Y\\B", L"absent") == -5001);
    // A key with subkeys stays; a leaf key goes.
    CHECK(api.DeleteRegistryEntryW(L"HKEY_CURRENT_USER\\Software\\Y", nullptr) == -5001);
    // In the wide call a null name means the key itself, although A still holds a value; the
    // narrow call above took it as the default value.
    CHECK(api.DeleteRegistryEntryW(L"HKEY_CURRENT_USER\\Software\\Y\\A", nullptr) == 5100);
    CHECK(Items(api.GetRegistrySubkeysW(L"HKEY_CURRENT_USER\\Software\\Y")) == QStringList{"5005 B"});
    CHECK(api.DeleteRegistryEntryW(L"HKEY_CURRENT_USER\\Software\\Y\\A", nullptr) == -5001);
    CHECK(api.DeleteRegistryEntryW(nullptr, nullptr) == -5001);
}

TEST_CASE("files: copy or append, relative targets in the base folder, sizes, times and folder tests")
{
    World world;
    CHvtWrapper api;
    const QString dir = world.dir.path();
    const QString source = dir + "/source.bin";
    const QString target = dir + "/target.bin";
    writeFile(source, "cd");
    writeFile(target, "ab");

    int size = -1;
    // The third argument 1 appends: "ab" followed by "cd". The size reported is the 2 bytes
    // copied, not the 4 bytes the target then has.
    CHECK(api.CopyOrAppendFileW(W(source).c_str(), W(target).c_str(), 1, &size) == 5100);
    CHECK(fileBytes(target) == "abcd");
    CHECK(size == 2);
    // With 0 the call copies, and an existing target makes it fail without touching the content.
    CHECK(api.CopyOrAppendFileW(W(source).c_str(), W(target).c_str(), 0, &size) == -5001);
    CHECK(fileBytes(target) == "abcd");
    CHECK(api.CopyOrAppendFileW(W(dir + "/none").c_str(), W(target).c_str(), 0, &size) == -5001);

    // A relative target joins the first drawings folder with a separator.
    REQUIRE(QDir().mkpath(dir + "/plans"));
    // Both folders exist, so finding the file in plans shows that the first entry is used.
    world.profile.files.drawings = {CKrString(dir + "/plans"), CKrString(dir)};
    size = -1;
    CHECK(api.CopyOrAppendFileA(source.toLocal8Bit().constData(), "x.dwg", 0, &size) == 5100);
    CHECK(fileBytes(dir + "/plans/x.dwg") == "cd");
    CHECK(size == 2);
    // The name that joining the folder and "x.dwg" without a separator would give.
    CHECK_FALSE(QFile::exists(dir + "/plansx.dwg"));
    CHECK(api.RenameFileW(W(dir + "/plans/x.dwg").c_str(), L"y.dwg") == 5100);
    CHECK(QFile::exists(dir + "/plans/y.dwg"));
    // A rename never replaces an existing file: the target keeps its four bytes.
    CHECK(api.RenameFileW(W(dir + "/plans/y.dwg").c_str(), W(target).c_str()) == -5001);
    CHECK(fileBytes(target) == "abcd");

    CHECK(api.GetFileByteSizeW(W(target).c_str(), &size) == 5100);
    CHECK(size == 4);
    CHECK(api.GetFileByteSizeW(W(dir + "/none").c_str(), &size) == -5001);
    // A failed query overwrites the earlier 4 with 0, so the caller does not keep a stale size.
    CHECK(size == 0);
    CHECK(api.IsDirectoryW(W(dir + "/plans").c_str()) == 5100);
    CHECK(api.IsDirectoryW(W(target).c_str()) == -5001);

    // Day of the week from 0 (Sunday).
    for (const auto& day : {std::make_pair(QDate(2026, 12, 13), 0), std::make_pair(QDate(2026, 12, 19), 6)}) {
        // QDate counts Sunday as 7 while the interface reports 0, so the week's two ends, 13
        // December 2026 (Sunday, 0) and 19 December (Saturday, 6), pin the conversion.
        CAPTURE(day.first.toString());
        QFile file(target);
        // setFileTime needs an open file, and ReadWrite opens it without truncating. It is closed
        // before the query so that the time is settled.
        REQUIRE(file.open(QIODevice::ReadWrite));
        REQUIRE(file.setFileTime(QDateTime(day.first, QTime(10, 20, 30, 400)), QFileDevice::FileModificationTime));
        file.close();
        int parts[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
        CHECK(api.GetFileModifiedTimeW(W(target).c_str(), &parts[0], &parts[1], &parts[2], &parts[3], &parts[4],
                                       &parts[5], &parts[6], &parts[7]) == 5100);
        // The order is year, month, day of the week, day, hour, minute, second, millisecond; the
        // weekday comes before the day of the month.
        CHECK(std::vector<int>(parts, parts + 8) ==
              std::vector<int>{2026, 12, day.second, day.first.day(), 10, 20, 30, 400});
    }
    CHECK(api.GetFileModifiedTimeW(W(dir + "/none").c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr) == -5001);

    // Removal takes the name as given.
    CHECK(api.RemoveFileW(W(target).c_str()) == 5100);
    CHECK_FALSE(QFile::exists(target));
    CHECK(api.RemoveFileW(W(target).c_str()) == -5001);
    // Folders are refused even when RemoveFileW could find them.
    CHECK(api.RemoveFileW(W(dir + "/plans").c_str()) == -5001);
}

TEST_CASE("files: path parts, listings and temporary names")
{
    World world;
    CHvtWrapper api;
    wchar_t buffer[300] = {};
    const struct
    {
        const wchar_t* path;
        const char* folder;
        const char* base;
        const char* extension;
    } rows[] = {
        {L"/dir/a.b.dwg", "/dir", "a", ".dwg"},
        {L"a", ".", "a", ""},
        {L"/d.x/noext", "/d.x", "noext", ""},
    };
    // The base name ends at the first dot but the extension starts at the last, so "a.b.dwg" gives
    // "a" and ".dwg" and the "b" is in neither. A dot in the folder, as in /d.x/noext, does not
    // count, and a bare name has the folder ".".
    for (const auto& row : rows) {
        CAPTURE(Text(row.path));
        CHECK(api.GetPathDirectoryW(row.path, buffer, 300) == 5100);
        CHECK(Text(buffer) == row.folder);
        CHECK(api.GetPathBaseNameW(row.path, buffer, 300) == 5100);
        CHECK(Text(buffer) == row.base);
        CHECK(api.GetPathExtensionW(row.path, buffer, 300) == 5100);
        CHECK(Text(buffer) == row.extension);
    }
    char narrow[4] = {};
    CHECK(api.GetPathExtensionA("/dir/a.dwg", narrow, 4) == -5001); // ".dwg" does not fit
    // Four characters hold ".dw" and the terminator. The cut text is still written, so the return
    // code is what tells the caller that it is incomplete.
    CHECK(QByteArray(narrow) == ".dw");
    CHECK(api.GetPathBaseNameW(nullptr, buffer, 300) == -5001);

    const QString dir = world.dir.path();
    writeFile(dir + "/f.txt", "1");
    REQUIRE(QDir().mkpath(dir + "/sub"));
    hvt_resbufW* list = nullptr;
    // 1 lists files only and -1 folders only, the latter including "." and "..". A null pattern
    // matches f.txt as well.
    CHECK(api.ListDirectoryW(W(dir).c_str(), nullptr, 1, &list) == 5100);
    const QSet<QString> files = AsSet(Items(list));
    CHECK(files.contains("5005 f.txt"));
    CHECK_FALSE(files.contains("5005 ."));
    CHECK_FALSE(files.contains("5005 sub"));
    CHECK(api.ListDirectoryW(W(dir).c_str(), L"*", -1, &list) == 5100);
    CHECK(AsSet(Items(list)) == QSet<QString>{"5005 .", "5005 ..", "5005 sub"});
    CHECK(api.ListDirectoryW(W(dir).c_str(), L"*.none", 0, &list) == 5100);
    // No match is a success with a null list. Items has already released the earlier chain, so the
    // call must overwrite the pointer.
    CHECK(list == nullptr);
    CHECK(api.ListDirectoryW(W(dir).c_str(), nullptr, 0, nullptr) == -5001);

    // Temporary names: the counter, the next unused number.
    CHECK(api.MakeTempFileNameW(L"part.dwg", W(dir).c_str(), nullptr, buffer, 300) == 5100);
    const QString first = Text(buffer);
    REQUIRE(first.startsWith(dir + "/part"));
    REQUIRE(first.endsWith(".dwg"));
    // Cuts out the digits: "/part" takes 5 characters after the folder and ".dwg" another 4, hence
    // 9. For "/part007.dwg" that leaves 12 - 9 = 3 characters, giving 7.
    const int number = first.mid(dir.size() + 5, first.size() - dir.size() - 9).toInt();
    CHECK(first == QStringLiteral("%1/part%2.dwg").arg(dir).arg(number, 3, 10, QLatin1Char('0')));
    writeFile(QStringLiteral("%1/part%2.dwg").arg(dir).arg(number + 1, 3, 10, QLatin1Char('0')), "taken");
    CHECK(api.MakeTempFileNameW(L"part.dwg", W(dir).c_str(), nullptr, buffer, 300) == 5100);
    // number + 1 is occupied by the file just written, so the counter steps over it. number itself
    // is not handed out again although no file of that name was made.
    CHECK(Text(buffer) == QStringLiteral("%1/part%2.dwg").arg(dir).arg(number + 2, 3, 10, QLatin1Char('0')));
    // An absolute name keeps its own folder, and its own extension wins over the "tmp" passed in.
    // This call uses up number + 3.
    CHECK(api.MakeTempFileNameW(W(dir + "/abs.x.lsp").c_str(), nullptr, L"tmp", buffer, 300) == 5100);
    CHECK(Text(buffer).startsWith(dir + "/abs"));
    CHECK(Text(buffer).endsWith(".lsp"));
    CHECK(api.MakeTempFileNameW(L"part", W(dir).c_str(), L"tmp", buffer, 300) == 5100);
    // Names of every stem share one counter, hence number + 4 here. The extension is attached as
    // given, without a dot.
    CHECK(Text(buffer).endsWith(QStringLiteral("%1tmp").arg(number + 4, 3, 10, QLatin1Char('0'))));
    // Without a folder: the user's private temporary folder.
    CHECK(api.MakeTempFileNameW(nullptr, nullptr, nullptr, buffer, 300) == 5100);
    CHECK(Text(buffer).startsWith(QString(KrPrivateTempFolder()) + "/$VL~~"));
    CHECK(api.MakeTempFileNameW(L"p.dwg", nullptr, nullptr, buffer, 300) == 5100);
    CHECK(Text(buffer).startsWith(QString(KrPrivateTempFolder()) + "/p"));
    // Only a name is made; creating the file is left to the caller.
    CHECK_FALSE(QFile::exists(Text(buffer)));
}

// Both candidate folders exist and the target is the same bare name as before, so the place where
// the copy lands shows which setting comes first.
TEST_CASE("files: a relative target goes into LASTOPENFOLDER before the drawings folder" *
          KrRunnerOnly("host application services of its own would notify the running program's documents"))
{
    World world;
    // OdStaticRxObject keeps the object on the stack, outside the reference counting that would
    // delete it; world.host is a plain pointer to it, so it has to outlive the calls below.
    OdStaticRxObject<CKrHostAppServicesImpl> host;
    world.host = &host;
    CHvtWrapper api;
    const QString dir = world.dir.path();
    REQUIRE(QDir().mkpath(dir + "/data/plans"));
    REQUIRE(QDir().mkpath(dir + "/drawings"));
    world.profile.files.drawings = {CKrString(dir + "/drawings")};
    host.setLASTOPENFOLDER(OdString(dir + "/data/plans"));
    writeFile(dir + "/source.dwg", "dwg");

    int size = 0;
    CHECK(api.CopyOrAppendFileW(W(dir + "/source.dwg").c_str(), L"x.dwg", 0, &size) == 5100);
    CHECK(fileBytes(dir + "/data/plans/x.dwg") == "dwg");
    CHECK_FALSE(QFile::exists(dir + "/drawings/x.dwg"));
    // LASTOPENFOLDER is stored without a trailing separator; joining it as it is would produce
    // this name beside the folder.
    CHECK_FALSE(QFile::exists(dir + "/data/plansx.dwg"));
}
