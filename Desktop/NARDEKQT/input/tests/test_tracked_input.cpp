// Tracked input for the C interface: what each kind of answer gives as the
// C interface's list.
#include "KrHitTestInfo.h"
#include "KrAPIRecords.h"
#include "KrInputTestWorld.h"
#include "KrKeywordArray.h"
#include "KrTestSupport.h"
#include "KrUserIOImpl.h"
#include "KrAPIUserInput.h"
#include "KrHvtWrapper.h"
#include "KrUserImageTracker.h"
#include <doctest/doctest.h>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <utility>
#include <algorithm>

namespace {
// The list as "(type value)…": points as x,y,z, reals and integers as
// numbers, texts as they are.
QString trackedListText(const hvt_resbufW* list)
{
    // Follows rbnext until it is null, so a null list gives an empty text, and a single buffer on
    // the stack can be printed the same way as a list.
    QString out;
    for (const hvt_resbufW* b = list; b; b = b->rbnext) {
        QString value;
        switch (b->restype) {
        // QString::number keeps six significant digits and drops trailing zeros, so 2.5 prints as
        // 2.5 and 4.0 as 4. A row that needs more digits could not be compared exactly through
        // this text.
        case 5001: value = QString::number(b->resval.rreal); break;
        case 5003: value = QString::number(b->resval.rint); break;
        case 5005: value = KrAPIRecordText(b); break;
        case 5009:
            value = QStringLiteral("%1,%2,%3")
                        .arg(b->resval.rpoint[0])
                        .arg(b->resval.rpoint[1])
                        .arg(b->resval.rpoint[2]);
            break;
        // A type without a case keeps an empty value but is still printed. A zeroed buffer
        // therefore comes out as "(0 )", which is how the graphic read's Esc row shows that
        // nothing was written.
        default: break;
        }
        out += QStringLiteral("(%1 %2)").arg(b->restype).arg(value);
    }
    return out;
}

OdResBufPtr trackedTyped(const char* text) { return OdResBuf::newRb(kRtString, OdString(text)); }
} // namespace

TEST_CASE("tracked input for the C interface: the list's first element says what was answered" * kKrRunnerOnly)
{
    struct Row
    {
        const char* name;
        // Consumed in this order. One call may take more than one: after the typed number 2.5 the
        // read goes on to the pick, and the list then holds the number and no point.
        std::vector<OdResBufPtr> answers;
        const char* list;
    };
    // The rows differ in small ways that matter. "4,5  " comes back as the text 4,5 without its
    // blanks. The typed n is followed by the keyword _No it matched, while a ready keyword answer
    // _Yes gives the same list as empty text.
    const Row rows[] = {
        {"a pick", {OdResBuf::newRb(kRt3dPoint, OdGePoint3d(1, 2, 0))}, "(5003 4)(5009 1,2,0)(5009 1,2,0)(5005 )(5003 3)"},
        {"Esc", {OdResBuf::newRb(kRtCancel)}, "(5003 1)"},
        {"an error", {OdResBuf::newRb(kRtError)}, "(5003 0)"},
        {"a typed point", {trackedTyped("4,5  ")}, "(5003 4)(5009 4,5,0)(5009 4,5,0)(5005 4,5)(5003 3)"},
        {"a typed number, then a pick", {trackedTyped("2.5"), OdResBuf::newRb(kRt3dPoint, OdGePoint3d(1, 2, 0))},
         "(5003 2)(5001 2.5)(5005 2.5)(5003 2)"},
        {"empty text", {trackedTyped("")}, "(5003 8)(5005 )(5003 2)"},
        {"other text", {trackedTyped("hello")}, "(5003 8)(5005 hello)(5003 2)"},
        {"a keyword typed", {trackedTyped("n")}, "(5003 512)(5005 n)(5005 _No)(5003 1)(5003 2)"},
        {"a keyword answer", {OdResBuf::newRb(kRtKeyword, OdString("_Yes"))}, "(5003 8)(5005 )(5003 2)"},
    };
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        // A new world and service for each row, so that no scripted answer, ERRNO or keyword is
        // carried from one row to the next.
        InputTestWorld world;
        CKrUserIOImpl io(world.document.get());
        for (const OdResBufPtr& answer : row.answers)
            world.services.script.answers << answer;
        // Any value other than 0 will do: the check for 0 after the call then shows that the call
        // itself cleared ERRNO, also for Esc and for the error answer.
        world.document->Database()->setERRNO(7);
        CKrKeywordArray keywords;
        // The first text of each pair is the one reported in the list, the second is the one shown
        // to the user: typing n gives _No, not No.
        keywords.push_back(CKrString(QStringLiteral("_Yes")), CKrString(QStringLiteral("Yes")));
        keywords.push_back(CKrString(QStringLiteral("_No")), CKrString(QStringLiteral("No")));
        // Has to come before the read, which uses these keywords up: GetCurrentKeywords() is null
        // once the answer is back.
        io.InitGet(0, keywords);
        hvt_resbufW* list = io.GetTrackedInput(CKrString(QStringLiteral("Point or option: ")), 0);
        CHECK(trackedListText(list).toStdString() == std::string(row.list));
        // The list belongs to the caller, so it is released here, after its text has been
        // compared.
        KrAPIReleaseW(list);
        CHECK(world.document->Database()->getERRNO() == 0);
        // Shows that the call read as far as the row expects. In the row with a number and a pick,
        // a call that stopped at the number would leave the pick behind.
        CHECK(world.services.script.answers.isEmpty());
        CHECK_FALSE(io.IsPending());
        CHECK(io.GetCurrentKeywords() == nullptr);
    }
}

