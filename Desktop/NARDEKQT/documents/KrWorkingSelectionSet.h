#pragma once
// The working selection set of a document, beside its pickfirst set: made
// for each attached drawing and deleted with its detach. It is the render
// base's selection set; only a single object is appended its own way.
#include "KrInPlaceEditing.h"
#include "KrViSelectionSet.h"

class CKrWorkingSelectionSet : public CKrSelectionSetImplPrivate
{
public:
    explicit CKrWorkingSelectionSet(CKrDocument* document);
    CKrDocument* GetWorkingDocument() const { return m_document; }
    // Appends one object as a selection of its own: when the set holds no
    // selection record yet, one is started (not interactive) around it and
    // ended. Always true, also for an object already in the set.
    bool Append(const OdDbObjectId& id) override;
    using CKrSelectionSetImplPrivate::Append;

private:
    CKrDocument* m_document;
};

// What the undo and redo of in-place editing change of a document: its
// working selection set and the background of its display device. The
// document manager registers it (KrSetInPlaceEditView) while one exists.
// The block editor's toolbars are the ribbon's (KrSetBlockEditorBars): the
// documents show none.
class CKrDocumentsInPlaceEditView : public CKrInPlaceEditView
{
public:
    void SetWorkingSelection(CKrDocument* document, const std::vector<OdDbObjectId>& ids) override;
    void ClearWorkingSelection(CKrDocument* document) override;
    void SetBackground(CKrDocument* document, OdUInt32 colour) override;
    bool IsClassicToolbarMode() const override { return false; }
    void ShowBlockEditorToolBars(bool) override {}

    // Registers the documents' view while `on` is given by one more manager
    // than it is taken by.
    static void Register(bool on);
};
