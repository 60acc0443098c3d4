// The application-wide variables between two starts of velmc: what a run
// sets is in the profile's file in the variable's own type when it ends and
// comes back at the next start; values in the file that are no value of
// their variable load as its default; a first-run mark in the file chooses
// the template of new drawings for the user's measurement system, once.
#include "../../Desktop/NARDEKQT/hostapp/tests/KrHostDefaultsExpected.h"
#include "KrChannelSession.h"
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <csignal>

using namespace KrProcessTest;

namespace {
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
    const QString file = ProfileFile(folders);
    REQUIRE_FALSE(file.isEmpty());
    QString text = ReadText(file);
    const QString group = variablesGroup(text);
    INFO("variables:\n" << group.toStdString());
    // Every variable but the 63 that take their default at every start.
    CHECK(group.count(QStringLiteral("<setting ")) == 422);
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
    text = ReadText(file);
    CHECK_FALSE(variablesGroup(text).contains(QStringLiteral("firstrun")));
    CHECK(stored(variablesGroup(text), QStringLiteral("fctemplate")) == QLatin1String("QString mine.dwt"));
    CHECK(stored(variablesGroup(text), QStringLiteral("3dmsensitivity")) == QLatin1String("short 60"));

    // More values of other kinds, some for variables whose other values the
    // run before read: valid ones stay, the others load as the default.
    const Edit more[] = {{"3dmsensitivity", "QString", "75"},  {"rasterdpi", "short", "99"},
                         {"lwdefault", "QString", "211"},      {"pointcloudpointmaxlegacy", "int", "1000"},
                         {"polarang", "double", "360.5"},      {"3dmoptions", "QString", "65539"},
                         {"pickbox", "QString", "65539"},      {"olequality", "QString", "300"},
                         {"verticalapplicationsmode", "QString", "-5"}, {"fontalt", "QString", "\u00e9\u4e2d.shx"},
                         {"cdefaultcolor", "int", "16777216"}, {"dttoolarea", "short", "1"},
                         {"compareprops", "int", "-1"},        {"acisoutver", "short", "30"}};
    for (const Edit& e : more)
        text = withStored(text, QString::fromLatin1(e.key), QString::fromLatin1(e.type), QString::fromUtf8(e.value));
    writeFile(file, text);
    {
        ChannelSession s(folders, {}, german, true);
        INFO("history:\n" << s.history().toStdString());
        s.run(QStringLiteral("(getvar \"FCTEMPLATE\")"));
        CHECK(s.lastHistory().contains(QStringLiteral("\n\"mine.dwt\"\n")));
        s.run(QStringLiteral("(list (getvar \"3DMSENSITIVITY\") (getvar \"RASTERDPI\") (getvar \"LWDEFAULT\") "
                             "(getvar \"POINTCLOUDPOINTMAXLEGACY\") (getvar \"POLARANG\") (getvar \"3DMOPTIONS\") "
                             "(getvar \"PICKBOX\") (getvar \"OLEQUALITY\") (getvar \"VerticalApplicationsMode\") "
                             "(getvar \"FONTALT\") (getvar \"CDEFAULTCOLOR\") (getvar \"DTTOOLAREA\") "
                             "(getvar \"COMPAREPROPS\") (getvar \"ACISOUTVER\"))"));
        CHECK(s.lastHistory().contains(QStringLiteral(
            "\n(75 300 211 1500000 90.0 19 3 3 -5 \"\u00e9\u4e2d.shx\" 16291880 0 0 30)\n")));
        stop(s);
    }
    // A valid number written as text, and numbers beyond 32 bits.
    const Edit last[] = {{"rasterdpi", "int", "30000"}, {"lwdefault", "int", "7"},
                         {"pointcloudpointmaxlegacy", "QString", "2147483648"},
                         {"verticalapplicationsmode", "QString", "4294967296"}, {"polarang", "double", "360"}};
    text = ReadText(file);
    for (const Edit& e : last)
        text = withStored(text, QString::fromLatin1(e.key), QString::fromLatin1(e.type), QString::fromLatin1(e.value));
    writeFile(file, text);
    {
        ChannelSession s(folders, {}, german, true);
        INFO("history:\n" << s.history().toStdString());
        s.run(QStringLiteral("(list (getvar \"RASTERDPI\") (getvar \"LWDEFAULT\") (getvar \"POINTCLOUDPOINTMAXLEGACY\") "
                             "(getvar \"VerticalApplicationsMode\") (getvar \"POLARANG\"))"));
        CHECK(s.lastHistory().contains(QStringLiteral("\n(30000 25 1500000 -5 360.0)\n")));
        stop(s);
    }
    // A run that changes nothing writes the group as it found it.
    const QString settled = variablesGroup(ReadText(file));
    {
        ChannelSession s(folders, {}, german, true);
        stop(s);
    }
    CHECK(variablesGroup(ReadText(file)).toStdString() == settled.toStdString());
}

