#include "KrHvtWrapper.h"
