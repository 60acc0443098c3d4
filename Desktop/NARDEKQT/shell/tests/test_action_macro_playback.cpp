// An action macro from start to end in the running program: LINE drawn with
// two picks in a drawing while its recorder records, saved as "Draw" (its
// file is in ACTPATH at once), played by typing DRAW at the command line,
// and taken back by one UNDO.
#include "KrActionMacro.h"
#include "KrActionRecorder.h"
#include "KrCommand.h"
#include "KrCommandExpression.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrTestSupport.h"
#include "KrTestUtils.h"
#include "KrUserIO.h"
#include "KrXmlTree.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdDbEntities.h"
#include "OdEdCommandStack.h"
#include "OdGsView.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <doctest/doctest.h>
#include <functional>
#include <gsl/gsl>

namespace action_macro_playback {

// The user at the keyboard and the mouse: each prompt that begins gets the
// next answer once its wait has begun. What ACTRECORDERSTATE reads at each
// prompt is noted.
class User : public CKrInputContextReactor
{
public:
    explicit User(CKrHostAppServices* host) : m_host(host) {}
    // Each function is used once, front first, one for each prompt, so a queue left empty shows
    // that enough prompts came.
    std::deque<std::function<void()>> answers;
    QList<int> states;

    void answerNext()
    {
        // Noted before the queue is looked at, so prompts that a playing macro answers leave a
        // state too; the playback checks depend on this.
        states << m_host->getACTRECORDERSTATE();
        if (answers.empty())
            return; // answered by what was queued (a macro playing)
        std::function<void()> answer = std::move(answers.front());
        answers.pop_front();
        // The prompt is only beginning here; the zero timer puts the answer off until the wait's
        // event loop runs. Called directly, it would arrive before anything waits for it.
        QTimer::singleShot(0, std::move(answer));
    }
    // The four prompt kinds draw on the one queue, so answers must be queued in prompt order
    // whatever their kind.
    void BeginGetPoint(CKrUserIO*) override { answerNext(); }
    void BeginGetKeyword(CKrUserIO*) override { answerNext(); }
    void BeginGetString(CKrUserIO*) override { answerNext(); }
    void BeginGetInteger(const int*, CKrUserIO*) override { answerNext(); }

private:
    CKrHostAppServices* m_host;
};

// A line entered at the document's command line, handed on as the command
// window hands on what is typed there.
void typeLine(CKrDocument* document, const QString& text)
{
    // An empty text is a bare Enter: it ends LINE and takes the default of UNDO's count.
    CKrExpressionParserData data;
    data.SetCommandLineText(true);
    GetKrSystemServices()->SendStringToExecute(document, &data, OdResBuf::newRb(kDxfText, OdString(text)));
}

void pick(QWidget* view, const QPoint& at)
{
    // The buttons argument is the state after the event: left is down after the press, none after
    // the release. sendEvent delivers at once, so both are handled when pick returns.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, view->mapToGlobal(at), view->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier,
                          Qt::MouseEventNotSynthesized);
        QCoreApplication::sendEvent(view, &event);
    }
}

// The lines of model space as "x,y x,y", in drawing order.
QStringList modelLines(OdDbDatabase* database)
{
    QStringList lines;
    // Held for the whole function, since space is a plain pointer into the object it keeps open.
    const OdDbObjectPtr object = database->getModelSpaceId().openObject();
    const auto* space = OdDbBlockTableRecord::cast(object.get());
    REQUIRE(space);
    for (const OdDbObjectId& id : space->entityIds()) {
        const OdDbObjectPtr entity = id.openObject();
        if (!entity)
            continue; // erased
        // An entity of another type adds its class name instead, so a stray one makes the
        // comparison fail rather than pass unnoticed. The twelve significant digits must match
        // lineText, or equal lines would read differently.
        if (const auto* line = OdDbLine::cast(entity.get()))
            lines << QStringLiteral("%1,%2 %3,%4")
                         .arg(line->startPoint().x, 0, 'g', 12)
                         .arg(line->startPoint().y, 0, 'g', 12)
                         .arg(line->endPoint().x, 0, 'g', 12)
                         .arg(line->endPoint().y, 0, 'g', 12);
        else
            lines << QString(entity->isA()->name());
    }
    return lines;
}

