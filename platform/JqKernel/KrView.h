#pragma once
// A document's view as the program changes it from outside a command: a
// face over the graphics view that keeps the document's previous views,
// the same list that the ZOOM command's Previous walks back (at most ten
// views per document, the oldest dropped first).
#include "OdGe.h"

class CKrDocument;
class OdGsView;

class CKrView
{
public:
    CKrView(CKrDocument* document, OdGsView* view) : m_document(document), m_view(view) {}

    OdGsView* GetView() const { return m_view; }
    // Before a change: the view shown now joins the previous views.
    void BeginChange();
    // After it: the view is drawn again (regen: from the drawing's objects).
    void EndChange(bool regen);
    // Shows the box (world coordinates) with the margin factor about it
    // (1.02: two percent); false for an empty box (nothing changes).
    bool ZoomToBox(const OdGePoint3d& minPoint, const OdGePoint3d& maxPoint, double margin);
    // Shows the view's field scaled by 1/factor about its centre (factor 2
    // shows twice as large).
    void ZoomByFactor(double factor);
    // The newest previous view comes back (and leaves the list); false
    // when none is kept.
    bool RestorePreviousView();
    // What turns world points into the coordinates of a zoom box.
    OdGeMatrix3d ZoomBoxMatrix() const;

private:
    CKrDocument* m_document;
    OdGsView* m_view;
};

// The list itself, for the view commands.
// The view now shown joins the document's previous views.
void KrRememberView(CKrDocument* document, const OdGsView* view);
// The newest one leaves the list (a change that did not happen).
void KrDropRememberedView(CKrDocument* document);
// The newest one is shown again and leaves the list; false when none.
bool KrRestoreRememberedView(CKrDocument* document, OdGsView* view);
// The document goes: its views with it.
void KrForgetRememberedViews(CKrDocument* document);