TEST_CASE("C interface input with the user coordinate system's origin at 10,0: world and user points" *
          kKrRunnerOnly)
{
    {
        InputTestWorld world;
        CKrUserIOImpl io(world.document.get());
        // Only the origin is moved and the axes stay as they are, so user and world points differ
        // by 10 in x alone.
        world.document->Database()->setHeaderVar(OdString("UCSORG"),
                                                 OdResBuf::newRb(10, OdGePoint3d(10, 0, 0)).get());
        world.services.script.answers << OdResBuf::newRb(kRt3dPoint, OdGePoint3d(11, 2, 0));
        hvt_resbufW* list = io.GetTrackedInput(CKrString(QStringLiteral("Point: ")), 0);
        // The first point is the world's and the second the user's: the pick at 11,2,0 gives 11 -
        // 10 = 1 in x, so 1,2,0. With the origin at 0,0 the two are equal, and a swap would go
        // unnoticed.
        CHECK(trackedListText(list).toStdString() == "(5003 4)(5009 11,2,0)(5009 1,2,0)(5005 )(5003 3)");
        KrAPIReleaseW(list);
        // Typed coordinates are the user's: the graphic read gives them back.
        world.services.script.answers << trackedTyped("1,2");
        int type = 0;
        hvt_resbufW buffer{};
        CHECK(io.GrRead(0, &type, &buffer, 0) == 5100);
        // The point stays 1,2,0. An answer given in world coordinates would read 11,2,0 here.
        CHECK(trackedListText(&buffer).toStdString() == "(5009 1,2,0)");
    }
}

