#pragma once
// Formats distances and angles for one drawing, in its units (LUNITS and
// LUPREC for distances, AUNITS and AUPREC for angles), and reads them back.
#include "OdGe.h"
#include "OdRxObject.h"
#include "OdString.h"
#include <QString>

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
    // and the value, else -5001 and value unchanged. Decimal and scientific
    // numbers are always read; with either switch also the drawing's other
    // linear units, in inches: feet and inches ("1'6", "1'-6 1/2\"", "2'",
    // "6\"", "6-1/2\"") and fractions ("3/4", "1-3/4", "1 3/4"), an
    // optional sign before all.
    int StringToReal(const OdString& text, double& value, bool unitsAllowed, bool expressionsAllowed) const;
    // Reads the decimal or scientific number at the front of the text
    // (blanks before it allowed): 5100 and the value, the text after the
    // number in `rest` when given; else -5001, value unchanged.
    int ReadDouble(const OdString& text, double& value, OdString* rest) const;
    // A distance in the units (-1 the drawing's LUNITS; 1 scientific
    // "1.5000E+01", 2 decimal "15.0000", 3 engineering "1'-3.0000\"", 4
    // architectural "1'-3 1/2\"", 5 fractional "15 1/2") with the precision
    // (-1 LUPREC; decimals, or for 4 and 5 fractions down to 1/2^precision
    // inch, reduced). The last argument is not used (callers pass -1).
    // 5100, else -5001 (a value that is not finite, unknown units) and the
    // text unchanged.
    int RealToString(OdString& text, double value, int units, int precision, int) const;
    // An angle (a direction, radians counter-clockwise from the world X
    // axis) as StringToAngle reads it back: measured from ANGBASE in ANGDIR,
    // in the unit kind (-1 AUNITS; 0 degrees "45", 1 "45d30'15\"", 2 "50g",
    // 3 "0.7854r", 4 a bearing "N 45d E") with the precision (-1 AUPREC).
    // With `orientation` the value is measured from 0 as StringToOrient
    // reads it back (no ANGBASE). The int is not used (callers pass -1).
    // 5100, else -5001 and the text unchanged.
    int AngleToString(OdString& text, double value, int units, int precision, int, bool orientation) const;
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
    // an "@" (as StringToPoint reads it back). Each coordinate is written
    // as RealToString writes it with the units and precision (-1 the
    // drawing's). 5100, else -5001 (a coordinate that is not finite) and
    // the text unchanged.
    int PointToString(OdString& text, const OdGePoint3d& value, bool relative, int units, int precision,
                      char separator) const;
    // The same for a point of the XY plane: its two coordinates.
    int PointToString(OdString& text, const OdGePoint2d& value, bool relative, int units, int precision,
                      char separator) const;
    // A whole number in decimal digits: 5100.
    int IntToString(OdString& text, int value) const;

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
    // The point's first `coordinates` user coordinates as PointToString
    // writes them.
    QString PointText(const OdGePoint3d& value, int coordinates, bool relative, int units, int decimals,
                      char separator) const;
    CKrDatabase* m_database = nullptr;
};
