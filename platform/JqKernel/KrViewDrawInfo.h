#pragma once
// The kernel's drawing into pictures: the view and output description of a
// drawing (CKrViewDrawInfo), a drawing context over a QPainter
// (CKrGDIContext) and the call that draws one object into it.
#include "OdGi.h"
#include "OdGiRecorder.h"
#include <QColor>
#include <QSize>
#include <QTransform>
#include <memory>
#include <vector>

class OdDbDatabase;
class QPainter;

class CKrViewDrawInfo
{
public:
    enum Flags : OdUInt32
    {
        kSingleImage = 0x10, // the picture shows one raster image
    };

    CKrViewDrawInfo();

    void InitializeDatabase(OdDbDatabase* database) { m_database = database; }
    OdDbDatabase* GetDatabase() const { return m_database; }
    // The view looks down on the box: its centre in the middle, its width
    // and height as the view size (at least a tiny positive size).
    void InitializeViewByExtents(const OdGePoint3d& min, const OdGePoint3d& max);
    OdGePoint3d GetViewCenter() const { return m_center; }
    // Width and height of the view in drawing units.
    OdGePoint2d GetViewSize() const { return m_viewSize; }
    // 256 colours; entry 0 is the background. A black background's palette
    // until set.
    void InitializePalette(const ODCOLORREF* palette);
    ODCOLORREF PaletteColor(int index) const;
    QColor GetBackgroundColor() const;
    void InitializeOutputSize(unsigned width, unsigned height) { m_output = QSize(int(width), int(height)); }
    QSize GetOutputSize() const { return m_output; }
    OdUInt32 GetFlags() const { return m_flags; }
    void SetFlags(OdUInt32 flags) { m_flags = flags; }
    // From view coordinates (relative to the centre) to device pixels.
    void SetDeviceTransform(const QTransform& transform) { m_device = transform; }
    const QTransform& GetDeviceTransform() const { return m_device; }
    // From drawing coordinates to device pixels.
    QTransform WorldToDevice() const;

private:
    OdDbDatabase* m_database = nullptr;
    OdGePoint3d m_center;
    OdGePoint2d m_viewSize{1.0, 1.0};
    std::vector<ODCOLORREF> m_palette;
    QSize m_output;
    OdUInt32 m_flags = 0;
    QTransform m_device;
};

// Draws objects into a QPainter with a draw information's view and palette.
class CKrGDIContext
{
public:
    explicit CKrGDIContext(QPainter* painter);
    ~CKrGDIContext();
    void BeginUpdate(const CKrViewDrawInfo& info);
    void EndUpdate();
    bool IsUpdating() const { return m_updating; }
    // Draws the object: its world draw and, when asked for, its viewport
    // draw, each primitive with its traits' colour and transparency.
    void Draw(const OdGiDrawable* drawable);

private:
    QColor ColorOf(const OdGiRecordedTraits& traits) const;
    QPainter* m_painter;
    CKrViewDrawInfo m_info;
    QTransform m_toDevice;
    OdGiRecorder m_recorder;
    bool m_updating = false;
};

class CKrGsMetafileContext
{
public:
    // Draws the object into the context; nothing outside BeginUpdate/EndUpdate.
    static void DrawObject(CKrGDIContext& context, const OdGiDrawable* drawable);
};
