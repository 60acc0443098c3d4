/*
 * Writes small archives into a temporary folder with CKrZipWriter, opens them with CKrZipReader
 * and checks what is listed, what can be read and what is refused. Each case makes its own
 * QTemporaryDir, so none depends on files of another. The order is the same throughout: the writer
 * is closed, and only then does a reader open the path. For damage, a sound archive is written
 * first, its bytes are changed and the result is opened again; a refusal must come with an error
 * text and leave no old data in the caller's buffer.
 */
#include "KrZip.h"
#include "KrZipTestArchives.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <doctest/doctest.h>
#include <functional>

namespace {

// Only joins the path and creates nothing, so a name that was never written stands for a missing
// archive.
QString krZipTestArchive(const QTemporaryDir& dir, const QString& name = QStringLiteral("a.zip"))
{
    return QDir(dir.path()).filePath(name);
}

}  // namespace

TEST_CASE("zip: entries written are listed in order with their sizes and read back by exact name")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString path = krZipTestArchive(dir);
    // A run of one byte packs to far less than 300000 bytes, so the size check below would fail if
    // the reader gave the packed size.
    const QByteArray big(300000, 'x');
    {
        CKrZipWriter writer(path);
        REQUIRE(writer.IsOpen());
        CHECK(writer.AddFile("Pack.cui", "<CustSection/>"));
        CHECK(writer.AddFolder("sub/"));
        CHECK(writer.AddFile("sub/img one.png", big));
        CHECK(writer.AddSymbolicLink("link.png", "/etc/passwd"));
        // Covers two edges at once: a name outside ASCII and an entry with no bytes.
        CHECK(writer.AddFile(QString::fromUtf8("Grüße.txt"), ""));
        REQUIRE(writer.Close());
    }
    CKrZipReader reader(path);
    REQUIRE(reader.IsOpen());
    const std::vector<KrZipEntry> entries = reader.Entries();
    REQUIRE(entries.size() == 3);  // the folder and the link are left out
    CHECK(entries[0].name == "Pack.cui");
    CHECK(entries[0].size == 14);
    CHECK(entries[1].name == "sub/img one.png");
    CHECK(entries[1].size == big.size());
    CHECK(entries[2].name == QString::fromUtf8("Grüße.txt"));
    CHECK(entries[2].size == 0);

    QByteArray data;
    CHECK(reader.ReadEntry("sub/img one.png", &data, big.size()));
    CHECK(data == big);
    // An empty entry reads with success, so only the return value tells it from a failed read,
    // which leaves the buffer empty too.
    CHECK(reader.ReadEntry(QString::fromUtf8("Grüße.txt"), &data, 10));
    CHECK(data.isEmpty());

    // Exact names only; folders and links are no file entries.
    KrZipEntry entry;
    CHECK(reader.FindEntry("Pack.cui", &entry));
    CHECK(entry.size == 14);
    // Near misses of stored names: other case, a trailing space, the folder with and without its
    // slash, the link, and a file name without its folder.
    for (const char* name : {"pack.cui", "Pack.cui ", "sub", "sub/", "link.png", "img one.png"}) {
        CAPTURE(name);
        CHECK_FALSE(reader.FindEntry(name));
        // The old content shows that a failed read clears the buffer rather than leaving it alone.
        data = "old";
        CHECK_FALSE(reader.ReadEntry(name, &data, 1 << 20));
        CHECK(data.isEmpty());
    }
}

TEST_CASE("zip: an entry larger than the caller allows is not read")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString path = krZipTestArchive(dir);
    CKrZipWriter writer(path);
    CHECK(writer.AddFile("a.cui", QByteArray(1000, 'a')));
    REQUIRE(writer.Close());
    CKrZipReader reader(path);
    QByteArray data = "old";
    // The limit is inclusive: 999 refuses the 1000 bytes, 1000 lets them through. The same reader
    // must still work after the refusal.
    CHECK_FALSE(reader.ReadEntry("a.cui", &data, 999));
    CHECK(data.isEmpty());
    CHECK(reader.ErrorString().contains("1000"));
    CHECK(reader.ReadEntry("a.cui", &data, 1000));
    CHECK(data.size() == 1000);
}

