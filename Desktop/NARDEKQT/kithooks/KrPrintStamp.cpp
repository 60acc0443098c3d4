// The print stamp over plots: whether one is wanted, the overlay view that
// shows it, and the layout of its text.
#include "KrApplicationPeers.h"
#include "KrExportSettings.h"
#include "KrExtensionsImpl.h"
#include "KrLayout.h"
#include "KrPlotConfigManager.h"
#include "KrPlotter.h"
#include "KrPreferences.h"
#include "KrPrintStamp.h"
#include "KrProfileManager.h"
#include "KrSystemServices.h"
#include "OdDbDictionary.h"
#include "OdDbDrawables.h"
#include "OdGiTextStyle.h"
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// The plot-stamp preferences of the current profile; null without one.
CKrPreferencesOutput* printStampPreferences()
{
    // Each step may be missing, and a missing services object or profile gives null instead of a
    // failed call.
    CKrSystemServices* services = GetKrSystemServices();
    CKrProfile* profile = services ? services->GetProfileManager().GetCurrentProfile() : nullptr;
    return profile ? profile->GetPreferences().GetOutput() : nullptr;
}

// The plotter of the current plot configuration; null without a
// configuration or plotter. configured tells whether there is a current
// configuration at all.
CKrPlotterBase* currentPlotter(bool& configured)
{
    CKrPlotConfigManager* manager = GetPlotConfigManager();
    // Set on every path, so a caller can tell a missing configuration (false) from a configuration
    // without a plotter (true with a null result).
    configured = manager && manager->HasCurrentPlotConfig();
    return configured ? manager->GetPlotDevice(manager->GetCurrentDeviceName()) : nullptr;
}

// A new view of the device's kind with the source's camera, viewport,
// render mode and viewport object, showing nothing.
OdGsViewPtr cloneViewParameters(OdGsDevice* device, const OdGsView* source)
{
    // The view is created but not yet added to the device; that is left to the caller.
    OdGsViewPtr clone = device->createView();
    const OdGsDCRect size = source->deviceRect();
    clone->setDeviceSize(size.width(), size.height());
    OdGePoint2d lowerLeft, upperRight;
    source->getViewport(lowerLeft, upperRight);
    clone->setViewport(lowerLeft, upperRight);
    // AddPrintStampToDevice passes the clone on to AddPrintStampToView, which replaces this camera
    // and the clear colour. The viewport, device size, mode and viewport object stay as copied.
    clone->setView(source->position(), source->target(), source->upVector(), source->fieldWidth(),
                   source->fieldHeight());
    clone->setLensLength(source->lensLength());
    clone->setMode(source->mode());
    clone->setClearColor(source->clearColor());
    clone->setViewportObjectId(source->viewportObjectId());
    return clone;
}

// The text's box with the style: width and height.
void measureStampText(OdGiContext& context, const OdGiTextStyle& style, const QString& text, double& width,
                      double& height)
{
    // The length is passed in UTF-16 units, which is what QString::size() counts, so the cast text
    // and its length agree.
    OdGePoint3d minPoint, maxPoint;
    context.textExtentsBox(style, reinterpret_cast<const char16_t*>(text.utf16()), text.size(),
                           OdGiContext::kTextExtentsRaw, minPoint, maxPoint);
    width = maxPoint.x - minPoint.x;
    height = maxPoint.y - minPoint.y;
}

// A unit vector of the angle (degrees) about Z, exact on the axes.
OdGeVector3d stampDirection(int degrees)
{
    // Brings negative angles into 0 to 359 first, since % keeps the sign in C++: -90 becomes 270
    // and gives (0, -1, 0). The axis cases avoid the tiny remainder that cos and sin leave at 90
    // degrees, which would tilt the text slightly.
    switch ((degrees % 360 + 360) % 360)
    {
    case 0: return OdGeVector3d(1.0, 0.0, 0.0);
    case 90: return OdGeVector3d(0.0, 1.0, 0.0);
    case 180: return OdGeVector3d(-1.0, 0.0, 0.0);
    case 270: return OdGeVector3d(0.0, -1.0, 0.0);
    default: return OdGeVector3d(std::cos(degrees * M_PI / 180.0), std::sin(degrees * M_PI / 180.0), 0.0);
    }
}
} // namespace

// ---------------------------------------------------------------------------
// The extension's operations

