#pragma once
// A helix ("HELIX"): a spline whose curve follows from its parameters, the
// axis (a point and a vector), the start point, the radius at the top,
// the number of turns, the height of one turn and the sense of turning.
// The radius changes evenly from the start point's distance to the axis
// (the base radius) to the top radius. Its spline data are made from the
// parameters (cubic pieces, sixteen to a turn, within a hundred-thousandth
// of the radius), also when a drawing is read.
#include "OdDbDrawables.h"

class OdDbHelix : public OdDbSplineImpl
{
    ODKIT_DECLARE_MEMBERS(OdDbHelix)

    // One right-handed turn of radius 1 and height 1 about the Z axis.
    OdDbHelix();

    // Sets the helix up; the turns go up the axis vector's sense, turning
    // counter-clockwise about it when right-handed. eInvalidInput, the
    // helix unchanged, for a null axis, a start point on the axis, a top
    // radius below 0, turns not above 0 or above 10000, or a value that is
    // not finite.
    OdResult setHelix(const OdGePoint3d& axisPoint, const OdGeVector3d& axisVector, const OdGePoint3d& startPoint,
                      double topRadius, double turns, double turnHeight, bool rightHanded);

    // A move (a translation): the axis and start points with the curve;
    // other matrices answer eNotApplicable.
    OdResult transformBy(const OdGeMatrix3d& matrix) override;

    OdGePoint3d axisPoint() const { return m_axisPoint; }
    OdGeVector3d axisVector() const { return m_axisVector; }
    OdGePoint3d startPoint() const { return m_startPoint; }
    // The start point's distance from the axis.
    double baseRadius() const;
    double topRadius() const { return m_topRadius; }
    double turns() const { return m_turns; }
    double turnHeight() const { return m_turnHeight; }
    // The distance along the axis from the start to the end.
    double height() const { return m_turns * m_turnHeight; }
    bool isRightHanded() const { return m_rightHanded; }
    // Which value a change keeps (group 280): 0 the turn height, 1 the
    // turns, 2 the height.
    OdInt16 constrain() const { return m_constrain; }
    // The helix's point at the angle turned from the start (radians).
    OdGePoint3d pointAt(double angle) const;

    OdString dxfName() const override { return OdString("HELIX"); }
    const char* const* dxfClassMarkers() const override;
    void dxfInFields(OdDbDxfInFiler* filer) override;
    void dxfOutFields(OdDbDxfOutFiler* filer) const override;

protected:
    bool dxfInSubclassGroup(OdDbDxfInFiler* filer) override;

private:
    static bool valid(const OdGePoint3d& axisPoint, const OdGeVector3d& axisVector, const OdGePoint3d& startPoint,
                      double topRadius, double turns, double turnHeight);
    // The spline data made from the parameters.
    void makeCurve();

    OdGePoint3d m_axisPoint;
    OdGeVector3d m_axisVector{0.0, 0.0, 1.0};
    OdGePoint3d m_startPoint{1.0, 0.0, 0.0};
    double m_topRadius = 1.0;
    double m_turns = 1.0;
    double m_turnHeight = 1.0;
    bool m_rightHanded = true;
    OdInt16 m_constrain = 1;
    OdInt32 m_majorVersion = 29;
    OdInt32 m_maintenanceVersion = 63;
};

using OdDbHelixPtr = OdSmartPtr<OdDbHelix>;
