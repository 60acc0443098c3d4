#pragma once
// The drop-down lists that some command definitions stand for (the current
// layer, colour, line type, the current styles, the named coordinate
// systems, the visibility states, the macros, the annotation scales): a
// toolbar or ribbon row that meets such a definition asks it for its
// control here.
#include "KrUIItems.h"

class QWidget;

// The combo box of the definition's id (compared whole, ignoring case),
// owned by the caller: the preview twin for the ribbon's panel preview when
// `preview` is set. Null when the id names no control (the caller then
// shows an action).
//
// Every control takes no keyboard focus (the scale list takes it on
// click); all but the named coordinate-system list show at least 15
// characters with the icon, show nothing for mixed values, and (but for the
// two visibility lists) disable themselves while a command runs. Unless
// DEBUGMODE has bit 30, the dynamic properties "Description", "Title" and
// "Image" carry the definition's description, name and toolbar icon for the
// ribbon's tool tips.
QWidget* KrUICreateControl(CKrUIItemDefinition* definition, QWidget* parent, bool preview);
