#pragma once
// Questions about a drawing and the application's state that the kernel
// answers for the system variables.
#include <functional>

class OdDbDatabase;

// Whether the model layout is the active one (TILEMODE on, or absent from
// the header); true for no database.
bool KrIsModelLayoutActive(const OdDbDatabase* database);

// Whether an undo group is open in the drawing (begun and not yet ended):
// the drawing's own answer, or that of the query set in its place.
bool KrIsUndoBlockStarted(const OdDbDatabase* database);
void KrSetUndoBlockQuery(std::function<bool(const OdDbDatabase*)> query);

// Whether a modal dialog of the application is open: the answer of the
// query that the widget side of the program sets (it asks Qt for the active
// modal widget while it runs as the GUI application); false without one.
bool KrIsModalDialogOpen();
void KrSetModalDialogQuery(std::function<bool()> query);

// Whether the drawing works in model space: the model layout, or a sheet
// working inside one of its viewports (CVPORT above 1); true for no
// database.
bool KrIsModelSpaceActive(const OdDbDatabase* database);

// The viewport the drawing works in: on a sheet the viewport entity of the
// current layout whose number is CVPORT (the sheet's own, number 1, while
// paper space is active); in the model layout the "*Active" viewport
// record. Null without one.
class OdDbObjectId;
OdDbObjectId KrGetActiveViewportId(const OdDbDatabase* database);
// The block the drawing works in: the block editor's space while one is
// open, model space in the model layout or inside a sheet's viewport, else
// the sheet's paper-space block.
OdDbObjectId KrGetActiveBlockId(const OdDbDatabase* database);

// The block in which the drawing's block editor works (what the drawing
// window shows and the drawing commands add to), null while none is open:
// the answer of the query that the module of the block editor sets; null
// without one.
OdDbObjectId KrGetBlockEditorSpace(const OdDbDatabase* database);
void KrSetBlockEditorSpaceQuery(std::function<OdDbObjectId(const OdDbDatabase*)> query);