std::string shown(const QStringList& list)
{
    // One string lets a failed check print both lists: two lines read as "0,0 5,0; 0,2 5,2".
    return list.join(QStringLiteral("; ")).toStdString();
}

void drain()
{
    // Several passes, because handling one event may post another or start a zero timer that a
    // single pass could leave.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// A new drawing of the running program, active, with its view; the macro folder is a temporary one and the object snaps are
// off (the picks are taken as they are).
struct ProgramDrawing
{
    // Null services give null host and macros here, so the checks in the constructor report the
    // cause instead of a crash.
    CKrSystemServices* services = GetKrSystemServices();
    CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    CKrActionMacroManager* macros = services ? services->GetActionMacroManager() : nullptr;
    QTemporaryDir folder;
    OdString actpath;
    OdInt16 osmode = 0;
    CKrDocument* document = nullptr;
    OdDbDatabasePtr database;
    CKrActionRecorder* recorder = nullptr;
    QWidget* view = nullptr;
    OdGsView* gsView = nullptr;
    std::unique_ptr<User> user;

    ProgramDrawing()
    {
        REQUIRE(services);
        REQUIRE(host);
        REQUIRE(macros);
        REQUIRE(folder.isValid());
        actpath = host->getACTPATH();
        osmode = host->getOSMODE();
        host->setACTPATH(OdString(folder.path()));
        host->setOSMODE(0);
        document = services->GetDocumentManager().NewDocument();
        REQUIRE(document);
        services->GetDocumentManager().ActivateDocument(document);
        // Activation may finish through queued events, so they run before the active document is
        // checked.
        drain();
        REQUIRE(services->GetDocumentManager().GetActiveDocument() == document);
        database = document->GetDatabase();
        recorder = document->GetActionRecorder();
        view = document->FindViewWidget();
        gsView = document->GetActiveView();
        REQUIRE(database);
        REQUIRE(recorder);
        REQUIRE(view);
        REQUIRE(gsView);
        // Added last, when the set-up's own events are over. The user I/O gets a plain pointer, so
        // the reactor has to be removed before user is destroyed.
        user = std::make_unique<User>(host);
        document->GetUserIO()->AddInputContextReactor(user.get());
    }
    ~ProgramDrawing()
    {
        if (!document)
            return;
        document->GetUserIO()->RemoveInputContextReactor(user.get());
        // A case that fails a REQUIRE while recording leaves the recorder on; it is stopped and
        // its records thrown away before the document closes.
        if (recorder->IsRecording()) {
            CKrActionRecordArray dropped;
            recorder->StopRecording(dropped);
        }
        // The fixture's own reference goes first, so it does not keep the drawing alive past
        // CloseDocument.
        database = OdDbDatabasePtr();
        services->GetDocumentManager().CloseDocument(document);
        host->setACTPATH(actpath);
        host->setOSMODE(osmode);
    }
    // A line typed at the command line, then Enter; what it asks is
    // answered by the user's queue.
    void type(const QString& text)
    {
        // Queued input and the user's timed answers run in the drain, so callers can check the
        // drawing as soon as this returns.
        typeLine(document, text);
        drain();
    }
    // The world point under a pixel depends on the current view, so an expected value holds only
    // while the view is not zoomed or panned.
    OdGePoint3d worldAt(const QPoint& at) const { return gsView->deviceToWorld(OdGePoint2d(at.x(), at.y())); }
};

QString lineText(const OdGePoint3d& from, const OdGePoint3d& to)
{
    return QStringLiteral("%1,%2 %3,%4")
        .arg(from.x, 0, 'g', 12)
        .arg(from.y, 0, 'g', 12)
        .arg(to.x, 0, 'g', 12)
        .arg(to.y, 0, 'g', 12);
}

// The top-level command records.
std::vector<CKrUserCommand*> commandsOf(const CKrActionRecordArray& records)
{
    // Just the given level is looked at; prompts answered inside a command are its children and do
    // not count as commands.
    std::vector<CKrUserCommand*> commands;
    for (const CKrActionRecordPtr& record : records)
        if (auto* command = dynamic_cast<CKrUserCommand*>(record.get()))
            commands.push_back(command);
    return commands;
}

} // namespace action_macro_playback

using namespace action_macro_playback;

