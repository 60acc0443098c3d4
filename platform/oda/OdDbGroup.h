#pragma once
// Named groups of entities (the objects of the group dictionary) and
// Xrecords (objects holding a free list of groups). Both keep their drawing
// groups as read, so that what the typed members do not touch is written
// back unchanged; the members read and change the groups of their own
// subclass ("AcDbGroup", "AcDbXrecord").
#include "OdDbProxy.h"

class OdDbGroup : public OdDbObject, public OdDbDxfRawGroups
{
    ODKIT_DECLARE_MEMBERS(OdDbGroup)

    // A new group: no description, not anonymous, selectable, no entities.
    OdDbGroup();
    OdString dxfName() const override { return m_dxfName; }
    void dxfInFields(OdDbDxfInFiler* filer) override { dxfInRaw(filer, this); }

    OdString description() const;
    void setDescription(const OdString& description);
    // An anonymous group ("*A…") has the flag 70 set.
    bool isAnonymous() const;
    void setAnonymous(bool anonymous);
    bool isSelectable() const;
    void setSelectable(bool selectable);

    // The member entities in the group's order. A member whose handle the
    // drawing does not know is left out of the ids, but kept in the groups.
    OdArray<OdDbObjectId> allEntityIds() const;
    // The members' handles as the groups hold them, in order.
    OdArray<OdDbHandle> memberHandles() const;
    unsigned numEntities() const { return memberHandles().length(); }
    bool has(const OdDbObjectId& id) const;
    // Appends an entity (the null id and one already in the group are
    // refused with eInvalidInput).
    void append(const OdDbObjectId& id);
    // Removes an entity; eInvalidInput when it is no member.
    void remove(const OdDbObjectId& id);
    // Keeps only the members for which `keep` answers true (by handle);
    // answers how many are left.
    template <class Keep> unsigned keepMembers(Keep keep)
    {
        OdArray<OdDbHandle> kept;
        const OdArray<OdDbHandle> all = memberHandles();
        for (unsigned i = 0; i < all.length(); ++i)
            if (keep(all[i]))
                kept.append(all[i]);
        setMemberHandles(kept);
        return kept.length();
    }
    void setMemberHandles(const OdArray<OdDbHandle>& handles);

private:
    int marker() const;
    int field(int code) const;
    void setField(int code, std::string_view text);
};

class OdDbXrecord : public OdDbObject, public OdDbDxfRawGroups
{
    ODKIT_DECLARE_MEMBERS(OdDbXrecord)

    // A new Xrecord: no data, cloning flag 1 (keep the existing record).
    OdDbXrecord();
    OdString dxfName() const override { return m_dxfName; }
    void dxfInFields(OdDbDxfInFiler* filer) override { dxfInRaw(filer, this); }

    // The data: every group after the marker and its cloning flag, as a
    // chain of buffers of the groups' kinds (handles as hexadecimal text,
    // binary data as bytes, a point's x, y and z groups as one point).
    OdResBufPtr rbChain() const;
    // Replaces the data by the chain (codes 0 to 1071, never 5, 100, 102
    // or 330 of the object's own, nor a line break in a text: eInvalidResBuf).
    void setFromRbChain(const OdResBuf* chain);
    // The duplicate-record cloning flag (group 280 right after the marker).
    OdInt16 mergeStyle() const;
    void setMergeStyle(OdInt16 style);

private:
    // The index of the first data group.
    int dataStart() const;
};

using OdDbGroupPtr = OdSmartPtr<OdDbGroup>;
using OdDbXrecordPtr = OdSmartPtr<OdDbXrecord>;
