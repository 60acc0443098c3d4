/*
 * Runs the kernel's text formatting, HTML encoding, file buffer, scene-update lock and private
 * temporary folder against fixed inputs and exact results. The format cases fill a table of
 * results first and then compare row by row with expected texts in UTF-8; two variadic helpers
 * turn their arguments into the va_list that the string class takes. The locale codec and the
 * environment are shared by the process, so cases that change them put them back before they end.
 */
#include "KrFileBuf.h"
#include "KrObjectRenderer.h"
#include "KrResources.h"
#include "KrString.h"
#include "KrStringFormat.h"
#include "KrTestSupport.h"
#include "KrUserFolders.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>
#include <cstdarg>
#include <doctest/doctest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST_CASE("wide formats read the arguments their conversions name, and copy everything else")
{
    const char16_t* none = nullptr;
    struct Row
    {
        QString got;
        const char* expected;
    };
    // With %hd only the low 16 bits count: 70000 - 65536 = 4464, while %ld keeps 70000. The copied
    // conversions have to leave the argument list alone: if %n%p%*d took one, the x meant for %ls
    // would be gone.
    const Row rows[] = {
        {KrFormat(u"%d|%5d|%-4d|%04d|%+d", -7, 42, 3, 9, 5), "-7|   42|3   |0009|+5"},
        {KrFormat(u"%u %x %X %08X %#x %o", 7u, 255u, 255u, 0xBEEFu, 16u, 8u), "7 ff FF 0000BEEF 0x10 10"},
        {KrFormat(u"%lld %I64u", qint64(-5000000000LL), quint64(5000000000ULL)), "-5000000000 5000000000"},
        {KrFormat(u"%ld %hd", 70000, 70000), "70000 4464"},
        {KrFormat(u"%g %f %.2f %e", 2.5, 1.0, 3.14159, 1000.0), "2.5 1.000000 3.14 1.000000e+03"},
        {KrFormat(u"%ls|%s|%S|%6ls|%-6s|%.2ls", u"ä", u"b", u"c", u"d", u"e", u"fgh"), "ä|b|c|     d|e     |fg"},
        {KrFormat(u"%hs", "utf-8 ü"), "utf-8 ü"},
        {KrFormat(u"%ls", none), "(null)"},
        {KrFormat(u"%c%lc", int(u'x'), int(u'é')), "xé"},
        {KrFormat(u"100%% done"), "100% done"},
        // No conversions: copied, and no argument is read for them.
        {KrFormat(u"%1 and %2: %ls", u"named"), "%1 and %2: named"},
        {KrFormat(u"%n%p%*d %ls", u"x"), "%n%p%*d x"},
        {KrFormat(u"%99999d %ls", u"y"), "%99999d y"},
        {KrFormat(u"end %"), "end %"},
        {KrFormat(u"%q %Lf %hhd"), "%q %Lf %hhd"},
    };
    for (const Row& r : rows) {
        CAPTURE(r.expected);
        CHECK(r.got == QString::fromUtf8(r.expected));
    }
}

namespace {
QString kitWideFormat(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const QString text = CKrString::vformat(format, args);
    va_end(args);
    return text;
}

QString kitNarrowFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const QString text = CKrString::vformatA(format, args);
    va_end(args);
    return text;
}
} // namespace

