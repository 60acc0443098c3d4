// The application-wide variables between two starts of velmc: what a run
// sets is in the profile's file in the variable's own type when it ends and
// comes back at the next start; values in the file that are no value of
// their variable load as its default; a first-run mark in the file chooses
// the template of new drawings for the user's measurement system, once.
#include "KrChannelSession.h"
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <csignal>

using namespace KrProcessTest;

namespace {
// The profile file of the one profile that the start in these folders made.
QString profileFile(const Folders& folders)
{
    QDirIterator it(folders.appData(QStringLiteral("a")) + QStringLiteral("/Profiles"), {QStringLiteral("profile.xml")},
                    QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The group "variables" of the file's text.
QString variablesGroup(const QString& text)
{
    const int from = text.indexOf(QStringLiteral("<group name=\"variables\">"));
    const int to = text.indexOf(QStringLiteral("</group>"), from);
    return from >= 0 && to > from ? text.mid(from, to - from) : QString();
}

// The setting of a key as the file writes it: "type value" (empty: none).
QString stored(const QString& group, const QString& key)
{
    const QRegularExpression setting(QStringLiteral("<setting type=\"([^\"]*)\" name=\"%1\" value=\"([^\"]*)\"/>")
                                         .arg(QRegularExpression::escape(key)));
    const QRegularExpressionMatch m = setting.match(group);
    return m.hasMatch() ? m.captured(1) + QLatin1Char(' ') + m.captured(2) : QString();
}

// The file with the key of the group "variables" replaced (or added).
QString withStored(QString text, const QString& key, const QString& type, const QString& value)
{
    const QRegularExpression setting(QStringLiteral("\\s*<setting type=\"[^\"]*\" name=\"%1\" value=\"[^\"]*\"/>")
                                         .arg(QRegularExpression::escape(key)));
    const int group = text.indexOf(QStringLiteral("<group name=\"variables\">"));
    const int end = text.indexOf(QStringLiteral("</group>"), group);
    QString body = text.mid(group, end - group);
    body.replace(setting, QString());
    body += QStringLiteral("    <setting type=\"%1\" name=\"%2\" value=\"%3\"/>\n    ").arg(type, key, value);
    return text.left(group) + body + text.mid(end);
}

void writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// Ends the run; its system log goes, so that the next start in the same
// folders is waited for by its own.
void stop(ChannelSession& s)
{
    s.velmc->signal(SIGTERM);
    CHECK(s.velmc->finish() == 0);
    QFile::remove(s.folders.appData(QStringLiteral("a")) + QStringLiteral("/logs/vc_system_logfile.log"));
}
} // namespace

TEST_CASE("the variables of a run come back at the next start from the profile's file, where each stands in its "
          "own type; stored values that are no value of their variable load as its default; a first-run mark "
          "chooses the metric template once")
{
    Folders folders;
    // A German user: the metric template is the one a first run chooses.
    const QMap<QString, QString> german{{QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8")},
                                        {QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8")}};
    const QString logs = folders.appData(QStringLiteral("a")) + QStringLiteral("/logsx");
    REQUIRE(QDir().mkpath(logs));
    {
        ChannelSession s(folders, {}, german, true);
        INFO("history:\n" << s.history().toStdString());
        for (const QString& line :
             {QStringLiteral("(setvar \"AUTONEWNAME\" \"Zeichnung_\u00e9\")"), QStringLiteral("CDEFAULTCOLOR;255;"),
              QStringLiteral("GFCLRLUM;0.25;"), QStringLiteral("COMPAREPROPS;5;"),
              QStringLiteral("(setvar \"LOGFILEPATH\" \"%1\")").arg(logs), QStringLiteral("ATTDIA;1;"),
              QStringLiteral("LWDISPSCALE;0.3;"), QStringLiteral("(setvar \"MAXHATCHDENSITY\" -2)"),
              QStringLiteral("AcisProxyMode;0;"), QStringLiteral("PROXYSHOW;2;")})
            s.run(line);
        stop(s);
    }
    const QString file = profileFile(folders);
    REQUIRE_FALSE(file.isEmpty());
    QString text = readFile(file);
    const QString group = variablesGroup(text);
    INFO("variables:\n" << group.toStdString());
    // Each in its own type; the kit's reals as their text; a folder under the
    // user data folder with its path macro.
    struct Row
    {
        const char* key;
        const char* stored;
    };
    for (const Row& r : {Row{"autonewname", "QString Zeichnung_\u00e9"}, Row{"cdefaultcolor", "int 255"},
                         Row{"gfclrlum", "double 0.25"}, Row{"compareprops", "int 5"},
                         Row{"logfilepath", "QString %KR_APPDATA_PATH%/logsx"}, Row{"attdia", "bool true"},
                         Row{"lwdispscale", "QString 0.29999999999999999"}, Row{"maxhatchdensity", "uint 4294967294"},
                         Row{"acisproxymode", "int 0"}, Row{"proxyshow", "int 2"}, Row{"3dmsensitivity", "short 60"},
                         Row{"screensize", ""}, Row{"acadver", ""}}) {
        CAPTURE(r.key);
        CHECK(stored(group, QString::fromLatin1(r.key)) == QString::fromUtf8(r.stored));
    }

    // What another hand wrote into the file: texts that are no value of
    // their variable, values outside their checks, an always-default value,
    // a path macro and a first-run mark beside the empty template names that
    // the open-and-save preferences keep.
    REQUIRE(text.contains(QStringLiteral("name=\"metrictemplate\" value=\"\"")));
    const struct Edit
    {
        const char* key;
        const char* type;
        const char* value;
    } edits[] = {{"3dmsensitivity", "QString", "abc"}, {"acisoutver", "short", "25"}, {"osmode", "short", "-1"},
                 {"attreq", "QString", "off"},        {"pickfirst", "QString", "2"}, {"acadver", "QString", "2.0"},
                 {"xloadpath", "QString", "%KR_APPDATA_PATH%/xl"}, {"3dmoptions", "int", "65539"},
                 {"tracepaperctl", "QString", "300"}, {"polarang", "QString", "nan"}, {"firstrun", "int", "0"}};
    for (const Edit& e : edits)
        text = withStored(text, QString::fromLatin1(e.key), QString::fromLatin1(e.type), QString::fromLatin1(e.value));
    writeFile(file, text);

    {
        ChannelSession s(folders, {}, german, true);
        INFO("history:\n" << s.history().toStdString());
        s.run(QStringLiteral("(list (getvar \"AUTONEWNAME\") (getvar \"CDEFAULTCOLOR\") (getvar \"GFCLRLUM\") "
                             "(getvar \"COMPAREPROPS\") (getvar \"ATTDIA\") (getvar \"LWDISPSCALE\") "
                             "(getvar \"MAXHATCHDENSITY\") (getvar \"AcisProxyMode\") (getvar \"PROXYSHOW\"))"));
        CHECK(s.lastHistory().contains(QStringLiteral("\n(\"Zeichnung_\u00e9\" 255 0.25 5 1 0.3 -2 0 2)\n")));
        s.run(QStringLiteral("(list (getvar \"LOGFILEPATH\") (getvar \"XLOADPATH\"))"));
        const QString appData = folders.appData(QStringLiteral("a"));
        CHECK(s.lastHistory().contains(QStringLiteral("\n(\"%1\" \"%2\")\n").arg(logs, appData + QStringLiteral("/xl"))));
        // A text that is no number, numbers beyond their type and "nan" load
        // as the default, as do values outside the checks.
        s.run(QStringLiteral("(list (getvar \"3DMSENSITIVITY\") (getvar \"ACISOUTVER\") (getvar \"OSMODE\") "
                             "(getvar \"ATTREQ\") (getvar \"PICKFIRST\") (getvar \"ACADVER\") (getvar \"3DMOPTIONS\") "
                             "(getvar \"TRACEPAPERCTL\") (getvar \"POLARANG\") (getvar \"FCTEMPLATE\"))"));
        CHECK(s.lastHistory().contains(
            QStringLiteral("\n(60 70 37 0 0 \"17.0\" 19 20 90.0 \"standardiso.dwt\")\n")));
        // Another template chosen by the user stays.
        s.run(QStringLiteral("(setvar \"FCTEMPLATE\" \"mine.dwt\")"));
        stop(s);
    }
    text = readFile(file);
    CHECK_FALSE(variablesGroup(text).contains(QStringLiteral("firstrun")));
    CHECK(stored(variablesGroup(text), QStringLiteral("fctemplate")) == QLatin1String("QString mine.dwt"));
    CHECK(stored(variablesGroup(text), QStringLiteral("3dmsensitivity")) == QLatin1String("short 60"));
    {
        ChannelSession s(folders, {}, german, true);
        INFO("history:\n" << s.history().toStdString());
        s.run(QStringLiteral("(getvar \"FCTEMPLATE\")"));
        CHECK(s.lastHistory().contains(QStringLiteral("\n\"mine.dwt\"\n")));
        stop(s);
    }
}