TEST_CASE("graphic read for the C interface: keys, typed text and points by the event that ended the read" *
          kKrRunnerOnly)
{
    struct Row
    {
        const char* name;
        OdResBufPtr answer;
        int event;       // 0 none, 1 first button, 2 second button, 3 a key (the answer's text)
        int result;      // the read's result
        int type;        // the type code written
        const char* buf; // the result buffer, as the list above shows it
    };
    // The same coordinates 1,2 come three times so that only the event differs: type 3 after the
    // first button, 25 after the second and 5 with no button. The letter a gives its character
    // code 97 when it was seen as a key, while a typed word gives its text.
    const Row rows[] = {
        {"a key", trackedTyped("a"), 3, 5100, 2, "(5003 97)"},
        {"a key with no text", trackedTyped(""), 3, 5100, 2, "(5003 0)"},
        {"typed text", trackedTyped("word"), 0, 5100, 2, "(5005 word)"},
        {"coordinates, first button", trackedTyped("1,2"), 1, 5100, 3, "(5009 1,2,0)"},
        {"coordinates, second button", trackedTyped("1,2"), 2, 5100, 25, "(5009 1,2,0)"},
        {"coordinates, no button", trackedTyped("1,2"), 0, 5100, 5, "(5009 1,2,0)"},
        {"a pick", OdResBuf::newRb(kRt3dPoint, OdGePoint3d(3, 4, 0)), 1, 5100, 3, "(5009 3,4,0)"},
        {"Esc", OdResBuf::newRb(kRtCancel), 0, -5002, -1, "(0 )"},
    };
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        InputTestWorld world;
        CKrUserIOImpl io(world.document.get());
        world.services.script.answers << row.answer;
        // Runs before the scripted answer is handed over, while the read is waiting. That is the
        // only time the tracker can be reached here: Current() is null again once GrRead has
        // returned.
        world.services.script.beforeNext = [&row] {
            CKrHvtGrReadTracker* tracker = CKrHvtGrReadTracker::Current();
            REQUIRE(tracker);
            CKrHitTestInfo info;
            info.leftPress = row.event == 1;
            info.rightPress = row.event == 2;
            // A key goes to the tracker by its own call. The other rows send a hit with at most
            // one button set, and event 0 sends one with none.
            if (row.event == 3)
                tracker->KeySeen(CKrString(QString(row.answer->getString())));
            else
                tracker->DoAction(info);
        };
        // Starts at a value no successful row expects, so the Esc row, which also expects -1,
        // shows that a cancelled read leaves the type alone.
        int type = -1;
        hvt_resbufW buffer{};
        CHECK(io.GrRead(0, &type, &buffer, 0) == row.result);
        CHECK(type == row.type);
        CHECK(trackedListText(&buffer).toStdString() == std::string(row.buf));
        // The buffer is on the stack and only its text was allocated, so the text alone is freed.
        // Releasing the buffer as a list would be wrong here. The other types hold their value in
        // the buffer itself.
        if (buffer.restype == 5005)
            KrAPIFree(buffer.resval.rstring);
        CHECK_FALSE(io.IsPending());
        CHECK(CKrHvtGrReadTracker::Current() == nullptr);
    }

    // No buffer: ERRNO 81 and an error, no request left behind.
    InputTestWorld world;
    CKrUserIOImpl io(world.document.get());
    int type = 0;
    CHECK(io.GrRead(0, &type, nullptr, 0) == -5001);
    CHECK(world.document->Database()->getERRNO() == 81);
    CHECK_FALSE(io.IsPending());
}

namespace {
// The kernel's faces as the C interface meets them: a document whose
// user-input service is the case's, a points manager and a document
// manager that keep what is added to them.
class CapiPoints : public InputTestPoints
{
public:
    // Keeps the flag beside the tracker, so that a case can check that an image asked to come
    // last. The pointers are not owned.
    void AddTracker(CKrTracker* tracker, bool last) override { trackers.push_back({tracker, last}); }
    void RemoveTracker(CKrTracker* tracker) override
    {
        // Drops each entry for this tracker whatever its flag. A tracker that is not in the list
        // changes nothing.
        trackers.erase(std::remove_if(trackers.begin(), trackers.end(),
                                      [tracker](const auto& held) { return held.first == tracker; }),
                       trackers.end());
    }
    bool HasTracker(const CKrTracker* tracker) const override
    {
        return std::any_of(trackers.begin(), trackers.end(), [tracker](const auto& held) { return held.first == tracker; });
    }
    std::vector<std::pair<CKrTracker*, bool>> trackers;
};

// Holds the service and the wrapper as plain pointers that CapiWorld sets and owns. The three
// widgets give the key cases a place over the view, one inside it and one outside it.
class CapiDocument : public InputTestDocument
{
public:
    // A parent widget deletes the children it still has. This is sound because inside is declared
    // after view and so is destroyed first, taking itself off the view's list. Swapping the two
    // members would make the view delete a member.
    CapiDocument() { inside.setParent(&view); }
    CKrUserIO* GetUserIO() const override { return io; }
    QWidget* FindViewWidget() const override { return const_cast<QWidget*>(&view); }
    QWidget view;
    QWidget inside; // a widget inside the view (keys reach it when it has the focus)
    QWidget outside;
    CKrInputPointManager* GetInputPointManager() const override { return &capiPoints; }
    CHvtWrapper* GetHvtWrapper() const override { return api; }
    CKrUserIO* io = nullptr;
    CHvtWrapper* api = nullptr;
    // Mutable because the const getter above hands out a pointer through which callers add and
    // remove trackers.
    mutable CapiPoints capiPoints;
};

class CapiManager : public CKrDocumentManagerStub
{
public:
    // Duplicates are kept, so a reactor that joined twice would show in the list's size.
    void AddReactor(CKrDocumentManagerReactor* reactor) override { reactors.push_back(reactor); }
    void RemoveReactor(CKrDocumentManagerReactor* reactor) override
    {
        reactors.erase(std::remove(reactors.begin(), reactors.end(), reactor), reactors.end());
    }
    bool HasReactor(CKrDocumentManagerReactor* reactor) const override
    {
        return std::find(reactors.begin(), reactors.end(), reactor) != reactors.end();
    }
    std::vector<CKrDocumentManagerReactor*> reactors;
};

class CapiServices : public InputTestServices
{
public:
    CKrDocumentManager& GetDocumentManager() override { return capiManager; }
    // What is queued for a document answers the next read, as the
    // document's queue would hand it over.
    OdResBufPtr SendStringToExecute(CKrDocument*, const CKrExpressionParserData*, const OdResBufPtr& chain) override
    {
        // Each chain goes to two places: the script, where the waiting read finds it as its next
        // answer, and the queued list, which the cases count to tell whether a tracker or a key
        // filter sent anything.
        script.answers << chain;
        queued << chain;
        return {};
    }
    CapiManager capiManager;
    QList<OdResBufPtr> queued;
};

// Puts a document, its input service and a C interface wrapper together and makes them the current
// ones for a case. Members are built in the order they are declared, which matters: the service is
// made from the document's address, so the document has to come first.
struct CapiWorld
{
    InputTestWorld input;
    CapiServices services;
    std::shared_ptr<CapiDocument> document = std::make_shared<CapiDocument>();
    std::unique_ptr<CKrUserIOImpl> io = std::make_unique<CKrUserIOImpl>(document.get());
    CHvtWrapper api;
    CapiWorld()
    {
        services.host = &input.host;
        services.capiManager.document = document;
        document->io = io.get();
        document->api = &api;
        // Done once the manager knows the document and the document knows its service and wrapper,
        // so whoever asks the current services finds them complete.
        SetKrSystemServices(&services);
        api.SetDocument(document.get());
    }
    ~CapiWorld()
    {
        // The order matters. The wrapper lets the document go first, then the service goes while
        // this world's managers still exist, since its images leave them at that moment. Last, the
        // input world's services become current again, because the ones held here are about to be
        // destroyed.
        api.SetDocument(nullptr);
        io.reset();
        SetKrSystemServices(&input.services);
    }
    // A copy would hold a document whose plain pointers lead to the first world's service and
    // wrapper.
    CapiWorld(const CapiWorld&) = delete;
    CapiWorld& operator=(const CapiWorld&) = delete;
};

// Gives the image calls a routine to hold. The cases below look at who keeps the image, not at
// what it paints.
int capiNoPaint(CKrUserImageTracker*, KrUserImage*, std::array<std::int32_t, 2>, std::array<std::int32_t, 2>,
                const double*, const double*, const double*, const double*, int, int, void*)
{
    return 0;
}
} // namespace

