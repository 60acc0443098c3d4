#include "OdDbObject.h"
#include "OdDbDatabase.h"
#include "OdDbFiler.h"
#include <functional>

ODKIT_DEFINE_MEMBERS(OdDbObject, OdRxObject, nullptr)

// --- handles ----------------------------------------------------------------------

OdDbHandle OdDbHandle::fromHex(const OdString& text, bool* ok)
{
    bool valid = !text.isEmpty() && text.size() <= 16;
    for (const QChar c : text)
        valid = valid && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                          || (c >= QLatin1Char('A') && c <= QLatin1Char('F')));
    const OdUInt64 value = valid ? text.toULongLong(nullptr, 16) : 0;
    if (ok)
        *ok = valid;
    return OdDbHandle(value);
}

OdString OdDbHandle::ascii() const
{
    return OdString(QString::number(qulonglong(m_value), 16).toUpper());
}

// --- ids --------------------------------------------------------------------------

const OdDbObjectId OdDbObjectId::kNull;

OdDbObjectId::OdDbObjectId(OdDbStub* stub) : m_stub(stub)
{
    if (m_stub)
        m_stub->addRef();
}

OdDbObjectId::OdDbObjectId(const OdDbObjectId& other) : OdDbObjectId(other.m_stub) {}

OdDbObjectId& OdDbObjectId::operator=(const OdDbObjectId& other)
{
    OdDbObjectId copy(other);
    std::swap(m_stub, copy.m_stub);
    return *this;
}

OdDbObjectId& OdDbObjectId::operator=(OdDbObjectId&& other) noexcept
{
    std::swap(m_stub, other.m_stub);
    return *this;
}

OdDbObjectId::~OdDbObjectId()
{
    if (m_stub)
        m_stub->release();
}

bool OdDbObjectId::isValid() const { return m_stub && m_stub->database() && m_stub->object(); }

bool OdDbObjectId::isErased() const { return m_stub && m_stub->isErased(); }

OdDbHandle OdDbObjectId::getHandle() const { return m_stub ? m_stub->handle() : OdDbHandle(); }

OdDbDatabase* OdDbObjectId::database() const { return m_stub ? m_stub->database() : nullptr; }

OdResult OdDbObjectId::openObject(OdDbObjectPtr& object, OdDb::OpenMode mode, bool openErased) const
{
    object = OdDbObjectPtr();
    if (mode != OdDb::kForRead && mode != OdDb::kForWrite && mode != OdDb::kForNotify)
        return eInvalidInput;
    if (!m_stub)
        return eNullObjectId;
    if (!m_stub->m_database)
        return ePermanentlyErased;
    OdDbObject* target = m_stub->m_object;
    if (!target)
        return m_stub->m_reserved ? eKeyNotFound : ePermanentlyErased;
    if (m_stub->m_erased && !openErased)
        return eWasErased;
    if (mode == OdDb::kForWrite || target->m_openMode == OdDb::kNotOpen)
        target->m_openMode = mode;
    object = OdDbObjectPtr(target);
    return eOk;
}

OdDbObjectPtr OdDbObjectId::openObject(OdDb::OpenMode mode, bool openErased) const
{
    OdDbObjectPtr object;
    const OdResult result = openObject(object, mode, openErased);
    const OdString handle = getHandle().ascii();
    switch (result) {
    case eOk: return object;
    case eNullObjectId: throw OdError(result, OdString("The object id is null"));
    case ePermanentlyErased: throw OdError(result, OdString("Object %1 no longer exists").arg(handle));
    case eKeyNotFound: throw OdError(result, OdString("No object has handle %1 yet").arg(handle));
    case eWasErased: throw OdError(result, OdString("Object %1 was erased").arg(handle));
    default: throw OdError(result);
    }
}

bool OdDbObjectId::operator<(const OdDbObjectId& o) const
{
    const OdUInt64 a = getHandle();
    const OdUInt64 b = o.getHandle();
    if (a != b)
        return a < b;
    return std::less<const OdDbStub*>()(m_stub, o.m_stub);
}

// --- objects ----------------------------------------------------------------------

OdDbObject::~OdDbObject()
{
    if (!m_stub)
        return;
    // An object that the table does not count (one of fixed life) ends its
    // entry when it goes.
    if (m_stub->m_object == this)
        m_stub->m_object = nullptr;
    m_stub->release();
}

void OdDbObject::release()
{
    const long left = dropReference();
    if (left == 0)
        delete this;
    else if (left == 1 && isDBRO())
        m_openMode = OdDb::kNotOpen; // only the table holds it
}

OdDbObjectId OdDbObject::objectId() const { return m_stub ? OdDbObjectId(m_stub) : OdDbObjectId(); }

OdDbHandle OdDbObject::getDbHandle() const { return m_stub ? m_stub->handle() : OdDbHandle(); }

OdDbDatabase* OdDbObject::database() const { return m_stub ? m_stub->database() : nullptr; }

bool OdDbObject::isDBRO() const { return m_stub && m_stub->database() && m_stub->object() == this; }

bool OdDbObject::isErased() const { return m_stub && m_stub->isErased(); }

OdResult OdDbObject::erase(bool eraseIt)
{
    if (!isDBRO())
        return eNotInDatabase;
    assertWriteEnabled(false, true);
    if (m_stub->m_erased == eraseIt)
        return eraseIt ? eWasErased : eWasNotErased;
    m_stub->m_database->recordErased(this, m_stub->m_erased);
    m_stub->m_erased = eraseIt;
    return eOk;
}

OdDb::OpenMode OdDbObject::openMode() const { return isDBRO() ? m_openMode : OdDb::kForWrite; }

bool OdDbObject::isReadEnabled() const { return openMode() != OdDb::kNotOpen; }

bool OdDbObject::isWriteEnabled() const { return openMode() == OdDb::kForWrite; }

void OdDbObject::assertReadEnabled() const
{
    if (!isReadEnabled())
        throw OdError(eNotOpenForRead, OdString("Object %1 is not open for read").arg(getDbHandle().ascii()));
}

void OdDbObject::assertWriteEnabled(bool autoUndo, bool /*recordModified*/)
{
    if (!isWriteEnabled())
        throw OdError(eNotOpenForWrite, OdString("Object %1 is not open for write").arg(getDbHandle().ascii()));
    if (autoUndo && isDBRO())
        m_stub->m_database->recordObjectFields(this);
}

void OdDbObject::upgradeOpen()
{
    if (!isDBRO())
        return;
    if (m_openMode == OdDb::kNotOpen)
        throw OdError(eNotOpenForRead, OdString("Object %1 is not open").arg(getDbHandle().ascii()));
    m_openMode = OdDb::kForWrite;
}

void OdDbObject::downgradeOpen()
{
    if (!isDBRO())
        return;
    if (m_openMode == OdDb::kNotOpen)
        throw OdError(eNotOpenForRead, OdString("Object %1 is not open").arg(getDbHandle().ascii()));
    m_openMode = OdDb::kForRead;
}

void OdDbObject::dwgOutFields(OdDbDwgFiler* filer) const { filer->wrSoftPointerId(m_ownerId); }

OdResult OdDbObject::dwgInFields(OdDbDwgFiler* filer)
{
    m_ownerId = filer->rdSoftPointerId();
    return eOk;
}
