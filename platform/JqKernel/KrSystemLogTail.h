#pragma once
// For tests: the records that the system log (vc_system_logfile.log) gets
// while the object lives, one line each.
#include "KrLogger.h"
#include <QFile>
#include <QFileInfo>
#include <QStringList>

class CKrSystemLogTail
{
public:
    CKrSystemLogTail()
        : m_path(GetNewLogger().logFilePath(CKrString(QStringLiteral("vc_system_logfile.log")))),
          m_start(QFileInfo(m_path).size())
    {
    }
    QStringList Records() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_start))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The records that hold the text.
    QStringList Holding(const QString& text) const { return Records().filter(text); }

private:
    QString m_path;
    qint64 m_start;
};
