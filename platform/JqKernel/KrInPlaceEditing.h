#pragma once
// What the undo and redo of in-place reference and block editing reach
// besides the drawing: the block state of each edit (offered by the edit's
// settings on the drawing's "REFEDIT" and "BEDIT" stacks), the working
// selection set and window background of the document, and the block
// editor's toolbars. The documents and the ribbon register the view;
// unregistered, the view changes nothing.
#include "OdDbObject.h"
#include "OdGe.h"
#include <vector>

class CKrDocument;

// The block state of one in-place edit. The settings of an edit
// (CKrRefEditSettings, KrRefEditHistory.h) offer it by deriving from this
// class as well.
class CKrRefEditBlockState
{
public:
    virtual ~CKrRefEditBlockState() = default;
    // The block being edited, in the drawing or in an external drawing.
    virtual OdDbObjectId GetBlockId() const = 0;
    virtual void SetBlockId(const OdDbObjectId& id) = 0;
    // The block of the external reference that holds it (when IsXref), and
    // the block reference through which the edit was entered.
    virtual OdDbObjectId GetXrefBlockId() const = 0;
    virtual OdDbObjectId GetBlockReferenceId() const = 0;
    virtual bool IsXref() const = 0;
    // The reference is of a dynamic block (its own anonymous block shows it).
    virtual bool IsDynBlock() const = 0;
    virtual OdGeVector3d GetBaseTranslation() const = 0;
    virtual void SetBaseTranslation(const OdGeVector3d& translation) = 0;
    // The objects of the working set: an opened object added (the flag as
    // the edit library takes it), an id removed.
    virtual void AppendObject(OdDbObject* object, bool flag) = 0;
    virtual void RemoveObject(const OdDbObjectId& id) = 0;
};

// The block state of an element of an edit stack (a CKrRefEditSettings), or
// null for a null element or settings that offer none.
CKrRefEditBlockState* KrRefEditBlockStateOf(void* element);

// The document side and the user interface of in-place editing.
class CKrInPlaceEditView
{
public:
    virtual ~CKrInPlaceEditView() = default;
    // Replaces the document's working selection set by the ids / empties it.
    virtual void SetWorkingSelection(CKrDocument* document, const std::vector<OdDbObjectId>& ids) = 0;
    virtual void ClearWorkingSelection(CKrDocument* document) = 0;
    // The background colour (0x00BBGGRR) of the document's display device.
    virtual void SetBackground(CKrDocument* document, OdUInt32 colour) = 0;
    // True while classic toolbars stand for the ribbon: the automated-test
    // mode is off and RIBBONSTATE is 0.
    virtual bool IsClassicToolbarMode() const = 0;
    // Shows or hides the block editor's toolbars of the current UI group.
    virtual void ShowBlockEditorToolBars(bool show) = 0;
};

// The registered view (not owned), or null.
void KrSetInPlaceEditView(CKrInPlaceEditView* view);
CKrInPlaceEditView* KrGetInPlaceEditView();

// The block editor's toolbars as the ribbon's block-editor reactor keeps
// them (registered while the reactor exists).
class CKrBlockEditorBars
{
public:
    virtual ~CKrBlockEditorBars() = default;
    virtual bool IsClassicToolbarMode() const = 0;
    virtual void ShowBlockEditorToolBars(bool show) = 0;
};
// The registered bars (not owned), or null.
void KrSetBlockEditorBars(CKrBlockEditorBars* bars);
CKrBlockEditorBars* KrGetBlockEditorBars();

// The registered bars' answers, else the view's; without either: false,
// and nothing shown.
bool IsClassicToolbarMode();
void ShowBlockEditorToolBars(bool show);
