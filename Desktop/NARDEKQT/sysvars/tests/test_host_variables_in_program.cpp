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
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <doctest/doctest.h>

namespace KrHostInProgramTest {

// Writes "will NAME=value" and "changed NAME=value" for the watched names,
// the value read by name from the drawing that the event names ("-" without
// one; "unreadable" when the reading fails).
struct Listener : OdEditorReactor
{
    QSet<QString> watched;
    QStringList events;
    void sysVarWillChange(OdDbDatabase* db, const OdString& name) override { note("will", db, name); }
    void sysVarChanged(OdDbDatabase* db, const OdString& name) override { note("changed", db, name); }
    void note(const char* what, OdDbDatabase* db, const OdString& name)
    {
        if (!watched.contains(QString(name)))
            return;
        QString value = QStringLiteral("-");
        if (db) {
            try {
                value = QString::number(db->getSysVar(name)->getInt64());
            } catch (const OdError&) {
                value = QStringLiteral("unreadable");
            }
        }
        events << QStringLiteral("%1 %2=%3").arg(QLatin1String(what), QString(name), value);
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
