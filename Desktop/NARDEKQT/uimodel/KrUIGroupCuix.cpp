// The import of a packed customization file (CUIX): a ZIP archive of CUI
// files and their images.
#include "KrUIGroupImpl.h"
#include "KrUIModelServices.h"
#include "KrUserFolders.h"
#include "KrZip.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUuid>
#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcCuix, "velmc.uimodel.cuix")

// No entry of a customization archive is read beyond this size.
constexpr qint64 kKrCuixEntryLimit = qint64(256) << 20;

bool krCuixIsHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// The name an image entry is copied under: its file name, percent-decoded
// when it holds an escape ("%" and two hexadecimal digits; "+" is then a
// space, a "%" without two characters after it stays), the bytes read as
// UTF-8. Only the file name part of the decoded text counts; empty when
// that is no plain file name.
QString krCuixImageName(const QString& entryName)
{
    QString name = entryName.mid(entryName.lastIndexOf(QLatin1Char('/')) + 1);
    bool escaped = false;
    for (int i = 0; i + 2 < name.size() && !escaped; ++i)
        escaped = name[i] == QLatin1Char('%') && krCuixIsHex(name[i + 1]) && krCuixIsHex(name[i + 2]);
    if (escaped) {
        const QByteArray utf8 = name.toUtf8();
        QByteArray decoded;
        for (int i = 0; i < utf8.size(); ++i) {
            const char c = utf8[i];
            if (c == '%' && i + 2 < utf8.size() && krCuixIsHex(QLatin1Char(utf8[i + 1])) &&
                krCuixIsHex(QLatin1Char(utf8[i + 2]))) {
                decoded += char(utf8.mid(i + 1, 2).toInt(nullptr, 16));
                i += 2;
            } else {
                decoded += c == '+' ? ' ' : c;
            }
        }
        name = QString::fromUtf8(decoded);
        // Decoded separators and ".." never lead out of the resource folder.
        const int cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
        name = name.mid(cut + 1);
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0)))
        return QString();
    return name;
}

bool krCuixIsImage(const QString& suffix)
{
    for (const char* image : {"bmp", "png", "svg", "jpg"})
        if (suffix.compare(QLatin1String(image), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

bool CKrUIGroupImpl::ImportCUIX(const CKrString& path)
{
    const QFileInfo archive(path);
    const QString baseName = archive.baseName().trimmed();
    const QString resourceFolder = QDir(archive.path()).filePath(baseName + QLatin1String("_Resources"));
    const QString resourceText = QLatin1String("./") + baseName + QLatin1String("_Resources");

    CKrString tempRoot;
    if (!KrUITempPath(&tempRoot)) {
        qCWarning(lcCuix).noquote() << "No current profile to unpack" << path << "with";
        return false;
    }
    if (tempRoot.isEmpty()) {
        qCWarning(lcCuix).noquote() << "The profile has no temporary folder to unpack" << path << "in";
        return false;
    }
    CKrZipReader reader(path);
    if (!reader.IsOpen()) {
        qCWarning(lcCuix).noquote() << "The archive" << path << "cannot be read:" << reader.ErrorString();
        return false;
    }
    // Only this user can reach the unpacked files.
    const QString tempFolder = QDir(tempRoot).filePath(QUuid::createUuid().toString());
    if (!KrEnsurePrivateFolder(CKrString(tempFolder))) {
        qCWarning(lcCuix).noquote() << "The folder" << tempFolder << "cannot be made to unpack" << path << "in";
        return false;
    }

    int written = 0;
    for (const KrZipEntry& entry : reader.Entries()) {
        // Entries in sub-folders are not unpacked.
        if (entry.name.contains(QLatin1Char('/')))
            continue;
        QByteArray data;
        if (!reader.ReadEntry(entry.name, &data, kKrCuixEntryLimit)) {
            qCWarning(lcCuix).noquote() << "Entry" << entry.name << "of" << path << "skipped:" << reader.ErrorString();
            continue;
        }
        if (data.isEmpty())
            continue;
        // Written under a name of our own that keeps the suffix: the entry's
        // name decides nothing about where the file goes.
        const QString suffix = QFileInfo(entry.name).suffix();
        const QString file = QDir(tempFolder).filePath(QString::number(++written) + QLatin1Char('.') + suffix);
        {
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(data) != data.size()) {
                out.remove();
                continue;
            }
        }
        if (suffix.compare(QLatin1String("cui"), Qt::CaseInsensitive) == 0) {
            if (!ImportCUIFile(CKrString(file), resourceText))
                qCInfo(lcCuix).noquote() << "Entry" << entry.name << "of" << path << "is no CUI document";
        } else if (krCuixIsImage(suffix)) {
            const QString target = krCuixImageName(entry.name);
            if (target.isEmpty())
                qCWarning(lcCuix).noquote() << "Image entry" << entry.name << "of" << path << "has no usable name";
            else if (QDir().mkpath(resourceFolder))
                QFile::copy(file, QDir(resourceFolder).filePath(target)); // an existing image is kept
        }
        QFile::remove(file);
    }
    QDir().rmdir(tempFolder);
    return true;
}
