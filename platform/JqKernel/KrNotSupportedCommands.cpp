/*
 * Parses the XML list of unsupported command ids into a set and keeps the set read from the
 * resource for exact, case-sensitive lookups.
 */
#include "KrNotSupportedCommands.h"
#include <QFile>
#include <QXmlStreamReader>

const QString kKrNotSupportedCommandsResource = QStringLiteral(":/mapping/notsupportedcommands.xml");

std::set<QString> KrReadNotSupportedCommands(const QString& path, bool* ok)
{
    std::set<QString> ids;
    // Stays false when the file does not open or the root element has another name.
    bool read = false;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QXmlStreamReader xml(&file);
        if (xml.readNextStartElement() && xml.name() == QLatin1String("notsupportedcommands")) {
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("command")) {
                    const QString id = xml.attributes().value(QLatin1String("id")).toString();
                    if (!id.isEmpty())
                        ids.insert(id);
                }
                // Moves to the end of this element. Without it the next readNextStartElement would
                // meet that end tag, return false and stop the loop after the first entry.
                xml.skipCurrentElement();
            }
            // On malformed XML the ids gathered so far are still returned, but ok is false.
            read = !xml.hasError();
        }
    }
    if (ok)
        *ok = read;
    return ids;
}

const std::set<QString>& KrNotSupportedCommands()
{
    static std::set<QString> ids;
    static bool loaded = false;
    // A failed read leaves loaded false, so the next call tries again and replaces whatever
    // partial set was kept.
    if (!loaded)
        ids = KrReadNotSupportedCommands(kKrNotSupportedCommandsResource, &loaded);
    return ids;
}

bool KrIsCommandNotSupported(const QString& id)
{
    return KrNotSupportedCommands().count(id) != 0;
}
