// The import of a packed customization file (CUIX): a ZIP archive of CUI
// files and their images.
#include "KrUIGroupImpl.h"
#include "KrUIModelServices.h"
#include "KrUserFolders.h"
#include "KrXmlTree.h"
#include "KrZip.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUuid>
#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcCuix, "velmc.uimodel.cuix")

// No image of a customization archive is read beyond this size, and one
// import unpacks no more than this in all.
constexpr qint64 kKrCuixEntryLimit = qint64(256) << 20;
constexpr qint64 kKrCuixImportLimit = qint64(512) << 20;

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
    const QString shown = QDir::toNativeSeparators(path);
    // A refused package: the user hears why, and nothing is imported.
    const auto refuse = [&shown](const QString& why) {
        const QString text = QCoreApplication::translate("CKrUIGroupImpl", "The customization archive %1 is not "
                                                                            "imported: %2")
                                 .arg(shown, why);
        qCWarning(lcCuix).noquote() << text;
        KrUIShowWarning(text);
        return false;
    };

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
    if (!reader.IsOpen())
        return refuse(reader.ErrorString());

    // What the import unpacks (the CUI files and images at the archive's
    // top level), within the bounds of one entry and of the whole import,
    // by the sizes the archive declares (an entry must give exactly that).
    std::vector<KrZipEntry> cuiEntries;
    std::vector<KrZipEntry> imageEntries;
    qint64 total = 0;
    for (const KrZipEntry& entry : reader.Entries()) {
        // Entries in sub-folders are not unpacked.
        if (entry.name.contains(QLatin1Char('/')) || entry.size == 0)
            continue;
        const QString suffix = QFileInfo(entry.name).suffix();
        const bool cui = suffix.compare(QLatin1String("cui"), Qt::CaseInsensitive) == 0;
        if (!cui && !krCuixIsImage(suffix))
            continue;
        const qint64 bound = cui ? CKrXmlLimits().maxBytes : kKrCuixEntryLimit;
        if (entry.size > bound)
            return refuse(QCoreApplication::translate("CKrUIGroupImpl",
                                                      "its entry %1 holds %2 bytes, more than the %3 bytes that one "
                                                      "%4 may hold.")
                              .arg(entry.name)
                              .arg(entry.size)
                              .arg(bound)
                              .arg(cui ? QCoreApplication::translate("CKrUIGroupImpl", "customization file")
                                       : QCoreApplication::translate("CKrUIGroupImpl", "image")));
        total += entry.size;
        if (total > kKrCuixImportLimit)
            return refuse(QCoreApplication::translate("CKrUIGroupImpl",
                                                      "it unpacks to more than %1 bytes, the bound of one import.")
                              .arg(kKrCuixImportLimit));
        (cui ? cuiEntries : imageEntries).push_back(entry);
    }

    // Only this user can reach the unpacked files.
    const QString tempFolder = QDir(tempRoot).filePath(QUuid::createUuid().toString());
    if (!KrEnsurePrivateFolder(CKrString(tempFolder))) {
        qCWarning(lcCuix).noquote() << "The folder" << tempFolder << "cannot be made to unpack" << path << "in";
        return false;
    }
    struct TempFolder
    {
        const QString& path;
        ~TempFolder() { QDir().rmdir(path); }
    } tempFolderGoes{tempFolder};

    int written = 0;
    // Unpacked under a name of our own that keeps the suffix: the entry's
    // name decides nothing about where the file goes.
    const auto unpack = [&](const KrZipEntry& entry, QString& file) -> QString {
        QByteArray data;
        if (!reader.ReadEntry(entry.name, &data, entry.size))
            return reader.ErrorString();
        file = QDir(tempFolder).filePath(QString::number(++written) + QLatin1Char('.') + QFileInfo(entry.name).suffix());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(data) != data.size()) {
            const QString why = out.errorString();
            out.remove();
            file.clear();
            return why;
        }
        return QString();
    };

    // The CUI files first: a package whose CUI does not read imports
    // nothing (no image is copied, the caller keeps no group of it).
    std::vector<CKrXmlDocument> documents(cuiEntries.size());
    for (size_t i = 0; i < cuiEntries.size(); ++i) {
        QString file;
        const QString failure = unpack(cuiEntries[i], file);
        if (!failure.isEmpty())
            return refuse(QCoreApplication::translate("CKrUIGroupImpl", "its entry %1 cannot be read: %2")
                              .arg(cuiEntries[i].name, failure));
        CKrXmlError error;
        const bool read = KrReadXmlFile(file, documents[i], &error);
        QFile::remove(file);
        if (!read)
            return refuse(KrUIXmlErrorText(error, shown + QLatin1Char('/') + cuiEntries[i].name));
    }
    // The images next, so that the definitions find the images they name
    // when they are imported; those this import added go again when the
    // import is refused, and so does the folder when this import made it.
    const bool folderExisted = QFileInfo(resourceFolder).isDir();
    QStringList added;
    for (const KrZipEntry& entry : imageEntries) {
        const QString target = krCuixImageName(entry.name);
        if (target.isEmpty()) {
            qCWarning(lcCuix).noquote() << "Image entry" << entry.name << "of" << path << "has no usable name";
            continue;
        }
        QString file;
        const QString failure = unpack(entry, file);
        if (!failure.isEmpty()) {
            qCWarning(lcCuix).noquote() << "Entry" << entry.name << "of" << path << "skipped:" << failure;
            continue;
        }
        const QString copy = QDir(resourceFolder).filePath(target);
        // An existing image is kept.
        if (!QFileInfo::exists(copy) && QDir().mkpath(resourceFolder) && QFile::copy(file, copy))
            added << copy;
        QFile::remove(file);
    }
    bool imported = true;
    for (const CKrXmlDocument& document : documents)
        imported = imported && ImportCUIElement(*document.root, resourceText);
    if (!imported) {
        for (const QString& copy : added)
            QFile::remove(copy);
        // Taken away only when empty: nothing but this import's images is
        // ever removed.
        if (!folderExisted)
            QDir().rmdir(resourceFolder);
    }
    return imported;
}
