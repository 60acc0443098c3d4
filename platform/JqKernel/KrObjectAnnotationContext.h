#pragma once
// Annotation state of a drawing and of its objects.
#include "OdArray.h"
#include "OdDbObject.h"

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
    // The annotation scales the object carries: the entries of its
    // extension dictionary's context data "AcDbContextDataManager" /
    // "ACDB_ANNOTATIONSCALES" (filter 2: those of annotation scales, all
    // here); empty for an object that carries none.
    static OdArray<OdDbObjectId> GetScales(const OdDbObject* object, int filter);
};
