#pragma once
// Graphics modules and the devices they make. A graphics module is a kit
// module ("WinBitmap.txv", "WinOpenGL.txv") that makes devices; the host
// services ask one for a bitmap device when the kit needs a picture.
//
// A device holds views in draw order, its size in pixels, a background
// colour and the 256-colour palette (entry 0 the background). The base
// keeps that state; it has no surface, so its update paints nothing. The
// devices of the graphics modules paint.
#include "OdGi.h"
#include "OdGsView.h"
#include "OdRxDynamicLinker.h"
#include <vector>

class OdGsModel;
using OdGsModelPtr = std::shared_ptr<OdGsModel>;

class OdGsDevice : public OdRxObject
{
    ODKIT_DECLARE_MEMBERS(OdGsDevice)

    OdGsDevice();
    ~OdGsDevice() override;

    // How the device shades what it plots: 0 as displayed, 1 wireframe,
    // 2 hidden, 3 rendered; and the handle of the layout whose plot settings
    // gave it (0: none). The export library sets both before a plot.
    OdInt16 shadePlotType() const { return m_shadePlotType; }
    OdUInt64 shadePlotLayout() const { return m_shadePlotLayout; }
    void setShadePlot(OdInt16 type, OdUInt64 layoutHandle)
    {
        m_shadePlotType = type;
        m_shadePlotLayout = layoutHandle;
    }

    // The context of the drawing the device shows (not owned); null for none.
    OdGiContext* userGiContext() const { return m_userGiContext; }
    void setUserGiContext(OdGiContext* context) { m_userGiContext = context; }

    // A new view of this device's kind, not yet added.
    virtual OdGsViewPtr createView();
    // A new graphics model for the device's views (null: the device caches
    // nothing).
    virtual OdGsModelPtr createModel();
    // Views in draw order; a view belongs to one device at a time.
    virtual void addView(OdGsView* view);
    virtual void insertView(int index, OdGsView* view);
    virtual bool eraseView(OdGsView* view);
    virtual void eraseAllViews();
    int numViews() const { return int(m_views.size()); }
    OdGsView* viewAt(int index) const;

    // The output size in pixels (at least 0 x 0); views follow it.
    virtual void onSize(const OdGsDCRect& outputRect);
    const OdGsDCRect& getSize() const { return m_size; }
    int width() const { return m_size.width(); }
    int height() const { return m_size.height(); }

    // The background colour; the palette's entry 0 follows it.
    virtual bool setBackgroundColor(ODCOLORREF color);
    ODCOLORREF getBackgroundColor() const { return m_background; }
    // The palette (numColors entries, at most 256; the rest stay).
    virtual void setLogicalPalette(const ODCOLORREF* palette, int numColors);
    const ODCOLORREF* getLogicalPalette(int& numColors) const;

    // Paints what changed (all of it after invalidate).
    virtual void update(OdGsDCRect* updatedRect = nullptr);
    virtual void invalidate();
    bool isValid() const { return m_valid; }

protected:
    bool m_valid = false;

private:
    OdInt16 m_shadePlotType = 0;
    OdGiContext* m_userGiContext = nullptr;
    OdUInt64 m_shadePlotLayout = 0;
    std::vector<OdGsViewPtr> m_views;
    OdGsDCRect m_size;
    ODCOLORREF m_background = 0;
    std::vector<ODCOLORREF> m_palette;
};

using OdGsDevicePtr = OdSmartPtr<OdGsDevice>;

class OdGsModule : public OdRxModule
{
    ODKIT_DECLARE_MEMBERS(OdGsModule)

    // A new device that draws into a bitmap; null when the module has none.
    virtual OdGsDevicePtr createBitmapDevice() = 0;
    // A new device that draws on the screen; null when the module has none.
    virtual OdGsDevicePtr createDevice() { return OdGsDevicePtr(); }
};

using OdGsModulePtr = OdSmartPtr<OdGsModule>;
