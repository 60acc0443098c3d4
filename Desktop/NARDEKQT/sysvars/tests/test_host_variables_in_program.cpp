// The application-wide variables in the running program, reached the way a
// user, LISP and an automation client reach them: typed at the command
// line, set by name, undone and redone in the drawings of the program's
// document manager, and heard by a listener of the program's editor that
// reads the variable by name, as the automation server's SysVarChanged
// event does.
#include "KrCommandExpression.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrSystemServices.h"
#include "KrTestSupport.h"
#include "OdDbDatabase.h"
#include "OdEditor.h"
#include "OdSysVarDict.h"
#include <QCoreApplication>
#include <QRegularExpression>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <doctest/doctest.h>
#include <variant>

namespace KrHostInProgramTest {

// A value as its text: a number, a text as it is, a point as "x,y".
QString text(const OdResBuf& rb)
{
    return std::visit(
        [](const auto& v) -> QString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool> || std::is_integral_v<V>)
                return QString::number(qlonglong(v));
            else if constexpr (std::is_same_v<V, double>)
                return QString::number(v, 'g', 17);
            else if constexpr (std::is_same_v<V, OdString>)
                return QString(v);
            else if constexpr (std::is_same_v<V, OdGePoint2d> || std::is_same_v<V, OdGePoint3d>)
                return QStringLiteral("%1,%2").arg(v.x).arg(v.y);
            else
                return QStringLiteral("?");
        },
        rb.value());
}

// Writes "will NAME=value" and "changed NAME=value" for the watched names,
// the value read by name from the drawing that the event names ("-" without
// one; "unreadable" when the reading fails).
struct Listener : OdEditorReactor
{
    QSet<QString> watched;
    QStringList events;
    // A name whose coming change the listener refuses by throwing.
    QString throwOn;
    void sysVarWillChange(OdDbDatabase* db, const OdString& name) override { note("will", db, name); }
    void sysVarChanged(OdDbDatabase* db, const OdString& name) override { note("changed", db, name); }
    void note(const char* what, OdDbDatabase* db, const OdString& name)
    {
        if (!watched.contains(QString(name)) && !watched.contains(QStringLiteral("*")))
            return;
        QString value = QStringLiteral("-");
        if (db) {
            try {
                value = text(*db->getSysVar(name));
            } catch (const OdError&) {
                value = QStringLiteral("unreadable");
            }
        }
        events << QStringLiteral("%1 %2=%3").arg(QLatin1String(what), QString(name), value);
        if (throwOn == QString(name) && QLatin1String(what) == QLatin1String("will"))
            throw OdError(eInvalidInput, OdString("The listener refuses the change"));
    }
    std::string shown() const { return events.join(QStringLiteral(", ")).toStdString();
    }
};

// What the command line shows.
struct Output : CKrOutputListener
{
    QString text;
    void OnMessage(const CKrString& message, CKrDocument*) override { text += QString(message); }
    void OnPrompt(const CKrString& prompt, CKrDocument*) override { text += QString(prompt); }
};

