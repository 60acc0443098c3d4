// Every variable of the dictionary read by name as a user and a client read
// it: LISP's getvar, the command line (the name typed, Enter keeps the
// value) and automation's GetVariable, in a new drawing, in a drawing that
// another program wrote and in a sheet layout. Each reader gives a value,
// the readers agree, and the values that the variables work out (the clock,
// the account, the view, the drawing's file and times, the defaults of a
// new drawing) are those of their meaning.
#include "KrAcadDocument.h"
#include "KrAcadDocuments.h"
#include "KrAPI.h"
#include "KrComAtl.h"
#include "KrComVariant.h"
#include "KrDocumentManager.h"
#include "KrProfileManager.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTestSupport.h"
#include "OdDbDatabase.h"
#include "OdSysVarDict.h"
#include "OdEdCommandStack.h"
#include "OdaKit.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <doctest/doctest.h>
#include <cmath>
#include <functional>
#include <optional>
#include <map>
#include <pwd.h>
#include <unistd.h>

namespace variable_readers_tests {

// A value as a reader gave it, in one form for all readers: "I5", "R0.5",
// "S text", "L1,2,3" (a point or a vector), "N" (nothing), "!" (refused).
struct Value
{
    QString kind; // I, R, S, L, N, !
    QString text;
    std::vector<double> numbers;
    QString shown() const { return kind + text; }
};

Value fromNumbers(const QString& kind, const QString& text)
{
    Value v{kind, text, {}};
    if (kind == QLatin1String("I") || kind == QLatin1String("R") || kind == QLatin1String("L"))
        for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
            v.numbers.push_back(part.trimmed().toDouble());
    return v;
}

bool same(const Value& a, const Value& b)
{
    if (a.kind == QLatin1String("S") || b.kind == QLatin1String("S") || a.kind == QLatin1String("N") ||
        b.kind == QLatin1String("N") || a.kind == QLatin1String("!") || b.kind == QLatin1String("!"))
        return a.kind == b.kind && a.text == b.text;
    if (a.numbers.size() != b.numbers.size())
        return false;
    for (std::size_t i = 0; i < a.numbers.size(); ++i)
        // LISP writes reals with 8 decimals.
        if (std::abs(a.numbers[i] - b.numbers[i]) > 1e-7 * std::max(1.0, std::abs(a.numbers[i])))
            return false;
    return true;
}

// Automation's answer.
Value automationValue(IAcadDocument* document, const QString& name)
{
    CComVariant value;
    if (document->GetVariable(CComBSTR(name), &value) != S_OK)
        return {QStringLiteral("!"), QString(), {}};
    switch (value.vt) {
    case VT_I2: return fromNumbers(QStringLiteral("I"), QString::number(value.iVal));
    case VT_I4: return fromNumbers(QStringLiteral("I"), QString::number(value.lVal));
    // A switch is a boolean: VARIANT_TRUE stands for getvar's 1.
    case VT_BOOL: return fromNumbers(QStringLiteral("I"), value.boolVal == VARIANT_TRUE ? QStringLiteral("1") : QStringLiteral("0"));
    case VT_R8: return fromNumbers(QStringLiteral("R"), QString::number(value.dblVal, 'g', 17));
    case VT_BSTR: return {QStringLiteral("S"), KrQStringFromBstr(value.bstrVal), {}};
    case VT_ARRAY | VT_R8: {
        LONG low = 0, high = -1;
        SafeArrayGetLBound(value.parray, 1, &low);
        SafeArrayGetUBound(value.parray, 1, &high);
        QStringList parts;
        for (LONG i = low; i <= high; ++i) {
            double x = 0.0;
            SafeArrayGetElement(value.parray, &i, &x);
            parts << QString::number(x, 'g', 17);
        }
        return fromNumbers(QStringLiteral("L"), parts.join(QLatin1Char(',')));
    }
    default: return {QStringLiteral("?"), QString::number(value.vt), {}};
    }
}

// What the program writes while a text runs.
struct Output : CKrOutputListener
{
    QString text;
    void OnMessage(const CKrString& message, CKrDocument*) override { text += message; }
    void OnPrompt(const CKrString& prompt, CKrDocument*) override { text += prompt; }
};

// LISP's getvar of every name at once, each value written with its kind.
std::map<QString, Value> lispValues(CKrSystemServices& services, const QStringList& names)
{
    Output output;
    services.AddOutputListener(&output);
    QString list;
    for (const QString& name : names)
        list += QStringLiteral(" \"%1\"").arg(name);
    const QString expression =
        QStringLiteral("(progn (foreach kr-n (list%1) (setq kr-v (getvar kr-n)) (princ (strcat \"\\n[\" \"=\" kr-n \"|\" "
                       "(cond ((eq (type kr-v) 'STR) (strcat \"S\" kr-v)) ((eq (type kr-v) 'INT) (strcat \"I\" (itoa kr-v))) "
                       "((eq (type kr-v) 'REAL) (strcat \"R\" (rtos kr-v 2 12))) "
                       "((eq (type kr-v) 'LIST) (strcat \"L\" (apply 'strcat (mapcar '(lambda (x) (strcat (rtos x 2 12) \",\")) kr-v)))) "
                       "((null kr-v) \"N\") (T \"?\")) \"=\" \"]\"))) (princ))")
            .arg(list);
    services.ExecuteExpression(CKrString(expression));
    services.RemoveOutputListener(&output);
    std::map<QString, Value> values;
    const QRegularExpression row(QStringLiteral("\\[=([^|\\n]*)\\|(.)(.*?)=\\]"));
    for (auto it = row.globalMatch(output.text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        values[m.captured(1)] = fromNumbers(m.captured(2), m.captured(3));
    }
    if (values.empty())
        MESSAGE(output.text.left(2000).toStdString());
    return values;
}

// A name that is a command's or an alias's runs that command when typed:
// SETVAR asks for it then.
bool namesCommand(CKrSystemServices& services, const QString& name)
{
    if (odedRegCmds()->lookupCmd(OdString(name), OdEdCommandStack::kGlobalNames | OdEdCommandStack::kLocalNames))
        return true;
    const CKrProfile* profile = services.GetProfileManager().GetCurrentProfile();
    const QString aliased = profile ? QString(profile->ResolveAlias(CKrString(name))) : QString();
    return !aliased.isEmpty() && aliased.compare(name, Qt::CaseInsensitive) != 0;
}

// The command line's answer to the typed name: the value in the prompt
// ("<…>") or in the read-only line ("NAME = …"); nothing when it shows
// neither.
std::optional<QString> commandLineValue(CKrSystemServices& services, const QString& name, bool readOnly)
{
    Output output;
    services.AddOutputListener(&output);
    const QString typed = namesCommand(services, name) ? QStringLiteral("SETVAR;") + name : name;
    services.ExecuteExpression(CKrString(typed + (readOnly ? QStringLiteral(";") : QStringLiteral(";;"))));
    services.RemoveOutputListener(&output);
    const QRegularExpression prompt(QStringLiteral("Enter new value for %1 <(.*)>: ").arg(QRegularExpression::escape(name)));
    const QRegularExpression fixed(QStringLiteral("%1 = (.*) \\(read only\\)").arg(QRegularExpression::escape(name)));
    for (const QRegularExpression& form : {prompt, fixed}) {
        const QRegularExpressionMatch m = form.match(output.text);
        if (m.hasMatch())
            return m.captured(1);
    }
    MESSAGE((typed + QStringLiteral(" -> ") + output.text).toStdString());
    return std::nullopt;
}

// The local clock as a Julian day with its fraction, and as yyyymmdd.hhmm.
double julianNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    return double(now.date().toJulianDay()) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

QString loginName()
{
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

// Reads every name in the drawing by the three readers; returns the
// differences found, one line each.
struct Sweep
{
    CKrSystemServices& services;
    QStringList names;
    std::map<QString, Value> automation;
    std::map<QString, Value> lisp;
    QStringList faults;

    // Values that change between two reads, or that tell what runs now
    // (LISP runs while getvar reads them).
    static bool moving(const QString& name)
    {
        static const QStringList names{QStringLiteral("DATE"),      QStringLiteral("CDATE"),
                                       QStringLiteral("MILLISECS"), QStringLiteral("MEMORYSIZE"),
                                       QStringLiteral("TDINDWG"),   QStringLiteral("TDUSRTIMER"),
                                       QStringLiteral("CMDACTIVE"), QStringLiteral("CMDNAMES"),
                                       QStringLiteral("LASTPROMPT"), QStringLiteral("ERRNO")};
        return names.contains(name);
    }

    void read(CKrDocument* document, const QString& place)
    {
        CComPtr<IDispatch> dispatch;
        dispatch.Attach(GetAcadDocument(document));
        CComQIPtr<IAcadDocument> object(dispatch);
        REQUIRE(object);
        const OdSysVarDictionaryPtr dictionary = odSysVarDictionary();
        for (const QString& name : names)
            automation[name] = automationValue(object, name);
        QStringList upper;
        for (const QString& name : names)
            if (!upper.contains(name.toUpper()))
                upper << name.toUpper();
        lisp = lispValues(services, upper);
        for (const QString& name : names) {
            const Value& byAutomation = automation[name];
            if (byAutomation.kind == QLatin1String("!") || byAutomation.kind == QLatin1String("?"))
                faults << QStringLiteral("%1: automation cannot read %2 (%3)").arg(place, name, byAutomation.text);
            // LISP upper-cases the name: it reaches the same entry unless
            // another entry differs only in letter case.
            const OdString key = dictionary->findName(OdString(name.toUpper()));
            if (key != OdString(name))
                continue;
            const auto found = lisp.find(name.toUpper());
            if (found == lisp.end() || found->second.kind == QLatin1String("N") ||
                found->second.kind == QLatin1String("?")) {
                faults << QStringLiteral("%1: getvar reads nothing for %2").arg(place, name);
                continue;
            }
            if (!moving(name) && !same(found->second, byAutomation))
                faults << QStringLiteral("%1: %2 reads %3 by getvar, %4 by automation")
                              .arg(place, name, found->second.shown(), byAutomation.shown());
            // A security setting typed at the command line asks the person
            // at the keyboard; nothing else may answer it.
            const OdSysVarInfoPtr entry = dictionary->getInfo(key);
            if (entry && !entry->m_guarded && !commandLineValue(services, name, entry->isReadOnly()))
                faults << QStringLiteral("%1: the command line shows no value of %2").arg(place, name);
        }
    }

    const Value& value(const QString& name) { return automation[name]; }
    double number(const QString& name, std::size_t i = 0)
    {
        const Value& v = automation[name];
        return i < v.numbers.size() ? v.numbers[i] : std::nan("");
    }
    QString text(const QString& name) { return automation[name].text; }
};

// Turns the drawing's view as an add-in does through the C interface: it
// looks along -direction at target, the screen's top towards up.
void setView(CKrDocument* document, const OdGeVector3d& direction, const OdGeVector3d& up, const OdGePoint3d& target)
{
    CKrAPI2* api = KRAPI(document);
    REQUIRE(api);
    // The interface takes the vector whose product with the direction is
    // the screen's top.
    const OdGeVector3d towards = direction.normal();
    const OdGeVector3d second = towards.crossProduct(up.normal());
    const double d[3] = {direction.x, direction.y, direction.z};
    const double s[3] = {second.x, second.y, second.z};
    const double t[3] = {target.x, target.y, target.z};
    REQUIRE(api->SetViewParameters(document->GetDocumentId(), 0, d, s, t, 50.0) == 5100);
}

// The program's documents, put back as they were.
struct ProgramPlaces
{
    CKrDocumentManager& manager = GetKrSystemServices()->GetDocumentManager();
    CKrDocument* previous = manager.GetActiveDocument();
    std::vector<CKrDocument*> made;
    CKrDocument* use(CKrDocument* document)
    {
        if (document) {
            made.push_back(document);
            manager.ActivateDocument(document);
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
        }
        return document;
    }
    ~ProgramPlaces()
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (manager.IsOpenDocument(*it))
                manager.CloseDocument(*it);
        if (previous && manager.IsOpenDocument(previous))
            manager.ActivateDocument(previous);
    }
};

QString dxfFixture() { return QStringLiteral(KR_DXF_TEST_DATA "/ezdxf_view_and_sheet.dxf"); }

} // namespace variable_readers_tests

TEST_CASE("every variable reads its value by getvar, the command line and automation in a new drawing, another "
          "program's drawing and a sheet" *
          KrProgramOnly("it reads the variables of drawings that the running program opens"))
{
    using namespace variable_readers_tests;
    CKrSystemServices& services = *GetKrSystemServices();
    QStringList names;
    for (const OdString& key : odSysVarDictionary()->names())
        names << QString(key);
    REQUIRE(names.size() > 600);
    ProgramPlaces places;

    // A new drawing.
    CKrDocument* fresh = places.use(places.manager.NewDocument());
    REQUIRE(fresh);
    const double madeAt = julianNow();
    Sweep created{services, names, {}, {}, {}};
    created.read(fresh, QStringLiteral("new drawing"));
    CHECK(created.faults.join(QLatin1Char('\n')).toStdString() == "");

    // The values worked out, against their own sources.
    const QDateTime now = QDateTime::currentDateTime();
    // Within two minutes of the clock.
    CHECK(std::abs(created.number(QStringLiteral("DATE")) - julianNow()) < 2.0 / 1440);
    const double cdate = created.number(QStringLiteral("CDATE"));
    CHECK(std::floor(cdate) == now.date().year() * 10000.0 + now.date().month() * 100.0 + now.date().day());
    CHECK(created.text(QStringLiteral("LOGINNAME")) == loginName());
    CHECK(std::abs(created.number(QStringLiteral("TDCREATE")) - madeAt) < 2.0 / 1440);
    CHECK(std::abs(created.number(QStringLiteral("TDUPDATE")) - madeAt) < 2.0 / 1440);
    CHECK(created.text(QStringLiteral("LOCALE")) == QLocale::system().name());
    CHECK(created.text(QStringLiteral("MYDOCUMENTSPREFIX")) ==
          QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0));
    CHECK(created.text(QStringLiteral("PRODUCT")) == created.text(QStringLiteral("PROGRAM")));
    for (const char* named : {"PRODUCT", "PLATFORM", "BUILDVERSION", "ACADVER", "CPROFILE", "TEMPPREFIX", "DWGNAME",
                              "LOGFILENAME"})
        CHECK_MESSAGE(!created.text(QLatin1String(named)).isEmpty(), named);
    CHECK(created.text(QStringLiteral("CTAB")) == QStringLiteral("Model"));
    CHECK(created.number(QStringLiteral("DWGTITLED")) == 0);
    CHECK(created.number(QStringLiteral("BLOCKEDITOR")) == 0);
    CHECK(created.number(QStringLiteral("CANNOSCALEVALUE")) == 1.0);
    CHECK(created.number(QStringLiteral("WORLDUCS")) == 1);
    CHECK(created.number(QStringLiteral("VIEWDIR"), 2) == doctest::Approx(1.0));
    CHECK(created.number(QStringLiteral("VIEWTWIST")) == 0.0);
    CHECK(created.number(QStringLiteral("VIEWSIZE")) > 0.0);
    CHECK(created.number(QStringLiteral("SCREENSIZE")) > 0.0);
    // The defaults of a new drawing's own variables.
    const struct
    {
        const char* name;
        double value;
    } defaults[] = {{"CIRCLERAD", 0.0}, {"CMDECHO", 1},     {"HPANG", 0.0},      {"HPBOUND", 1},
                    {"HPDOUBLE", 0},    {"HPDRAWORDER", 3}, {"HPSCALE", 1.0},    {"HPSPACE", 1.0},
                    {"OFFSETDIST", 1.0}, {"DONUTID", 0.5},  {"DONUTOD", 1.0},    {"FILLETRAD3D", 1.0},
                    {"DIMRAILANGLE", 0.2617993877991494}, {"DIMRAILSENABLED", 1}, {"NUDGECONSTMULTIPLIER", 1.0},
                    {"NUDGEFACTOR", 1}, {"COMPAREFRONT", 1}, {"COMPAREHATCH", 0}, {"COMPARERCMARGIN", 5},
                    {"COMPARERCSHAPE", 0}, {"COMPARESHOW1", 1}, {"COMPARESHOW2", 1}, {"COMPARESHOWCOMMON", 1},
                    {"COMPARETEXT", 1}, {"COMPARETOLERANCE", 6}, {"ANNOMONITOR", -2}, {"AREA", 0.0},
                    {"DISTANCE", 0.0}, {"HANDLES", 1}, {"WRITESTAT", 1}, {"PERIMETER", 0.0}};
    for (const auto& row : defaults)
        CHECK_MESSAGE(created.number(QLatin1String(row.name)) == doctest::Approx(row.value), row.name);
    CHECK(created.text(QStringLiteral("HPNAME")) == QStringLiteral("ANSI31"));
    CHECK(created.text(QStringLiteral("COMPARECOLORCLOUD")) == QStringLiteral("40"));

