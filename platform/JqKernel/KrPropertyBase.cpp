/*
 * Reads and writes four general properties of drawing entities by name. GetPropertyPE gives
 * callers one shared protocol object for an entity and null otherwise; the protocol's own methods
 * check the entity cast again, and an object that fails it gives an empty list, an empty value or
 * -5001. GetValue and SetValue use the same kind of value for each property.
 */
#include "KrPropertyBase.h"
#include "OdDbEntities.h"
#include "OdGi.h"

namespace {
const QString kGeneral = QStringLiteral("General");
const QString kColor = QStringLiteral("Color");
const QString kLayer = QStringLiteral("Layer");
const QString kLinetype = QStringLiteral("Linetype");
const QString kLineweight = QStringLiteral("Lineweight");

// The general properties every entity has.
class CKrEntityProperties : public CKrPropertyBase
{
public:
    std::vector<CKrPropertyDescription> GetProperties(const OdRxObject* object) const override
    {
        if (!OdDbEntity::cast(const_cast<OdRxObject*>(object)))
            return {};
        return {{kColor, kGeneral, 0}, {kLayer, kGeneral, 0}, {kLinetype, kGeneral, 0}, {kLineweight, kGeneral, 0}};
    }

    CKrVariant GetValue(const OdRxObject* object, const CKrString& name, const CKrString& category) const override
    {
        const OdDbEntity* entity = OdDbEntity::cast(const_cast<OdRxObject*>(object));
        if (!entity || category != kGeneral)
            return CKrVariant();
        if (name == kColor)
            return CKrVariant(qint32(entity->color().serializeOut()));
        if (name == kLayer)
            return CKrVariant(CKrString(entity->layer()));
        if (name == kLinetype)
            return CKrVariant(CKrString(entity->linetype()));
        if (name == kLineweight)
            return CKrVariant(qint32(entity->lineWeight()));
        return CKrVariant();
    }

    int SetValue(const CKrVariant& value, OdRxObject* object, const CKrString& name, const CKrString& category,
                 const CKrVariant& /*tag*/) override
    {
        OdDbEntity* entity = OdDbEntity::cast(object);
        if (!entity || category != kGeneral)
            return -5001;
        // Each branch tests the name and the kind of value together before it changes the entity,
        // so text given for Color matches no branch and ends at -5001 with the entity untouched.
        if (name == kColor && value.GetType() == CKrVariant::kInt32) {
            OdCmEntityColor color;
            // The cast restores the bits that GetValue put into a signed number: 0x80000001 is
            // read as -2147483647 and comes back as 0x80000001.
            color.serializeIn(OdUInt32(value.GetInt32()));
            entity->setColor(color);
        } else if (name == kLayer && value.GetType() == CKrVariant::kString && !value.GetString().isEmpty()) {
            entity->setLayer(OdString(value.GetString()));
        } else if (name == kLinetype && value.GetType() == CKrVariant::kString && !value.GetString().isEmpty()) {
            entity->setLinetype(OdString(value.GetString()));
        } else if (name == kLineweight && value.GetType() == CKrVariant::kInt32) {
            entity->setLineWeight(OdDb::LineWeight(value.GetInt32()));
        } else {
            return -5001;
        }
        return 5100;
    }
};
} // namespace

CKrPropertyBase* CKrPropertyBase::GetPropertyPE(const OdRxObject* object)
{
    // One object without data of its own serves every entity; it is static, so callers must not
    // delete it.
    static CKrEntityProperties entities;
    return OdDbEntity::cast(const_cast<OdRxObject*>(object)) ? &entities : nullptr;
}