// --- every variable -----------------------------------------------------------------


namespace {
// One row of the written-out defaults: the name LISP reads, its type, and
// its default as LISP's prin1 writes it.
struct Default
{
    int id;
    QString name, type, value;
};

QList<Default> writtenDefaults()
{
    // Names written otherwise there, and RE_INIT, which is read as RE-INIT.
    const QMap<QString, QString> readAs{{"QXTEMPLATE", "FCTEMPLATE"},
                                        {"QXMULTISEL", "FCMULTISEL"},
                                        {"QXVERSION", "FCVERSION"},
                                        {"RE_INIT", "RE-INIT"}};
    QList<Default> rows;
    for (const QString& line : QString::fromUtf8(kKrExpectedHostDefaults).split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 4)
            continue;
        QString value = f[3];
        if (f[2] == QLatin1String("bool"))
            value = value == QLatin1String("true") ? QStringLiteral("1") : QStringLiteral("0");
        else if (f[2] == QLatin1String("unsigned long"))
            value = QString::number(qint32(quint32(value.toULongLong())));
        rows.append({f[0].toInt(), readAs.value(f[1], f[1]), f[2], value});
    }
    return rows;
}

// Values that no setting of the user's gives: worked out when read (the
// clock, the memory, the folders, the screen, the active drawing, the
// profile's and the product's names), kept elsewhere (the dictionaries,
// the font map, the file locations' folders, the workspace, the save
// format of the preferences, the drawing's dimension fit), chosen at start
// for the graphics back-end (the selection effects, the render engine, the
// display options) or set by the session itself (FILEDIA 0, the last
// prompt).
const QStringList kNotPlain{"ACADPREFIX", "ACTDB", "ACTPATH", "BUILDVERSION", "CLISTATE", "CPROFILE", "DCTCUST",
                            "DCTMAIN", "DGNMAPPINGPATH", "DIMFIT", "DISPLAYOPTIONS", "FILEDIA", "FONTMAP",
                            "LASTPROMPT", "LOCALE", "LOGFILEPATH", "MEMORYSIZE", "MILLISECS", "MYDOCUMENTSPREFIX",
                            "PLATFORM", "PRESELECTIONEFFECT", "PRODUCT", "PROGRAM", "RENDERENGINE", "RIBBONSTATE",
                            "ROAMABLEROOTPREFIX", "SAVEFILEPATH", "SAVEFILTERINDEX", "SCREENSIZE", "SELECTIONEFFECT",
                            "TEMPPREFIX", "UOSNAP", "WSCURRENT", "XLOADPATH"};

QString lispList(const QList<Default>& rows)
{
    QStringList quoted;
    for (const Default& row : rows)
        quoted << QLatin1Char('"') + row.name + QLatin1Char('"');
    return quoted.join(QLatin1Char(' '));
}

// Every variable's value in the active drawing as LISP reads it, by name.
QMap<QString, QString> readAll(ChannelSession& s, const QList<Default>& rows)
{
    s.run(QStringLiteral("(progn (foreach n (list %1) (princ \"\\nV|\") (princ n) (princ \"|\") (prin1 (getvar n))) "
                         "(princ \"\\nV|END\"))")
              .arg(lispList(rows)));
    QMap<QString, QString> values;
    for (const QString& line : s.lastHistory().split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() >= 3 && f[0] == QLatin1String("V"))
            values.insert(f[1], f.mid(2).join(QLatin1Char('|')));
    }
    return values;
}