    // In a user coordinate system moved to (5,0,0) every reader gives the
    // points in it, and WORLDUCS says it is not the world's.
    services.ExecuteExpression(CKrString("UCS;5,0,0;"));
    {
        Sweep moved{services, {QStringLiteral("INSBASE"), QStringLiteral("LASTPOINT"), QStringLiteral("WORLDUCS"),
                               QStringLiteral("UCSORG"), QStringLiteral("VIEWCTR"), QStringLiteral("TARGET")}, {}, {}, {}};
        moved.read(fresh, QStringLiteral("UCS at (5,0,0)"));
        CHECK(moved.faults.join(QLatin1Char('\n')).toStdString() == "");
        CHECK(moved.number(QStringLiteral("WORLDUCS")) == 0);
        CHECK(moved.number(QStringLiteral("INSBASE"), 0) == doctest::Approx(-5.0));
        CHECK(moved.number(QStringLiteral("UCSORG"), 0) == doctest::Approx(5.0));
    }
    services.ExecuteExpression(CKrString("UCS;;"));

    // The view variables follow the view when it turns, the drawing
    // unchanged: seen from (1,-1,1) towards (10,20,0), then from above,
    // turned by 30 degrees (the drawing turns counter-clockwise: the
    // screen's top is the world's Y turned clockwise).
    setView(fresh, OdGeVector3d(1, -1, 1), OdGeVector3d(-1, 1, 2), OdGePoint3d(10, 20, 0));
    {
        Sweep turned{services, {QStringLiteral("VIEWDIR"), QStringLiteral("TARGET"), QStringLiteral("VIEWTWIST"),
                                QStringLiteral("VIEWCTR"), QStringLiteral("VIEWSIZE")}, {}, {}, {}};
        turned.read(fresh, QStringLiteral("view from (1,-1,1)"));
        CHECK(turned.faults.join(QLatin1Char('\n')).toStdString() == "");
        const double length = std::sqrt(3.0);
        CHECK(turned.number(QStringLiteral("VIEWDIR"), 0) * length == doctest::Approx(1.0));
        CHECK(turned.number(QStringLiteral("VIEWDIR"), 1) * length == doctest::Approx(-1.0));
        CHECK(turned.number(QStringLiteral("VIEWDIR"), 2) * length == doctest::Approx(1.0));
        CHECK(turned.number(QStringLiteral("TARGET"), 0) == doctest::Approx(10.0));
        CHECK(turned.number(QStringLiteral("TARGET"), 1) == doctest::Approx(20.0));
        CHECK(turned.number(QStringLiteral("VIEWTWIST")) == doctest::Approx(0.0));
        CHECK(turned.number(QStringLiteral("VIEWSIZE")) == doctest::Approx(50.0));
    }
    setView(fresh, OdGeVector3d(0, 0, 1), OdGeVector3d(0.5, std::sqrt(3.0) / 2, 0), OdGePoint3d(0, 0, 0));
    {
        Sweep twisted{services, {QStringLiteral("VIEWDIR"), QStringLiteral("VIEWTWIST")}, {}, {}, {}};
        twisted.read(fresh, QStringLiteral("plan view turned"));
        CHECK(twisted.faults.join(QLatin1Char('\n')).toStdString() == "");
        CHECK(twisted.number(QStringLiteral("VIEWDIR"), 2) == doctest::Approx(1.0));
        CHECK(twisted.number(QStringLiteral("VIEWTWIST")) == doctest::Approx(M_PI / 6));
    }

