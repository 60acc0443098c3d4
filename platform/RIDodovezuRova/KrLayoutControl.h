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
    // Makes the named layout current: the model layout turns TILEMODE on,
    // the layout of the paper-space block turns it off (with the header's
    // events and undo record). False, changing nothing, for a name that
    // names no layout, or a sheet other than the one of the paper-space
    // block (this build does not swap sheets). The host's layout manager
    // tells its reactors that the layout was switched to. userIO and regenerate are
    // for prompts and redrawing, which this build does not do here.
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
    // Shows the drawing's extents (EXTMIN, EXTMAX) in the viewport, its view
    // height grown by the margin factor (1.02: 2 %); false, the viewport
    // unchanged, when nothing is drawn (the
    // minimum above the maximum).
    static bool ZoomViewportToExtents(OdDbViewport* viewport, const OdDbDatabase* database, double margin);
};
