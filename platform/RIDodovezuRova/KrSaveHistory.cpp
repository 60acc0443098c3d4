#include "KrSaveHistory.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include <QFile>

bool SaveHistory(CKrDocument* document, const CKrString& logFile)
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    if (!document || logFile.isEmpty() || !host || host->getLOGFILEMODE() == 0)
        return false;
    const QString text = document->GetCommandHistoryText();
    if (text.isEmpty())
        return false;
    QFile file(logFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    const QByteArray bytes = (text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n')).toUtf8();
    return file.write(bytes) == bytes.size();
}
