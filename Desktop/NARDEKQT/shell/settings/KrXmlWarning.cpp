/*
 * Builds the warning texts afresh on each call, so they follow the translator installed at that
 * moment.
 */
#include "KrXmlWarning.h"
#include <QCoreApplication>

QStringList GetXMLWarningComment()
{
    // QT_TRANSLATE_NOOP only marks the literals for extraction; the lookup below has to name the
    // same context to find them.
    static const char* const kLines[] = {
        QT_TRANSLATE_NOOP("XML-Warning", "Warning!"),
        QT_TRANSLATE_NOOP("XML-Warning", "Manually altering this file can generate unpredictable behavior in the "
                                         "application. You can lose customization and migration functionality."),
        QT_TRANSLATE_NOOP("XML-Warning", "If you need to change information in the file, use the appropriate "
                                         "commands and dialog boxes in the software."),
    };
    QStringList lines;
    for (const char* line : kLines)
        lines << QLatin1Char(' ') + QCoreApplication::translate("XML-Warning", line) + QLatin1Char(' ');
    return lines;
}