TEST_CASE("zip: names that could leave an unpacking folder are neither listed nor found")
{
    struct Case
    {
        const char* name;
        bool safe;
    };
    // Two dots count only as a whole part of the path, so "..a.png" and "a..b/c.png" pass while
    // "sub/.." does not. Percent signs are not decoded, so "..%2Fx.png" is a plain name. A
    // backslash or a drive letter is refused wherever the name would lead.
    const Case cases[] = {
        {"a.cui", true},           {"sub/a.png", true},      {"..a.png", true},       {"a..b/c.png", true},
        {"img%20one.png", true},   {"..%2Fx.png", true},     {"../x.cui", false},     {"sub/../../x", false},
        {"sub/..", false},         {"/etc/x.png", false},    {"C:x.png", false},      {"C:/x.png", false},
        {"sub\\..\\x.png", false}, {"a\\b.png", false},      {"", false},
    };
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString path = krZipTestArchive(dir);
    {
        CKrZipWriter writer(path);
        // The writer takes the unsafe names as they are, so it is the reader that must hold them
        // back. The empty name is not written and is checked by IsSafeEntryName alone.
        for (const Case& c : cases)
            if (*c.name)
                CHECK(writer.AddFile(c.name, "data"));
        REQUIRE(writer.Close());
    }
    CKrZipReader reader(path);
    REQUIRE(reader.IsOpen());
    QStringList listed;
    for (const KrZipEntry& entry : reader.Entries())
        listed << entry.name;
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CHECK(CKrZipReader::IsSafeEntryName(c.name) == c.safe);
        if (*c.name) {
            CHECK(listed.contains(c.name) == c.safe);
            CHECK(reader.FindEntry(c.name) == c.safe);
        }
    }
    // Joined from pieces because a plain literal would end at the null character and be tested as
    // the safe name "a".
    CHECK_FALSE(CKrZipReader::IsSafeEntryName(QString("a") + QChar(0) + "b"));
}

TEST_CASE("zip: archives that cannot be read are reported, never read as empty success")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    // Not an archive, and no file at all.
    const QString text = krZipTestArchive(dir, "text.zip");
    {
        QFile file(text);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("this is no archive");
    }
    for (const QString& path : {text, krZipTestArchive(dir, "missing.zip")}) {
        CKrZipReader reader(path);
        CHECK_FALSE(reader.IsOpen());
        CHECK_FALSE(reader.ErrorString().isEmpty());
        CHECK(reader.Entries().empty());
        QByteArray data;
        CHECK_FALSE(reader.ReadEntry("a", &data, 100));
    }

    // Damaged data of an entry: the read fails (inflating or the checksum).
    const QString damaged = krZipTestArchive(dir, "damaged.zip");
    // Varied numbers (0, 7919, 5831, ...) keep the packed data long enough for the offset used
    // below.
    QByteArray content;
    for (int i = 0; i < 2000; ++i)
        content += QByteArray::number(i * 7919 % 10007) + ' ';
    {
        CKrZipWriter writer(damaged);
        CHECK(writer.AddFile("a.cui", content));
        REQUIRE(writer.Close());
    }
    QFile file(damaged);
    REQUIRE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // 30 bytes of fixed local header and 5 of the name "a.cui" put the data at 35, so this is 200
    // bytes into it.
    const int middle = 30 + 5 + 200;  // inside the compressed data of the one entry
    REQUIRE(bytes.size() > middle + 100);
    bytes[middle] = char(bytes[middle] ^ 0x5a);
    bytes[middle + 1] = char(bytes[middle + 1] ^ 0xa5);
    // readAll left the position at the end; without going back, the bytes would be appended and
    // the original data would stay intact.
    file.seek(0);
    file.write(bytes);
    file.close();
    CKrZipReader reader(damaged);
    // Opening still succeeds, since the headers are untouched; the damage shows only when the
    // entry is read.
    REQUIRE(reader.IsOpen());
    QByteArray data = "old";
    CHECK_FALSE(reader.ReadEntry("a.cui", &data, 1 << 20));
    CHECK(data.isEmpty());
    CHECK_FALSE(reader.ErrorString().isEmpty());
}

