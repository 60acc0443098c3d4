#include "KrActiveDocument.h"
#include "KrUtils.h"

bool CKrUtils::IsEnabledDebugMode2_Contextual_Tabs()
{
    constexpr qint32 kContextualTabs = 0x10000;
    return (KrReadVariableNumber("DEBUGMODE2") & kContextualTabs) != 0;
}