// The running program with a new drawing of its own, active, and the two
// listeners.
struct ProgramDrawings
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    OdStaticRxObject<Listener> listener;
    Output output;
    QList<CKrDocument*> made;

    ProgramDrawings()
    {
        REQUIRE(services);
        REQUIRE(host);
        newDrawing();
        odedEditor()->addReactor(&listener);
        services->AddOutputListener(&output);
    }
    ~ProgramDrawings()
    {
        services->RemoveOutputListener(&output);
        odedEditor()->removeReactor(&listener);
        for (CKrDocument* document : made)
            services->GetDocumentManager().CloseDocument(document);
        drain();
    }
    CKrDocument* newDrawing()
    {
        CKrDocumentManager& documents = services->GetDocumentManager();
        CKrDocument* document = documents.NewDocument();
        REQUIRE(document);
        made << document;
        activate(document);
        return document;
    }
    void activate(CKrDocument* document)
    {
        services->GetDocumentManager().ActivateDocument(document);
        drain();
        REQUIRE(services->GetDocumentManager().GetActiveDocument() == document);
    }
    static void drain()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    // A line typed at the active drawing's command line, then Enter, and
    // the answers typed at the prompts that it shows; the events and the
    // output are what they made.
    void type(const QString& text, const QStringList& answers = {})
    {
        listener.events.clear();
        output.text.clear();
        // A command that asks waits for its answer inside the typing.
        for (int i = 0; i < answers.size(); ++i)
            QTimer::singleShot(10 * (i + 1), [this, answer = answers.at(i)] { enter(answer); });
        enter(text);
        drain();
    }
    void enter(const QString& text)
    {
        CKrExpressionParserData data;
        data.SetCommandLineText(true);
        services->SendStringToExecute(services->GetDocumentManager().GetActiveDocument(), &data,
                                      OdResBuf::newRb(kDxfText, OdString(text)));
    }
    // Every variable's value by name in the active drawing, as the
    // automation server and the C interface read it.
    QMap<QString, QString> readAll(const QStringList& names)
    {
        QMap<QString, QString> values;
        OdDbDatabasePtr db = services->GetDocumentManager().GetActiveDocument()->GetDatabase();
        for (const QString& name : names)
            values.insert(name, text(*db->getSysVar(OdString(name))));
        return values;
    }
    // What LISP printed after the text "VALUE=" up to the line's end.
    QString printed() const
    {
        // The last one: the typed line shows the text too.
        QString last;
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("VALUE=([^\\n]*)")).globalMatch(output.text);
        while (it.hasNext())
            last = it.next().captured(1);
        return last;
    }
    // The variable as LISP reads it (an integer).
    QString lisp(const QString& name)
    {
        type(QStringLiteral("(princ (strcat \"VALUE\" \"=\" (itoa (getvar \"%1\"))))").arg(name));
        return QRegularExpression(QStringLiteral("VALUE=(-?[0-9]+)")).match(output.text).captured(1);
    }
};

// The events as Listener::shown writes them.
std::string joined(const QStringList& events)
{
    return events.join(QStringLiteral(", ")).toStdString();
}
} // namespace KrHostInProgramTest

using namespace KrHostInProgramTest;

TEST_CASE_FIXTURE(ProgramDrawings,
                  "a host variable changed by name, at its prompt, by U and by REDO is announced before and after "
                  "the change to listeners that read it by name; its own value again or a refused one announces "
                  "nothing" *
                      KrProgramOnly("it types LISP into a drawing of the running program"))
{
    INFO("last output: " << output.text.toStdString());
    listener.watched = {QStringLiteral("PICKBOX")};
    const QString before = lisp(QStringLiteral("PICKBOX"));
    REQUIRE_FALSE(before.isEmpty());
    REQUIRE(before != QLatin1String("7"));

    type(QStringLiteral("(setvar \"PICKBOX\" 7)"));
    CHECK(listener.shown() == joined({"will PICKBOX=" + before, "changed PICKBOX=7"}));
    type(QStringLiteral("(setvar \"PICKBOX\" 7)"));
    CHECK(listener.shown() == std::string());
    type(QStringLiteral("(setvar \"PICKBOX\" 99)"));
    CHECK(listener.shown() == std::string());
    CHECK(output.text.contains(QStringLiteral("rejected")));
    CHECK(lisp(QStringLiteral("PICKBOX")).toStdString() == std::string("7"));

    type(QStringLiteral("PICKBOX"), {QStringLiteral("9")});
    CHECK(listener.shown() == joined({"will PICKBOX=7", "changed PICKBOX=9"}));
    type(QStringLiteral("U"));
    CHECK(output.text.contains(QStringLiteral("Undo PICKBOX")));
    CHECK(listener.shown() == joined({"will PICKBOX=9", "changed PICKBOX=7"}));
    type(QStringLiteral("REDO"));
    CHECK(output.text.contains(QStringLiteral("Redo PICKBOX")));
    CHECK(listener.shown() == joined({"will PICKBOX=7", "changed PICKBOX=9"}));

    type(QStringLiteral("(setvar \"PICKBOX\" %1)").arg(before));
    CHECK(lisp(QStringLiteral("PICKBOX")).toStdString() == before.toStdString());
}

