#pragma once
// Selection-mode keywords that the action recorder recognises in recorded
// text input.
#include "OdString.h"
#include <QStringList>

// "_BOX", "_WINDOW", … "_REMOVE", in their order.
const QStringList& KrSelectionKeywords();
// Whether the text, upper-cased, is one of them.
bool KrIsSelectionKeyword(const OdString& text);