TEST_CASE_FIXTURE(ProgramDrawing,
                  "fresh program: LINE recorded with two picks and saved as Draw is written to ACTPATH at once; typing DRAW draws "
                  "it again and one UNDO takes the whole playback back" *
                      KrProgramOnly("it records and plays in the running program's drawing, command window and "
                                    "macro manager"))
{
    // Two picks on one horizontal, then Enter ends LINE.
    const QPoint first(40, 60), second(200, 60);
    const OdGePoint3d from = worldAt(first);
    const OdGePoint3d to = worldAt(second);
    // If both pixels gave one world point, the later checks could not tell the picks apart.
    REQUIRE(from.distanceTo(to) > 1e-6);
    const QString line = lineText(from, to);
    // LINE asks three times: first point, next point, and a further point, where the empty line
    // ends it.
    user->answers = {[&] { pick(view, first); }, [&] { pick(view, second); }, [&] { typeLine(document, QString()); }};
    recorder->StartRecording(true, 0);
    CHECK(host->getACTRECORDERSTATE() == 1);
    type(QStringLiteral("LINE"));
    // Paused, it still records as far as the variable tells.
    recorder->PauseRecording();
    CHECK(host->getACTRECORDERSTATE() == 1);
    recorder->ResumeRecording();
    CKrActionRecordArray records;
    recorder->StopRecording(records);
    CHECK(host->getACTRECORDERSTATE() == 0);
    CHECK(user->answers.empty());
    // One reading for each of the three prompts, all taken while recording was on.
    CHECK(user->states == QList<int>({1, 1, 1}));
    REQUIRE(shown(modelLines(database.get())) == shown({line}));

    // One LINE, its first two answers the picked points in the order given.
    const std::vector<CKrUserCommand*> commands = commandsOf(records);
    REQUIRE(commands.size() == 1);
    CHECK(QString(commands[0]->GetGlobalName()->getString()) == QStringLiteral("LINE"));
    std::vector<CKrUserInteraction*> inputs;
    for (const CKrActionRecordPtr& child : commands[0]->GetChildren())
        if (auto* input = dynamic_cast<CKrUserInteraction*>(child.get()))
            inputs.push_back(input);
    // Two are needed for the picks; more are accepted, as the Enter that ended LINE also answered
    // a prompt.
    REQUIRE(inputs.size() >= 2);
    for (int i = 0; i < 2; ++i) {
        CAPTURE(i);
        CHECK(inputs[i]->GetMode() == kKrPromptPoint);
        CHECK(inputs[i]->GetReturnStatus() == 5100);
        REQUIRE(inputs[i]->GetResult());
        REQUIRE(inputs[i]->GetResult()->restype() == kRt3dPoint);
        // Index 0 is compared with from and index 1 with to, so swapped points fail. The tolerance
        // leaves room for rounding.
        CHECK(inputs[i]->GetResult()->getPoint3d().distanceTo(i == 0 ? from : to) < 1e-9);
    }

    // Saved: the file is there before anything else happens.
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Draw.am"));
    // Shows that the file found afterwards comes from AddMacro and not from the recording.
    REQUIRE_FALSE(QFileInfo::exists(path));
    REQUIRE(macros->AddMacro(records, CKrString("Draw"), true));
    // Runs on a failed REQUIRE as well, and before the fixture's destructor, while ACTPATH still
    // points to the temporary folder.
    const auto forget = gsl::finally([&] { macros->DeleteMacro(CKrString("Draw")); });
    REQUIRE(QFileInfo::exists(path));
    CKrXmlDocument file;
    CKrXmlError error;
    REQUIRE(KrReadXmlFile(path, file, &error));
    REQUIRE(file.root);
    CHECK(file.root->tagName() == QStringLiteral("macro"));
    CHECK(file.root->attribute(QStringLiteral("name")) == QStringLiteral("Draw"));
    const std::vector<CKrXmlElement*> actions = file.root->childElements(QStringLiteral("action"));
    REQUIRE(actions.size() == 1);
    CHECK(actions[0]->attribute(QStringLiteral("type")) == QStringLiteral("command"));
    CHECK(actions[0]->attribute(QStringLiteral("name")) == QStringLiteral("LINE"));
    const std::vector<CKrXmlElement*> answers = actions[0]->childElements(QStringLiteral("action"));
    REQUIRE(answers.size() >= 2);
    for (int i = 0; i < 2; ++i) {
        CAPTURE(i);
        CHECK(answers[i]->attribute(QStringLiteral("type")) == QStringLiteral("input"));
        CHECK(answers[i]->attribute(QStringLiteral("mode")) == QStringLiteral("0"));
        CHECK(answers[i]->attribute(QStringLiteral("return_status")) == QStringLiteral("5100"));
    }

    // DRAW plays it: a second line on the recorded points, nothing asked of
    // the user, the variable at 2 while it plays.
    const QString historyBefore = document->GetCommandHistoryText();
    // Drops the three readings of 1 from the recording, which would spoil the count below.
    user->states.clear();
    // The macro saved as Draw is called in capitals, so this also relies on its name being found
    // regardless of case.
    type(QStringLiteral("DRAW"));
    CHECK_FALSE(recorder->IsPlaying());
    CHECK(shown(modelLines(database.get())) == shown({line, line}));
    CHECK_FALSE(user->states.isEmpty());
    // Every reading has to be 2. The check before it is needed, as an empty list would give 0 == 0
    // and pass.
    CHECK(user->states.count(2) == user->states.size());
    CHECK(document->GetCommandHistoryText().mid(historyBefore.size()).contains(
        QStringLiteral("** Play of \"Draw\" macro completed. **")));
    CHECK(host->getACTRECORDERSTATE() == 0);

    // One UNDO, its count left at the default, takes the whole playback.
    user->answers = {[&] { typeLine(document, QString()); }};
    // The queued Enter answers the count prompt. If this undid more than the playback, the
    // recorded line would go too and the list would be empty.
    type(QStringLiteral("UNDO"));
    CHECK(user->answers.empty());
    CHECK(shown(modelLines(database.get())) == shown({line}));
}

