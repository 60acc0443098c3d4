#include "KrMainWindowSupport.h"
#include "OdError.h"
#include "OdSysVarDict.h"
#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <algorithm>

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

bool KrMainWindowPointOnScreen(const QPoint& point)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&point](const QScreen* screen) { return screen->availableGeometry().contains(point); });
}
