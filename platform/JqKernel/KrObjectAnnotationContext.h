#pragma once
// Annotation state of a drawing and of its objects.
#include "KrString.h"
#include "OdArray.h"
#include "OdDbObject.h"
#include "OdDbScale.h"
#include <functional>
#include <vector>

class OdDbDatabase;

class CKrObjectAnnotationContext
{
public:
    // ANNOTATIVEDWG (whether the drawing acts as an annotative block when it
    // is inserted elsewhere) is 0 or 1. A drawing that lacks it reads 0 and
    // is left alone; any other value (a damaged or foreign file) becomes 0, quietly (no undo,
    // no events), so that it is never written out. True when it was fixed.
    static bool ValidateAndFixANNOTATIVEDWG(OdDbDatabase* database);
    // Whether the object is annotative: its extended data of "AcadAnnotative"
    // ("AnnotativeData", then a list of the data's version and the flag 1).
    static bool IsAnnotative(const OdDbObject* object);
    // The same for the object of the id; false for an id that opens no
    // object.
    static bool IsAnnotative(const OdDbObjectId& id);
    // Makes the object annotative or plain (its "AcadAnnotative" data);
    // the dimension's own overrides follow the flag. Nothing for an id
    // that opens no object.
    static void UpdateDimensionsOverrides(const OdDbObjectId& id, bool annotative);
    // The annotation scales the object carries: the entries of its
    // extension dictionary's context data "AcDbContextDataManager" /
    // "ACDB_ANNOTATIONSCALES" (filter 2: those of annotation scales, all
    // here); empty for an object that carries none.
    static OdArray<OdDbObjectId> GetScales(const OdDbObject* object, int filter);

    // The context of a viewport (of its drawing: the drawing's scale list).
    CKrObjectAnnotationContext() = default;
    explicit CKrObjectAnnotationContext(const OdDbObjectId& viewportId)
        : m_database(viewportId.isNull() ? nullptr : viewportId.database())
    {
    }
    // The same for the drawing itself (a drawing without an active
    // viewport).
    explicit CKrObjectAnnotationContext(const OdDbDatabase* database) : m_database(database) {}
    // The context of objects (of the first one's drawing).
    explicit CKrObjectAnnotationContext(const OdArray<OdDbObjectId>& objects)
        : m_database(objects.empty() || objects[0].isNull() ? nullptr : objects[0].database()), m_objects(objects)
    {
    }

    // The name of the first object's current scale: the drawing's current
    // annotation scale (CANNOSCALE) when the object carries it, else the
    // first scale it carries; empty when it carries none or does not open.
    CKrString GetCurrentScale() const;
    // Opens the add/remove dialog of annotation scales for the objects;
    // false when there are none or no dialog is set up.
    bool ShowAddRemoveUI() const;
    const OdArray<OdDbObjectId>& GetObjects() const { return m_objects; }
    // The dialog ShowAddRemoveUI opens; the program's UI sets it up, tests
    // set their own (an empty function removes it).
    using AddRemoveUI = std::function<void(const OdArray<OdDbObjectId>& objects)>;
    static void SetAddRemoveUI(AddRemoveUI ui);
    // The SCALE objects the object carries, in its list's order.
    static OdArray<OdDbObjectId> GetScaleIds(const OdDbObjectId& object);
    // Gives the object the scale (a SCALE object of its drawing); false
    // when it already has it or one of them does not open.
    static bool AddScale(const OdDbObjectId& object, const OdDbObjectId& scale);
    // Takes the scale from the object; false when it did not carry it.
    static bool RemoveScale(const OdDbObjectId& object, const OdDbObjectId& scale);
    // The names of the drawing's annotation scales in the list's order;
    // those of external references (names holding "_XREF") only while
    // reference scales are included. Filter 0 asks for all of them.
    std::vector<CKrString> GetScales(int filter) const;
    // Whether the lists show the scales of external references; one
    // setting for the whole program, off at first.
    static bool IsXrefScalesIncluded();
    static void SetXrefScalesIncluded(bool included);
    // The drawing's scale of that name (letter case ignored); null when
    // none.
    static OdDbAnnotationScalePtr GetByName(OdDbDatabase* database, const CKrString& name);
    // Its value (paper over drawing units); 0 when the drawing has no such
    // scale.
    static double GetScaleValue(OdDbDatabase* database, const CKrString& name);

private:
    const OdDbDatabase* m_database = nullptr;
    OdArray<OdDbObjectId> m_objects;
};