TEST_CASE_FIXTURE(ProgramDrawing, "fresh program: a macro of two commands is one step of the drawing's undo history" *
                                      KrProgramOnly("it records and plays in the running program's drawing"))
{
    const QPoint a(40, 80), b(200, 80), c(40, 120), d(200, 120);
    auto answers = [&](QPoint from, QPoint to) {
        // The points are captured by value, since the functions run after this lambda has returned
        // and its parameters are gone.
        return std::deque<std::function<void()>>{[this, from] { pick(view, from); }, [this, to] { pick(view, to); },
                                                 [this] { typeLine(document, QString()); }};
    };
    recorder->StartRecording(true, 0);
    user->answers = answers(a, b);
    type(QStringLiteral("LINE"));
    // The first LINE used up its three answers, so the queue is filled again for the second.
    user->answers = answers(c, d);
    type(QStringLiteral("LINE"));
    CKrActionRecordArray records;
    recorder->StopRecording(records);
    CHECK(user->answers.empty());
    REQUIRE(commandsOf(records).size() == 2);
    const QStringList drawn = {lineText(worldAt(a), worldAt(b)), lineText(worldAt(c), worldAt(d))};
    REQUIRE(shown(modelLines(database.get())) == shown(drawn));
    REQUIRE(macros->AddMacro(records, CKrString("TwoLines"), true));
    const auto forget = gsl::finally([&] { macros->DeleteMacro(CKrString("TwoLines")); });

    type(QStringLiteral("TWOLINES"));
    CHECK(shown(modelLines(database.get())) == shown(drawn + drawn));
    user->answers = {[&] { typeLine(document, QString()); }};
    // Four lines stand before this and two after. Were each played LINE a step of its own, one
    // UNDO would leave three.
    type(QStringLiteral("UNDO"));
    CHECK(user->answers.empty());
    CHECK(shown(modelLines(database.get())) == shown(drawn));
}

TEST_CASE_FIXTURE(ProgramDrawing, "fresh program: a system variable typed at the command line is recorded under its own name" *
                                      KrProgramOnly("it types into the running program's command window"))
{
    // The fixture has set it to 0, so the 3 checked later shows that the typed answer arrived.
    const OdInt16 before = host->getOSMODE();
    const auto restore = gsl::finally([&] { host->setOSMODE(before); });
    user->answers = {[&] { typeLine(document, QStringLiteral("3")); }};
    recorder->StartRecording(true, 0);
    type(QStringLiteral("OSMODE"));
    CKrActionRecordArray records;
    recorder->StopRecording(records);
    CHECK(user->answers.empty());
    CHECK(host->getOSMODE() == 3);
    const std::vector<CKrUserCommand*> commands = commandsOf(records);
    REQUIRE(commands.size() == 1);
    CHECK(QString(commands[0]->GetGlobalName()->getString()) == QStringLiteral("OSMODE"));
    CHECK(QString(commands[0]->GetLocalName()->getString()) == QStringLiteral("OSMODE"));
}