bool CKrDbRootExtensionImpl::IsPrintStampEnabled()
{
    // A stamp needs a plotter with export settings, preferences, a wish for it, no suppression and
    // a device that can take it. The first condition that fails answers false.
    bool configured = false;
    CKrPlotterBase* plotter = currentPlotter(configured);
    if (!plotter || !plotter->GetExportSettings())
        return false;
    CKrPreferencesOutput* output = printStampPreferences();
    if (!output)
        return false;
    CKrSheetSetInterface* sheets = GetKrSheetSetInterface();
    // A sheet set that decides about the stamp overrides the user's preference in both directions;
    // otherwise the preference counts.
    const bool wanted = sheets && sheets->DecidesPrintStamp() ? sheets->WantsPrintStamp()
                                                               : output->GetPlotStampDisplayPlotStamp();
    if (!wanted || m_suppressPrintStamp)
        return false;
    // The manager is not null here: currentPlotter gave a plotter, which it only does through a
    // manager.
    return CKrPlotstampSettings::isPrintStampPossible(GetPlotConfigManager()->GetCurrentDeviceName());
}

// Builds an extra view that copies the placement of an existing one and holds only the stamp, then
// adds it to the device. Which view is copied, and which camera the stamp gets, depends on whether
// the current layout is the model or a sheet.
void CKrDbRootExtensionImpl::AddPrintStampToDevice(OdGsDevice* device)
{
    OdGiContext* context = device ? device->userGiContext() : nullptr;
    OdDbDatabase* database = context ? context->database() : nullptr;
    if (!database)
        return;
    const OdDbObjectId layoutId = database->currentLayoutId();
    const OdDbObjectPtr object = layoutId.isNull() ? OdDbObjectPtr() : layoutId.openObject();
    if (object.isNull())
        return; // a drawing without a current layout has no sheet to stamp
    const OdDbLayout* layout = OdDbLayout::cast(object.get());
    if (!layout)
        throw OdError_NotThatKindOfClass(object->isA(), OdDbLayout::desc());

    const OdGsView* source = nullptr;
    OdGePoint3d position, target;
    OdGeVector3d up;
    double fieldWidth = 0.0, fieldHeight = 0.0;
    if (layout->isModelLayout())
    {
        // For the model, view 0 lends its placement only. The camera is made up so that the field
        // is the paper: it looks down Z at the origin, where target stays by default. Paper of 297
        // by 210 then spans x from -148.5 to 148.5 and y from -105 to 105.
        source = device->viewAt(0);
        if (!source)
            return;
        const CKrLayout plot(layout->objectId());
        const OdDbPlotSettings* settings = plot.plotSettings();
        // A layout whose paper the file does not name plots on the kit's
        // default paper.
        const OdDbPlotSettingsPtr defaults = OdRxObjectImpl<OdDbPlotSettings>::createObject();
        fieldWidth = settings ? settings->paperWidth() : defaults->paperWidth();
        fieldHeight = settings ? settings->paperHeight() : defaults->paperHeight();
        position = OdGePoint3d(0.0, 0.0, 1.0);
        up = OdGeVector3d(0.0, 1.0, 0.0);
    }
    else
    {
        const OdArray<OdDbObjectId> viewports = layout->getViewportArray();
        if (viewports.isEmpty())
            return;
        // The first entry of the array is the sheet's overall viewport. Its view shows the whole
        // sheet, so its camera lines the stamp up with the paper rather than with one of the inner
        // viewports.
        OdDbStub* overall = viewports[0];
        for (int i = 0; i < device->numViews() && !source; ++i)
        {
            const OdGsView* view = device->viewAt(i);
            if (view && view->viewportObjectId() == overall)
                source = view;
        }
        if (!source)
            return;
        position = source->position();
        target = source->target();
        up = source->upVector();
        fieldWidth = source->fieldWidth();
        fieldHeight = source->fieldHeight();
    }
    OdGsViewPtr clone = cloneViewParameters(device, source);
    clone->show();
    AddPrintStampToView(position, target, up, fieldWidth, fieldHeight, clone);
    // The suppression switch is asked here once more; when it is set, the clone is released on
    // return and the device stays as it was.
    if (!m_suppressPrintStamp)
        device->addView(clone.get());
}

void CKrDbRootExtensionImpl::AddPrintStampToView(const OdGePoint3d& position, const OdGePoint3d& target,
                                                 const OdGeVector3d& upVector, double fieldWidth,
                                                 double fieldHeight, OdSmartPtr<OdGsView> view)
{
    if (view.isNull())
        return;
    view->setView(position, target, upVector, fieldWidth, fieldHeight, OdGsView::kParallel);
    // The overlay covers the same area as the view it was copied from, so an opaque background
    // would wipe out the drawing beneath.
    view->setClearColor(OdGsView::kTransparent);
    const OdSmartPtr<CKrPrintStampDrawable> drawable =
        OdRxObjectImpl<CKrPrintStampDrawable>::createObject(view.get(), this);
    view->add(drawable.get(), nullptr);
    // The local smart pointer goes at the end of the method; keepAlive makes the view hold the
    // drawable for as long as the view needs it.
    view->keepAlive(OdRxObjectPtr(drawable.get()));
}

