/*
 * Hands event reactors between this editor and another, and delivers the program's own events to
 * the reactors that can hear them. The fire_ methods walk a reactor list and cast each entry,
 * because plain kit reactors may sit beside CKrEditorReactor ones and have no such virtuals to
 * call. The veto pair works on the same list: AllowVeto has to run before the notifications and
 * IsVeto after them.
 */
#include "KrEditor.h"
#include "KrKitExtensions.h"

KR_RX_DEFINE_MEMBERS(CKrEditor, OdEditorImpl, OdString("VIReveroVaro"))

CKrEditorPtr CKrEditor::createObject()
{
    return OdRxObjectImpl<CKrEditor>::createObject();
}

void CKrEditor::CopyFrom(OdRxEventImpl* other)
{
    // Copying from itself is refused because the loop would add to the very list it is walking;
    // null leaves nothing to take.
    if (!other || other == this)
        return;
    for (OdRxEventReactor* reactor : other->reactors())
        addReactor(reactor);
}

void CKrEditor::CopyTo(OdRxEventImpl* other) const
{
    if (!other || other == this)
        return;
    for (OdRxEventReactor* reactor : reactors())
        other->addReactor(reactor);
}

void CKrEditor::Clear()
{
    for (OdRxEventReactor* reactor : reactors())
        removeReactor(reactor);
}

void CKrEditor::fire_mainFrameCreated(QWidget* window)
{
    forEachReactor([window](OdRxEventReactor* r) {
        if (auto* reactor = dynamic_cast<CKrEditorReactor*>(r))
            reactor->mainFrameCreated(window);
    });
}

void CKrEditor::fire_mainFrameDestroyed(QWidget* window)
{
    forEachReactor([window](OdRxEventReactor* r) {
        if (auto* reactor = dynamic_cast<CKrEditorReactor*>(r))
            reactor->mainFrameDestroyed(window);
    });
}

void CKrEditor::fire_beginSaveEx(OdDbDatabase* database, const OdString& fileName, OdInt32 fileType,
                                 OdInt32 version)
{
    forEachReactor([&](OdRxEventReactor* r) {
        if (auto* reactor = dynamic_cast<CKrEditorReactor*>(r))
            reactor->beginSaveEx(database, fileName, fileType, version);
    });
}

void CKrEditor::fire_cancelDwgOpen(const OdString& fileName)
{
    forEachReactor([&](OdRxEventReactor* r) {
        if (auto* reactor = dynamic_cast<CKrEditorReactor*>(r))
            reactor->cancelDwgOpen(fileName);
    });
}

void CKrEditor::fire_closeAborted(OdDbDatabase* database)
{
    forEachReactor([&](OdRxEventReactor* r) {
        if (auto* reactor = dynamic_cast<CKrEditorReactor*>(r))
            reactor->closeAborted(database);
    });
}

void CKrEditor::fire_windowStateChanged(int kind, int state)
{
    forEachReactor([&](OdRxEventReactor* r) {
        if (auto* reactor = dynamic_cast<CKrEditorReactor*>(r))
            reactor->windowStateChanged(kind, state);
    });
}

void CKrEditor::fire_beginModalState()
{
    forEachReactor([](OdRxEventReactor* r) {
        if (auto* reactor = dynamic_cast<CKrEditorReactor*>(r))
            reactor->beginModalState();
    });
}

void CKrEditor::fire_endModalState()
{
    forEachReactor([](OdRxEventReactor* r) {
        if (auto* reactor = dynamic_cast<CKrEditorReactor*>(r))
            reactor->endModalState();
    });
}

void CKrEditor::fire_appActivated()
{
    forEachReactor([](OdRxEventReactor* r) {
        if (auto* reactor = dynamic_cast<CKrEditorReactor*>(r))
            reactor->appActivated();
    });
}

void CKrEditor::fire_appDeactivated()
{
    forEachReactor([](OdRxEventReactor* r) {
        if (auto* reactor = dynamic_cast<CKrEditorReactor*>(r))
            reactor->appDeactivated();
    });
}

void CKrEditor::fire_mainFrameMovedOrResized(QWidget* window, bool moved)
{
    // The window and the flag are captured by value, so the lambda holds no reference to this
    // call's parameters whichever thread runs it.
    CKrDbCoreExtension::StaticExecuteInMainThread([this, window, moved] {
        forEachReactor([window, moved](OdRxEventReactor* r) {
            if (auto* reactor = dynamic_cast<CKrEditorReactor*>(r))
                reactor->mainFrameMovedOrResized(window, moved);
        });
    });
}

void CKrEditor::fire_selectionSetCreated(OdEditorImpl& editor, CKrSelectionSet* set)
{
    // Walks the list of the editor passed in, which need not be a CKrEditor; any OdEditorImpl will
    // do.
    editor.forEachReactor([&](OdRxEventReactor* r) {
        if (auto* reactor = dynamic_cast<CKrEditorReactor*>(r))
            reactor->selectionSetCreated(set);
    });
}

void CKrEditor::AllowVeto()
{
    forEachReactor([](OdRxEventReactor* r) {
        // Overwrites the whole state, so a veto left from an earlier round is dropped: the value
        // becomes 2, and a veto() call then makes it 3.
        if (auto* reactor = dynamic_cast<CKrEditorReactor*>(r))
            reactor->setVetoState(CKrEditorReactor::kVetoAllowed);
    });
}

bool CKrEditor::IsVeto()
{
    bool vetoed = false;
    forEachReactor([&vetoed](OdRxEventReactor* r) {
        if (auto* reactor = dynamic_cast<CKrEditorReactor*>(r)) {
            // A state of 3 has the kVetoed bit (3 & 1 = 1); a state of 2 means that a veto was
            // possible but not made. The reset below stands outside this test, so reactors after
            // the first veto are cleared too.
            vetoed = vetoed || (reactor->vetoState() & CKrEditorReactor::kVetoed);
            reactor->setVetoState(0);
        }
    });
    return vetoed;
}
