#pragma once
// The property protocol of drawing objects: what the properties palette
// and the action recorder read and write of an object by property name.
// The kernel's own protocol covers the general properties of every entity
// (category "General"): "Color" (the colour's stored form, OdCmEntityColor
// serializeOut, as a whole number), "Layer" and "Linetype" (names, as text)
// and "Lineweight" (the OdDb::LineWeight value, as a whole number).
#include "KrString.h"
#include "KrVariant.h"
#include <vector>

class OdRxObject;

// One property of an object: its name, its category and its kind (0 a
// value; 4 a heading that holds no value of its own).
struct CKrPropertyDescription
{
    CKrString name;
    CKrString category;
    int kind = 0;
};

class CKrPropertyBase
{
public:
    virtual ~CKrPropertyBase() = default;

    // The protocol of the object; null for an object that has none (one
    // that is no entity).
    static CKrPropertyBase* GetPropertyPE(const OdRxObject* object);

    // The object's properties, in the order the palette shows them.
    virtual std::vector<CKrPropertyDescription> GetProperties(const OdRxObject* object) const = 0;
    // The value of the named property; empty for a property it does not have.
    virtual CKrVariant GetValue(const OdRxObject* object, const CKrString& name, const CKrString& category) const = 0;
    // Sets the property of the object (open for write) to the value; the tag
    // says which element of a collection property is meant (empty: the
    // whole property). 5100 when it was set; -5001 for a property it does
    // not have or a value of the wrong kind, with nothing changed.
    virtual int SetValue(const CKrVariant& value, OdRxObject* object, const CKrString& name,
                         const CKrString& category, const CKrVariant& tag) = 0;
};
