#include "KrActiveDocument.h"
#include "KrUtils.h"

bool CKrUtils::IsEnabledDebugMode2_Contextual_Tabs()
{
    constexpr qint32 kContextualTabs = 0x10000;
    // The user's switch (on unless turned off), or the developer's bit.
    return KrReadVariableNumber("RIBBONCONTEXTUALMODE", 1) != 0 ||
           (KrReadVariableNumber("DEBUGMODE2") & kContextualTabs) != 0;
}
