#pragma once
// Dimension arrowheads by name: the built-in arrows are blocks named
// "_NAME" (the closed filled arrow has no block: a null id), any other
// block of the drawing is a user arrow.
#include "OdDbObject.h"

class OdDbDatabase;

namespace OdDmUtil {
// The arrow's name: its block's name without the leading "_" of a built-in
// arrow; empty for a null id (the closed filled arrow) or an id that
// opens no block.
OdString arrowName(const OdDbObjectId& blockId);
// Whether the name (with or without the leading "_", any case) is a
// built-in arrow; the empty name is the closed filled one.
bool isBuiltInArrow(const OdString& name);
// The block of the arrow in the drawing: null for the closed filled arrow;
// a built-in arrow's block "_NAME", made (empty) when the drawing has none
// yet; a user arrow's block of that name, or null when there is none.
OdDbObjectId getArrowId(const OdString& name, OdDbDatabase* database);
// The built-in arrows' names, in the order lists show them (the closed
// filled arrow first, as the empty name).
const OdArray<OdString>& builtInArrowNames();
} // namespace OdDmUtil