TEST_CASE("the C interface's input functions ask the active document's user-input service" * kKrRunnerOnly)
{
    // Each subcase runs the case again from the top, so each one gets its own world.
    CapiWorld world;
    SUBCASE("graphic read and tracked input")
    {
        // Two answers for two calls: the graphic read takes the coordinates and the tracked input
        // takes the pick.
        world.services.script.answers << trackedTyped("1,2") << OdResBuf::newRb(kRt3dPoint, OdGePoint3d(3, 4, 0));
        int type = 0;
        hvt_resbufW buffer{};
        CHECK(KrAPIGrRead(0, &type, &buffer, 0) == 5100);
        CHECK(type == 5);
        CHECK(trackedListText(&buffer).toStdString() == "(5009 1,2,0)");
        hvt_resbufW* list = KrAPIGetTrackedInput(u"Point: ", 0);
        CHECK(trackedListText(list).toStdString() == "(5003 4)(5009 3,4,0)(5009 3,4,0)(5005 )(5003 3)");
        KrAPIReleaseW(list);
        CHECK_FALSE(world.io->IsPending());
    }
    SUBCASE("an image is shown after the other trackers until it is taken away, and goes with the service")
    {
        const double first[2] = {0, 0}, second[2] = {20, 10};
        CKrUserImageTracker* image = KrAPISetUserImage(first, second, &capiNoPaint, nullptr);
        REQUIRE(image);
        CHECK(image->IsEnabled());
        CHECK(image->GetDocument() == world.document.get());
        REQUIRE(world.document->capiPoints.trackers.size() == 1);
        // The true is the flag for coming last, which puts the image after the other trackers.
        CHECK(world.document->capiPoints.trackers.front() == std::pair<CKrTracker*, bool>(image, true));
        CHECK(world.services.capiManager.HasReactor(image));
        CHECK(KrAPIRemoveUserImage(image));
        CHECK(world.document->capiPoints.trackers.empty());
        CHECK(world.services.capiManager.reactors.empty());
        CHECK_FALSE(KrAPIRemoveUserImage(image)); // gone already
        CHECK_FALSE(KrAPIRemoveUserImage(nullptr));

        CKrUserImageTracker* kept = KrAPISetUserImage(first, second, &capiNoPaint, nullptr);
        REQUIRE(kept);
        // The document about to go lets the image go from its side.
        kept->DocumentToBeDestroyed(world.document.get());
        // Letting go only switches the image off. It still has to leave the document manager, and
        // the check after the service is gone covers that.
        CHECK_FALSE(kept->IsEnabled());
        world.io.reset();
        CHECK(world.services.capiManager.reactors.empty());
    }
    SUBCASE("an image leaves the document manager it joined, also while other services are current")
    {
        const double first[2] = {0, 0}, second[2] = {20, 10};
        CKrUserImageTracker* image = KrAPISetUserImage(first, second, &capiNoPaint, nullptr);
        REQUIRE(image);
        // Declared inside the subcase, so this world's services must be current again before it
        // ends.
        CapiServices other;
        other.host = &world.input.host;
        SetKrSystemServices(&other);
        // The image joined the first manager but goes while another is current. If it asked the
        // current services whom to leave, the first manager would keep a pointer to an image that
        // no longer exists.
        world.io.reset();
        SetKrSystemServices(&world.services);
        CHECK(world.services.capiManager.reactors.empty());
        CHECK(other.capiManager.reactors.empty());
    }
    SUBCASE("without an active document nothing is asked")
    {
        // Only the manager forgets the document. The world still owns it, so what is tested is the
        // lack of an active document and not a destroyed one.
        world.services.capiManager.document.reset();
        int type = 0;
        hvt_resbufW buffer{};
        CHECK(KrAPIGrRead(0, &type, &buffer, 0) == -5001);
        CHECK(KrAPIGetTrackedInput(u"Point: ", 0) == nullptr);
        const double corner[2] = {0, 0};
        CHECK(KrAPISetUserImage(corner, corner, &capiNoPaint, nullptr) == nullptr);
    }
}

