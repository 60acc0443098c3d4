#pragma once
// Objects that the kit keeps as their drawing-file groups: types it has no
// class for, proxies of other programs' classes, and the kinds whose data
// only travels (solids, images, OLE frames). Their groups are written back
// unchanged, handle and owner included.
// Included by OdDbEntities.h.
#include "OdDbEntities.h"

// The groups of such an object: all of them after its "0 TYPE" group.
class OdDbDxfRawGroups
{
public:
    virtual ~OdDbDxfRawGroups() = default;
    const OdString& rawDxfName() const { return m_dxfName; }
    const OdDxfGroupList& dxfGroups() const { return m_groups; }

    // Takes every group of the object as it is.
    void dxfInRaw(OdDbDxfInFiler* filer, OdDbObject* self);
    // Replaces the groups (the caller has the object open for write; the
    // handle and owner groups are written from the object as before).
    void setDxfGroups(const OdDxfGroupList& groups) { m_groups = groups; }
    // Writes them back; a changed handle or owner goes in their groups, and
    // an entity's changed common properties in its "AcDbEntity" groups.
    void dxfOutRaw(OdDbDxfOutFiler* filer) const;

protected:
    OdString m_dxfName;
    OdDxfGroupList m_groups;
    const OdDbObject* m_self = nullptr;
};

// An entity of a type the kit has no class for.
class OdDbUnknownEntity : public OdDbEntity, public OdDbDxfRawGroups
{
    ODKIT_DECLARE_MEMBERS(OdDbUnknownEntity)

    explicit OdDbUnknownEntity(const OdString& dxfName = OdString()) { m_dxfName = dxfName; }
    OdString dxfName() const override { return m_dxfName; }
    void dxfInFields(OdDbDxfInFiler* filer) override { dxfInRaw(filer, this); }

    // The kinds kept as groups that have simple geometry draw it from their
    // groups (rays, construction lines, solids, traces, 3D faces, leaders,
    // dimensions of other kinds and tables through their blocks); the
    // others draw nothing.
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    // Solids and traces take a move (translation) of their corners, rays
    // and construction lines of their base point, leaders of their
    // vertices; other kinds and matrices answer eNotApplicable.
    OdResult transformBy(const OdGeMatrix3d& matrix) override;
};

// An object of a type the kit has no class for.
class OdDbUnknownObject : public OdDbObject, public OdDbDxfRawGroups
{
    ODKIT_DECLARE_MEMBERS(OdDbUnknownObject)

    explicit OdDbUnknownObject(const OdString& dxfName = OdString()) { m_dxfName = dxfName; }
    OdString dxfName() const override { return m_dxfName; }
    void dxfInFields(OdDbDxfInFiler* filer) override { dxfInRaw(filer, this); }
};

// What proxies tell about the class they stand for.
class OdDbProxyData
{
public:
    // The class's number (500 and up: the index in the drawing's class
    // list, from 500).
    OdInt32 applicationClassId() const;
    // The class's DXF name and C++ name from the drawing's class list;
    // empty when the list does not have it.
    OdString originalDxfName(const OdDbDatabase* db) const;
    OdString originalClassName(const OdDbDatabase* db) const;

protected:
    virtual const OdDxfGroupList& proxyGroups() const = 0;
    virtual ~OdDbProxyData() = default;
};

class OdDbProxyEntity : public OdDbEntity, public OdDbDxfRawGroups, public OdDbProxyData
{
    ODKIT_DECLARE_MEMBERS(OdDbProxyEntity)

    OdDbProxyEntity() { m_dxfName = OdString("ACAD_PROXY_ENTITY"); }
    OdString dxfName() const override { return m_dxfName; }
    void dxfInFields(OdDbDxfInFiler* filer) override { dxfInRaw(filer, this); }

    // Its stored graphics (groups 310) when it has them; nothing else.
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

protected:
    const OdDxfGroupList& proxyGroups() const override { return m_groups; }
};

class OdDbProxyObject : public OdDbObject, public OdDbDxfRawGroups, public OdDbProxyData
{
    ODKIT_DECLARE_MEMBERS(OdDbProxyObject)

    OdDbProxyObject() { m_dxfName = OdString("ACAD_PROXY_OBJECT"); }
    OdString dxfName() const override { return m_dxfName; }
    void dxfInFields(OdDbDxfInFiler* filer) override { dxfInRaw(filer, this); }

protected:
    const OdDxfGroupList& proxyGroups() const override { return m_groups; }
};

// Solids, images and OLE frames: their kit classes, their data as groups.
// A body of this kit's modeler in the groups is read too: the solid then
// measures, slices and sections like one made here, and a changed body goes
// into the groups in place of the old text. Another modeler's data stays as
// it came, and operations on it answer a failure.
class OdDbKeptSolid : public OdDb3dSolid, public OdDbDxfRawGroups
{
public:
    explicit OdDbKeptSolid(const OdString& dxfName = OdString("3DSOLID")) { m_dxfName = dxfName; }
    OdString dxfName() const override { return m_dxfName; }
    void dxfInFields(OdDbDxfInFiler* filer) override;

protected:
    void bodyChanged() override;

private:
    // The range of the "AcDbModelerGeometry" groups after their marker
    // (first, one past the last); false without the marker.
    bool modelerGroups(int& from, int& to) const;
};

class OdDbKeptRasterImage : public OdDbRasterImage, public OdDbDxfRawGroups
{
public:
    OdDbKeptRasterImage() { m_dxfName = OdString("IMAGE"); }
    OdString dxfName() const override { return m_dxfName; }
    void dxfInFields(OdDbDxfInFiler* filer) override { dxfInRaw(filer, this); }
    // A move (translation) moves its insertion point (and the frame made
    // here); the pixel vectors and the clip boundary in pixels stay.
    // Other matrices answer eNotApplicable.
    OdResult transformBy(const OdGeMatrix3d& matrix) override;

protected:
    // The settings live in the image's own ("AcDbRasterImage") groups; a
    // group the file left out reads as a new image's value and is added
    // after the last of them when set.
    int imageSetting(int code) const override;
    void setImageSetting(int code, int value) override;
};