TEST_CASE_FIXTURE(ProgramDrawings,
                  "an unsigned 32-bit variable takes back by name the negative number that reading it by name gave, "
                  "as the same bits, in the program's value and in the drawing kit's copy" *
                      KrProgramOnly("it types LISP into a drawing of the running program"))
{
    INFO("last output: " << output.text.toStdString());
    listener.watched = {QStringLiteral("MAXHATCHDENSITY")};
    const QString before = lisp(QStringLiteral("MAXHATCHDENSITY"));
    REQUIRE_FALSE(before.isEmpty());

    // -2 is a small LISP integer (16 bits), -100000 a 32-bit one.
    struct Row
    {
        const char* typed;
        OdUInt32 bits;
    };
    for (const Row& r : {Row{"-2", 0xFFFFFFFEu}, Row{"-100000", 0xFFFE7960u}, Row{"12345", 12345u}}) {
        CAPTURE(r.typed);
        type(QStringLiteral("(setvar \"MAXHATCHDENSITY\" %1)").arg(QLatin1String(r.typed)));
        CHECK_FALSE(output.text.contains(QStringLiteral("rejected")));
        CHECK(lisp(QStringLiteral("MAXHATCHDENSITY")).toStdString() == std::string(r.typed));
        CHECK(host->getMAXHATCHDENSITY() == r.bits);
        CHECK(host->OdDbHostAppServices2::getMAXHATCHDENSITY() == r.bits);
    }
    // The kit's own variable of that kind, by its mixed-case name.
    type(QStringLiteral("(setq kr-vam (getvar \"VerticalApplicationsMode\"))"));
    type(QStringLiteral("(setvar \"VerticalApplicationsMode\" -7)"));
    CHECK_FALSE(output.text.contains(QStringLiteral("rejected")));
    CHECK(host->getVerticalApplicationsMode() == 0xFFFFFFF9u);
    type(QStringLiteral("(setvar \"VerticalApplicationsMode\" kr-vam)"));
    CHECK_FALSE(output.text.contains(QStringLiteral("rejected")));

    type(QStringLiteral("(setvar \"MAXHATCHDENSITY\" %1)").arg(before));
    CHECK(lisp(QStringLiteral("MAXHATCHDENSITY")).toStdString() == before.toStdString());
}

TEST_CASE_FIXTURE(ProgramDrawings,
                  "a host variable's change is undone in the drawing where it was made: U in another drawing leaves "
                  "it, U in its own drawing restores it" *
                      KrProgramOnly("it types into drawings of the running program"))
{
    INFO("last output: " << output.text.toStdString());
    listener.watched = {QStringLiteral("PICKBOX")};
    CKrDocument* first = made.first();
    const QString before = lisp(QStringLiteral("PICKBOX"));
    type(QStringLiteral("PICKBOX"), {QStringLiteral("11")});
    CHECK(lisp(QStringLiteral("PICKBOX")).toStdString() == std::string("11"));

    newDrawing();
    type(QStringLiteral("U"));
    CHECK(listener.shown() == std::string());
    CHECK(lisp(QStringLiteral("PICKBOX")).toStdString() == std::string("11"));

    activate(first);
    type(QStringLiteral("U"));
    CHECK(listener.shown() == joined({"will PICKBOX=11", "changed PICKBOX=" + before}));
    CHECK(lisp(QStringLiteral("PICKBOX")).toStdString() == before.toStdString());
}

