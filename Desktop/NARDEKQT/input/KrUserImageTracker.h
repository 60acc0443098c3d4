#pragma once
// A client-drawn image in a rectangle of the drawing: while the C interface
// keeps the tracker installed, each update makes an image of the
// rectangle's size on screen (at most 2048 pixels either way) that the
// client's routine paints, and each draw shows it at the rectangle's place.
#include "KrDocumentManager.h"
#include "KrInputPointManager.h"
#include "KrUserImage.h"
#include <QImage>
#include <array>
#include <cstdint>
#include <memory>

class OdGsView;
class QPainter;
class CKrUserImageTracker;

// The image the client paints on (KrUserImage of the C interface: its
// pixels) as the QImage that holds them; a null image when there is none.
QImage* KrUserImageSurface(KrUserImage* image);
struct KrUserImageBuffer;

// The C interface installs it through the document's user-input service
// (InstallUserImage), which adds it to the document's input point manager
// and registers it with the document manager; the manager's update pass
// makes the image for the view of each event and its draw pass shows it.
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
    // first, also when there is no image to paint on: the size it is given
    // is then -1 by -1); the rectangle's outline instead while the working
    // plane's second axis is not parallel to the view's up direction.
    // Nothing before an update or when disabled.
    void DrawTracker(QPainter& painter, OdGsView* view, const OdGeVector3d& planeYAxis);
    // The input point manager's passes: the image for the context's view
    // (and a repaint of its widget while enabled); the image with the
    // working plane of the context's input point manager.
    void Update(const CKrTrackerContext& context, CKrHitTestInfo& info) override;
    void DrawTracker(const CKrTrackerContext& context, QPainter& painter) override;
    void DocumentToBeDestroyed(CKrDocument* document) override;

    bool IsEnabled() const { return m_enabled; }
    // The document whose views show the image; null once it went.
    CKrDocument* GetDocument() const { return m_document; }
    // The image's size in pixels; (-1, -1) when there is no image.
    int GetPixelWidth() const { return m_pixelWidth; }
    int GetPixelHeight() const { return m_pixelHeight; }
    bool HasImage() const;
    // The document manager it listens to (left when it goes).
    CKrDocumentManagerMembership& GetManagerMembership() { return m_membership; }

private:
    CKrDocumentManagerMembership m_membership{this};
    CKrDocument* m_document;
    bool m_enabled = false;
    KrUserImageCallback m_callback = nullptr;
    void* m_data = nullptr;
    OdGePoint3d m_first, m_second;
    int m_pixelWidth = -1;
    int m_pixelHeight = -1;
    // Made by each update of an enabled tracker: the image of the pixel
    // size, or none (a null image) when that size is -1 by -1.
    std::unique_ptr<KrUserImageBuffer> m_image;
};
