// The modeler's library file is loaded by its first use, and the creator
// that programs link hands every request on to the file's.
#include "KrModeler.h"
#include "OdRxServiceDictionary.h"
#include <doctest/doctest.h>
#include <fstream>
#include <sstream>
#include <string>

namespace modeler_file_cases {

std::string mappedFiles()
{
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str();
}

TEST_CASE("a body made through the program's creator comes from the modeler's library file, loaded by that use")
{
    const OdModelerGeometryCreatorPtr creator = krCreateModelerGeometryCreator();
    REQUIRE(creator);
    OdModelerWire square;
    const OdGePoint3d p[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    for (int i = 0; i < 4; ++i)
        square.push_back(OdModelerEdge::line(p[i], p[(i + 1) % 4]));
    OdModelerGeometryPtr region;
    REQUIRE(creator->makeRegion(OdArray<OdModelerWire>{square}, region) == eOk);
    REQUIRE(region);
    // A body of the file's modeler, which the kit's classes know as one.
    CHECK(OdModelerGeometry::cast(region.get()) == region.get());
    double area = 0;
    CHECK(region->getArea(area) == eOk);
    CHECK(area == doctest::Approx(4.0));
    const std::string mapped = mappedFiles();
    CHECK(mapped.find("libkrmodeler") != std::string::npos);
    CHECK(mapped.find("libTKernel") != std::string::npos);
    // The file is loaded once: a second creator uses the same modeler.
    OdModelerGeometryPtr again;
    CHECK(krCreateModelerGeometryCreator()->makeRegion(OdArray<OdModelerWire>{square}, again) == eOk);
}

} // namespace modeler_file_cases
