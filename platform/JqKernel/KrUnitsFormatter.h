#pragma once
// Formats distances and angles for one drawing, in its units: decimal
// numbers with the drawing's precision (LUPREC for distances, AUPREC for
// angles, in degrees).
#include "OdGe.h"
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
    // Reads a typed whole number (an optional sign and digits, blanks
    // around them) that fits 32 bits: 5100 and the value, else -5001.
    int StringToInt(const OdString& text, int& value) const;

    // Reads a typed point in the drawing's user coordinates and gives it in
    // world coordinates: "x,y" or "x,y,z" (absolute), "@x,y[,z]" relative to
    // the base point (LASTPOINT without one; a lone "@" is that point),
    // "d<a" polar from the origin and "@d<a" polar from the base point, the
    // angle in the drawing's angle units (a polar point keeps the base
    // point's Z). A leading "*" takes the coordinates as world coordinates.
    // Numbers are read with StringToReal. 5100 and the point, else -5001
    // and the point unchanged. `flags` receives 1 for a relative point,
    // 2 for a polar one (may be null).
    int StringToPoint(OdGePoint3d& point, const OdString& text, int* flags, const OdGePoint3d* basePoint) const;
    // World coordinates to the drawing's user coordinate system (UCSORG,
    // UCSXDIR, UCSYDIR) and back.
    OdGePoint3d PointToUCS(const OdGePoint3d& world) const;
    OdGePoint3d PointFromUCS(const OdGePoint3d& ucs) const;
    void PointToUCS(OdGePoint3d& out, const OdGePoint3d& world) const { out = PointToUCS(world); }
    void PointFromUCS(OdGePoint3d& out, const OdGePoint3d& ucs) const { out = PointFromUCS(ucs); }

    // A point as the coordinate read-out shows it: its user coordinates
    // (a relative value, a vector, is only turned into the user axes) as
    // distances joined by the separator and a blank, a relative one after
    // an "@" (as StringToPoint reads it back). Units -1: the drawing's;
    // precision -1: LUPREC, else 0 to 8 decimals.
    void PointToString(OdString& text, const OdGePoint3d& value, bool relative, int units, int precision,
                       char separator) const;

    // Reads a typed angle in the unit kind (AUNITS: 0 decimal degrees, 1
    // degrees/minutes/seconds "12d30'15\"", 2 grads "50g", 3 radians "1.2r",
    // 4 surveyor's bearing "N45d30'E"; -1 any of them, told apart by their
    // marks; a plain number is then read in the drawing's AUNITS). The
    // typed angle is measured from the drawing's ANGBASE in its ANGDIR; the
    // answer is the absolute direction (radians counter-clockwise from the
    // world X axis, 0 up to 2 pi); a bearing is absolute already. 5100 and
    // the value, else -5001 and the value unchanged. `flags` (may be null)
    // receives 1 for a bearing.
    int StringToAngle(const OdString& text, int unitKind, double& value, int* flags, bool) const;
    // The same text read as an orientation: the typed angle measured from
    // the world X axis in the drawing's ANGDIR (no ANGBASE); a bearing gives
    // its direction measured that way.
    int StringToOrient(const OdString& text, int unitKind, double& value, int, double) const;

    // The drawing's integer header variable, or the fallback without one.
    int IntVariable(const char* name, int fallback) const;
    double RealVariable(const char* name, double fallback) const;

private:
    int precision(const char* name, int fallback) const;
    CKrDatabase* m_database = nullptr;
};