TEST_CASE("keys typed over the view reach the C interface's reads, not the command line" * kKrRunnerOnly)
{
    CapiWorld world;
    // Sends a key to the widget; true when a read took it (and queued its
    // text for the document).
    const auto press = [&world](QWidget& widget, Qt::Key key, const QString& text) {
        // sendEvent delivers before it returns, so comparing the queue's size before and after
        // tells whether this one key was taken.
        const int before = world.services.queued.size();
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&widget, &event);
        return world.services.queued.size() > before;
    };
    struct Row
    {
        const char* name;
        // A pointer to a member, so that the table can name a widget without a document. It is
        // resolved against the world's document when the key is sent.
        QWidget CapiDocument::*widget;
        Qt::Key key;
        const char* text;
        bool taken;
    };
    const Row rows[] = {
        {"a key over the view", &CapiDocument::view, Qt::Key_A, "a", true},
        {"a key over a widget inside the view", &CapiDocument::inside, Qt::Key_B, "b", true},
        {"a key elsewhere", &CapiDocument::outside, Qt::Key_C, "c", false},
        {"Escape stays the command line's", &CapiDocument::view, Qt::Key_Escape, "\x1b", false},
    };
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        world.services.queued.clear();
        bool taken = false;
        bool sent = false;
        world.services.script.beforeNext = [&] {
            // The hook may run more than once in a read. exchange gives back the old value, so the
            // first run goes on and later ones return, and each row sends a single key.
            if (std::exchange(sent, true))
                return;
            // A key that is taken is queued and becomes the read's answer by itself. One that is
            // not taken leaves the script empty, which is why the pick is added below.
            taken = press(world.document.get()->*row.widget, row.key, QString::fromLatin1(row.text));
            if (!taken) // the read ends with a pick instead
                world.services.script.answers << OdResBuf::newRb(kRt3dPoint, OdGePoint3d(1, 1, 0));
        };
        int type = 0;
        hvt_resbufW buffer{};
        CHECK(world.io->GrRead(0, &type, &buffer, 0) == 5100);
        CHECK(taken == row.taken);
        CHECK(type == (row.taken ? 2 : 5)); // a queued point saw no button
        if (row.taken) {
            // The expected number is the character code of the row's text: a gives (5003 97) and b
            // gives (5003 98).
            CHECK(trackedListText(&buffer).toStdString() == QStringLiteral("(5003 %1)").arg(int(row.text[0])).toStdString());
            REQUIRE(world.services.queued.size() == 1);
            CHECK(QString(world.services.queued.first()->getString()) == QString::fromLatin1(row.text));
        } else {
            CHECK(world.services.queued.isEmpty());
        }
    }
    // Tracked input: the key's text with the key mark.
    world.services.queued.clear();
    bool sent = false;
    world.services.script.beforeNext = [&] {
        if (!std::exchange(sent, true))
            CHECK(press(world.document->view, Qt::Key_Q, QStringLiteral("q")));
    };
    hvt_resbufW* list = world.io->GetTrackedInput(CKrString(QStringLiteral("Point: ")), 0);
    // Has the same shape as the answer to typed text, but begins with 32 where typed text begins
    // with 8. That number is how the caller tells a key from a line of text.
    CHECK(trackedListText(list).toStdString() == "(5003 32)(5005 q)(5003 2)");
    KrAPIReleaseW(list);
    world.services.script.beforeNext = nullptr;
    // No read waits: the view's keys go their usual way.
    CHECK_FALSE(press(world.document->view, Qt::Key_Z, QStringLiteral("z")));
}