TEST_CASE("the C interface's formats: wchar_t texts in wide formats, locale texts in narrow ones")
{
    QTextCodec* const locale = QTextCodec::codecForLocale();
    // Narrow texts are decoded with the locale's codec, so it is fixed to UTF-8 to make the bytes
    // C3 A4 read as ä on any machine.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    const wchar_t* none = nullptr;
    // 0x1F4D0 does not fit in 16 bits, so %lc must yield a surrogate pair in the QString. 2.25 is
    // exact in binary and lies halfway, so %5.1f rounds to the even digit and pads: 2.2 behind two
    // blanks.
    const struct
    {
        QString got;
        const char* expected;
    } rows[] = {
        {kitWideFormat(L"%ls|%s|%S|%-4ls|%.2s", L"\u00e4", L"b", L"c", L"d", L"efg"), "ä|b|c|d   |ef"},
        {kitWideFormat(L"%hs %ls", "n\xC3\xA4", none), "nä (null)"},
        {kitWideFormat(L"%c%lc%d", int(L'x'), int(0x1F4D0), 7), "x\xF0\x9F\x93\x90" "7"},
        {kitNarrowFormat("%s|%hs|%ls|%S", "\xC3\xA4", "b", L"c", L"d"), "ä|b|c|d"},
        {kitNarrowFormat("%c%lc %5.1f", 'x', int(0xE9), 2.25), "xé   2.2"},
        {kitWideFormat(L"%n%p %ls", L"z"), "%n%p z"},
        {kitNarrowFormat(nullptr), ""},
    };
    for (const auto& row : rows) {
        INFO(row.expected);
        CHECK(row.got == QString::fromUtf8(row.expected));
    }
    // CHECK goes on after a failure, so the old codec comes back even when a row differs.
    QTextCodec::setCodecForLocale(locale);
}

TEST_CASE("plain text as the command window's rich text shows it")
{
    // An ampersand is kept only where it starts a complete reference, a name or number closed by a
    // semicolon. With the name, the digits or the semicolon absent, as in the last row, it is
    // escaped.
    const struct
    {
        const char* text;
        const char* html;
    } rows[] = {
        {"<b>x</b>", "&lt;b&gt;x&lt;/b&gt;"},
        {"a & b \"c\"", "a &amp; b &quot;c&quot;"},
        {"&lt; &raquo; &#171; stay", "&lt; &raquo; &#171; stay"},
        {"&; &x y &#;", "&amp;; &amp;x y &amp;#;"},
    };
    for (const auto& row : rows) {
        INFO(row.text);
        CHECK(CKrString::EncodeHTML(QString::fromUtf8(row.text)) == QString::fromUtf8(row.html));
    }
}

TEST_CASE("a format's conversions are listed as written, literal percent signs left out")
{
    CHECK(KrFormatConversions(QStringLiteral("Set to %1 (%d) of %ls; 100%% %08X %.2f")) ==
          QStringList{"%d", "%ls", "%08X", "%.2f"});
    CHECK(KrFormatConversions(QStringLiteral("%n %p %1 plain")).isEmpty());
    // Order counts, so the list tells whether two formats read the same arguments in the same
    // sequence.
    CHECK(KrFormatConversions(QStringLiteral("%d%ls")) != KrFormatConversions(QStringLiteral("%ls%d")));
}

TEST_CASE("the kernel's file buffer opens as asked or reports it could not")
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.bin");
    {
        // The inner block closes the file, which flushes the six bytes before the buffer opens it.
        QFile f(path);
        REQUIRE(f.open(QIODevice::WriteOnly));
        f.write("abcdef");
    }
    CKrFileBufPtr missing = CKrFileBuf::createObject();
    CHECK_FALSE(missing->Open(CKrString(dir.filePath("none.bin")), Oda::kFileRead, Oda::kOpenExisting,
                              Oda::kShareDenyNo));
    CHECK_FALSE(missing->IsOpen());
    CHECK_THROWS_AS(missing->length(), OdError);

    CKrFileBufPtr in = CKrFileBuf::createObject();
    REQUIRE(in->Open(CKrString(path), Oda::kFileRead, Oda::kOpenExisting, Oda::kShareDenyWrite));
    CHECK(in->length() == 6);
    char bytes[3] = {};
    in->seek(2, OdDb::kSeekFromStart);
    in->getBytes(bytes, 3);
    CHECK(QByteArray(bytes, 3) == "cde");
    // Files have no share modes here: a second opening is not refused.
    CKrFileBufPtr again = CKrFileBuf::createObject();
    CHECK(again->Open(CKrString(path), Oda::kFileRead | Oda::kFileWrite, Oda::kOpenExisting, Oda::kShareDenyReadWrite));
    // One file per buffer.
    CHECK_FALSE(in->Open(CKrString(path), Oda::kFileRead, Oda::kOpenExisting, Oda::kShareDenyNo));

    CHECK(CKrFile::access(CKrString(path), QIODevice::ReadOnly));
    CHECK(CKrFile::access(CKrString(path), QIODevice::WriteOnly | QIODevice::Append));
    CHECK(CKrFile::access(CKrString(path), QIODevice::NotOpen));
    CHECK_FALSE(CKrFile::access(CKrString(dir.filePath("none.bin")), QIODevice::NotOpen));
    CHECK_FALSE(CKrFile::access(CKrString(), QIODevice::ReadOnly));
    QFile f(path);
    REQUIRE(f.open(QIODevice::ReadOnly));
    // The openings for writing and the access checks must not have truncated the file.
    CHECK(f.readAll() == "abcdef");
}