bool sameValue(const QString& type, const QString& a, const QString& b)
{
    if (type == QLatin1String("double"))
        return a.toDouble() == b.toDouble() && !a.isEmpty() && !b.isEmpty();
    return a == b;
}
} // namespace

TEST_CASE("a first start: every application-wide variable reads its written-out default by name in a new drawing, "
          "and keeps its value in a drawing that ezdxf wrote (whose header names some of them), in a paper layout "
          "and in a drawing saved and opened again" *
          doctest::skip(QString::fromLatin1(KR_EZDXF_PYTHON).isEmpty()) * doctest::description("python3-ezdxf is missing"))
{
    Folders folders;
    ChannelSession s(folders, {}, {}, true);
    INFO("history:\n" << s.history().toStdString());
    const QList<Default> rows = writtenDefaults();
    REQUIRE(rows.size() == 483);

    const QMap<QString, QString> fresh = readAll(s, rows);
    int compared = 0;
    for (const Default& row : rows) {
        CAPTURE(row.name.toStdString());
        REQUIRE(fresh.contains(row.name));
        if (kNotPlain.contains(row.name))
            continue;
        const std::string shown = fresh.value(row.name).toStdString() + " for " + row.value.toStdString();
        CHECK_MESSAGE(sameValue(row.type, fresh.value(row.name), row.value), shown);
        ++compared;
    }
    CHECK(compared == 449);

    const QString other = folders.path(QStringLiteral("other.dxf"));
    const QString corpus = folders.path(QStringLiteral("corpus"));
    REQUIRE(RunEzdxf(QStringLiteral(KR_EZDXF_CHECK_SCRIPT), {QStringLiteral("hostheader"), other}) == 0);
    REQUIRE(RunEzdxf(QStringLiteral(KR_DXF_CORPUS_SCRIPT), {corpus, QStringLiteral("10")}) == 0);
    const QString saved = folders.path(QStringLiteral("saved again.dxf"));
    struct Step
    {
        const char* where;
        QStringList typed;
    };
    const Step steps[] = {
        {"a drawing ezdxf wrote", {QStringLiteral("OPEN;\"%1\";").arg(other)}},
        {"a paper layout of another",
         {QStringLiteral("OPEN;\"%1\";").arg(corpus + QStringLiteral("/r2018_rich.dxf")),
          QStringLiteral("(setvar \"CTAB\" \"Layout1\")")}},
        {"that drawing saved and opened again",
         {QStringLiteral("SAVEAS;F;2018;\"%1\";").arg(saved), QStringLiteral("CLOSE"),
          QStringLiteral("OPEN;\"%1\";").arg(saved)}},
    };
    const QStringList volatileValues{"ACTDB", "LASTPROMPT", "MILLISECS", "MEMORYSIZE"};
    for (const Step& step : steps) {
        CAPTURE(step.where);
        for (const QString& typed : step.typed)
            s.run(typed);
        const QMap<QString, QString> here = readAll(s, rows);
        for (const Default& row : rows) {
            if (volatileValues.contains(row.name))
                continue;
            CAPTURE(row.name.toStdString());
            CHECK(here.value(row.name).toStdString() == fresh.value(row.name).toStdString());
        }
    }
    s.run(QStringLiteral("(list (getvar \"DWGNAME\") (getvar \"CTAB\"))"));
    CHECK(s.lastHistory().contains(QStringLiteral("(\"saved again.dxf\" \"Layout1\")")));
    stop(s);
}

