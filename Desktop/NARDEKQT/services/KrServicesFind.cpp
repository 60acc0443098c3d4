// File search of the system services.
#include "KrSystemServicesImpl.h"
#include "KrUtils.h"
#include <QDir>
#include <QFileInfo>

CKrString CKrSystemServicesImpl::FindFile(const CKrString& name, bool report, OdRxObject* database, int hint)
{
    Q_UNUSED(database);
    Q_UNUSED(hint);
    if (name.isEmpty())
        return CKrString();
    const QFileInfo direct(name);
    if (direct.isFile())
        return CKrString(QDir::toNativeSeparators(direct.absoluteFilePath()));
    if (direct.isRelative()) {
        const QStringList folders = {CKrUtils::GetWorkingDirPath(), CKrUtils::applicationDirPath()};
        for (const QString& folder : folders) {
            if (folder.isEmpty())
                continue;
            const QFileInfo candidate(QDir(folder), name);
            if (candidate.isFile())
                return CKrString(QDir::toNativeSeparators(candidate.absoluteFilePath()));
        }
    }
    if (report)
        WriteToCommandLine(CKrString(QStringLiteral("\nFile not found - %1\n").arg(name)), nullptr);
    return CKrString();
}

