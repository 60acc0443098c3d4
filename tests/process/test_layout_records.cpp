// The main window's layout records as a user's sessions leave them in the
// profile: what a start does with them when drawing recovery data waits.
#include "KrProcessTestKit.h"
#include <QDirIterator>
#include <QRegularExpression>
#include <doctest/doctest.h>
#include <unistd.h>

using namespace KrProcessTest;

namespace {

// The settings of a dock's record in the profile's text: name -> value.
QMap<QString, QString> layoutDockRecord(const QString& profile, const QString& dock)
{
    QMap<QString, QString> values;
    const QRegularExpression group(QStringLiteral("<group name=\"%1\">(.*?)</group>").arg(dock),
                                   QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch found = group.match(profile);
    if (!found.hasMatch())
        return values;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("name=\"(\\w+)\" value=\"([^\"]*)\"")).globalMatch(found.captured(1));
    while (it.hasNext()) {
        const QRegularExpressionMatch setting = it.next();
        values.insert(setting.captured(1), setting.captured(2));
    }
    return values;
}

// Starts velmc on the drawing, lets the text run, and ends it with QUIT.
void layoutSession(const Folders& folders, const QString& drawing, const QString& text)
{
    // The system log goes on from the sessions before: this one's drawing
    // is the next one opened.
    const auto opened = [&] { return folders.log(QStringLiteral("a")).count(QStringLiteral("Opened drawing \"")); };
    const int before = opened();
    Velmc velmc(folders, QStringLiteral("a"), {drawing});
    REQUIRE(velmc.started());
    REQUIRE_MESSAGE(WaitFor([&] { return opened() > before; }), velmc.report());
    if (!text.isEmpty())
        CHECK(WaitFor([&] { return SendCommand(folders, QStringLiteral("a"), text); }, kLimitMs, 200));
    // The program ends while it takes QUIT: no answer comes back, and the
    // channel's window goes with it.
    const auto ended = [&] { return folders.log(QStringLiteral("a")).count(QStringLiteral("| Exit Done")); };
    const int endedBefore = ended();
    WaitFor(
        [&] {
            return SendCommand(folders, QStringLiteral("a"), QStringLiteral("QUIT;"), 1, 5000) ||
                   ended() > endedBefore;
        },
        kLimitMs, 200);
    REQUIRE_MESSAGE(velmc.finish() == 0, velmc.report());
}
} // namespace

TEST_CASE("a start with drawing recovery data waiting brings the recovery palette's kept record to the front, "
          "visible; without a drawing of the list left on disk the record stays as it was")
{
    Folders folders;
    EnableCommandChannel(folders, QStringLiteral("a"));
    const QString drawing = folders.path(QStringLiteral("recovered.dxf"));
    {
        QFile file(drawing);
        REQUIRE(file.open(QIODevice::WriteOnly));
        file.write("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    }
    // A session with the Properties palette open keeps its record.
    layoutSession(folders, drawing, QStringLiteral("PROPERTIES;"));
    const QString profilePath = ProfileFile(folders);
    REQUIRE_FALSE(profilePath.isEmpty());
    QString profile = ReadText(profilePath);
    REQUIRE(layoutDockRecord(profile, QStringLiteral("propertywindow")).value(QStringLiteral("visible")) ==
            QStringLiteral("true"));

    // An earlier session left the record of the recovery palette, hidden
    // (the palette is the recovery manager's, which this build does not
    // carry; its record is kept with the others).
    const QString hidden =
        QStringLiteral("<group name=\"drawingrecoverymanager\">"
                       "<setting type=\"int\" name=\"dockpos\" value=\"2\"/>"
                       "<setting type=\"int\" name=\"docktabindex\" value=\"-1\"/>"
                       "<setting type=\"bool\" name=\"floating\" value=\"false\"/>"
                       "<setting type=\"int\" name=\"h\" value=\"400\"/>"
                       "<setting type=\"bool\" name=\"isautohideenabled\" value=\"false\"/>"
                       "<setting type=\"bool\" name=\"ontop\" value=\"false\"/>"
                       "<setting type=\"bool\" name=\"visible\" value=\"false\"/>"
                       "<setting type=\"int\" name=\"w\" value=\"300\"/>"
                       "<setting type=\"int\" name=\"widh\" value=\"0\"/>"
                       "<setting type=\"int\" name=\"widw\" value=\"0\"/>"
                       "<setting type=\"int\" name=\"x\" value=\"0\"/>"
                       "<setting type=\"int\" name=\"y\" value=\"0\"/></group>");
    const QString docks = QStringLiteral("<group name=\"dockwidgets\">");
    REQUIRE(profile.contains(docks));
    profile.replace(docks, docks + hidden);
    {
        QFile file(profilePath);
        REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(profile.toUtf8());
    }

    // What the recovery manager leaves after a crash: its marker in the
    // profile's temporary folder and its list, whose drawing is gone.
    const QString temp = folders.path(QStringLiteral("a/tmp/velmc-user-%1/velmc_temp").arg(::getuid()));
    REQUIRE(QDir().mkpath(temp));
    {
        QFile marker(temp + QStringLiteral("/DRM.scr"));
        REQUIRE(marker.open(QIODevice::WriteOnly));
    }
    const QString listPath = folders.appData(QStringLiteral("a")) + QStringLiteral("/DrawingRecoverData.xml");
    const auto writeList = [&](const QString& file) {
        QFile list(listPath);
        REQUIRE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(QStringLiteral("<List><RecoveryInfo File=\"%1\" SaveFile=\"none.sv$\" RecoveryFile=\"\"/></List>")
                       .arg(file)
                       .toUtf8());
    };
    writeList(folders.path(QStringLiteral("gone.dwg")));
    layoutSession(folders, drawing, QString());
    QMap<QString, QString> recovery =
        layoutDockRecord(ReadText(profilePath), QStringLiteral("drawingrecoverymanager"));
    CHECK(recovery.value(QStringLiteral("visible")) == QStringLiteral("false"));
    CHECK(recovery.value(QStringLiteral("docktabindex")) == QStringLiteral("-1"));

    // The list's drawing on disk: the next start brings the palette to the
    // front of its group, visible.
    writeList(drawing);
    layoutSession(folders, drawing, QString());
    recovery = layoutDockRecord(ReadText(profilePath), QStringLiteral("drawingrecoverymanager"));
    CHECK(recovery.value(QStringLiteral("visible")) == QStringLiteral("true"));
    CHECK(recovery.value(QStringLiteral("ontop")) == QStringLiteral("true"));
    CHECK(recovery.value(QStringLiteral("docktabindex")) == QStringLiteral("0"));
}
