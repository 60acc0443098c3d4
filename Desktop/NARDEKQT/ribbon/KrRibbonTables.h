#pragma once
// Constant tables of the ribbon: the toolbars of the block editor, the keys
// of contextual tabs; the commands that the program does not support are
// the kernel's.
#include "KrNotSupportedCommands.h"
#include <QString>
#include <QStringList>

// Identifiers of the toolbars shown while the block editor is open.
const QStringList& KrBlockEditorToolbars();

// A contextual tab is found by "Ac" + DXF class name + "Selected", upper-cased.
extern const QString kKrContextualTabPrefix; // "Ac"
extern const QString kKrContextualTabSuffix; // "Selected"
QString KrContextualTabKey(const QString& dxfClassName);
