/*
 * Formats audit messages as lines of text and makes the file that can receive them. Both print
 * methods end in WriteLine, which does nothing until SetDevice has been given a device. That
 * device must outlive its use here, since only a bare pointer to it is kept.
 */
#include "KrAuditReport.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

void CKrAuditInfoOnlyToFile::printError(const OdString& name, const OdString& value, const OdString& validation,
                                        const OdString& defaultValue)
{
    WriteLine(OdString("%1: %2 (%3), set to %4").arg(name, value, validation, defaultValue));
}

void CKrAuditInfoOnlyToFile::printInfo(const OdString& info)
{
    WriteLine(info);
}

void CKrAuditInfoOnlyToFile::WriteLine(const OdString& text)
{
    if (!m_device)
        return;
    // The stream lives for one line and flushes when destroyed, so the device has the line once
    // this returns.
    QTextStream out(m_device);
    out.setCodec("UTF-8");
    out << QString(text) << '\n';
}

std::unique_ptr<QFile> KrOpenAuditReport(const CKrString& drawingFile, QString& failure)
{
    const QFileInfo drawing{QString(drawingFile)};
    const QDir folder = drawing.absoluteDir();
    const QString base = drawing.completeBaseName();
    QString path;
    for (int n = 1; n < 1000; ++n) {
        path = folder.filePath(n == 1 ? base + QStringLiteral(".adt") : QStringLiteral("%1 (%2).adt").arg(base).arg(n));
        auto file = std::make_unique<QFile>(path);
        // NewOnly: made here, never an existing file, even one made meanwhile.
        if (file->open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::NewOnly))
            return file;
        // A failed open with no file there means the place refuses new files, so trying more
        // numbers is pointless.
        if (!file->exists())
            break;
    }
    failure = QCoreApplication::translate("CKrDatabase", "The audit report \"%1\" cannot be written.")
                  .arg(QDir::toNativeSeparators(path));
    return nullptr;
}
