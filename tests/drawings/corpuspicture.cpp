// corpuspicture FILE OUT.png [WIDTH HEIGHT]
//
// Draws the model space of the drawing FILE at its extents with the kit's
// bitmap device (1200 x 800 unless given) on white, writes the picture to
// OUT.png and prints the window of the world it shows as
// "window X0 Y0 X1 Y1", so that another drawing program can draw the same
// window. Exits with 1 when a step fails, 2 for bad arguments.
#include "OdGsDevices.h"
#include "OdaKit.h"
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: corpuspicture FILE OUT.png [WIDTH HEIGHT]\n");
        return 2;
    }
    const int width = argc == 5 ? std::atoi(argv[3]) : 1200, height = argc == 5 ? std::atoi(argv[4]) : 800;
    if (width <= 0 || height <= 0 || width > 20000 || height > 20000) {
        std::fprintf(stderr, "corpuspicture: bad size\n");
        return 2;
    }
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr db;
    try {
        db = services.readFile(OdString(QString::fromLocal8Bit(argv[1])));
    } catch (const OdError& e) {
        std::fprintf(stderr, "corpuspicture: reading failed: %s\n", e.what());
        return 1;
    }
    OdSmartPtr<OdGsBitmapDevice> device = OdGsBitmapDevice::createObject();
    device->onSize(OdGsDCRect(0, width, 0, height));
    device->setLogicalPalette(odcmAcadPalette(ODRGB(255, 255, 255)), 256);
    device->setBackgroundColor(ODRGB(255, 255, 255));
    OdGsViewPtr view = device->createView();
    device->addView(view.get());
    OdDbObjectPtr modelSpace;
    if (db->getModelSpaceId().openObject(modelSpace) != eOk) {
        std::fprintf(stderr, "corpuspicture: the drawing has no model space\n");
        return 1;
    }
    view->add(dynamic_cast<OdGiDrawable*>(modelSpace.get()), nullptr);
    static_cast<OdGsViewImpl*>(view.get())->zoomToExtents();
    device->update();
    if (!device->image().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "corpuspicture: the picture could not be written\n");
        return 1;
    }
    const OdGePoint3d target = view->target();
    const double w = view->visibleFieldWidth() / 2.0, h = view->visibleFieldHeight() / 2.0;
    std::printf("window %.17g %.17g %.17g %.17g\n", target.x - w, target.y - h, target.x + w, target.y + h);
    return 0;
}
