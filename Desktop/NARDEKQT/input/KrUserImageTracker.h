#pragma once
// A client-drawn image in a rectangle of the drawing: while the C interface
// keeps the tracker installed, each update makes an image of the
// rectangle's size on screen (at most 2048 pixels either way) that the
// client's routine paints, and each draw shows it at the rectangle's place.
#include "KrDocumentManager.h"
#include "KrInputPointManager.h"
#include <QImage>
#include <array>
#include <cstdint>
#include <memory>

class OdGsView;
class QPainter;
class CKrUserImageTracker;

// What the client paints on: an opaque handle to a 32-bit image, reached
// with KrUserImageSurface; the client draws on it with QPainter.
struct KrUserImage;
QImage* KrUserImageSurface(KrUserImage* image);

// The client's routine: the tracker, the image, (0, pixel height), (pixel
// width, 0), the first and second corners' x and y (twice), two zeros and
// the client's data. Its result is not used.
using KrUserImageCallback = int (*)(CKrUserImageTracker* tracker, KrUserImage* image,
                                    std::array<std::int32_t, 2> origin, std::array<std::int32_t, 2> extent,
                                    const double* first, const double* second, const double* firstAgain,
                                    const double* secondAgain, int, int, void* data);

// TODO(capi): the C interface builds it for the document of the call, adds
// it to the document's input point manager and registers it with the
// document manager; until then nothing installs it.
// TODO(input): the input point manager's draw pass calls Update and
// DrawTracker of the trackers it holds once it has one.
class CKrUserImageTracker : public CKrTracker, public CKrDocumentManagerReactor
{
public:
    explicit CKrUserImageTracker(CKrDocument* document);
    ~CKrUserImageTracker() override;
    CKrUserImageTracker(const CKrUserImageTracker&) = delete;
    CKrUserImageTracker& operator=(const CKrUserImageTracker&) = delete;
    const char* GetName() const override { return "CKrUserImageTracker"; }

    // The rectangle (world corners) and the client's routine; enables it.
    void SetImage(const OdGePoint3d& first, const OdGePoint3d& second, KrUserImageCallback callback, void* data);
    // Makes the image anew for the view's scale: no image while the
    // rectangle is seen obliquely or rotated, or under 10 pixels either way.
    void Update(OdGsView* view);
    // Shows the image at the rectangle's place (the client paints it
    // first); the rectangle's outline instead while the working plane's
    // second axis is not parallel to the view's direction. Nothing without
    // an image or when disabled.
    void DrawTracker(QPainter& painter, OdGsView* view, const OdGeVector3d& planeYAxis);
    void DocumentToBeDestroyed(CKrDocument* document) override;

    bool IsEnabled() const { return m_enabled; }
    // The image's size in pixels; (-1, -1) when there is no image.
    int GetPixelWidth() const { return m_pixelWidth; }
    int GetPixelHeight() const { return m_pixelHeight; }
    bool HasImage() const;

private:
    CKrDocument* m_document;
    bool m_enabled = false;
    KrUserImageCallback m_callback = nullptr;
    void* m_data = nullptr;
    OdGePoint3d m_first, m_second;
    int m_pixelWidth = -1;
    int m_pixelHeight = -1;
    std::unique_ptr<KrUserImage> m_image;
};
