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

private:
    int precision(const char* name, int fallback) const;
    CKrDatabase* m_database = nullptr;
};