TEST_CASE_FIXTURE(ProgramDrawings,
                  "every application-wide variable that may be written by name, moved a step by LISP: what it takes "
                  "is announced before and after under its name and read back by name; one U takes every recorded "
                  "change back and REDO makes it again" *
                      KrProgramOnly("it types LISP into a drawing of the running program"))
{
    // Held back: what would change the session itself.
    const QStringList held{"LANGUAGE", "DEBUGMODE", "DEBUGMODE2", "FILEDIA", "LOCKUI", "CMDLNTEXT", "SDI"};
    QStringList names;
    for (const QString& name : host->VariableNames()) {
        const OdSysVarInfoPtr entry = odSysVarDictionary()->findInfo(OdString(name));
        if (!held.contains(name) && entry && !entry->isReadOnly())
            names << name;
    }
    REQUIRE(names.size() > 380);
    const QMap<QString, QString> before = readAll(names);
    listener.watched = {QStringLiteral("*")};

    QStringList quoted;
    for (const QString& name : names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    // A text a letter longer, a real a quarter, a whole number one nearer
    // the other end; the other way when that is refused.
    type(QStringLiteral(
             "(foreach n (list %1) (setq v (getvar n)) "
             "(if (vl-catch-all-error-p (vl-catch-all-apply (quote setvar) (list n (cond ((eq (type v) (quote STR)) "
             "(strcat v \"x\")) ((eq (type v) (quote REAL)) (+ v 0.25)) ((> v 0) (1- v)) (1 (1+ v)))))) "
             "(vl-catch-all-apply (quote setvar) (list n (cond ((eq (type v) (quote STR)) \"\") ((eq (type v) "
             "(quote REAL)) (- v 0.25)) (1 (1+ v)))))))")
             .arg(quoted.join(QLatin1Char(' '))));
    const QStringList events = listener.events;
    const QMap<QString, QString> after = readAll(names);

    // The events of each name: pairs of will-change (the value before) and
    // changed (the value after), the last one the value now held.
    QMap<QString, QStringList> byName;
    for (const QString& event : events) {
        const int space = event.indexOf(QLatin1Char(' '));
        const int equals = event.indexOf(QLatin1Char('='));
        byName[event.mid(space + 1, equals - space - 1)] << event;
    }
    // The variables with setters of their own (aliases of others, values
    // kept in the profile or the machine's settings), whose events may
    // carry another variable's value or none.
    const QStringList ownSetters{"ANNOAUTOSCALE", "DCTCUST", "DCTMAIN", "DIMFIT", "TEXTED", "AUTOSNAP",
                                 "FILETABSTATE", "FONTMAP", "LANGUAGE", "MENUBAR", "MTEXTED", "OSNAPHATCH",
                                 "PRESELECTIONEFFECT", "SDI", "SELECTBOX", "UOSNAP", "SECURELOAD", "TRUSTEDPATHS",
                                 "LEGACYCODESEARCH", "ACADLSPASDOC", "SECUREREMOTEACCESS", "ACTDB", "LASTPROMPT",
                                 "REFEDITNAME", "BEDITNAME", "WSCURRENT", "DGNMAPPINGPATH", "SELECTIONEFFECT"};
    int announced = 0;
    for (const QString& name : names) {
        CAPTURE(name.toStdString());
        const QStringList heard = byName.value(name);
        if (heard.isEmpty() || ownSetters.contains(name))
            continue;
        ++announced;
        REQUIRE(heard.size() % 2 == 0);
        for (int i = 0; i < heard.size(); i += 2) {
            CHECK(heard[i].startsWith(QStringLiteral("will ") + name + QLatin1Char('=')));
            CHECK(heard[i + 1].startsWith(QStringLiteral("changed ") + name + QLatin1Char('=')));
            CHECK(heard[i].section(QLatin1Char('='), 1) != heard[i + 1].section(QLatin1Char('='), 1));
        }
    }
    CHECK(announced > 350);
    // What a variable with the shared setter holds is what its last event said.
    for (const QString& name : names)
        if (!ownSetters.contains(name) && !byName.value(name).isEmpty())
            CHECK_MESSAGE(byName.value(name).last().section(QLatin1Char('='), 1) == after.value(name),
                          name.toStdString());

    type(QStringLiteral("U"));
    const QMap<QString, QString> undone = readAll(names);
    type(QStringLiteral("REDO"));
    const QMap<QString, QString> redone = readAll(names);
    for (const QString& name : names) {
        if (byName.value(name).isEmpty())
            continue; // kept elsewhere (the profile's folders), without an undo record
        CAPTURE(name.toStdString());
        CHECK(undone.value(name).toStdString() == before.value(name).toStdString());
        CHECK(redone.value(name).toStdString() == after.value(name).toStdString());
    }
    type(QStringLiteral("U"));
}

TEST_CASE_FIXTURE(ProgramDrawings,
                  "the checks of particular variables by name: the line weights, the versions, the values that only "
                  "0 passes, the ends of ranges, numbers that are not finite; equal values and a change of letter "
                  "case; the drawing kit's copies follow" *
                      KrProgramOnly("it types LISP into a drawing of the running program"))
{
    INFO("last output: " << output.text.toStdString());
    // The values from -10 to 300 that each takes, and the value it keeps.
    const auto taken = [this](const char* name) {
        type(QStringLiteral("(progn (setq kr-old (getvar \"%1\") i -10 ok nil) (while (<= i 300) (if (not "
                            "(vl-catch-all-error-p (vl-catch-all-apply (quote setvar) (list \"%1\" i)))) (setq ok "
                            "(cons i ok))) (setq i (1+ i))) (setvar \"%1\" kr-old) (princ \"VALUE=\") (prin1 (reverse ok)) "
                            "(princ))")
                 .arg(QLatin1String(name)));
        return printed().toStdString();
    };
    CHECK(taken("LWDEFAULT") == "(-3 -2 -1 0 5 9 13 15 18 20 25 30 35 40 50 53 60 70 80 90 100 106 120 140 158 200 211)");
    CHECK(taken("ACISOUTVER") == "(15 18 20 21 30 31 40 50 60 70)");
    CHECK(taken("DTTOOLAREA") == "(0)");
    CHECK(taken("3DMSENSITIVITY") == "(0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 "
                                     "31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48 49 50 51 52 53 54 55 56 57 "
                                     "58 59 60 61 62 63 64 65 66 67 68 69 70 71 72 73 74 75 76 77 78 79 80 81 82 83 84 "
                                     "85 86 87 88 89 90 91 92 93 94 95 96 97 98 99 100)");

    const auto refused = [this](const QString& name, const QString& value) {
        type(QStringLiteral("(vl-catch-all-error-p (vl-catch-all-apply (quote setvar) (list \"%1\" %2)))").arg(name, value));
        return output.text.contains(QStringLiteral("\nT\n")) || output.text.endsWith(QStringLiteral("T\n"));
    };
    listener.watched = {QStringLiteral("R12SaveDeviation"), QStringLiteral("POLARANG"), QStringLiteral("PANSCALE"),
                        QStringLiteral("HPGAPTOL"), QStringLiteral("AUTONEWNAME")};
    for (const char* name : {"LAYLOCKFADECTL", "XDWGFADECTL"}) {
        CAPTURE(name);
        CHECK_FALSE(refused(QLatin1String(name), QStringLiteral("-90")));
        CHECK_FALSE(refused(QLatin1String(name), QStringLiteral("90")));
        CHECK(refused(QLatin1String(name), QStringLiteral("-91")));
        CHECK(refused(QLatin1String(name), QStringLiteral("91")));
        type(QStringLiteral("(setvar \"%1\" 50)").arg(QLatin1String(name)));
    }
    CHECK(refused(QStringLiteral("COMPARECOLOR1"), QStringLiteral("\"no colour\"")));
    CHECK_FALSE(refused(QStringLiteral("COMPARECOLOR1"), QStringLiteral("\"RGB:10,20,30\"")));
    type(QStringLiteral("(setvar \"COMPARECOLOR1\" \"82\")"));
    // Numbers that are not finite pass no check, not even where any value
    // goes, and announce nothing.
    listener.events.clear();
    for (const char* name : {"R12SaveDeviation", "POLARANG", "PANSCALE"}) {
        CAPTURE(name);
        CHECK(refused(QLatin1String(name), QStringLiteral("(* 1e308 10)")));
        CHECK(refused(QLatin1String(name), QStringLiteral("(- (* 1e308 10))")));
        CHECK(listener.shown() == std::string());
    }
    // -0.0 over 0.0 is no change; a text in other letter case is.
    type(QStringLiteral("(setvar \"HPGAPTOL\" 0.0)"));
    type(QStringLiteral("(setvar \"HPGAPTOL\" (- 0.0))"));
    CHECK(listener.shown() == std::string());
    type(QStringLiteral("(setq kr-old (getvar \"AUTONEWNAME\"))"));
    type(QStringLiteral("(setvar \"AUTONEWNAME\" (strcase kr-old t))"));
    CHECK(listener.events.size() == 2);
    type(QStringLiteral("(setvar \"AUTONEWNAME\" kr-old)"));
    // A line weight whose upper 16 bits differ is another, refused value.
    CHECK(refused(QStringLiteral("LWDEFAULT"), QStringLiteral("(+ 25 65536)")));

    // The kit keeps its own copy of its variables, which follows them.
    type(QStringLiteral("(setq kr-old (getvar \"ATTDIA\"))"));
    type(QStringLiteral("(setvar \"ATTDIA\" (- 1 kr-old))"));
    CHECK(host->getATTDIA() == host->OdDbHostAppServices2::getATTDIA());
    CHECK(host->getAcisSaveAsMode() == host->OdDbHostAppServices2::getAcisSaveAsMode());
    CHECK(refused(QStringLiteral("AcisSaveAsMode"), QStringLiteral("2")));
    CHECK(host->getAcisSaveAsMode() == host->OdDbHostAppServices2::getAcisSaveAsMode());
    type(QStringLiteral("(setvar \"ATTDIA\" kr-old)"));
}

TEST_CASE_FIXTURE(ProgramDrawings,
                  "a listener that refuses a coming change (its will-change event throws) leaves the old value and "
                  "no undo record" *
                      KrProgramOnly("it types LISP into a drawing of the running program"))
{
    INFO("last output: " << output.text.toStdString());
    listener.watched = {QStringLiteral("PICKBOX")};
    const QString before = lisp(QStringLiteral("PICKBOX"));
    type(QStringLiteral("(setvar \"PICKBOX\" 6)"));
    listener.throwOn = QStringLiteral("PICKBOX");
    type(QStringLiteral("(setvar \"PICKBOX\" 8)"));
    listener.throwOn.clear();
    CHECK(listener.shown() == joined({"will PICKBOX=6"}));
    CHECK(lisp(QStringLiteral("PICKBOX")).toStdString() == std::string("6"));
    // The refused change left nothing to undo: U takes back the 6.
    type(QStringLiteral("U"));
    CHECK(lisp(QStringLiteral("PICKBOX")).toStdString() == before.toStdString());
}

TEST_CASE_FIXTURE(ProgramDrawings,
                  "32-bit values, signed and unsigned, and the drawing kit's copy go back whole with U and come again "
                  "with REDO" *
                      KrProgramOnly("it types LISP into a drawing of the running program"))
{
    INFO("last output: " << output.text.toStdString());
    listener.watched = {QStringLiteral("CDEFAULTCOLOR")};
    const QString colour = lisp(QStringLiteral("CDEFAULTCOLOR"));
    const QString options = lisp(QStringLiteral("DEVOPTIONS"));
    const QString applications = lisp(QStringLiteral("VerticalApplicationsMode"));
    const OdUInt32 applicationBits = host->getVerticalApplicationsMode();
    type(QStringLiteral("(progn (setvar \"CDEFAULTCOLOR\" 255) (setvar \"DEVOPTIONS\" -2147483647) "
                        "(setvar \"VerticalApplicationsMode\" -2147483647))"));
    CHECK(listener.shown() == joined({"will CDEFAULTCOLOR=" + colour, "changed CDEFAULTCOLOR=255"}));
    CHECK(host->getVerticalApplicationsMode() == 0x80000001u);
    CHECK(host->OdDbHostAppServices2::getVerticalApplicationsMode() == 0x80000001u);

    type(QStringLiteral("U"));
    CHECK(listener.shown() == joined({"will CDEFAULTCOLOR=255", "changed CDEFAULTCOLOR=" + colour}));
    CHECK(lisp(QStringLiteral("CDEFAULTCOLOR")).toStdString() == colour.toStdString());
    CHECK(lisp(QStringLiteral("DEVOPTIONS")).toStdString() == options.toStdString());
    CHECK(lisp(QStringLiteral("VerticalApplicationsMode")).toStdString() == applications.toStdString());
    CHECK(host->OdDbHostAppServices2::getVerticalApplicationsMode() == applicationBits);

    type(QStringLiteral("REDO"));
    CHECK(lisp(QStringLiteral("CDEFAULTCOLOR")).toStdString() == std::string("255"));
    CHECK(lisp(QStringLiteral("DEVOPTIONS")).toStdString() == std::string("-2147483647"));
    CHECK(host->OdDbHostAppServices2::getVerticalApplicationsMode() == 0x80000001u);
    type(QStringLiteral("U"));
}
