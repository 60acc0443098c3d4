// Text styles of drawing: the style of a text style record, and the search
// for its font file.
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTables.h"
#include "OdGiTextStyle.h"
#include <QFileInfo>

void giFromDbTextStyle(const OdDbTextStyleTableRecord* record, OdGiTextStyle& style)
{
    if (!record)
        return;
    style.setTextSize(record->textSize());
    style.setXScale(record->xScale());
    style.setObliquingAngle(record->obliquingAngle());
    style.setFileName(record->fileName());
    const QString suffix = QFileInfo(record->fileName()).suffix().toLower();
    if (suffix == QLatin1String("ttf") || suffix == QLatin1String("ttc") || suffix == QLatin1String("otf")) {
        OdTtfDescriptor descriptor(OdString(QFileInfo(record->fileName()).completeBaseName()), false, false);
        descriptor.setFileName(record->fileName());
        style.setTtfDescriptor(descriptor);
    }
}

void OdGiTextStyle::loadStyleRec(OdDbDatabase* database)
{
    OdDbHostAppServices* host = database ? database->appServices() : nullptr;
    if (!host || m_fileName.isEmpty())
        return;
    const OdString found = host->findFile(m_fileName, database,
                                          isTtfFont() ? OdDbHostAppServices::kTrueTypeFontFile
                                                      : OdDbHostAppServices::kFontFile);
    if (!found.isEmpty())
        m_fileName = found;
}
