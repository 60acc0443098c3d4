/*
 * Appends command-window text to a log file by two routes: single lines while a document is open,
 * or its whole history when it closes. A static set of document pointers links them, so a document
 * that logged even one line is not written a second time by SaveHistory.
 */
#include "KrSaveHistory.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include <QFile>
#include <QSet>

namespace {
// The documents whose lines went to their log one by one.
QSet<const CKrDocument*>& loggedLineByLine()
{
    static QSet<const CKrDocument*> documents;
    return documents;
}

bool logModeOn()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    return host && host->getLOGFILEMODE() != 0;
}

bool appendText(const CKrString& logFile, const QString& text)
{
    QFile file(logFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    const QByteArray bytes = (text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n')).toUtf8();
    // The flush brings out a disk error that buffered writing could hide until after success was
    // reported.
    return file.write(bytes) == bytes.size() && file.flush();
}
} // namespace

bool AppendHistoryLog(CKrDocument* document, const QString& line, const CKrString& logFile)
{
    if (!document || logFile.isEmpty() || !logModeOn())
        return false;
    if (!appendText(logFile, line))
        return false;
    // Marked after a successful write, so a document whose every line failed still gets its full
    // history at closing.
    loggedLineByLine().insert(document);
    return true;
}

// Taking the mark out also keeps a later document at the same address from passing as already
// logged. This test comes before the mode check, so a marked document gives true even if logging
// was turned off meanwhile.
bool SaveHistory(CKrDocument* document, const CKrString& logFile)
{
    if (!document)
        return false;
    // The document goes: what it logged line by line is all there is.
    if (loggedLineByLine().remove(document))
        return true;
    if (logFile.isEmpty() || !logModeOn())
        return false;
    const QString text = document->GetCommandHistoryText();
    if (text.isEmpty())
        return false;
    return appendText(logFile, text);
}
