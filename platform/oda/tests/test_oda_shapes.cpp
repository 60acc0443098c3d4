// Compiled shape files: shape numbers and names read from the file, and
// text styles that name them.
#include "OdDbSymbolTables.h"
#include "OdFont.h"
#include "OdGiTextStyle.h"
#include <QTemporaryDir>
#include <doctest/doctest.h>

namespace shape_cases {

struct ShapeDef
{
    OdUInt16 number;
    const char* name;
};

// A file of shapes of that kind with the shapes (each drawn as one end
// byte after its name).
// Without `terminated` the definitions hold the names alone.
QByteArray shapeFile(std::initializer_list<ShapeDef> shapes, const char* kind = "shapes 1.0", bool terminated = true)
{
    QByteArray data = QByteArray("TEST ") + kind + "\r\n\x1a";
    // Writes the low byte first, so 300 (0x012C) goes out as 2C 01.
    auto put16 = [&](int v) {
        data.append(char(v & 0xFF));
        data.append(char((v >> 8) & 0xFF));
    };
    // The first and last numbers as listed, not the smallest and largest: for 1, 300, 2 the header
    // says 1 and 2. An empty list gives 0 for both, as there is no first element to read.
    put16(shapes.size() ? shapes.begin()->number : 0);
    put16(shapes.size() ? (shapes.end() - 1)->number : 0);
    put16(int(shapes.size()));
    for (const ShapeDef& s : shapes) {
        put16(s.number);
        // The length covers the name, its closing zero and the end byte: "BOX" counts 3 + 2 = 5,
        // or 3 when not terminated.
        put16(int(strlen(s.name)) + (terminated ? 2 : 0));
    }
    // The definitions keep the index's order; the index holds lengths but no offsets, so a
    // definition is found by adding up the lengths before it.
    for (const ShapeDef& s : shapes) {
        data.append(s.name);
        if (terminated)
            data.append(QByteArray(2, '\0'));
    }
    return data;
}

TEST_CASE("shape files give their numbers and names in the file's order")
{
    // This file takes 53 bytes: 18 of signature, 6 of header, 12 of index and 17 of definitions.
    // Below, cutting off 3 leaves "bo" of the last shape, and 30 bytes end inside the second index
    // entry.
    const QByteArray good = shapeFile({{1, "BOX"}, {300, "ARROW"}, {2, "box"}});
    const std::unique_ptr<OdShxFont> font = odShxFontFromData(OdString("s.shx"), good);
    REQUIRE(font);
    // The 99 must be gone afterwards: the list is replaced, not added to.
    std::vector<OdUInt16> numbers{99};
    font->getAvailableShapes(numbers);
    CHECK(numbers == std::vector<OdUInt16>{1, 300, 2});
    CHECK(font->getShapeName(300) == "ARROW");
    CHECK(font->getShapeName(2) == "box");
    CHECK(font->getShapeName(7).isEmpty());
    CHECK(font->hasCharacter(300));

    struct Bad
    {
        const char* name;
        QByteArray data;
    };
    const Bad bads[] = {
        {"cut short in the definitions", good.left(good.size() - 3)},
        {"cut short in the index", good.left(30)},
        {"another kind of file", shapeFile({{1, "A"}}, "unifont 1.0")},
        {"no signature", QByteArray("\x01\x00\x01\x00\x01\x00", 6)},
        {"names without end", shapeFile({{1, "BOX"}}, "shapes 1.0", false)},
        {"empty", QByteArray()},
    };
    for (const Bad& bad : bads) {
        CAPTURE(std::string(bad.name));
        CHECK_FALSE(odShxFontFromData(OdString("bad.shx"), bad.data));
    }
}

TEST_CASE("a text style that names a shape file loads its shapes")
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("symbols.shx"));
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(shapeFile({{5, "STAR"}}));
    // Closed before the style asks for the file, so the bytes have left QFile's buffer.
    file.close();

    OdSmartPtr<OdDbTextStyleTableRecord> style = OdRxObjectImpl<OdDbTextStyleTableRecord>::createObject();
    CHECK_FALSE(style->isShapeFile());
    style->setIsShapeFile(true);
    CHECK(style->isShapeFile());
    style->setFileName(OdString(dir.filePath(QStringLiteral("symbols")))); // ".shx" is added
    style->setTextSize(2.5);
    OdGiTextStyle gi;
    giFromDbTextStyle(style.get(), gi);
    CHECK(gi.textSize() == 2.5);
    auto* font = dynamic_cast<OdShxFont*>(gi.getFont());
    REQUIRE(font);
    CHECK(font->getShapeName(5) == "STAR");
    // One font per path.
    CHECK(odShxFontFromFile(OdString(path)) == font);

    style->setFileName(OdString(dir.filePath(QStringLiteral("missing.shx"))));
    // The same `gi` is filled again, so the font of the first call has to be cleared, not kept.
    giFromDbTextStyle(style.get(), gi);
    CHECK(gi.getFont() == nullptr);
}

} // namespace shape_cases
