/*
 * Turns a layout into a picture and writes that picture in the chosen file format. Export derives
 * the pixel size from the settings' paper, has RenderLayout draw it once, and then passes the same
 * image to the raster, PDF or SVG writer, so the formats differ only in their container. Output
 * goes through a QSaveFile, which replaces the target only on commit; each failure before that
 * returns through one helper that stores the reason.
 */
#include "KrExport.h"
#include "KrBitmapPlotter.h"
#include "KrPreviewEngine.h"
#include <QCoreApplication>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <cmath>

CKrExport::Format CKrExport::GetFormatByExtension(const CKrString& extension)
{
    // Lower-casing first lets "JPG" and "jpg" meet the same comparison.
    const QString kind = extension.toLower();
    if (kind == QLatin1String("bmp"))
        return kBmp;
    if (kind == QLatin1String("jpg") || kind == QLatin1String("jpeg"))
        return kJpeg;
    if (kind == QLatin1String("png"))
        return kPng;
    if (kind == QLatin1String("pdf"))
        return kPdf;
    if (kind == QLatin1String("svg"))
        return kSvg;
    return kUnknown;
}

void CKrExport::GetScreen(int& dpiX, int& dpiY)
{
    unsigned x = 0, y = 0, width = 0, height = 0;
    CKrPreviewPlotter::GetScreenParameters(x, y, width, height);
    dpiX = int(x);
    dpiY = int(y);
}

QImage CKrExport::RenderLayout(const OdDbObjectId& layoutId, int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    CKrBuiltInBitmapPlotter plotter;
    // The first corner has y at the full height and the second has y at 0, so y runs downward as
    // image rows do.
    plotter.OverrideScreenRect(OdGePoint2d(0.0, height), OdGePoint2d(width, 0.0));
    plotter.CreatePainter();
    if (!plotter.InitializeLayout(layoutId))
        return QImage();
    plotter.Update(width, height, false);
    QImage picture = plotter.GetImage();
    plotter.DestroyPainter();
    plotter.DestroyLayout();
    return picture;
}

bool CKrExport::Export(Format format, const CKrExportSettings& settings, const CKrString& fileName,
                       QString* reason)
{
    // Answers false itself, so a failing step can set the reason and leave in one statement; a
    // caller that passed no reason pointer loses only the text.
    const auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    const auto tr = [](const char* text) { return QCoreApplication::translate("CKrExport", text); };
    if (format == kUnknown)
        return refuse(tr("The format is not one the export writes."));
    if (fileName.isEmpty())
        return refuse(tr("No file name was given."));
    CKrPaperRect sheet, printable;
    settings.GetPaper(CKrExportSettings::kPixels, sheet, printable);
    // Rounds to the nearest whole pixel: a sheet 210 mm wide at 300 dpi gives 210 / 25.4 * 300 =
    // 2480.3, so 2480.
    const int width = int(std::lround(sheet.width()));
    const int height = int(std::lround(sheet.height()));
    if (width <= 0 || height <= 0)
        return refuse(tr("The picture has no pixels."));
    const QImage picture = RenderLayout(settings.GetLayoutId(), width, height);
    if (picture.isNull())
        return refuse(tr("The layout could not be drawn."));
    int dpiX = 0, dpiY = 0;
    settings.GetDPI(dpiX, dpiY);
    if (dpiX <= 0 || dpiY <= 0)
        dpiX = dpiY = 96;

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return refuse(tr("%1 cannot be written: %2").arg(QString(fileName), file.errorString()));
    bool written = false;
    switch (format) {
    case kBmp:
    case kJpeg:
    case kPng: {
        // Indexed by the format value, so the order must match kBmp = 0, kJpeg = 1 and kPng = 2.
        static const char* const kinds[] = {"bmp", "jpg", "png"};
        QImageWriter writer(&file, kinds[format]);
        QImage stamped = picture;
        // Images store their resolution in dots per metre, and an inch is 0.0254 m: 300 dpi
        // becomes 11811.
        stamped.setDotsPerMeterX(int(std::lround(dpiX / 0.0254)));
        stamped.setDotsPerMeterY(int(std::lround(dpiY / 0.0254)));
        written = writer.write(stamped);
        break;
    }
    case kPdf: {
        // One page the size of the picture at its resolution.
        QPdfWriter writer(&file);
        writer.setResolution(dpiX);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // A point is 1/72 inch, so 2480 pixels at 300 dpi make a page 595.2 points wide.
        // ExactMatch keeps the size from being snapped to a similar standard one.
        writer.setPageSize(QPageSize(QSizeF(width * 72.0 / dpiX, height * 72.0 / dpiY), QPageSize::Point,
                                     QString(), QPageSize::ExactMatch));
        QPainter painter;
        if (painter.begin(&writer)) {
            // The picture goes in whole, not as a JPEG.
            painter.setRenderHint(QPainter::LosslessImageRendering);
            painter.drawImage(painter.viewport(), picture);
            // Ending the painter finishes the document, so it must happen before the file is
            // committed; if begin failed, written stays false.
            written = painter.end();
        }
        break;
    }
    case kSvg: {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setSize(QSize(width, height));
        // With the view box equal to the size, one SVG unit is one picture pixel.
        generator.setViewBox(QRect(0, 0, width, height));
        generator.setResolution(dpiX);
        QPainter painter;
        if (painter.begin(&generator)) {
            painter.drawImage(QPoint(0, 0), picture);
            written = painter.end();
        }
        break;
    }
    case kUnknown:
        break;
    }
    if (!written) {
        // Discards what was written so far, so the target keeps its former content.
        file.cancelWriting();
        return refuse(tr("%1 could not be written.").arg(QString(fileName)));
    }
    if (!file.commit())
        return refuse(tr("%1 could not be written: %2").arg(QString(fileName), file.errorString()));
    return true;
}
