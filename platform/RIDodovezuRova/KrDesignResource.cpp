/*
 * Recognises design resource data by its format names alone, without reading the data that the
 * formats carry.
 */
#include "KrDesignResource.h"
#include <QMimeData>
#include <QStringList>

bool HasDesignResourceData(const QMimeData* mime)
{
    if (!mime)
        return false;
    const QString prefix = QString::fromLatin1(kKrDesignResourceFormatPrefix);
    for (const QString& format : mime->formats())
        if (format.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}
