// drawbench FILE [WIDTH HEIGHT] [--png OUT] [--recover]
//
// Reads the drawing FILE into the kit's database and draws its model space
// at its extents with the kit's bitmap device (1920 x 1080 unless given),
// printing the wall time of the first draw (vectorizing and painting), of
// a repaint after a pan, of building the pick index (which a window's
// device does once the drawing is still after an update), of a pick at the
// picture's centre and the slowest of further picks, of bringing the pick
// index up to date after one line changed, and the peak memory beside the
// memory after reading.
// Each time comes with the processor time the step took ("cpu"), which a
// busy machine does not stretch. OUT gets the picture at extents
// as PNG; the line "view: XMIN YMIN XMAX YMAX" gives the world window it
// shows. With --recover, a drawing the reader refuses is read again by the
// recovering reader. Exits with 1 when a step fails, 2 for bad arguments.
#include "OdGsDevices.h"
#include "benchread.h"
#include "OdaKit.h"
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {
double statusMegabytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, n, key) == 0)
            return std::stod(line.substr(n)) / 1024.0;
    return 0.0;
}

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The wall and processor time of a step.
struct Timer
{
    Clock::time_point wall = Clock::now();
    double cpu = processCpuSeconds();
    double wallSeconds() const { return since(wall); }
    double cpuSeconds() const { return processCpuSeconds() - cpu; }
};
} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const char* file = nullptr;
    const char* png = nullptr;
    int numbers[2] = {1920, 1080};
    int given = 0;
    bool bad = false;
    bool recover = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--recover") == 0)
            recover = true;
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = argv[++i];
        else if (!file)
            file = argv[i];
        else if (given < 2)
            numbers[given++] = std::atoi(argv[i]);
        else
            bad = true;
    }
    if (!file || bad || given == 1 || numbers[0] <= 0 || numbers[1] <= 0 || numbers[0] > 20000 ||
        numbers[1] > 20000) {
        std::fprintf(stderr, "usage: drawbench FILE [WIDTH HEIGHT] [--png OUT] [--recover]\n");
        return 2;
    }
    const int width = numbers[0], height = numbers[1];
    OdStaticRxObject<OdDbHostAppServices2> services;
    const auto readStart = Clock::now();
    QString why;
    OdDbDatabasePtr db = odBenchReadDrawing(services, QString::fromLocal8Bit(file), recover, why);
    if (!db) {
        std::fprintf(stderr, "drawbench: reading failed: %s\n", qPrintable(why));
        return 1;
    }
    const double readSeconds = since(readStart);
    const double loaded = statusMegabytes("VmRSS:");
    std::printf("file: %s, read in %.3f s, %u entities\n", file, readSeconds,
                unsigned(db->objectIds(OdDbEntity::desc()).size()));

    OdSmartPtr<OdGsBitmapDevice> device = OdGsBitmapDevice::createObject();
    device->onSize(OdGsDCRect(0, width, 0, height));
    device->setLogicalPalette(odcmAcadPalette(ODRGB(255, 255, 255)), 256);
    device->setBackgroundColor(ODRGB(255, 255, 255));
    OdGsViewPtr view = device->createView();
    device->addView(view.get());
    OdDbObjectPtr modelSpace;
    if (db->getModelSpaceId().openObject(modelSpace) != eOk) {
        std::fprintf(stderr, "drawbench: the drawing has no model space\n");
        return 1;
    }
    view->add(dynamic_cast<OdGiDrawable*>(modelSpace.get()), nullptr);
    auto* impl = static_cast<OdGsViewImpl*>(view.get());

    const Timer draw;
    impl->zoomToExtents();
    const double extentsSeconds = draw.wallSeconds();
    const double afterExtents = statusMegabytes("VmRSS:");
    device->update();
    const double drawSeconds = draw.wallSeconds(), drawCpu = draw.cpuSeconds();
    std::printf("first draw at extents (%dx%d): %.3f s, cpu %.3f s (%d entities recorded; %.3f s to the extents, "
                "%.1f MB then)\n",
                width, height, drawSeconds, drawCpu, int(device->defaultModel()->recordCount()), extentsSeconds,
                afterExtents);
    // The world window shown (a plan view), for pictures made elsewhere.
    const OdGePoint3d lowerLeft = view->deviceToWorld(OdGePoint2d(0.0, height));
    const OdGePoint3d upperRight = view->deviceToWorld(OdGePoint2d(width, 0.0));
    std::printf("view: %.17g %.17g %.17g %.17g\n", lowerLeft.x, lowerLeft.y, upperRight.x, upperRight.y);
    if (png && !device->image().save(QString::fromLocal8Bit(png), "PNG")) {
        std::fprintf(stderr, "drawbench: the picture could not be written to %s\n", png);
        return 1;
    }

    const long long recorded = device->defaultModel()->recordCount();
    const Timer pan;
    view->dolly(OdGeVector3d(view->visibleFieldWidth() / 10.0, 0.0, 0.0));
    device->update();
    const double panSeconds = pan.wallSeconds(), panCpu = pan.cpuSeconds();
    std::printf("repaint after a pan: %.3f s, cpu %.3f s (%lld entities recorded again)\n", panSeconds, panCpu,
                device->defaultModel()->recordCount() - recorded);

    // What a window's device builds for picks once the drawing is still.
    const Timer prepare;
    impl->preparePicking();
    std::printf("pick index (built in idle time by a window's device): %.3f s, cpu %.3f s\n", prepare.wallSeconds(),
                prepare.cpuSeconds());

    // The first pick, then ten more over the picture: the slowest counts.
    const OdGePoint2d centre(width / 2.0, height / 2.0);
    const Timer first;
    const std::vector<OdGsPickedPath> picked = view->pick(&centre, 1, OdGsView::kPoint);
    const double firstSeconds = first.wallSeconds(), firstCpu = first.cpuSeconds();
    double slowest = 0.0, slowestCpu = 0.0;
    int found = 0;
    for (int i = 0; i < 10; ++i) {
        const OdGePoint2d at(width * (i + 1) / 11.0, height * (10 - i) / 11.0);
        const Timer one;
        found += int(view->pick(&at, 1, OdGsView::kPoint).size());
        slowest = std::max(slowest, one.wallSeconds());
        slowestCpu = std::max(slowestCpu, one.cpuSeconds());
    }
    std::printf("pick at the centre: %.4f s, cpu %.4f s (%d found); slowest of 10 more: %.4f s, cpu %.4f s "
                "(%d found)\n",
                firstSeconds, firstCpu, int(picked.size()), slowest, slowestCpu, found);
    // An edit of one entity: the index follows it (a window's device does
    // so in idle time after the change) instead of being built again.
    const std::vector<OdDbStub*> entities = OdGsWalker::blockEntities(db->getModelSpaceId());
    OdDbObjectPtr edited;
    if (!entities.empty() && OdDbObjectId(entities.front()).openObject(edited, OdDb::kForWrite) == eOk) {
        if (auto* line = OdDbLine::cast(edited.get())) {
            line->setEndPoint(line->endPoint() + OdGeVector3d(0.5, 0.5, 0.0));
            edited.release();
            const int builds = impl->pickIndexBuilds();
            const Timer follow;
            impl->preparePicking();
            std::printf("pick index after one line changed: %.3f s, cpu %.3f s (%s)\n", follow.wallSeconds(),
                        follow.cpuSeconds(), impl->pickIndexBuilds() == builds ? "followed" : "built again");
        }
    }
    std::printf("memory: %.1f MB after reading, peak %.1f MB (%.2f times)\n", loaded, statusMegabytes("VmHWM:"),
                loaded > 0 ? statusMegabytes("VmHWM:") / loaded : 0.0);
    return 0;
}
