/*
 * Takes the render library's notifications: a change of the model's own database marks a full
 * redraw as pending, and both flag overloads reduce their argument to one object id for
 * UpdateObjectFlags.
 */
#include "KrDatabase.h"
#include "KrGsModel.h"
#include "OdGi.h"

void CKrGsModel::onDatabaseGraphicsChanged(OdRxObject* database, OdInt64 /*value*/)
{
    // Without the first test, a null argument would match the null database of a departed model.
    if (m_database && database == static_cast<OdRxObject*>(m_database))
        m_regenPending = true;
}

void CKrGsModel::setDrawableFlags(const OdGiDrawable* drawable, OdUInt32 set, OdUInt32 clear)
{
    const auto* object = dynamic_cast<const OdDbObject*>(drawable);
    if (object && !object->objectId().isNull())
        UpdateObjectFlags({object->objectId()}, set, clear);
}

void CKrGsModel::setDrawableFlags(OdDbStub* handle, OdUInt32 set, OdUInt32 clear)
{
    if (handle)
        UpdateObjectFlags({OdDbObjectId(handle)}, set, clear);
}
