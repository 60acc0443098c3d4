#pragma once
// Draws entities of a drawing over a view's picture, as the view draws
// them but through a further transform (a preview of moved geometry).
#include "OdDbObject.h"
#include "OdGe.h"
#include <QSize>
#include <vector>

class OdDbDatabase;
class OdGiDrawable;
class OdGsView;
class QPainter;

// The entities (ids of the drawing's database) through the view's
// transform after `model` (world to world), on a device area of `size`
// pixels, drawn as dragged (their draws' isDragging() holds, and their
// viewport draws see the view's pixel density). Nothing for no ids, an
// empty area or a view without drawing.
void odgsDrawEntities(QPainter& painter, const OdGsView& view, const QSize& size,
                      const std::vector<OdDbObjectId>& ids, const OdGeMatrix3d& model);

// The same (dragged too) for drawables outside the drawing (copies without
// ids), whose layers, linetypes and blocks are those of `database`.
void odgsDrawDrawables(QPainter& painter, const OdGsView& view, const QSize& size, OdDbDatabase* database,
                       const std::vector<const OdGiDrawable*>& drawables, const OdGeMatrix3d& model);