    // BLOCKEDITOR tells whether the block editor is open.
    services.ExecuteExpression(CKrString("(progn (entmake '((0 . \"BLOCK\") (2 . \"KRVARBLOCK\") (70 . 0) (10 0.0 0.0 0.0))) "
                                         "(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 1.0 0.0 0.0))) "
                                         "(entmake '((0 . \"ENDBLK\"))) (princ))"));
    services.ExecuteExpression(CKrString("BEDIT;KRVARBLOCK;"));
    {
        Sweep editing{services, {QStringLiteral("BLOCKEDITOR"), QStringLiteral("BEDITNAME")}, {}, {}, {}};
        editing.read(fresh, QStringLiteral("block editor"));
        CHECK(editing.faults.join(QLatin1Char('\n')).toStdString() == "");
        CHECK(editing.number(QStringLiteral("BLOCKEDITOR")) == 1);
        CHECK(editing.text(QStringLiteral("BEDITNAME")) == QStringLiteral("KRVARBLOCK"));
    }
    services.ExecuteExpression(CKrString("BCLOSE;"));
    {
        Sweep closed{services, {QStringLiteral("BLOCKEDITOR")}, {}, {}, {}};
        closed.read(fresh, QStringLiteral("block editor closed"));
        CHECK(closed.number(QStringLiteral("BLOCKEDITOR")) == 0);
    }

