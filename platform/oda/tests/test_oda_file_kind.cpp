// Files that are no regular files are refused by the kit's file streams at
// once, with a reason that names what they are; regular files read as ever.
#include "OdDbHostAppServices.h"
#include "OdFileKind.h"
#include "OdStreamBuf.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <doctest/doctest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// A socket bound at path (closed with the guard); false where the path is
// too long for a socket's address.
struct BoundSocket
{
    int fd = -1;
    bool bind(const QString& path)
    {
        const QByteArray native = QFile::encodeName(path);
        sockaddr_un address{};
        if (native.size() >= int(sizeof(address.sun_path)))
            return false;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        return fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~BoundSocket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

TEST_CASE("the kit's file streams refuse a named pipe, a device and a socket at once, naming what each is; a regular "
          "file reads as before")
{
    QTemporaryDir folder;
    REQUIRE(folder.isValid());
    const QString pipe = folder.filePath(QStringLiteral("pipe.dxf"));
    REQUIRE(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    // The socket needs a short path of its own.
    QTemporaryDir shortFolder(QStringLiteral("/tmp/krsk-XXXXXX"));
    const QString socketPath = shortFolder.filePath(QStringLiteral("s.dxf"));
    BoundSocket socket;
    const bool haveSocket = shortFolder.isValid() && socket.bind(socketPath);
    const QString regular = folder.filePath(QStringLiteral("plain.dxf"));
    {
        QFile file(regular);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("0\nEOF\n");
    }

    const struct Row
    {
        QString path;
        const char* kind;
    } rows[] = {{pipe, "a named pipe (FIFO)"},
                {QStringLiteral("/dev/null"), "a character device"},
                {haveSocket ? socketPath : QString(), "a socket"}};
    for (const Row& row : rows) {
        if (row.path.isEmpty()) {
            MESSAGE("no socket could be bound in /tmp: its row is left out");
            continue;
        }
        CAPTURE(row.path.toStdString());
        CHECK(odSpecialFileKind(row.path) == QLatin1String(row.kind));
        const QString text = odNotRegularFileText(row.path);
        CHECK(text == QStringLiteral("%1 is %2, not a regular file: nothing is read from it.")
                          .arg(row.path, QLatin1String(row.kind)));
        // Neither the stream nor the kit's read of a drawing waits: both
        // throw the reason (a wait would hold the test until its limit).
        try {
            OdFileBuf::open(OdString(row.path), Oda::kFileRead, Oda::kOpenExisting);
            FAIL("a special file was opened as a stream");
        } catch (const OdError& error) {
            CHECK(error.code() == eCantOpenFile);
            CHECK(QString(error.description()) == text);
        }
        QFile file;
        QString why;
        CHECK_FALSE(odOpenRegularFile(file, row.path, QIODevice::ReadOnly, &why));
        CHECK(why == text);
        CHECK_FALSE(file.isOpen());
    }
    OdStaticRxObject<OdDbHostAppServices> host;
    CHECK_THROWS_WITH_AS(host.readFile(OdString(pipe)), doctest::Contains("is a named pipe (FIFO)"), OdError);

    // A regular file, a folder and a missing path are none of these.
    CHECK(odSpecialFileKind(regular).isEmpty());
    CHECK(odSpecialFileKind(folder.path()).isEmpty());
    CHECK(odSpecialFileKind(folder.filePath(QStringLiteral("missing"))).isEmpty());
    OdStreamBufPtr stream = OdFileBuf::open(OdString(regular), Oda::kFileRead, Oda::kOpenExisting);
    CHECK(QString(stream->fileName()) == regular);
    CHECK(stream->length() == 6);
    char bytes[6] = {};
    stream->getBytes(bytes, 6);
    CHECK(QByteArray(bytes, 6) == "0\nEOF\n");
    stream->seek(2, OdDb::kSeekFromStart);
    CHECK(stream->tell() == 2);
    QFile file;
    REQUIRE(odOpenRegularFile(file, regular, QIODevice::ReadOnly | QIODevice::Text));
    CHECK(file.readAll() == "0\nEOF\n");
    QString why;
    CHECK_FALSE(odOpenRegularFile(file, folder.path(), QIODevice::ReadOnly, &why));
    CHECK(why.contains(QStringLiteral("is a folder")));
    CHECK_FALSE(odOpenRegularFile(file, folder.filePath(QStringLiteral("missing")), QIODevice::ReadOnly, &why));
    CHECK_FALSE(why.isEmpty());
}