TEST_CASE("zip: a writer that is not closed leaves no archive, and the earlier one stays")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString path = krZipTestArchive(dir);
    {
        CKrZipWriter writer(path);
        CHECK(writer.AddFile("first.cui", "1"));
        REQUIRE(writer.Close());
    }
    {
        // Leaves its scope without Close, which must discard "second.cui" and keep the file
        // already at this path.
        CKrZipWriter writer(path);
        CHECK(writer.AddFile("second.cui", "2"));
        CHECK_FALSE(writer.AddFile("second.cui", "again"));  // a name is stored once
    }
    CKrZipReader reader(path);
    CHECK(reader.FindEntry("first.cui"));
    CHECK_FALSE(reader.FindEntry("second.cui"));
}

TEST_CASE("zip: an archive whose entries share data or lie outside it is refused whole, and says so")
{
    QTemporaryDir dir;
    REQUIRE(dir.isValid());
    const QString path = krZipTestArchive(dir);
    {
        CKrZipWriter writer(path);
        for (int i = 0; i < 16; ++i)
            CHECK(writer.AddFile(QStringLiteral("img%1.png").arg(i), QByteArray(4096, char('a' + i))));
        REQUIRE(writer.Close());
    }
    QFile file(path);
    REQUIRE(file.open(QIODevice::ReadOnly));
    const QByteArray made = file.readAll();
    file.close();
    {
        // The unchanged archive must open, so that the refusals below can only come from the
        // changes.
        CKrZipReader fine(path);
        CHECK(fine.IsOpen());
        CHECK(fine.Entries().size() == 16);
    }
    // Each change starts from a fresh copy of the sound bytes. The file is closed when the lambda
    // returns, so it is complete before the reader opens it.
    const auto damaged = [&](const std::function<void(QByteArray&)>& change) {
        QByteArray bytes = made;
        change(bytes);
        const QString name = krZipTestArchive(dir, QStringLiteral("damaged.zip"));
        QFile out(name);
        REQUIRE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        return name;
    };
    // For the second case, the header of "img3.png" takes 30 + 8 bytes, so 40 past its start is 2
    // bytes into its data, where no header begins. In the last case 1 << 20 is 1048576 bytes, more
    // than the whole archive holds.
    const struct
    {
        const char* name;
        std::function<void(QByteArray&)> change;
        const char* error;
    } cases[] = {
        {"all entries point at the first one's data",
         [](QByteArray& z) {
             // Starts at 1, as entry 0 already points at its own data.
             for (int i = 1; i < 16; ++i)
                 KrZipTest::ShareData(z, i, 0);
         },
         "share data"},
        {"the last entry points into the middle of another's data",
         [](QByteArray& z) { KrZipTest::SetLocalOffset(z, 15, KrZipTest::Le(z, KrZipTest::CentralRecords(z)[3] + 42, 4) + 40); },
         "the entry \"img15.png\" has no header where the archive says"},
        {"an entry's local header lies past the end", [](QByteArray& z) { KrZipTest::SetLocalOffset(z, 7, quint32(z.size()) + 100); },
         "\"img7.png\" lies outside the archive"},
        {"an entry's data runs into the central directory",
         [](QByteArray& z) { KrZipTest::SetLe32(z, KrZipTest::CentralRecords(z)[15] + 20, 1 << 20); },
         "the data of the entry \"img15.png\" lies outside the archive"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        CKrZipReader reader(damaged(c.change));
        CHECK_FALSE(reader.IsOpen());
        CHECK(reader.ErrorString().contains(QLatin1String(c.error)));
        // One bad entry costs the whole archive: the 15 others are not listed either.
        CHECK(reader.Entries().empty());
    }
}
