#pragma once
// The export library's picture export: a layout drawn by the built-in
// bitmap plotter and written as a raster image (BMP, JPEG, PNG), a PDF page
// or an SVG document holding the picture. The file is written whole or not
// at all: a failed export leaves a file already there as it was.
#include "KrExportSettings.h"
#include "KrString.h"
#include <QImage>

class CKrExport
{
public:
    enum Format
    {
        kUnknown = -1,
        kBmp = 0,
        kJpeg = 1,
        kPng = 2,
        kPdf = 3,
        kSvg = 4,
    };
    // The format of a file extension without its dot ("png", "JPG"; letter
    // case does not count); kUnknown for every other.
    static Format GetFormatByExtension(const CKrString& extension);
    // The screen's resolution in dots per inch (CKrPreviewPlotter's screen).
    static void GetScreen(int& dpiX, int& dpiY);
    // Draws the settings' layout at the pixel size of their paper (the
    // sheet, at their resolution) and writes it to the file in the format.
    // False, having written nothing, for an unknown format, a paper without
    // pixels, a layout the plotter cannot draw or a file that cannot be
    // written; `reason` then tells which (translated).
    static bool Export(Format format, const CKrExportSettings& settings, const CKrString& fileName,
                       QString* reason = nullptr);
    // The picture Export writes (the layout at its extents on white, as
    // the built-in bitmap plotter draws it), or a null image when it cannot
    // be drawn.
    static QImage RenderLayout(const OdDbObjectId& layoutId, int width, int height);
};