    // A drawing written by another program (python3-ezdxf): ORTHOMODE on,
    // metric, made on 2020-05-31, with a sheet "Sheet A".
    CKrDocument* other = places.use(places.manager.OpenDocument(CKrString(dxfFixture())));
    REQUIRE(other);
    Sweep opened{services, names, {}, {}, {}};
    opened.read(other, QStringLiteral("other program's drawing"));
    CHECK(opened.faults.join(QLatin1Char('\n')).toStdString() == "");
    CHECK(opened.number(QStringLiteral("ORTHOMODE")) == 1);
    CHECK(opened.number(QStringLiteral("TDCREATE")) == doctest::Approx(2459000.5));
    CHECK(opened.number(QStringLiteral("DWGTITLED")) == 1);
    CHECK(opened.text(QStringLiteral("DWGNAME")) == QStringLiteral("ezdxf_view_and_sheet.dxf"));
    CHECK(QDir::cleanPath(opened.text(QStringLiteral("DWGPREFIX"))) == QFileInfo(dxfFixture()).absolutePath());
    CHECK(opened.number(QStringLiteral("DIMRAILFIRSTOFFSET")) == doctest::Approx(10.0));
    CHECK(opened.number(QStringLiteral("CLEXTENSION")) == doctest::Approx(2.5));
    CHECK(opened.text(QStringLiteral("LOGINNAME")) == loginName());

    // Its sheet.
    services.ExecuteExpression(CKrString("(setvar \"CTAB\" \"Sheet A\")"));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    Sweep sheet{services, names, {}, {}, {}};
    sheet.read(other, QStringLiteral("sheet"));
    CHECK(sheet.faults.join(QLatin1Char('\n')).toStdString() == "");
    CHECK(sheet.text(QStringLiteral("CTAB")) == QStringLiteral("Sheet A"));
    CHECK(sheet.number(QStringLiteral("TILEMODE")) == 0);
    CHECK(sheet.number(QStringLiteral("CVPORT")) == 1);
    CHECK(sheet.number(QStringLiteral("VIEWDIR"), 2) == doctest::Approx(1.0));
    CHECK(sheet.number(QStringLiteral("VIEWSIZE")) > 0.0);
}
