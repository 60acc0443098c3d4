#pragma once
// Switching the current layout of a drawing.
#include "OdDbObject.h"
#include "OdString.h"

class CKrUserIO;
class OdDbDatabase;
class OdDbViewport;

class CKrLayoutControl
{
public:
    // Makes the named layout (letter case ignored) current through the
    // host's layout manager (OdDbLayoutManager::setCurrentLayout): the
    // model layout turns TILEMODE on, a sheet turns it off and becomes the
    // paper-space block, with the header's events and undo records; the
    // manager's reactors hear of it. False, changing nothing, for a name
    // that names no layout. userIO and regenerate are for prompts and
    // redrawing, which the documents do as they hear of the switch.
    static bool DoActivate(CKrUserIO* userIO, OdDbDatabase* database, const OdString& layoutName, bool regenerate);
    // Gives a paper-space layout that holds no viewport its viewport over
    // the layout's limits and answers the viewport's id, for the caller to
    // zoom; null when the layout is missing, is model space or has a
    // viewport already. interactive and count are for prompts and for the
    // number of viewports, which this build does not ask.
    static OdDbObjectId FixEmptyLayout(const OdString& layoutName, OdDbDatabase* database, bool interactive,
                                       int* count);
    // Renames the layout named oldName (letter case ignored) to newName,
    // its layout dictionary entry with it. Refuses, telling the user why
    // (an alert) and changing nothing: a missing drawing or layout, the
    // model layout, an empty name (blanks only count as empty), a name
    // longer than 255 characters, and a name that another layout has
    // (letter case ignored). A new name equal to the old one renames
    // nothing and succeeds.
    static bool Rename(OdDbDatabase* database, const OdString& oldName, const OdString& newName);
    // Shows the drawing's extents (EXTMIN, EXTMAX; the box of model
    // space's entities when the header keeps none) in the viewport, its
    // view height grown by the margin factor (1.02: 2 %); false, the
    // viewport unchanged, when nothing is drawn (the minimum above the
    // maximum).
    static bool ZoomViewportToExtents(OdDbViewport* viewport, const OdDbDatabase* database, double margin);
};