TEST_CASE("graphic read: a movement while tracking, the second and the middle button answer with the point" *
          kKrRunnerOnly)
{
    CapiWorld world;
    // The point the tracker should answer with. It differs from the scripted 1,1,0, so the buffer
    // shows which of the two ended the read.
    world.document->capiPoints.SetPrimaryPoint(OdGePoint3d(7, 8, 0), false);
    struct Row
    {
        const char* name;
        int tracking;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*event)(CKrHitTestInfo&);
        bool answers;  // the tracker queued the point
        bool consumed; // no other tracker (the shortcut menu, the pan) sees the event
        int type;      // the type code written
    };
    // Answering and consuming are separate: a movement while tracking answers the read but is
    // still passed on, while the second and middle buttons are kept. The second button's release
    // counts even without a press, and the wheel does nothing even when tracking.
    const Row rows[] = {
        {"a movement, tracking", 1, [](CKrHitTestInfo& i) { i.moveEvent = true; }, true, false, 5},
        {"a movement, not tracking", 0, [](CKrHitTestInfo& i) { i.moveEvent = true; }, false, false, 5},
        {"the second button", 0, [](CKrHitTestInfo& i) { i.rightPress = true; }, true, true, 25},
        {"the middle button", 1, [](CKrHitTestInfo& i) { i.middlePress = true; }, true, true, 5},
        {"the second button's release alone", 0, [](CKrHitTestInfo& i) { i.rightRelease = true; }, true, true, 25},
        {"the wheel", 1, [](CKrHitTestInfo& i) { i.wheelEvent = true; }, false, false, 5},
    };
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        world.services.queued.clear();
        bool sent = false;
        bool consumed = false;
        world.services.script.beforeNext = [&] {
            if (std::exchange(sent, true))
                return;
            CKrHvtGrReadTracker* tracker = CKrHvtGrReadTracker::Current();
            REQUIRE(tracker);
            CKrHitTestInfo info;
            info.document = world.document.get();
            row.event(info);
            // The result says whether the event is kept from the other trackers. Whether the point
            // was queued is checked apart, by the size of the queue.
            consumed = tracker->DoAction(info);
            if (row.answers) {
                // Once answered the tracker takes nothing more.
                CKrHitTestInfo again;
                again.document = world.document.get();
                again.rightPress = true;
                CHECK_FALSE(tracker->DoAction(again));
            } else { // the read ends with a scripted point instead
                // Without this the read would have no answer, as the tracker queued none. Type 5
                // is then expected, because no button was seen.
                world.services.script.answers << OdResBuf::newRb(kRt3dPoint, OdGePoint3d(1, 1, 0));
            }
        };
        int type = 0;
        hvt_resbufW buffer{};
        CHECK(world.io->GrRead(0, &type, &buffer, row.tracking) == 5100);
        CHECK(consumed == row.consumed);
        CHECK(type == row.type);
        CHECK(trackedListText(&buffer).toStdString() == (row.answers ? "(5009 7,8,0)" : "(5009 1,1,0)"));
        CHECK(world.services.queued.size() == (row.answers ? 1 : 0));
    }
    // The last hook still refers to variables of the loop that are gone by now, so it is taken out
    // before anything can run it.
    world.services.script.beforeNext = nullptr;
}
