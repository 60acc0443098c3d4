// What opening a DXF drawing puts in order before the user gets it, read
// back from the drawing that SAVEAS writes: the texts' alignment points,
// the active model viewport and the current table style.
#include "KrChannelSession.h"
#include "KrProcessTestKit.h"
#include <QFile>
#include <QRegularExpression>
#include <doctest/doctest.h>
#include <csignal>

using namespace KrProcessTest;

namespace {

// A drawing made from the paper-space sample: model space current, a
// single "*Active" viewport whose upper-right corner is (0.5, 0.5), no
// table style, and one left-aligned text at (1, 2) whose alignment point
// the file gives as (7, 7) in model space, in the named block DOOR and in
// the anonymous block *U1.
QString repairsDrawing(const QString& target)
{
    QFile source(QStringLiteral(KR_PAPER_VIEWPORTS_DXF));
    REQUIRE(source.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList l = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));
    const auto at = [&l](const char* value, int from = 0) {
        const int i = l.indexOf(QLatin1String(value), from);
        REQUIRE(i >= 0);
        return i;
    };
    l[at("$TILEMODE") + 2] = QStringLiteral("1");
    l[at("$HANDSEED") + 2] = QStringLiteral("FFFF");
    const int active = at("*Active");
    l[at(" 11", active) + 1] = QStringLiteral("0.5");
    l[at(" 21", active) + 1] = QStringLiteral("0.5");

    const auto text = [](const char* handle, const char* owner, const QString& value) {
        return QStringList{QStringLiteral("  0"), QStringLiteral("TEXT"), QStringLiteral("  5"), QLatin1String(handle),
                           QStringLiteral("330"), QLatin1String(owner), QStringLiteral("100"),
                           QStringLiteral("AcDbEntity"), QStringLiteral("  8"), QStringLiteral("0"),
                           QStringLiteral("100"), QStringLiteral("AcDbText"), QStringLiteral(" 10"),
                           QStringLiteral("1.0"), QStringLiteral(" 20"), QStringLiteral("2.0"), QStringLiteral(" 30"),
                           QStringLiteral("0.0"), QStringLiteral(" 40"), QStringLiteral("2.5"), QStringLiteral("  1"),
                           value, QStringLiteral(" 11"), QStringLiteral("7.0"), QStringLiteral(" 21"),
                           QStringLiteral("7.0"), QStringLiteral(" 31"), QStringLiteral("0.0"), QStringLiteral("100"),
                           QStringLiteral("AcDbText")};
    };
    const auto record = [](const char* handle, const char* name) {
        return QStringList{QStringLiteral("  0"), QStringLiteral("BLOCK_RECORD"), QStringLiteral("  5"),
                           QLatin1String(handle), QStringLiteral("330"), QStringLiteral("9"), QStringLiteral("100"),
                           QStringLiteral("AcDbSymbolTableRecord"), QStringLiteral("100"),
                           QStringLiteral("AcDbBlockTableRecord"), QStringLiteral("  2"), QLatin1String(name),
                           QStringLiteral(" 70"), QStringLiteral("0"), QStringLiteral("280"), QStringLiteral("1"),
                           QStringLiteral("281"), QStringLiteral("0")};
    };
    const auto block = [&text](const char* rec, const char* begin, const char* end, const char* name,
                               const char* flags, const char* textHandle) {
        QStringList b{QStringLiteral("  0"), QStringLiteral("BLOCK"), QStringLiteral("  5"), QLatin1String(begin),
                      QStringLiteral("330"), QLatin1String(rec), QStringLiteral("100"), QStringLiteral("AcDbEntity"),
                      QStringLiteral("  8"), QStringLiteral("0"), QStringLiteral("100"),
                      QStringLiteral("AcDbBlockBegin"), QStringLiteral("  2"), QLatin1String(name),
                      QStringLiteral(" 70"), QLatin1String(flags), QStringLiteral(" 10"), QStringLiteral("0.0"),
                      QStringLiteral(" 20"), QStringLiteral("0.0"), QStringLiteral(" 30"), QStringLiteral("0.0"),
                      QStringLiteral("  3"), QLatin1String(name), QStringLiteral("  1"), QString()};
        b << text(textHandle, rec, QLatin1String(name) + QStringLiteral("TEXT"));
        b << QStringList{QStringLiteral("  0"), QStringLiteral("ENDBLK"), QStringLiteral("  5"), QLatin1String(end),
                         QStringLiteral("330"), QLatin1String(rec), QStringLiteral("100"), QStringLiteral("AcDbEntity"),
                         QStringLiteral("  8"), QStringLiteral("0"), QStringLiteral("100"),
                         QStringLiteral("AcDbBlockEnd")};
        return b;
    };
    const auto insert = [&l](int index, const QStringList& lines) {
        for (int i = 0; i < lines.size(); ++i)
            l.insert(index + i, lines[i]);
    };
    insert(at("BLOCK_RECORD", at("*Model_Space")) - 1, record("F001", "*U1") + record("F002", "DOOR"));
    insert(at("  0", at("ENDBLK")),
           block("F001", "F003", "F004", "*U1", "1", "F005") + block("F002", "F006", "F007", "DOOR", "0", "F008"));
    insert(at("ENTITIES") + 1, text("F009", "17", QStringLiteral("MODELTEXT")));

