#pragma once
// The selection filter of the C interface over an entity's data list (as
// KrGetEntityData gives it): 0 with `passes`, or the ERRNO of the first
// error in the filter (56 an open group at the end, 58 a bad operator, 61
// too many operands of XOR or NOT, 62 groups nested too deep, 63 a group
// code out of range). The filter list is left as given. A non-empty
// `blockName` stands for the data's group 2 (a reference of a dynamic block
// is filtered by the dynamic block's name, not its anonymous block's).
#include "KrAPI.h"
#include <QString>

int KrHvtEvaluateFilter(const hvt_resbufW* data, const hvt_resbufW* filter, bool& passes,
                        const QString& blockName = QString());
