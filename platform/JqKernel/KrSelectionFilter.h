#pragma once
// Which entities a selection may take: null or empty takes every entity.
#include "OdDbObject.h"
#include <functional>

using CKrSelectionFilter = std::function<bool(const OdDbObjectId&)>;