    QFile out(target);
    REQUIRE(out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    out.write(l.join(QLatin1Char('\n')).toUtf8());
    return target;
}

// The value of a group code after the line, in the lines of an entity.
QString groupValue(const QStringList& lines, int from, const char* code)
{
    for (int i = from; i + 1 < lines.size() && lines[i] != QLatin1String("  0"); ++i)
        if (lines[i] == QLatin1String(code))
            return lines[i + 1].trimmed();
    return QString();
}

// The alignment point (11, 21) of the TEXT whose value is the text.
QString alignmentOf(const QStringList& lines, const QString& value)
{
    const int i = lines.indexOf(value);
    if (i < 0)
        return QStringLiteral("(missing)");
    int start = i;
    while (start > 0 && lines[start] != QLatin1String("TEXT"))
        --start;
    return groupValue(lines, start + 1, " 11") + QLatin1Char(',') + groupValue(lines, start + 1, " 21");
}
} // namespace

TEST_CASE("an opened DXF drawing, saved again: left-aligned texts of model space and named blocks align on their "
          "position, those of anonymous blocks keep theirs; the single active viewport spans the window; a "
          "standard table style is made; none of it can be undone")
{
    ChannelSession s;
    INFO("history:\n" << s.history().toStdString());
    const QString drawing = repairsDrawing(s.folders.path(QStringLiteral("repairs.dxf")));
    const QString saved = s.folders.path(QStringLiteral("repairs saved.dxf"));
    s.run(QStringLiteral("OPEN;%1;").arg(drawing));
    REQUIRE(s.openDrawing() == QLatin1String("repairs.dxf"));
    // The repairs leave nothing to undo, and U takes none of them back.
    s.run(QStringLiteral("U"));
    CHECK(s.lastHistory().contains(QStringLiteral("Everything has been undone")));
    s.run(QStringLiteral("SAVEAS;\"%1\"").arg(saved));
    QFile file(saved);
    REQUIRE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));

    CHECK(alignmentOf(lines, QStringLiteral("MODELTEXT")) == QLatin1String("1.0,2.0"));
    CHECK(alignmentOf(lines, QStringLiteral("DOORTEXT")) == QLatin1String("1.0,2.0"));
    CHECK(alignmentOf(lines, QStringLiteral("*U1TEXT")) == QLatin1String("7.0,7.0"));

    const int active = lines.indexOf(QStringLiteral("*Active"));
    REQUIRE(active > 0);
    CHECK(groupValue(lines, active, " 10") == QLatin1String("0.0"));
    CHECK(groupValue(lines, active, " 20") == QLatin1String("0.0"));
    CHECK(groupValue(lines, active, " 11") == QLatin1String("1.0"));
    CHECK(groupValue(lines, active, " 21") == QLatin1String("1.0"));

    // A table style object named Standard, in the table style dictionary.
    bool styled = false;
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == QLatin1String("  0") && lines[i + 1] == QLatin1String("TABLESTYLE"))
            styled = styled || groupValue(lines, i + 2, "  3") == QLatin1String("Standard");
    CHECK(styled);
    s.velmc->signal(SIGTERM);
    s.velmc->finish();
}
