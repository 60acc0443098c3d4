#include "KrMainWindowSupport.h"
#include "OdError.h"
#include "OdSysVarDict.h"

qint32 KrMainWindowReadVariable(const char* name)
{
    const OdSysVarInfoPtr info = odSysVarDictionary()->getInfo(OdString(name));
    if (!info)
        return 0;
    try {
        const OdResBufPtr value = info->getValue(nullptr);
        return value ? value->getInt32() : 0;
    } catch (const OdError&) {
        return 0;
    }
}
