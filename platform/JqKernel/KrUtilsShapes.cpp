/*
 * Takes a file for a shape file if odShxFontFromFile yields a font.
 */
#include "KrUtils.h"
#include "OdFont.h"

bool CKrUtils::IsShapeFile(const CKrString& fileName)
{
    return !fileName.isEmpty() && odShxFontFromFile(fileName.toOdString()) != nullptr;
}