// ---------------------------------------------------------------------------
// The drawable

OdUInt32 CKrPrintStampDrawable::subSetAttributes(OdGiDrawableTraits* /*traits*/) const
{
    return kDrawableIsAnEntity;
}

// Works out the printable area in world units, wraps the text to it, turns it and places it line
// by line at the chosen corner. The preferences are read at each draw, so a change shows at the
// next one. A stamp that is not wanted or does not fit counts as drawn and answers true.
bool CKrPrintStampDrawable::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    if (!m_extension || !m_extension->IsPrintStampEnabled() || !worldDraw || !m_view)
        return true;
    bool configured = false;
    CKrPlotterBase* plotter = currentPlotter(configured);
    if (!configured)
        return true;
    CKrExportSettings* settings = plotter ? plotter->GetExportSettings() : nullptr;
    if (!settings)
        return false;
    CKrPreferencesOutput* prefs = printStampPreferences();
    if (!prefs)
        return true;

    // The sheet in world units, and the world size of one pixel of it.
    OdGsDCRect rect;
    // The view's rectangle is in device coordinates, so its corners go back through the inverse
    // matrix. Device y may run against world y, hence the sorting by min and max below.
    m_view->getViewport(rect);
    const OdGeMatrix3d deviceToWorld = m_view->worldToDeviceMatrix().inverse();
    const OdGePoint3d a = OdGePoint3d(rect.m_min.x, rect.m_min.y, 0.0).transformBy(deviceToWorld);
    const OdGePoint3d b = OdGePoint3d(rect.m_max.x, rect.m_max.y, 0.0).transformBy(deviceToWorld);
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    CKrPaperRect sheet, printable;
    settings->GetPaper(CKrExportSettings::kPixels, sheet, printable);
    // Written as a negated comparison so that NaN is turned away as well as zero and negative
    // sizes, all of which would spoil the divisions below.
    if (!(printable.width() > 0.0) || !(printable.height() > 0.0))
        return true; // no paper to place a stamp on
    // World units for each printable pixel: a view 300 units wide over 3000 pixels gives 0.1.
    // Offsets and font size are brought to pixels first and then multiplied by these.
    const double sx = (x1 - x0) / printable.width();
    const double sy = (y1 - y0) / printable.height();

    // The stamp area.
    const QString text = plotter->getPrintStamp(*settings);
    const bool inPixels = prefs->GetPlotStampUnits() == 2;
    int dpiX = 0, dpiY = 0;
    settings->GetDPI(dpiX, dpiY);
    // Millimetres depend on the resolution: 25.4 mm at 300 dpi come to 300 pixels. Pixel
    // preferences skip the conversion.
    const auto toPixels = [](double millimetres, int dpi) {
        return CKrExportSettings::ConvertUnits(millimetres, CKrExportSettings::kMillimetres,
                                               CKrExportSettings::kPixels, dpi);
    };
    const double ox = inPixels ? prefs->GetPlotStampPixelOffsetX() : toPixels(prefs->GetPlotStampOffsetX(), dpiX);
    const double oy = inPixels ? prefs->GetPlotStampPixelOffsetY() : toPixels(prefs->GetPlotStampOffsetY(), dpiY);
    // The offset is taken off both opposite sides, so it holds for whichever corner is chosen. At
    // 0.1 units a pixel, 50 pixels narrow a width of 300 to 290.
    const double xl = x0 + ox * sx, yl = y0 + oy * sy;
    const double xu = x1 - ox * sx, yu = y1 - oy * sy;

    // The style.
    OdGiTextStyle style;
    style.setFont(OdString(prefs->GetPlotStampFontName()), false, false, 0, 0);
    const double heightInPixels =
        inPixels ? prefs->GetPlotStampPixelFontSize() : toPixels(prefs->GetPlotStampFontSize(), dpiY);
    style.setTextSize(heightInPixels * sy);
    // Declared at this level because context may point to it until the last line is drawn.
    OdGiContext plainContext;
    OdGiContext* context = worldDraw->context() ? worldDraw->context() : &plainContext;
    // The style must be complete before the first measurement, since the wrapping and the base
    // points rest on the measured boxes.
    style.loadStyleRec(context->database());

    // The lines: the text wrapped character by character to the length
    // available along the text's direction.
    const OdInt32 orientation = prefs->GetPlotStampOrientation();
    const bool upsideDown = prefs->GetPlotStampUpsideDown();
    // As the base points below show, 0 is the lower left corner, 1 the upper left, 2 the upper
    // right and 3 the lower right. The number also indexes the tables below, so it must be in
    // range before they are used.
    OdInt32 location = prefs->GetPlotStampLocation();
    // The profile file may hold any number: the corners are 0 to 3.
    if (location < 0 || location > 3)
        location = 2;
    QStringList lines;
    // A single line is not measured against the area and may run past it.
    if (prefs->GetPlotStampOnSingleLine())
        lines << text;
    else
    {
        // Large offsets can make the length negative; then the first character is already too wide
        // and no stamp is drawn.
        const double available = orientation == 1 ? xu - xl : yu - yl;
        QString line;
        for (const QChar c : text)
        {
            double width = 0.0, height = 0.0;
            // The line is measured together with the candidate character, before it is accepted.
            // With 10 units available and characters 3 wide, three fit (9) and the fourth (12)
            // starts the next line.
            measureStampText(*context, style, line + c, width, height);
            if (width > available)
            {
                if (line.isEmpty())
                    return true; // not even one character fits: no stamp
                lines << line;
                line = QString(c);
            }
            else
                line += c;
        }
        // The last line has not been stored by the loop. An empty text gives one empty line.
        lines << line;
    }

    // Direction and order.
    struct Turn
    {
        // The text's direction in degrees, and for each corner whether the lines are stacked in
        // reverse.
        int angle;
        bool reverse[4];
    };
    static const Turn turns[2][2] = {
        // upright: along the height, along the width
        {{90, {false, false, true, true}}, {0, {true, false, false, true}}},
        // upside down
        {{-90, {true, true, false, false}}, {180, {false, true, true, false}}},
    };
    const Turn& turn = turns[upsideDown ? 1 : 0][orientation == 1 ? 1 : 0];
    const OdGeVector3d direction = stampDirection(turn.angle);
    // A quarter turn clockwise from the text's direction is where the next line goes: text at 0
    // degrees feeds down (0, -1), text at 90 degrees feeds right (1, 0).
    OdGeVector3d lineFeed = stampDirection(turn.angle - 90);
    // At these corners the normal feed would leave the area, so the block is stacked backwards
    // from its last line. Upright text A, B, C at the lower left is placed as C, B, A with the
    // feed pointing up, and still reads A to C from top to bottom.
    if (turn.reverse[location])
    {
        std::reverse(lines.begin(), lines.end());
        lineFeed = -lineFeed;
    }

    // Base points: the block starts at the chosen corner of the area.
    for (int k = 0; k < lines.size(); ++k)
    {
        // The box is measured without rotation: w lies along the text's direction and h across it,
        // whichever way the text is turned.
        double w = 0.0, h = 0.0;
        measureStampText(*context, style, lines[k], w, h);
        double x = 0.0, y = 0.0;
        if (!upsideDown && orientation == 1)
        {
            // Text at 0 degrees grows right and up from its base point, so the right and upper
            // corners step back by w and h. With xu 290, yu 200, w 40 and h 3, corner 2 starts at
            // (250, 197).
            const double xs[4] = {xl, xl, xu - w, xu - w};
            const double ys[4] = {yl, yu - h, yu - h, yl};
            x = xs[location];
            y = ys[location];
        }
        else if (!upsideDown)
        {
            // Text at 90 degrees runs upwards with its letter tops to the left, so the left
            // corners move in by h and the upper ones down by w.
            const double xs[4] = {xl + h, xl + h, xu, xu};
            const double ys[4] = {yl, yu - w, yu - w, yl};
            x = xs[location];
            y = ys[location];
        }
        else if (orientation == 1)
        {
            // Text at 180 degrees grows left and down from its base point, so here the left and
            // lower corners need the room.
            const double xs[4] = {xl + w, xl + w, xu, xu};
            const double ys[4] = {yl + h, yu, yu, yl + h};
            x = xs[location];
            y = ys[location];
        }
        else
        {
            // Text at -90 degrees runs downwards with its letter tops to the right: the right
            // corners move in by h and the lower ones up by w.
            const double xs[4] = {xl, xl, xu - h, xu - h};
            const double ys[4] = {yl + w, yu, yu, yl + w};
            x = xs[location];
            y = ys[location];
        }
        const OdGePoint3d base = OdGePoint3d(x, y, 0.0) + lineFeed * (k * h);
        // The length -1 has the text read up to its terminating null, which utf16() supplies. The
        // raw flag matches the raw extents used for measuring, so the drawn text has the measured
        // size.
        worldDraw->geometry().text(base, OdGeVector3d(0.0, 0.0, 1.0), direction,
                                   reinterpret_cast<const char16_t*>(lines[k].utf16()), -1, true, &style);
    }
    return true;
}
