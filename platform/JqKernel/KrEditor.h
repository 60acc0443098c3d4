#pragma once
// The maker's editor object. While the application runs it stands in the
// system registry in place of the kit's editor: it takes the kit editor's
// reactors over and gives them back, and it adds the main-frame events.
#include "OdEditor.h"
#include "OdaCommon.h"

class CKrSelectionSet;
class QWidget;

// An editor reactor that also hears the main-frame events.
class CKrEditorReactor : public OdEditorReactor
{
public:
    // The veto state of notifications whose receivers may veto: the kit
    // sets kVetoAllowed while a veto counts, veto() then records kVetoed,
    // and the kit collects and clears the state afterwards.
    enum VetoState : OdUInt8
    {
        kVetoed = 1,
        kVetoAllowed = 2,
    };

    virtual void mainFrameCreated(QWidget* /*window*/) {}
    // The open of a drawing file ended without a drawing because the user
    // cancelled it (after its endDwgOpen).
    virtual void cancelDwgOpen(const OdString& /*fileName*/) {}
    virtual void mainFrameDestroyed(QWidget* /*window*/) {}
    // A reactor vetoed the close of the drawing: it stays open.
    virtual void closeAborted(OdDbDatabase* /*database*/) {}
    // A document made a selection set (its pickfirst or working set).
    virtual void selectionSetCreated(CKrSelectionSet* /*set*/) {}
    // A window changed its state (Qt::WindowStates); kind 0 is a drawing
    // window.
    virtual void windowStateChanged(int /*kind*/, int /*state*/) {}
    // A modal window of another window opened / closed over the main
    // window.
    virtual void beginModalState() {}
    virtual void endModalState() {}
    // The application became the active one / lost that.
    virtual void appActivated() {}
    virtual void appDeactivated() {}
    // The main window moved (moved true) or was resized.
    virtual void mainFrameMovedOrResized(QWidget* /*window*/, bool /*moved*/) {}
    // A save of the drawing begins, before the kit's beginSave: the target
    // file, its file type (CKrFileData::FileType) and its version.
    virtual void beginSaveEx(OdDbDatabase* /*database*/, const OdString& /*fileName*/, OdInt32 /*fileType*/,
                             OdInt32 /*version*/)
    {
    }

    // Records a veto; outside a window in which a veto counts it does nothing.
    void veto()
    {
        if (m_vetoState & kVetoAllowed)
            m_vetoState |= kVetoed;
    }
    OdUInt8 vetoState() const { return m_vetoState; }
    void setVetoState(OdUInt8 state) { m_vetoState = state; }

private:
    OdUInt8 m_vetoState = 0;
};

class CKrEditor : public OdEditorImpl
{
    KR_RX_DECLARE_MEMBERS(CKrEditor)

    static OdSmartPtr<CKrEditor> createObject();

    // Adds the other editor's reactors that this one lacks, in their order.
    void CopyFrom(OdRxEventImpl* other);
    // Adds this editor's reactors to the other one (it keeps its own).
    void CopyTo(OdRxEventImpl* other) const;
    // Removes every reactor.
    void Clear();

    void fire_mainFrameCreated(QWidget* window);
    void fire_mainFrameDestroyed(QWidget* window);
    void fire_beginSaveEx(OdDbDatabase* database, const OdString& fileName, OdInt32 fileType, OdInt32 version);
    void fire_cancelDwgOpen(const OdString& fileName);
    void fire_closeAborted(OdDbDatabase* database);
    void fire_windowStateChanged(int kind, int state);
    void fire_beginModalState();
    void fire_endModalState();
    void fire_appActivated();
    void fire_appDeactivated();
    // Told on the GUI thread (the kit's main-thread hook runs it there and
    // returns when it has run).
    void fire_mainFrameMovedOrResized(QWidget* window, bool moved);
    // Tells the program's reactors of the editor (the program's, or the
    // kit's own editor that stands in its place) that a set was made.
    static void fire_selectionSetCreated(OdEditorImpl& editor, CKrSelectionSet* set);

    // Opens the window in which the program's editor reactors may veto
    // (a save or a close, before its begin events); IsVeto then answers
    // whether one did and closes the window again.
    void AllowVeto();
    bool IsVeto();
};

using CKrEditorPtr = OdSmartPtr<CKrEditor>;
