/*
 * Checks how a script file or pasted text is cut into lines and queued as one expression, when it
 * is refused, and how a stop reaches the registered handlers. The engine asks the kernel-wide
 * security object before it loads a file, so cases that run files first put a SecurityScope in
 * place. Queued buffer chains are flattened to string lists by describe() and compared with the
 * expected lines. Handler changes the engine's handler list from inside the notification.
 */
#include "KrScriptEngineImpl.h"
#include "KrServices.h"
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <doctest/doctest.h>

namespace {
// Lets every file load (or none) for the scope and restores the kernel's.
struct SecurityScope : CKrSecurity
{
    // The old object is read in the initializer, before the body installs this one; the other way
    // round the destructor would restore a dead object.
    explicit SecurityScope(bool allow) : m_allow(allow), m_old(GetKrSecurity()) { SetKrSecurity(this); }
    ~SecurityScope() override { SetKrSecurity(m_old); }
    bool CanLoad(const CKrString& path) override
    {
        asked << path;
        return m_allow;
    }
    QStringList asked;
    bool m_allow;
    CKrSecurity* m_old;
};

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    REQUIRE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Type and text of every buffer of the chain ("5000" for the end mark).
QStringList describe(const OdResBufPtr& chain)
{
    QStringList out;
    // A null chain gives an empty list, without even the end mark; the cases with only comments
    // and with an empty file expect exactly that.
    for (OdResBufPtr rb = chain; rb; rb = rb->next())
        out << (rb->restype() == kDxfText ? QString(rb->getString()) : QString::number(rb->restype()));
    return out;
}

struct Handler : CKrScriptEngineReactor
{
    CKrScriptEngineImpl* engine = nullptr;
    Handler* alsoRemove = nullptr;
    bool removeSelf = false;
    int calls = 0;
    void OnScriptsStopped() override
    {
        ++calls;
        if (removeSelf)
            engine->RemoveHandler(this);
        if (alsoRemove)
            engine->RemoveHandler(alsoRemove);
    }
};
} // namespace

TEST_CASE("a script file becomes one queued expression of its lines")
{
    QTemporaryDir dir;
    SecurityScope security(true);
    QTextCodec* utf16 = QTextCodec::codecForName("UTF-16LE");
    const QString umlaut = QStringLiteral("TEXT \u00e9\u00fc");

    struct Case
    {
        const char* name;
        QByteArray bytes;
        QStringList expected;
    };
    // A semicolon drops a line only in the first column: "LINE\n\n;c\n  ;x\n" loses ";c" but keeps
    // the blank line and "  ;x". Carriage returns are dropped, and a last line without an end gets
    // one.
    const Case cases[] = {
        {"comments and blank lines", "LINE\n\n;c\n  ;x\n", {"LINE\n", "\n", "  ;x\n", "5000"}},
        {"Windows line ends and no final end", "A\r\nB", {"A\n", "B\n", "5000"}},
        {"only comments", ";one\n;two\n", {}},
        {"empty file", "", {}},
        {"UTF-8", umlaut.toUtf8() + "\n", {umlaut + "\n", "5000"}},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + umlaut.toUtf8(), {umlaut + "\n", "5000"}},
        {"Latin-1", umlaut.toLatin1() + "\n", {umlaut + "\n", "5000"}},
        {"UTF-16 with mark", QByteArray("\xFF\xFE") + utf16->fromUnicode(umlaut + "\r\n;c\r\n"), {umlaut + "\n", "5000"}},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        CKrScriptEngineImpl engine;
        const QString path = writeFile(dir, QStringLiteral("script.scr"), c.bytes);
        CHECK(engine.RunScript(CKrString(path)));
        // A file with no kept line still succeeds and queues one expression, unlike pasted text.
        // The REQUIRE also guards first() below against an empty queue.
        REQUIRE(engine.GetQueueCount() == 1);
        const CKrCommandExpressionPtr expression = engine.GetQueue().first();
        INFO(describe(expression->GetResBuf()).join(QLatin1Char('|')).toStdString());
        CHECK(describe(expression->GetResBuf()) == c.expected);
        CHECK(expression->GetParserData().option(CKrScriptEngine::ScriptOption) == 1);
        CHECK(security.asked.last() == path);
    }
}

TEST_CASE("a script that cannot be read or is refused queues nothing and can be run again")
{
    QTemporaryDir dir;
    CKrScriptEngineImpl engine;
    const QString path = dir.filePath(QStringLiteral("later.scr"));
    {
        SecurityScope security(true);
        CHECK(engine.RerunLastScript()); // nothing ran yet
        CHECK(engine.GetQueueCount() == 0);
        // The file does not exist yet, so the run fails, but its path is still remembered; that is
        // why the rerun below works once the file has been written.
        CHECK_FALSE(engine.RunScript(CKrString(path)));
        CHECK(engine.GetQueueCount() == 0);
        writeFile(dir, QStringLiteral("later.scr"), "ZOOM\n");
        CHECK(engine.RerunLastScript());
        CHECK(engine.GetQueueCount() == 1);
    }
    SecurityScope refusing(false);
    CHECK_FALSE(engine.RunScript(CKrString(path)));
    CHECK(engine.GetQueueCount() == 1);
    CHECK(engine.GetLastScript() == path);
    CHECK_FALSE(engine.RerunLastScript());
    // Two entries, one from the run and one from the rerun: a rerun asks for permission again and
    // does not rely on the earlier answer.
    CHECK(refusing.asked == QStringList({path, path}));
}

TEST_CASE("pasted text is queued only when it keeps a line")
{
    CKrScriptEngineImpl engine;
    CHECK_FALSE(engine.RunScriptText(CKrString(";just a comment\n")));
    CHECK(engine.GetQueueCount() == 0);
    CHECK(engine.RunScriptText(CKrString("LINE\n0,0\n")));
    REQUIRE(engine.GetQueueCount() == 1);
    CHECK(describe(engine.GetQueue().first()->GetResBuf()) == QStringList({"LINE\n", "0,0\n", "5000"}));
}

TEST_CASE("stopping the scripts tells each handler once and empties the queue")
{
    CKrScriptEngineImpl engine;
    Handler first, second, third;
    for (Handler* h : {&first, &second, &third})
        h->engine = &engine;
    engine.AddHandler(&first);
    engine.AddHandler(&second);
    engine.AddHandler(&first); // moved to the end
    CHECK(engine.GetHandlers() == std::vector<CKrScriptEngineReactor*>({&second, &first}));
    engine.AddHandler(&third);

    // Handlers that leave during the notification, and one that takes
    // another (not yet told) with it.
    second.removeSelf = true;
    first.removeSelf = true;
    // The handlers are told in the order second, first, third, so first takes third off the list
    // before its turn and third keeps a count of 0.
    first.alsoRemove = &third;
    engine.RunScriptText(CKrString("LINE\n"));
    // Set by hand so that the last check proves that StopScripts clears the flag.
    engine.SetScriptActive(true);
    engine.StopScripts();
    CHECK(second.calls == 1);
    CHECK(first.calls == 1);
    CHECK(third.calls == 0);
    CHECK(engine.GetHandlers().empty());
    CHECK(engine.GetQueueCount() == 0);
    CHECK_FALSE(engine.IsScriptActive());
}
