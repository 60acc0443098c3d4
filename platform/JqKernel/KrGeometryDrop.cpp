/*
 * Brings dragged geometry to the command that copies it, by one of two ways. A drag of this
 * process is checked against the live key and decoded from its MIME data; a drag from another run
 * is a DXF file, located by DraggedDrawingFile() and loaded by ReadDraggedDrawing(). Register()
 * then sets a payload aside under a fresh id, and Take() hands it out once. The live key and the
 * waiting drop are plain statics without a lock, so their callers must keep to one thread.
 */
#include "KrGeometryDrop.h"
#include "KrProfileManager.h"
#include "KrSystemFiles.h"
#include "KrSystemServices.h"
#include "OdDbDrawables.h"
#include "OdDbHostAppServices.h"
#include "OdStreamBuf.h"
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QHash>
#include <QMimeData>
#include <QRandomGenerator>
#include <QUuid>
#include <QVariant>
#include <QVector>

namespace KrGeometryDrop {
namespace {
QByteArray& liveKey()
{
    static QByteArray key;
    return key;
}

// Holds one drop at most, because Register() empties it before inserting.
QHash<QString, Payload>& waiting()
{
    static QHash<QString, Payload> drops;
    return drops;
}
} // namespace

const QByteArray& RunToken()
{
    static const QByteArray token = [] {
        // Sixteen bytes are filled as four 32-bit words and become 32 hex digits, none of which
        // can be the ':' that DocumentKey() puts after them.
        QByteArray bytes(16, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
        return bytes.toHex();
    }();
    return token;
}

QByteArray DocumentKey(OdInt16 documentNumber)
{
    // Document 3 gives the 32 digits followed by ":3".
    return RunToken() + ':' + QByteArray::number(int(documentNumber));
}

void SetLiveDrag(const QByteArray& key) { liveKey() = key; }

QByteArray LiveDrag() { return liveKey(); }

bool ReadLiveDrag(const QMimeData* data, OdInt16& documentNumber, std::vector<OdUInt64>& handles,
                  OdGePoint3d& basePoint)
{
    // Cleared before any check, but a failure midway can leave some handles behind, so the list
    // counts only when the answer is true. The other two outputs are written only on success.
    handles.clear();
    if (!data || liveKey().isEmpty())
        return false;
    const QByteArray key = data->data(QStringLiteral("DATABASE"));
    if (key != liveKey() || !key.startsWith(RunToken() + ':'))
        return false;
    bool number = false;
    // Skips the 32 digits and the colon, so the number starts at index 33.
    const int document = key.mid(RunToken().size() + 1).toInt(&number);
    if (!number)
        return false;
    QDataStream entities(data->data(QStringLiteral("ENTITIES")));
    qint32 count = 0;
    // Missing data leaves the count at 0 and the stream in a failed state, which the status test
    // after the loop catches.
    entities >> count;
    // The count comes from the data, so the status is tested on each round: a count larger than
    // the entries present stops at the first failed read.
    for (qint32 i = 0; i < count && entities.status() == QDataStream::Ok; ++i) {
        QVariant handle;
        entities >> handle;
        if (entities.status() != QDataStream::Ok || !handle.canConvert<quint64>())
            return false;
        handles.push_back(OdUInt64(handle.toULongLong()));
    }
    QDataStream base(data->data(QStringLiteral("BASE_POINT")));
    QVector<double> xyz;
    base >> xyz;
    if (entities.status() != QDataStream::Ok || base.status() != QDataStream::Ok || xyz.size() != 3)
        return false;
    documentNumber = OdInt16(document);
    basePoint = OdGePoint3d(xyz[0], xyz[1], xyz[2]);
    return true;
}

QString Register(const Payload& payload)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A drop that was never taken is given up here, and its id then fails in Take().
    waiting().clear();
    waiting().insert(id, payload);
    return id;
}

bool Take(const QString& id, Payload& payload)
{
    const auto found = waiting().find(id.trimmed());
    if (found == waiting().end())
        return false;
    // Copied before the erase, which destroys the stored value; after that the same id finds
    // nothing.
    payload = found.value();
    waiting().erase(found);
    return true;
}

QStringList TempFolders()
{
    QStringList folders;
    const QString folder = KrCurrentProfileTempPath();
    if (!folder.isEmpty())
        folders << folder;
    folders << QDir::tempPath();
    return folders;
}

QString DraggedDrawingFile(const QMimeData* data, const QStringList& folders)
{
    if (!data || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return QString();
    // Resolves ".." in the text first: /tmp/a/../b.dxf becomes /tmp/b.dxf, and its folder is then
    // /tmp.
    const QString path = QDir::cleanPath(data->urls().first().toLocalFile());
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("dxf"), Qt::CaseInsensitive) != 0 || !info.isAbsolute())
        return QString();
    // Directly in one of the folders (the folders themselves may be links).
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    for (const QString& allowed : folders) {
        const QString canonical = QFileInfo(allowed).canonicalFilePath();
        // A folder that does not exist has an empty canonical path; without the first test two
        // missing folders would count as equal.
        if (!canonical.isEmpty() && canonical == folder)
            return path;
    }
    return QString();
}

bool ReadDraggedDrawing(const QString& path, OdDbHostAppServices* services, Payload& payload)
{
    if (path.isEmpty() || !services)
        return false;
    // The checks hold for the file that is read: it is opened first (a link
    // in its place is refused), then looked at through the open file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    QByteArray bytes;
    {
        // A named pipe gets this far without blocking, thanks to O_NONBLOCK, and is turned away by
        // the S_ISREG test.
        struct stat st {};
        const bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()
                            && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && st.st_size <= kMaxDraggedDrawing;
        if (usable) {
            // The size limit of 67108864 bytes keeps this cast within an int.
            bytes.resize(int(st.st_size));
            qint64 done = 0;
            // One read may return less than asked, so it goes on until the size seen by fstat is
            // reached. An error or a file that has shrunk ends it early, and the partial bytes are
            // dropped rather than parsed.
            while (done < st.st_size) {
                const ssize_t n = ::read(fd, bytes.data() + done, size_t(st.st_size - done));
                if (n <= 0)
                    break;
                done += n;
            }
            if (done != st.st_size)
                bytes.clear();
        }
        ::close(fd);
    }
    // One test covers a refused file, an incomplete read and a file of no length.
    if (bytes.isEmpty())
        return false;
    OdDbDatabasePtr database;
    try {
        OdSmartPtr<OdFlatMemStream> stream = OdFlatMemStream::createNew(bytes);
        // The kit's own reading: a host's override may hand the drawing on.
        database = services->OdDbHostAppServices::readFile(stream.get());
    } catch (const OdError&) {
        return false;
    }
    if (database.isNull())
        return false;
    std::vector<OdUInt64> handles;
    OdDbObjectPtr space;
    if (database->getModelSpaceId().openObject(space) != eOk || !OdDbBlockTableRecord::cast(space.get()))
        return false;
    for (const OdDbObjectId& id : OdDbBlockTableRecord::cast(space.get())->entityIds())
        handles.push_back(OdUInt64(id.getHandle()));
    // Without an INSBASE value the base point falls back to a default OdGePoint3d.
    const OdResBufPtr base = database->getSysVar(OdString("INSBASE"));
    // The payload is first touched here, after the last check that can return false. The handles
    // belong to the database stored with them, not to an open document, hence the -1.
    payload.sourceDocument = -1;
    payload.handles = handles;
    payload.basePoint = base ? base->getPoint3d() : OdGePoint3d();
    payload.database = database;
    return true;
}

} // namespace KrGeometryDrop
