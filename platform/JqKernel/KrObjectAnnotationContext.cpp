#include "KrObjectAnnotationContext.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdResBuf.h"
#include <atomic>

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

bool CKrObjectAnnotationContext::IsAnnotative(const OdDbObject* object)
{
    if (!object)
        return false;
    OdResBufPtr item = object->xData(OdString("AcadAnnotative"));
    // The application's name, then "AnnotativeData", "{", the version and
    // the flag.
    int index = 0;
    bool named = false;
    for (item = item.isNull() ? item : item->next(); !item.isNull(); item = item->next(), ++index) {
        if (index == 0) {
            named = item->restype() == 1000 && item->getString() == OdString("AnnotativeData");
            if (!named)
                return false;
        } else if (index == 3) {
            return item->restype() == 1070 && item->getInt16() == 1;
        }
    }
    return false;
}

OdArray<OdDbObjectId> CKrObjectAnnotationContext::GetScales(const OdDbObject* object, int /*filter*/)
{
    OdArray<OdDbObjectId> scales;
    if (!object)
        return scales;
    try {
        OdDbObjectId id = object->extensionDictionary();
        for (const char* name : {"AcDbContextDataManager", "ACDB_ANNOTATIONSCALES"}) {
            OdDbObjectPtr opened = id.openObject(OdDb::kForRead);
            const auto* dictionary = dynamic_cast<const OdDbDictionary*>(opened.get());
            id = dictionary ? dictionary->getAt(OdString(name)) : OdDbObjectId();
        }
        OdDbObjectPtr opened = id.openObject(OdDb::kForRead);
        if (const auto* dictionary = dynamic_cast<const OdDbDictionary*>(opened.get()))
            for (const OdDbDictionary::Entry& entry : dictionary->entries())
                scales.append(entry.id);
    } catch (...) {
    }
    return scales;
}

namespace {
std::atomic<bool> g_xrefScalesIncluded{false};
} // namespace

std::vector<CKrString> CKrObjectAnnotationContext::GetScales(int /*filter*/) const
{
    std::vector<CKrString> names;
    const OdDbDatabase* database = m_database;
    const bool xrefs = IsXrefScalesIncluded();
    for (const OdDbObjectId& id : odDbScaleIds(database)) {
        const OdDbAnnotationScalePtr scale = OdDbAnnotationScale::of(id);
        if (!scale)
            continue;
        const QString name = scale->name();
        if (!xrefs && name.contains(QLatin1String("_XREF")))
            continue;
        names.emplace_back(name);
    }
    return names;
}

bool CKrObjectAnnotationContext::IsXrefScalesIncluded() { return g_xrefScalesIncluded.load(); }

void CKrObjectAnnotationContext::SetXrefScalesIncluded(bool included) { g_xrefScalesIncluded.store(included); }

OdDbAnnotationScalePtr CKrObjectAnnotationContext::GetByName(OdDbDatabase* database, const CKrString& name)
{
    return OdDbAnnotationScale::of(odDbFindScale(database, OdString(name)));
}

double CKrObjectAnnotationContext::GetScaleValue(OdDbDatabase* database, const CKrString& name)
{
    const OdDbAnnotationScalePtr scale = GetByName(database, name);
    return scale ? scale->scale() : 0.0;
}

bool CKrObjectAnnotationContext::IsAnnotative(const OdDbObjectId& id)
{
    OdDbObjectPtr object = KrOpenForReadOrNull(id);
    return object.get() && IsAnnotative(object.get());
}

void CKrObjectAnnotationContext::UpdateDimensionsOverrides(const OdDbObjectId& id, bool annotative)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object, OdDb::kForWrite) != eOk || !object)
        return;
    OdResBufPtr head = OdResBuf::newRb(1001, OdString("AcadAnnotative"));
    OdResBufPtr tail = head;
    const auto append = [&tail](const OdResBufPtr& item) {
        tail->setNext(item);
        tail = item;
    };
    append(OdResBuf::newRb(1000, OdString("AnnotativeData")));
    append(OdResBuf::newRb(1002, OdString("{")));
    append(OdResBuf::newRb(1070, OdInt16(1)));
    append(OdResBuf::newRb(1070, OdInt16(annotative ? 1 : 0)));
    append(OdResBuf::newRb(1002, OdString("}")));
    object->setXData(head.get());
}