TEST_CASE("every application-wide variable that a user can change, changed by name, comes back at the next start "
          "as it was left")
{
    Folders folders;
    const QList<Default> all = writtenDefaults();
    // Held back: what would change the session itself (its language, debug
    // modes, single document mode, prompts and locks).
    const QStringList held{"LANGUAGE", "DEBUGMODE", "DEBUGMODE2", "FILEDIA", "LOCKUI", "CMDLNTEXT", "SDI"};
    QList<Default> rows;
    for (const Default& row : all)
        if (!held.contains(row.name) && !kNotPlain.contains(row.name) && (row.id < 4446 || row.id > 4508))
            rows << row;
    QMap<QString, QString> left;
    {
        ChannelSession s(folders, {}, {}, true);
        INFO("history:\n" << s.history().toStdString());
        // Each one a step away from its value (a text longer, a number one
        // or a quarter nearer the other end), else the other way.
        s.run(QStringLiteral(
                  "(progn (foreach n (list %1) (setq v (getvar n)) "
                  "(if (vl-catch-all-error-p (vl-catch-all-apply (quote setvar) (list n (cond ((eq (type v) (quote STR)) "
                  "(strcat v \"x\")) ((eq (type v) (quote REAL)) (+ v 0.25)) ((> v 0) (1- v)) (1 (1+ v)))))) "
                  "(vl-catch-all-apply (quote setvar) (list n (cond ((eq (type v) (quote STR)) \"\") ((eq (type v) "
                  "(quote REAL)) (- v 0.25)) (1 (1+ v))))))) (princ \"\\nV|END\"))")
                  .arg(lispList(rows)));
        left = readAll(s, rows);
        stop(s);
    }
    int changed = 0;
    for (const Default& row : rows)
        changed += sameValue(row.type, left.value(row.name), row.value) ? 0 : 1;
    CHECK(changed > 350);

    ChannelSession s(folders, {}, {}, true);
    INFO("history:\n" << s.history().toStdString());
    const QMap<QString, QString> again = readAll(s, rows);
    for (const Default& row : rows) {
        CAPTURE(row.name.toStdString());
        CHECK(again.value(row.name).toStdString() == left.value(row.name).toStdString());
    }
    stop(s);
}

TEST_CASE("a first-run mark chooses the template of new drawings by the user's measurement system, or the one the "
          "open-and-save preferences name for it")
{
    struct Row
    {
        const char* locale;
        const char* imperial; // stored in the preferences, or null
        const char* metric;
        const char* chosen;
    };
    for (const Row& r : {Row{"en_US.UTF-8", nullptr, nullptr, "standard.dwt"},
                         Row{"en_GB.UTF-8", nullptr, nullptr, "standardiso.dwt"},
                         Row{"en_US.UTF-8", "us sheet.dwt", "iso sheet.dwt", "us sheet.dwt"},
                         Row{"de_DE.UTF-8", "us sheet.dwt", "iso sheet.dwt", "iso sheet.dwt"}}) {
        CAPTURE(r.locale);
        CAPTURE(r.chosen);
        Folders folders;
        const QMap<QString, QString> env{{QStringLiteral("LANG"), QLatin1String(r.locale)},
                                         {QStringLiteral("LC_ALL"), QLatin1String(r.locale)}};
        {
            ChannelSession s(folders, {}, env, true);
            stop(s);
        }
        const QString file = ProfileFile(folders);
        REQUIRE_FALSE(file.isEmpty());
        QString text = withStored(ReadText(file), QStringLiteral("firstrun"), QStringLiteral("int"), QStringLiteral("1"));
        for (const auto& [key, value] : {std::pair<const char*, const char*>{"imperialtemplate", r.imperial},
                                         std::pair<const char*, const char*>{"metrictemplate", r.metric}}) {
            if (!value)
                continue;
            const QString empty = QStringLiteral("name=\"%1\" value=\"\"").arg(QLatin1String(key));
            REQUIRE(text.count(empty) == 1);
            text.replace(empty, QStringLiteral("name=\"%1\" value=\"%2\"").arg(QLatin1String(key), QLatin1String(value)));
        }
        writeFile(file, text);
        {
            ChannelSession s(folders, {}, env, true);
            INFO("history:\n" << s.history().toStdString());
            s.run(QStringLiteral("(getvar \"FCTEMPLATE\")"));
            CHECK(s.lastHistory().contains(QStringLiteral("\n\"%1\"\n").arg(QLatin1String(r.chosen))));
            stop(s);
        }
        CHECK_FALSE(variablesGroup(ReadText(file)).contains(QStringLiteral("firstrun")));
    }
}
