#pragma once
// Xrecords live beside groups (one header for both kinds kept as groups).
#include "OdDbGroup.h"
