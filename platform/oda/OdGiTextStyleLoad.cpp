// Text styles of drawing: the search for a style's font file. (The style of
// a text style record is made with its fonts in OdFont.cpp.)
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTables.h"
#include "OdGiTextStyle.h"
#include <QFileInfo>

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
