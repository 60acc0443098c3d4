/*
 * Holds the one shared instance, constructed on the first Get call.
 */
#include "KrEventHelperInfo.h"

CKrEventHelperInfo& CKrEventHelperInfo::Get()
{
    static CKrEventHelperInfo info;
    return info;
}
