#pragma once
// The graphics model of the kit's graphics system: what the views of a
// drawing have cached, one cache node per drawable. A model makes the
// nodes it owns; a node outlives its model without an owner.
#include "OdGiExtents.h"
#include "OdaCommon.h"
#include <memory>

class OdDbStub;
class OdGiDrawable;
class OdRxObject;

class OdGsModel
{
public:
    OdGsModel();
    // The nodes of the model lose their owner.
    virtual ~OdGsModel();
    OdGsModel(const OdGsModel&) = delete;
    OdGsModel& operator=(const OdGsModel&) = delete;

    // A new cache node owned by this model.
    std::shared_ptr<OdGsCacheNode> createNode();
    // The model that owns the node; null for a node of no model (or of a
    // model that is gone) and for null.
    static OdGsModel* ownerOf(const OdGsCacheNode* node);

    // The graphics of the database changed as a whole (value: what the
    // database tells along, passed through).
    virtual void onDatabaseGraphicsChanged(OdRxObject* database, OdInt64 value) = 0;
    // Display flags of a drawable: the bits of `set` are raised, then those
    // of `clear` lowered; by the drawable or by the handle of its object.
    virtual void setDrawableFlags(const OdGiDrawable* drawable, OdUInt32 set, OdUInt32 clear) = 0;
    virtual void setDrawableFlags(OdDbStub* handle, OdUInt32 set, OdUInt32 clear) = 0;

    // What invalidate drops: everything cached, or what depends on the
    // layers' or line types' properties.
    enum InvalidationHint
    {
        kInvalidateAll = 0,
        kInvalidateLayers = 1,
        kInvalidateLinetypes = 2,
        kInvalidateAttributes = 3,
    };
    // A drawable was added to, changed in or erased from its parent (the
    // block that owns it; may be null). The base caches nothing and does
    // nothing.
    virtual void onAdded(const OdGiDrawable* /*added*/, const OdGiDrawable* /*parent*/) {}
    virtual void onModified(const OdGiDrawable* /*modified*/, const OdGiDrawable* /*parent*/) {}
    virtual void onErased(const OdGiDrawable* /*erased*/, const OdGiDrawable* /*parent*/) {}
    virtual void invalidate(InvalidationHint /*hint*/) {}

private:
    // Shared with the nodes; null once the model is gone.
    std::shared_ptr<std::atomic<OdGsModel*>> m_self;
};
