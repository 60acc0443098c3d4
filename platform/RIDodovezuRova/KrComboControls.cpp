#include "KrComboControls.h"
