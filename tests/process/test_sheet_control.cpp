// The sheet tabs' operations as the tabs post them (SHEET_CONTROL with an
// option and its arguments), typed through the command channel of a running
// velmc; the saved drawing is read back from its DXF text.
#include "KrChannelSession.h"
#include "KrProcessTestKit.h"
#include <QFile>
#include <QMap>
#include <doctest/doctest.h>

using namespace KrProcessTest;

namespace {
// The layouts of a DXF file: name to tab order, and the number of
// paper-space block records.
struct SavedLayouts
{
    QMap<QString, int> orders;
    int paperBlocks = 0;
};

SavedLayouts readLayouts(const QString& path)
{
    SavedLayouts saved;
    QFile file(path);
    REQUIRE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QString kind, name, subclass;
    int order = -1;
    const auto finish = [&] {
        if (kind == QLatin1String("LAYOUT") && !name.isEmpty())
            saved.orders.insert(name, order);
    };
    for (int i = 0; i + 1 < lines.size(); i += 2) {
        const int code = lines[i].trimmed().toInt();
        const QString value = lines[i + 1].trimmed();
        if (code == 0) {
            finish();
            kind = value;
            name.clear();
            subclass.clear();
            order = -1;
        } else if (code == 100) {
            subclass = value;
        } else if (kind == QLatin1String("LAYOUT") && subclass == QLatin1String("AcDbLayout")) {
            if (code == 1)
                name = value;
            else if (code == 71)
                order = value.toInt();
        } else if (kind == QLatin1String("BLOCK_RECORD") && code == 2 &&
                   value.startsWith(QLatin1String("*Paper_Space"), Qt::CaseInsensitive)) {
            ++saved.paperBlocks;
        }
    }
    finish();
    return saved;
}
} // namespace

TEST_CASE("the sheet tabs' new, order and delete chains add a sheet, move it to the front and remove one; names "
          "that are taken or unknown, the model and a drawing's only sheet are refused; the saved drawing keeps the "
          "order")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString saved = s.folders.path(QStringLiteral("sheets.dxf"));

    // The only sheet stays.
    s.run(QStringLiteral("_.SHEET_CONTROL;_DELETE;Layout1;"));
    CHECK(s.lastHistory().contains(QStringLiteral("is the drawing's only sheet and cannot be deleted.")));

    s.run(QStringLiteral("_.SHEET_CONTROL;_NEW;\"Plan B\";"));
    s.run(QStringLiteral("_.SHEET_CONTROL;_NEW;\"plan b\";"));
    CHECK(s.lastHistory().contains(QStringLiteral("A sheet named \"plan b\" already exists.")));
    s.run(QStringLiteral("_.SHEET_CONTROL;_NEW;Spare;"));

    // A new sheet can be made current and drawn on.
    s.run(QStringLiteral("_.SHEET_CONTROL;_ACTIVATE;\"Plan B\";"));
    s.run(QStringLiteral("LINE;0,0;40,30;;"));
    s.run(QStringLiteral("(getvar \"CTAB\")"));
    CHECK(s.lastHistory().contains(QStringLiteral("\"Plan B\"")));

    // To the front; then refusals that change nothing.
    s.run(QStringLiteral("_.SHEET_CONTROL;_TABORDER;\"Plan B\";1;"));
    s.run(QStringLiteral("_.SHEET_CONTROL;_TABORDER;Model;2;"));
    CHECK(s.lastHistory().contains(QStringLiteral("The Model tab cannot be moved.")));
    s.run(QStringLiteral("_.SHEET_CONTROL;_DELETE;Model;"));
    CHECK(s.lastHistory().contains(QStringLiteral("The Model tab cannot be deleted.")));
    s.run(QStringLiteral("_.SHEET_CONTROL;_DELETE;Nowhere;"));
    CHECK(s.lastHistory().contains(QStringLiteral("The drawing has no layout named \"Nowhere\".")));

    // The current sheet, when deleted, hands over to its neighbour.
    s.run(QStringLiteral("_.SHEET_CONTROL;_ACTIVATE;Spare;"));
    s.run(QStringLiteral("_.SHEET_CONTROL;_DELETE;Spare;"));
    s.run(QStringLiteral("(getvar \"CTAB\")"));
    CHECK(s.lastHistory().contains(QStringLiteral("\"Layout1\"")));
    CHECK_FALSE(s.history().contains(QStringLiteral("is not available")));

    s.run(QStringLiteral("SAVEAS;F;2018;\"%1\"").arg(saved));
    const SavedLayouts layouts = readLayouts(saved);
    const QMap<QString, int> expected{{"Model", 0}, {"Plan B", 1}, {"Layout1", 2}};
    CHECK(layouts.orders == expected);
    CHECK(layouts.paperBlocks == 2);
}
