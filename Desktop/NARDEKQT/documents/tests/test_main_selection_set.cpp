// The pickfirst set: its saved copy (Restore fills only an empty set, and
// the copy goes either way), the notices of an ended selection and the grip
// that goes with a member.
#include "KrDocumentMembers.h"
#include "KrDocumentStub.h"
#include "KrInputPointManagerStub.h"
#include "OdEditor.h"
#include "OdError.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include <doctest/doctest.h>

TEST_CASE("pickfirst set: a saved copy comes back into an empty set only, once")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    const OdDbDatabasePtr db = services.createDatabase();
    const OdDbObjectId a = db->getModelSpaceId(), b = db->getPaperSpaceId();
    using Ids = std::vector<OdDbObjectId>;
    CKrMainSelectionSet set(nullptr);
    set.SetIdArray({a});
    set.Save();
    set.SetIdArray({b});
    set.Save(); // the second copy replaces the first
    set.Clear();
    set.Restore();
    CHECK(set.GetIdArray() == Ids{b});
    CHECK_FALSE(set.HasSaved());
    set.Restore(); // nothing saved: nothing changes
    CHECK(set.GetIdArray() == Ids{b});

    // Filled again after the save: the current members stay, the copy goes.
    set.Save();
    set.SetIdArray({a});
    set.Restore();
    CHECK(set.GetIdArray() == Ids{a});
    CHECK_FALSE(set.HasSaved());
}

namespace {
// A document whose input point manager logs what the set tells it.
struct PickfirstPoints : CKrInputPointManagerStub
{
    QStringList* log = nullptr;
    void UpdateOnMainSelectionChanged() override { *log << QStringLiteral("manager"); }
};

struct PickfirstDocument : CKrDocumentStub
{
    mutable PickfirstPoints points;
    CKrInputPointManager* GetInputPointManager() const override { return &points; }
};

struct PickfirstListener : OdEditorReactor
{
    QStringList* log = nullptr;
    void pickfirstModified() override { *log << QStringLiteral("editor"); }
};

// An editor of the kit's event base that is not the kit's editor class.
struct ForeignEditor : OdRxEventImpl
{
    void fire_commandWillStart(const OdString&) override {}
    void fire_commandEnded(const OdString&) override {}
    void fire_commandCancelled(const OdString&) override {}
    void fire_commandFailed(const OdString&) override {}
    void fire_modelessOperationWillStart(const OdString&) override {}
    void fire_modelessOperationEnded(const OdString&) override {}
    void fire_beginQuit() override {}
    void fire_quitWillStart() override {}
    void fire_quitAborted() override {}
    bool beginQuit() override { return true; }
    void fire_lispWillStart(OdEdCommandContext*, const OdString&) override {}
    void fire_lispEnded(OdEdCommandContext*) override {}
    void fire_lispCancelled(OdEdCommandContext*) override {}
};
} // namespace

TEST_CASE("pickfirst set: an ended selection tells the editor's reactors when highlighted, the manager always")
{
    QStringList log;
    PickfirstDocument document;
    document.points.log = &log;
    OdStaticRxObject<PickfirstListener> listener;
    listener.log = &log;
    const OdEditorPtr editor = OdRxObjectImpl<OdEditorImpl>::createObject();
    const OdEditorPtr previous = odedSetEditor(editor);
    editor->addReactor(&listener);
    CKrMainSelectionSet set(&document);

    struct Case
    {
        bool notify, highlight;
        QStringList told;
    };
    const Case cases[] = {
        {false, true, {"editor", "manager"}}, // the editor first
        {false, false, {"manager"}},
        {true, false, {"manager"}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.notify);
        CAPTURE(c.highlight);
        log.clear();
        set.OnSelectionStarted(true, 0, {}, nullptr, 0);
        set.OnSelectionEnded(c.notify, c.highlight);
        CHECK(log == c.told);
        CHECK(set.GetSelectionRecords().back().ended);
    }

    // No editor registered: no one to tell, the manager still follows.
    odedSetEditor(OdEditorPtr());
    log.clear();
    set.OnSelectionEnded(false, true);
    CHECK(log == QStringList{"manager"});

    // Another editor class is refused before the selection ends.
    odedSetEditor(OdRxObjectImpl<ForeignEditor>::createObject());
    set.OnSelectionStarted(true, 0, {}, nullptr, 0);
    log.clear();
    try {
        set.OnSelectionEnded(false, true);
        FAIL("no error");
    } catch (const OdError& error) {
        CHECK(error.code() == eNotThatKindOfClass);
    }
    CHECK(log.isEmpty());
    CHECK_FALSE(set.GetSelectionRecords().back().ended);
    set.OnSelectionEnded(false, false); // not highlighted: the class is not asked
    CHECK(set.GetSelectionRecords().back().ended);

    editor->removeReactor(&listener);
    odedSetEditor(previous);
}

TEST_CASE("pickfirst set: a member leaving takes the manager's grip along only when the grip is on it")
{
    OdStaticRxObject<OdDbHostAppServices> services;
    const OdDbDatabasePtr db = services.createDatabase();
    const OdDbObjectId a = db->getModelSpaceId(), b = db->getPaperSpaceId();
    QStringList log;
    PickfirstDocument document;
    document.points.log = &log;
    CKrMainSelectionSet set(&document);
    set.SetIdArray({a, b});
    document.points.SetGripPoint(a, OdGePoint3d(1, 2, 0));

    OdDbObjectId entity;
    OdGePoint3d point;
    CHECK(set.Remove(b)); // another member: the grip stays
    REQUIRE(document.points.GetGripPoint(entity, point));
    CHECK(entity == a);
    CHECK_FALSE(set.Remove(b)); // no member any more: nothing
    CHECK(document.points.GetGripPoint(entity, point));
    CHECK(set.Remove(a));
    CHECK_FALSE(document.points.GetGripPoint(entity, point));
}
