/*
 * Keeps one table of image files and types for the whole process, shared by all CKrImages objects.
 * Names are upper-cased on every access, so case does not matter, and each operation holds the
 * mutex while it uses the table.
 */
#include "KrImages.h"
#include <QMap>
#include <QMutex>

namespace krimages_detail {
struct Image
{
    QString file;
    unsigned short type = 0;
};
// Libraries and images by upper-cased name.
QMap<QString, QMap<QString, Image>>& libraries()
{
    static QMap<QString, QMap<QString, Image>> all;
    return all;
}
QMutex& lock()
{
    static QMutex mutex;
    return mutex;
}
} // namespace krimages_detail

using namespace krimages_detail;

int CKrImages::KCLB_AddImageLib(const QString& library, const QString& image, const QString& file,
                                unsigned short type)
{
    if (library.isEmpty() || image.isEmpty())
        return 0;
    QMutexLocker locker(&lock());
    // Creates the library on first use and replaces an image of the same name.
    libraries()[library.toUpper()][image.toUpper()] = Image{file, type};
    return 1;
}

int CKrImages::KCLB_DelImageLib(const QString& library, const QString& image)
{
    QMutexLocker locker(&lock());
    auto found = libraries().find(library.toUpper());
    if (found == libraries().end())
        return 0;
    // An empty image name removes the whole library.
    if (image.isEmpty()) {
        libraries().erase(found);
        return 1;
    }
    // Removing the last image leaves the library in place, empty.
    return found->remove(image.toUpper()) > 0 ? 1 : 0;
}

unsigned short CKrImages::KCLB_GetImageType(const QString& library, const QString& image)
{
    QMutexLocker locker(&lock());
    // An unknown library or image gives type 0, and value() adds nothing to the table.
    return libraries().value(library.toUpper()).value(image.toUpper()).type;
}

QString CKrImages::ImageFile(const QString& library, const QString& image)
{
    QMutexLocker locker(&lock());
    return libraries().value(library.toUpper()).value(image.toUpper()).file;
}
