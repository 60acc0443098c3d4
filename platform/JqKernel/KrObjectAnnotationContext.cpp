#include "KrObjectAnnotationContext.h"
#include "OdDbDatabase.h"
#include "OdResBuf.h"

bool CKrObjectAnnotationContext::ValidateAndFixANNOTATIVEDWG(OdDbDatabase* database)
{
    if (!database)
        return false;
    const OdString name("ANNOTATIVEDWG");
    if (!database->hasHeaderVar(name))
        return false; // reads as 0
    const OdResBufPtr value = database->headerVar(name);
    const OdResBuf::Value& stored = value->value();
    const bool number = !std::holds_alternative<OdString>(stored) && !std::holds_alternative<std::monostate>(stored) &&
                        !std::holds_alternative<OdGePoint3d>(stored) && !std::holds_alternative<OdGePoint2d>(stored) &&
                        !std::holds_alternative<QByteArray>(stored) && !std::holds_alternative<OdAdsName>(stored);
    if (number) {
        const double v = value->getDouble();
        if (v == 0.0 || v == 1.0)
            return false;
    }
    database->initHeaderVar(name, OdResBuf::newRb(70, OdInt16(0)).get());
    return true;
}