TEST_CASE("only the scene-update locker that locked unlocks")
{
    REQUIRE_FALSE(CKrObjectRendererImpl::IsSceneUpdatingLocked());
    {
        const CKrSceneUpdateLocker outer;
        CHECK(outer.OwnsLock());
        {
            // The lock is already taken, so inner owns nothing and its destructor leaves the lock
            // for outer to release.
            const CKrSceneUpdateLocker inner;
            CHECK_FALSE(inner.OwnsLock());
        }
        CHECK(CKrObjectRendererImpl::IsSceneUpdatingLocked());
    }
    CHECK_FALSE(CKrObjectRendererImpl::IsSceneUpdatingLocked());
}

namespace {
// Points the temporary and cache folders elsewhere for its lifetime.
class EnvironmentScope
{
public:
    // The old value is read in the initializers, before the body overwrites it. qgetenv returns an
    // empty array for an unset variable too, so m_had tells the two apart.
    EnvironmentScope(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentScope()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

// lstat looks at a link itself, not its target. A path that cannot be read gives -1, which equals
// no mode.
int permissionBits(const QString& path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}
} // namespace

TEST_CASE("the private temporary folder is this user's alone, or another one is used" * kKrRunnerOnly)
{
    QTemporaryDir temp;
    QTemporaryDir cache;
    // Declared after the folders, so the environment is restored before they are deleted. doctest
    // reruns the body for each subcase, which gives each one fresh folders.
    const EnvironmentScope tmpdir("TMPDIR", QFile::encodeName(temp.path()));
    const EnvironmentScope cacheHome("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const QString program = KrResourcesOrDefault().appProgramName();
    const QString name = temp.filePath(QStringLiteral("%1-user-%2").arg(program).arg(::geteuid()));
    // Depends on XDG_CACHE_HOME, so it is read after that is set.
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/tmp";

    SUBCASE("made with mode 0700")
    {
        CHECK(KrPrivateTempFolder() == name);
        CHECK(permissionBits(name) == 0700);
    }
    SUBCASE("a folder of ours that others may enter is closed")
    {
        REQUIRE(QDir().mkdir(name));
        REQUIRE(::chmod(QFile::encodeName(name).constData(), 0777) == 0);
        CHECK(KrPrivateTempFolder() == name);
        CHECK(permissionBits(name) == 0700);
    }
    SUBCASE("a link, even to a private folder, or a file under the name is not used")
    {
        QTemporaryDir target;
        REQUIRE(QFile::link(target.path(), name));
        CHECK(KrPrivateTempFolder() == fallback);
        CHECK(permissionBits(fallback) == 0700);
        // Removes the link, not the folder it points to, to free the name for a plain file.
        REQUIRE(QFile::remove(name));
        QFile file(name);
        REQUIRE(file.open(QIODevice::WriteOnly));
        CHECK(KrPrivateTempFolder() == fallback);
    }
}
