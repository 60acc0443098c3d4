#pragma once
// Writing entities of a drawing out into a new drawing.
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"

// A new database of the source's host services holding the given entities
// of the source (and the tables and blocks they may use), its INSBASE at
// the base point. Proxy entities among them throw OdError(OdResult(209));
// an entity of another database eInvalidInput; a source without host
// services eNullPtr.
OdDbDatabasePtr odDbWblock(OdDbDatabase* source, const OdArray<OdDbObjectId>& ids, const OdGePoint3d& basePoint);

// Copies entities of a drawing into a block of a drawing (another one or
// their own), each moved by `offset`. A copy is the entity's own kind with
// what it holds (its drawing-file groups); what it names that the target
// drawing lacks is copied first: its layer (and the layer's line type), its
// line type, its text style, a dimension's or leader's style (with the
// style's text style, arrow blocks and line types), a multileader's style,
// an image's definition, the applications of its extended data and, for a
// block reference, the block with its own entities (an anonymous block
// under a fresh anonymous name); names the target has keep the target's
// records. Handles in extended data (such as
// dimension style overrides naming arrow blocks, text styles and line
// types) become the target's records the same way; within one drawing they
// stay as they are. A block reference's attributes and an old-style
// polyline's vertices (and sequence end) go with it; a dimension gets a
// fresh anonymous block of its own, moved with it; an image gets a
// definition reactor of its own, listed by its definition (shared within
// one drawing). A viewport goes only into a paper-space layout's block,
// with a number of its own; its frozen layers become the target's, its clip
// boundary that of the boundary's copy when the boundary is among the
// entities, else it loses its clip. A leader's annotation among the
// entities is copied first and stays its annotation.
// Other references by handle (reactors, the extension dictionary,
// associated boundaries) are not carried over. Kinds copied: lines,
// circles, arcs, points, ellipses, lightweight and old-style polylines (2D,
// 3D, meshes), splines, texts, attribute definitions, multiline texts,
// block references, hatches, faces, dimensions, leaders, multileaders,
// rays, construction lines, solids and traces, images, OLE frames,
// viewports (onto a sheet, not the sheet's own), and 3D solids, bodies,
// regions and surfaces (those of another modeler only when not moved);
// others, erased or unopened ids and entities that cannot take the move
// are left out. Answers how many were left out; `copies` receives the new
// ids in order (one per copy). A proxy entity among them, or in a block
// their references use, throws OdError(OdResult(209)) before anything is
// copied.
int odDbCopyEntities(const OdArray<OdDbObjectId>& ids, OdDbBlockTableRecord* target, const OdGeVector3d& offset,
                     OdArray<OdDbObjectId>* copies = nullptr);

// Whether a proxy entity is among the entities or in a block their
// references use (nested blocks too).
bool odDbHoldsProxyEntities(const OdArray<OdDbObjectId>& ids);
