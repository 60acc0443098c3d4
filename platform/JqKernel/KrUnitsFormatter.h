#pragma once
// Formats distances and angles for one drawing, in its units: decimal
// numbers with the drawing's precision (LUPREC for distances, AUPREC for
// angles, in degrees).
#include "OdRxObject.h"
#include "OdString.h"

class CKrDatabase;

class CKrUnitsFormatter : public OdRxObject
{
public:
    // The drawing whose units count; null formats with the defaults (4
    // decimals for distances, 0 for angles).
    void SetKrDatabase(CKrDatabase* database) { m_database = database; }
    CKrDatabase* GetKrDatabase() const { return m_database; }

    OdString FormatDistance(double value) const;
    OdString FormatAngle(double radians) const;
    // Reads a typed number (blanks around it allowed, nothing else): 5100
    // and the value, else -5001 and value unchanged. The two switches are
    // the callers' (units and expressions); decimal numbers read the same
    // under both.
    int StringToReal(const OdString& text, double& value, bool unitsAllowed, bool expressionsAllowed) const;

private:
    int precision(const char* name, int fallback) const;
    CKrDatabase* m_database = nullptr;
};
