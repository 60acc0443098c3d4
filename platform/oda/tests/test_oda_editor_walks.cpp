// How the editor's events walk its reactors: which reactors each event
// reaches, and when entries removed during a walk leave the list.
#include "OdaKit.h"
#include <doctest/doctest.h>

namespace {
// A plain event reactor that is no editor reactor. It overrides the two variable events as well,
// so that a wrong delivery would show up in its log.
struct SaveOnly : OdRxEventReactor
{
    QStringList events;
    void beginSave(OdDbDatabase*, const OdString& name) override { events << "begin " + name; }
    void saveComplete(OdDbDatabase*, const OdString& name) override { events << "complete " + name; }
    void abortSave(OdDbDatabase*) override { events << "abort"; }
    void sysVarWillChange(OdDbDatabase*, const OdString& name) override { events << "will " + name; }
    void sysVarChanged(OdDbDatabase*, const OdString& name) override { events << "changed " + name; }
};

struct Walker : OdEditorReactor
{
    OdRxEventImpl* editor = nullptr;
    QStringList events;
    // Runs inside the event, after it was logged, and lets a test remove reactors, fire nested
    // events or throw in the middle of a walk.
    std::function<void()> onWillChange;
    void sysVarWillChange(OdDbDatabase*, const OdString& name) override
    {
        events << "will " + name;
        if (onWillChange)
            onWillChange();
    }
    void sysVarChanged(OdDbDatabase*, const OdString& name) override { events << "changed " + name; }
    void saveComplete(OdDbDatabase*, const OdString&) override { events << "complete"; }
};
} // namespace

TEST_CASE("variable events reach editor reactors only, save events every reactor")
{
    auto editor = OdRxObjectImpl<OdEditorImpl>::createObject();
    OdStaticRxObject<SaveOnly> plain;
    OdStaticRxObject<Walker> editorReactor;
    editor->addReactor(&plain);
    editor->addReactor(&editorReactor);
    editor->fire_sysVarWillChange(nullptr, OdString("CIRCLERAD"));
    editor->fire_sysVarChanged(nullptr, OdString("CIRCLERAD"));
    editor->fire_beginSave(nullptr, OdString("a.dxf"));
    editor->fire_saveComplete(nullptr, OdString("a.dxf"));
    editor->fire_abortSave(nullptr);
    CHECK(plain.events == QStringList({"begin a.dxf", "complete a.dxf", "abort"}));
    // This reactor overrides just one of the three save events, hence the single "complete" at the
    // end.
    CHECK(editorReactor.events == QStringList({"will CIRCLERAD", "changed CIRCLERAD", "complete"}));
}

TEST_CASE("a reactor that leaves during a walk is called once and its entry goes when the outer walk ends")
{
    auto editor = OdRxObjectImpl<OdEditorImpl>::createObject();
    OdStaticRxObject<Walker> leaving, staying;
    editor->addReactor(&leaving);
    editor->addReactor(&staying);
    std::vector<std::size_t> slotsSeen;
    leaving.onWillChange = [&] {
        editor->removeReactor(&leaving);
        // Still 2 here: during a walk the removal marks the entry but leaves its slot, so the
        // positions of the running walk stay valid.
        slotsSeen.push_back(editor->reactorSlotCount());
        // A nested walk ends while the outer one still runs: no compaction.
        editor->fire_sysVarChanged(nullptr, OdString("NESTED"));
        slotsSeen.push_back(editor->reactorSlotCount());
    };
    editor->fire_sysVarWillChange(nullptr, OdString("OUTER"));
    // By now the outer walk has dropped the slot, so the leaving reactor and its hook are not
    // called again.
    editor->fire_sysVarWillChange(nullptr, OdString("AGAIN"));
    CHECK(slotsSeen == std::vector<std::size_t>{2, 2});
    CHECK(editor->reactorSlotCount() == 1);
    CHECK(leaving.events == QStringList({"will OUTER"}));
    // The nested event runs while the first reactor is being called, before the outer walk gets to
    // this one, so "changed NESTED" comes ahead of "will OUTER". The leaving reactor was already
    // marked and missed the nested event.
    CHECK(staying.events == QStringList({"changed NESTED", "will OUTER", "will AGAIN"}));
}

TEST_CASE("a reactor that throws ends the walk and leaves the list usable")
{
    auto editor = OdRxObjectImpl<OdEditorImpl>::createObject();
    OdStaticRxObject<Walker> throwing, later;
    throwing.onWillChange = [&] {
        // Removal and exception come together: the slot can be freed only if the walk also tidies
        // up when it is left by a throw.
        editor->removeReactor(&throwing);
        throw OdError(eInvalidInput, OdString("refused"));
    };
    editor->addReactor(&throwing);
    editor->addReactor(&later);
    CHECK_THROWS_AS(editor->fire_sysVarWillChange(nullptr, OdString("X")), OdError);
    CHECK(later.events.isEmpty());
    // One slot left of two shows that the marked entry was dropped although the walk ended in an
    // exception.
    CHECK(editor->reactorSlotCount() == 1);
    // No walk counts as running: a removal takes the entry out at once.
    editor->removeReactor(&later);
    CHECK(editor->reactorSlotCount() == 0);
}
