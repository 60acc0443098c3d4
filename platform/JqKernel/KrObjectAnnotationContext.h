#pragma once
// Annotation state of a drawing.
class OdDbDatabase;

class CKrObjectAnnotationContext
{
public:
    // ANNOTATIVEDWG (whether the drawing acts as an annotative block when it
    // is inserted elsewhere) is 0 or 1. A drawing that lacks it reads 0 and
    // is left alone; any other value (a damaged or foreign file) becomes 0, quietly (no undo,
    // no events), so that it is never written out. True when it was fixed.
    static bool ValidateAndFixANNOTATIVEDWG(OdDbDatabase* database);
};