TEST_CASE_FIXTURE(ProgramDrawing, "fresh program: KRATF_TR writes a picture of the active drawing's view as kratf_tr.png" *
                                      KrProgramOnly("it takes the picture of the running program's drawing view"))
{
    // Only the document is supplied and the folders stay empty; the picture is expected in the
    // current directory set below.
    struct Context : IKrTestContext
    {
        CKrDocument* document = nullptr;
        CKrDocument* GetDocument() override { return document; }
        void ReportResult(bool, const CKrString&, const char*, int) override {}
        CKrString GetDataFolder() override { return CKrString(); }
        CKrString GetReferenceFolder() override { return CKrString(); }
        CKrString GetOutputFolder() override { return CKrString(); }
    } context;
    context.document = document;
    CKrTestUtils* utils = GetKrTestUtils();
    REQUIRE(utils);
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    utils->PushContext(&context);
    // The current directory has to leave the temporary folder before the fixture removes it, as
    // some platforms refuse to delete a directory in use. The guard also keeps a failed REQUIRE
    // from leaving a pointer to this local context behind.
    const auto restore = gsl::finally([&] {
        utils->PopContext(&context);
        QDir::setCurrent(before);
    });
    // Looked up first so that the same command object can be asked for its last result once the
    // typed name has run.
    const OdEdCommandPtr command = odedRegCmds()->lookupCmd(OdString("KRATF_TR"));
    REQUIRE(command);
    auto* picture = dynamic_cast<CKrCommand*>(command.get());
    REQUIRE(picture);
    type(QStringLiteral("KRATF_TR"));
    CHECK(picture->GetLastResult() == 5100);
    const QString path = QDir(folder.path()).filePath(QStringLiteral("kratf_tr.png"));
    QFile file(path);
    REQUIRE(file.open(QIODevice::ReadOnly));
    // The eight bytes every PNG begins with. Loading the image afterwards shows that the rest
    // decodes too.
    CHECK(file.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
    file.close();
    QImage image;
    REQUIRE(image.load(path, "PNG"));
    CHECK(image.width() > 0);
    CHECK(image.height() > 0);
}

TEST_CASE_FIXTURE(ProgramDrawing, "fresh program: a point marked with ACTUSERINPUT stops the playing macro at its "
                                  "prompt until the user answers; Enter there takes the recorded point, Esc ends the "
                                  "playing and nothing of the macro's rest runs" *
                                      KrProgramOnly("it records and plays in the running program's drawing and "
                                                    "command window"))
{
    // The point e lies off both recorded lines, so the result tells which answer was taken: ae
    // means the user's point, ab the recorded one.
    const QPoint a(40, 80), b(200, 80), c(40, 120), d(200, 120), e(120, 160);
    const QString ab = lineText(worldAt(a), worldAt(b)), cd = lineText(worldAt(c), worldAt(d)),
                  ae = lineText(worldAt(a), worldAt(e));
    // The second point of the first LINE is asked of the user at playback:
    // ACTUSERINPUT is typed at its prompt, then the point is picked.
    recorder->StartRecording(true, 0);
    user->answers = {[&] { pick(view, a); },
                     [&] {
                         // Both inputs belong to the same prompt: the apostrophe runs the command
                         // transparently inside LINE, whose second point is still open for the
                         // pick.
                         typeLine(document, QStringLiteral("'ACTUSERINPUT"));
                         pick(view, b);
                     },
                     [&] { typeLine(document, QString()); }};
    type(QStringLiteral("LINE"));
    user->answers = {[&] { pick(view, c); }, [&] { pick(view, d); }, [&] { typeLine(document, QString()); }};
    type(QStringLiteral("LINE"));
    CKrActionRecordArray records;
    recorder->StopRecording(records);
    REQUIRE(user->answers.empty());
    REQUIRE(commandsOf(records).size() == 2); // the request itself is no record
    REQUIRE(shown(modelLines(database.get())) == shown({ab, cd}));
    REQUIRE(macros->AddMacro(records, CKrString("Asked"), true));
    const auto forget = gsl::finally([&] { macros->DeleteMacro(CKrString("Asked")); });
    QFile file(QDir(folder.path()).filePath(QStringLiteral("Asked.am")));
    REQUIRE(file.open(QIODevice::ReadOnly));
    // Exactly one, because of the points of both lines only b was marked.
    CHECK(file.readAll().count("user_input=\"1\"") == 1);

    // What the user does at each wait of the playing macro, in turn (the
    // prompts before it are answered by the macro without a wait).
    const QString note = QStringLiteral("The action macro asks for your input; Enter takes the recorded answer <");
    // Counts over the whole history, earlier plays included; notesBefore is subtracted to get
    // those of the current play.
    const auto notes = [&] { return document->GetCommandHistoryText().count(note); };
    int waits = 0;
    int notesBefore = 0;
    std::deque<std::function<void()>> acts;
    std::function<void()> atTheWait = [&] {
        if (acts.empty())
            return;
        // A wait of its own for each act: its note shown, the prompt waiting.
        if (!document->GetUserIO()->IsWaiting() || notes() - notesBefore <= waits) {
            // Each act needs a note of its own. With waits at 0 the first note makes the test 1 <=
            // 0, which is false, and the act runs; then waits is 1 and the polling goes on until a
            // second note makes it 2 <= 1.
            QTimer::singleShot(10, atTheWait);
            return;
        }
        ++waits;
        CHECK(host->getACTRECORDERSTATE() == 2);
        const std::function<void()> act = std::move(acts.front());
        acts.pop_front();
        act();
        // The next act waits for the next wait: this one ends first.
        if (!acts.empty())
            QTimer::singleShot(0, atTheWait);
    };
    const QStringList before = modelLines(database.get());
    // acts is what the user does, one entry per expected wait; added is what the play adds to
    // model space; completed tells whether the closing message is expected. The refused text costs
    // an extra wait, so that case has two acts. Esc adds no lines at all, not even cd.
    const struct
    {
        const char* what;
        std::deque<std::function<void()>> acts;
        QStringList added;
        bool completed;
    } cases[] = {
        {"a point picked there", {[&] { pick(view, e); }}, {ae, cd}, true},
        {"Enter there", {[&] { typeLine(document, QString()); }}, {ab, cd}, true},
        {"an answer that is no point, then a point picked: the prompt asks again and waits",
         {[&] { typeLine(document, QStringLiteral("nopoint")); }, [&] { pick(view, e); }},
         {ae, cd},
         true},
        {"Esc there", {[&] { services->SendCommandArgs(nullptr, OdResBuf::newRb(kRtCancel)); }}, {}, false},
    };
    // The cases share one drawing, so lines pile up from case to case and each is measured against
    // its own starting point.
    for (const auto& played : cases) {
        CAPTURE(played.what);
        const QString historyBefore = document->GetCommandHistoryText();
        const QStringList linesBefore = modelLines(database.get());
        waits = 0;
        notesBefore = notes();
        // With no answers queued, the User object only notes states, and what reaches the prompts
        // comes from acts or the macro.
        user->answers.clear();
        // A copy, because the polling empties acts while the size of played.acts is needed for the
        // checks.
        acts = played.acts;
        // Set going before the macro is typed, because the checks right after the typing expect
        // the play to be over.
        QTimer::singleShot(0, atTheWait);
        type(QStringLiteral("ASKED"));
        CHECK(acts.empty());
        // If a case failed with acts left, this stops the polling before the next case starts.
        acts.clear();
        drain();
        CHECK(waits == int(played.acts.size()));
        CHECK_FALSE(recorder->IsPlaying());
        CHECK(host->getACTRECORDERSTATE() == 0);
        CHECK(shown(modelLines(database.get())) == shown(linesBefore + played.added));
        const QString history = document->GetCommandHistoryText().mid(historyBefore.size());
        CHECK(history.count(note) == int(played.acts.size()));
        CHECK(history.contains(QStringLiteral("** Play of \"Asked\" macro completed. **")) == played.completed);
    }
    // The three completed plays add two lines each and the Esc play none: 3 * 2 + 0 = 6.
    CHECK(modelLines(database.get()).size() == before.size() + 6);
}
