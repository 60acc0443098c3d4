/*
 * Ties database objects to their entries (stubs), which ids share by reference count and which
 * lead to the object, its handle and its database. An object is opened through an id, which sets
 * its open mode; the setters call assertWriteEnabled() before they change a field, and release()
 * closes the object once only the table still holds it. That order drives the notices and undo
 * records sent to the database. Extended data, reactors and the extension dictionary are kept as
 * drawing-file groups and searched on demand. The undo records take the same groups as text,
 * written and read back by the two dwg methods.
 */
#include "OdDbObject.h"
#include "OdDbDatabase.h"
#include "OdDbDxfFiler.h"
#include "OdDbFiler.h"
#include "OdDbObjectPool.h"
#include "OdDbProxy.h"
#include "OdDbSymbolTables.h"
#include "OdGiExtents.h"
#include "OdResBuf.h"
#include <functional>

ODKIT_DEFINE_MEMBERS(OdDbObject, OdRxObject, nullptr)

// --- handles ----------------------------------------------------------------------

OdDbHandle OdDbHandle::fromHex(const OdString& text, bool* ok)
{
    // At most 16 digits, as 16 hex digits fill the 64 bits of a handle. The characters are checked
    // one by one because the Qt conversion would also take a prefix: "1F" gives 31, while "0x1F"
    // is refused.
    bool valid = !text.isEmpty() && text.size() <= 16;
    for (const QChar c : text)
        valid = valid && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                          || (c >= QLatin1Char('A') && c <= QLatin1Char('F')));
    // Refused text gives handle 0, and so does the valid text "0"; a caller that must tell them
    // apart has to pass ok.
    const OdUInt64 value = valid ? text.toULongLong(nullptr, 16) : 0;
    if (ok)
        *ok = valid;
    return OdDbHandle(value);
}

OdString OdDbHandle::ascii() const
{
    return OdString(QString::number(qulonglong(m_value), 16).toUpper());
}

// --- memory -----------------------------------------------------------------------

void* OdDbStub::operator new(std::size_t size) { return odDbPoolAllocate(size); }
// The form with a size makes the language hand over the size of the block, which the pool asks for
// when it takes memory back.
void OdDbStub::operator delete(void* block, std::size_t size) { odDbPoolFree(block, size); }
void* OdDbObject::operator new(std::size_t size) { return odDbPoolAllocate(size); }
void OdDbObject::operator delete(void* block, std::size_t size) { odDbPoolFree(block, size); }

// --- ids --------------------------------------------------------------------------

const OdDbObjectId OdDbObjectId::kNull;

// Each id that is not null holds one reference to its stub, so the stub outlives the object for as
// long as an id names it. This is what lets an id still answer that its object is gone.
OdDbObjectId::OdDbObjectId(OdDbStub* stub) : m_stub(stub)
{
    if (m_stub)
        m_stub->addRef();
}

OdDbObjectId::OdDbObjectId(const OdDbObjectId& other) : OdDbObjectId(other.m_stub) {}

OdDbObjectId& OdDbObjectId::operator=(const OdDbObjectId& other)
{
    // The copy takes its reference before the old stub is let go at the end of the scope, so
    // assigning an id to itself cannot free the stub in between.
    OdDbObjectId copy(other);
    std::swap(m_stub, copy.m_stub);
    return *this;
}

OdDbObjectId& OdDbObjectId::operator=(OdDbObjectId&& other) noexcept
{
    // The stubs change places without any counting; the old stub of this id is released when the
    // other id is destroyed or assigned anew.
    std::swap(m_stub, other.m_stub);
    return *this;
}

OdDbObjectId::~OdDbObjectId()
{
    if (m_stub)
        m_stub->release();
}

// Erased objects count as valid here, since the erased flag is not looked at; isErased() answers
// that.
bool OdDbObjectId::isValid() const { return m_stub && m_stub->database() && m_stub->object(); }

bool OdDbObjectId::isErased() const { return m_stub && m_stub->isErased(); }

OdDbHandle OdDbObjectId::getHandle() const { return m_stub ? m_stub->handle() : OdDbHandle(); }

OdDbDatabase* OdDbObjectId::database() const { return m_stub ? m_stub->database() : nullptr; }

// The result is cleared first, so every failure leaves a null pointer. The checks go from the id
// to its stub, database, object and erased flag, and the open mode is touched only when all have
// passed.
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
    // A reserved stub has a handle that was named before its object arrived, so the object may
    // still come; otherwise an empty stub means that it is gone for good.
    if (!target)
        return m_stub->m_reserved ? eKeyNotFound : ePermanentlyErased;
    if (m_stub->m_erased && !openErased)
        return eWasErased;
    // The mode belongs to the object, not to the pointer. Opening for write always raises it, but
    // opening for read leaves an object that is already open for write as it is, so the earlier
    // holder can go on writing.
    if (mode == OdDb::kForWrite || target->m_openMode == OdDb::kNotOpen)
        target->m_openMode = mode;
    object = OdDbObjectPtr(target);
    return eOk;
}

// The throwing form of the method above: it turns each error code into an OdError with the handle
// in its message, and never returns a null pointer.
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

OdDbObjectPtr KrOpenForReadOrNull(const OdDbObjectId& id)
{
    // The result code can be dropped because openObject() leaves the pointer null on every
    // failure, an erased object included.
    OdDbObjectPtr object;
    id.openObject(object, OdDb::kForRead);
    return object;
}

bool OdDbObjectId::operator<(const OdDbObjectId& o) const
{
    const OdUInt64 a = getHandle();
    const OdUInt64 b = o.getHandle();
    if (a != b)
        return a < b;
    // Ids of different databases can have equal handles, so the stub's address decides between
    // them. std::less gives a total order even for unrelated pointers, where a plain < does not
    // promise one.
    return std::less<const OdDbStub*>()(m_stub, o.m_stub);
}

// --- objects ----------------------------------------------------------------------

OdDbObject::~OdDbObject()
{
    // An object that was never added to a database has no entry to clean up. With an entry, the
    // pointer in it is cleared only if it still names this object, as another may have taken its
    // place.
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
    // The table holds one reference to a resident object. A count of 1 therefore means that the
    // last user has let go, which closes the object; a count of 0 means that nobody holds it,
    // which deletes it.
    const long left = dropReference();
    if (left == 0) {
        delete this;
    } else if (left == 1 && isDBRO()) {
        m_openMode = OdDb::kNotOpen; // only the table holds it
        // Closed: a write of this opening is reported once.
        if (m_written) {
            // Cleared before the notice goes out, so that a write made by a listener counts as a
            // new opening with its own report.
            m_written = false;
            m_stub->m_database->notifyModified(this);
        }
    }
}

OdDbObjectId OdDbObject::objectId() const { return m_stub ? OdDbObjectId(m_stub) : OdDbObjectId(); }

OdDbHandle OdDbObject::getDbHandle() const { return m_stub ? m_stub->handle() : OdDbHandle(); }

OdDbDatabase* OdDbObject::database() const { return m_stub ? m_stub->database() : nullptr; }

// Having a stub is not enough: the stub must also lead back to this very object, which fails for
// one whose place another object has taken.
bool OdDbObject::isDBRO() const { return m_stub && m_stub->database() && m_stub->object() == this; }

bool OdDbObject::isErased() const { return m_stub && m_stub->isErased(); }

OdResult OdDbObject::erase(bool eraseIt)
{
    if (!isDBRO())
        return eNotInDatabase;
    // Erasing is reported as such, not as a modification.
    assertWriteEnabled(false, false);
    if (m_stub->m_erased == eraseIt)
        return eraseIt ? eWasErased : eWasNotErased;
    // The undo record gets the erased flag as it was, so it has to be made before the flag
    // changes. Asking for the state the object already has returns an error and leaves no record
    // or notice.
    m_stub->m_database->recordErased(this, m_stub->m_erased);
    m_stub->m_erased = eraseIt;
    m_stub->m_database->notifyErased(this, eraseIt);
    // What the graphics system built from the objects shown is out of date.
    OdGsCacheNode::changes().fetch_add(1, std::memory_order_relaxed);
    return eOk;
}

void OdDbObject::handOverTo(OdDbObject* newObject, bool keepXData, bool keepExtDict)
{
    // Every check comes before the first change, so a refused hand-over leaves both objects as
    // they were.
    if (!newObject)
        throw OdError(eNullPtr, OdString("An object hands its place over to another object"));
    if (!isDBRO())
        throw OdError(eNotInDatabase, OdString("The object is in no database"));
    if (newObject->m_stub)
        throw OdError(eAlreadyInDb, OdString("Object %1 is in a database").arg(newObject->getDbHandle().ascii()));
    if (!isWriteEnabled())
        throw OdError(eNotOpenForWrite, OdString("Object %1 is not open for write").arg(getDbHandle().ascii()));
    newObject->m_ownerId = m_ownerId;
    if (m_dxfKept && (keepXData || keepExtDict)) {
        OdDbDxfKept& kept = newObject->dxfKeptForWrite();
        if (keepXData)
            kept.xdata = m_dxfKept->xdata;
        // The application groups are copied whole: the reactors go along with the extension
        // dictionary.
        if (keepExtDict)
            kept.appData = m_dxfKept->appData;
    }
    // Held until the hand-over is done: the table's reference goes.
    const OdDbObjectPtr self(this);
    m_stub->m_database->replaceObjectAt(m_stub, newObject);
}

// An object outside a database counts as open for write, so it can be filled in before it is added
// and the asserts below let it pass.
OdDb::OpenMode OdDbObject::openMode() const { return isDBRO() ? m_openMode : OdDb::kForWrite; }

bool OdDbObject::isReadEnabled() const { return openMode() != OdDb::kNotOpen; }

bool OdDbObject::isWriteEnabled() const { return openMode() == OdDb::kForWrite; }

void OdDbObject::assertReadEnabled() const
{
    if (!isReadEnabled())
        throw OdError(eNotOpenForRead, OdString("Object %1 is not open for read").arg(getDbHandle().ascii()));
}

void OdDbObject::assertWriteEnabled(bool autoUndo, bool recordModified)
{
    if (!isWriteEnabled())
        throw OdError(eNotOpenForWrite, OdString("Object %1 is not open for write").arg(getDbHandle().ascii()));
    if (!isDBRO())
        return;
    // The flag limits the notice to the first write of an opening; release() clears it and sends
    // the closing notice.
    if (recordModified && !m_written) {
        m_stub->m_database->notifyOpenedForModify(this);
        m_written = true;
    }
    // The database is handed the object while its fields still have their old values, so a setter
    // must call this before it changes anything.
    if (autoUndo)
        m_stub->m_database->recordObjectFields(this);
}

void OdDbObject::upgradeOpen()
{
    if (!isDBRO())
        return;
    if (m_openMode == OdDb::kNotOpen)
        throw OdError(eNotOpenForRead, OdString("Object %1 is not open").arg(getDbHandle().ascii()));
    // Raising the mode sends no notice; the first assertWriteEnabled() that records a change does.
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

// --- drawing-file data ------------------------------------------------------------

namespace {
// The object's drawing-file groups as 2018 text, for the undo records.
QByteArray dxfSnapshotOf(const OdDbObject* object)
{
    // A kind without a drawing-file name has no groups to write; its snapshot stays empty, and
    // dwgInFields() then reads none.
    if (object->dxfName().isEmpty())
        return QByteArray();
    OdSmartPtr<OdFlatMemStream> bytes = OdFlatMemStream::createNew();
    OdDxfTextCodec codec;
    codec.setup(OdDb::kDHL_CURRENT, OdString());
    OdDxfTagWriter writer(bytes.get(), codec, 16);
    OdDbDxfOutFiler out(writer, object->database(), OdDb::kDHL_CURRENT);
    out.writeObject(object);
    // The writer has to pass on what it still holds before the stream's bytes are taken, or the
    // end of the text could be missing.
    writer.flush();
    return bytes->data();
}

void readDxfSnapshot(OdDbObject* object, const QByteArray& text)
{
    OdSmartPtr<OdFlatMemStream> bytes = OdFlatMemStream::createNew(text);
    OdDxfTextCodec codec;
    codec.setup(OdDb::kDHL_CURRENT, OdString());
    const OdString name(QStringLiteral("(undo record)"));
    OdDxfTagReader reader(bytes.get(), name);
    OdDbDxfInFiler in(object->database(), name, OdDb::kDHL_CURRENT, codec);
    // The snapshot starts with the group 0 that names the object's kind. It is consumed here, and
    // only the groups after it go to the filer.
    if (!reader.next() || reader.code() != 0)
        reader.fail(eInvalidInput, QStringLiteral("no object"));
    while (reader.next())
        in.addGroup(reader);
    // A dimension style record has its handle in group 105, other objects in group 5.
    in.locateHandleAndOwner(dynamic_cast<OdDbDimStyleTableRecord*>(object) ? 105 : 5);
    in.readObject(object);
}
} // namespace

const char* const* OdDbObject::dxfClassMarkers() const
{
    static const char* const none[] = {nullptr};
    return none;
}

void OdDbObject::dxfInFields(OdDbDxfInFiler* /*filer*/) {}

void OdDbObject::dxfOutFields(OdDbDxfOutFiler* /*filer*/) const {}

OdDbDxfKept& OdDbObject::dxfKeptForWrite()
{
    if (!m_dxfKept)
        m_dxfKept = std::make_unique<OdDbDxfKept>();
    return *m_dxfKept;
}

void OdDbObject::clearDxfKept()
{
    m_dxfKept.reset();
}

OdDbObjectId OdDbObject::extensionDictionary() const
{
    if (!m_dxfKept || !database())
        return OdDbObjectId();
    const OdDxfGroupList& app = m_dxfKept->appData;
    bool inside = false;
    for (int i = 0; i < app.size(); ++i) {
        if (app.code(i) == 102) {
            // Group 102 both opens and closes a section: "{ACAD_XDICTIONARY" turns the search on,
            // and the closing "}" or another section's name turns it off. A 360 in another
            // application's section is thus passed over.
            inside = app.text(i) == "{ACAD_XDICTIONARY";
            continue;
        }
        if (inside && app.code(i) == 360) {
            bool ok = false;
            const OdDbHandle h = OdDbHandle::fromHex(app.string(i), &ok);
            return ok ? database()->getOdDbObjectId(h) : OdDbObjectId();
        }
    }
    return OdDbObjectId();
}

OdArray<OdDbObjectId> OdDbObject::getPersistentReactors() const
{
    OdArray<OdDbObjectId> ids;
    if (!m_dxfKept || !database())
        return ids;
    const OdDxfGroupList& app = m_dxfKept->appData;
    bool inside = false;
    for (int i = 0; i < app.size(); ++i) {
        if (app.code(i) == 102) {
            inside = app.text(i) == "{ACAD_REACTORS";
            continue;
        }
        bool ok = false;
        const OdDbHandle h = OdDbHandle::fromHex(app.string(i), &ok);
        // A reactor whose text is not a handle is left out and the others are still returned, in
        // file order.
        if (inside && app.code(i) == 330 && ok)
            ids.append(database()->getOdDbObjectId(h));
    }
    return ids;
}

namespace OdDbObjectXData {
// An object kept as its groups holds its extended data at their end (from
// the first application name on).
int rawXDataStart(const OdDxfGroupList& groups)
{
    for (int i = 0; i < groups.size(); ++i)
        if (groups.code(i) == 1001)
            return i;
    // Without extended data the start is the end of the list, so copying from there on adds
    // nothing.
    return groups.size();
}
} // namespace OdDbObjectXData

OdResBufPtr OdDbObject::xData(const OdString& regAppName) const
{
    OdDxfGroupList rawXData;
    const auto* raw = dynamic_cast<const OdDbDxfRawGroups*>(this);
    // For an object kept as groups, the extended data is the tail of those groups, and m_dxfKept
    // is not asked for it.
    if (raw)
        rawXData.append(raw->dxfGroups(), OdDbObjectXData::rawXDataStart(raw->dxfGroups()));
    if (!raw && !m_dxfKept)
        return OdResBufPtr();
    const OdDxfGroupList& x = raw ? rawXData : m_dxfKept->xdata;
    OdResBufPtr head, tail;
    bool wanted = false;
    const auto add = [&](const OdResBufPtr& rb) {
        if (tail)
            tail->setNext(rb);
        else
            head = rb;
        tail = rb;
    };
    for (int i = 0; i < x.size(); ++i) {
        const int code = x.code(i);
        // An application's data runs from its 1001 to the next one, so the flag changes only
        // there. The 1001 itself is part of the answer, and an empty name takes the data of all
        // applications.
        if (code == 1001)
            wanted = regAppName.isEmpty() || x.string(i).compare(regAppName, Qt::CaseInsensitive) == 0;
        if (!wanted)
            continue;
        const std::string_view text = x.text(i);
        const auto realAt = [&](int at) {
            const std::string_view t = x.text(at);
            return QByteArray(t.data(), int(t.size())).trimmed().toDouble();
        };
        const double real = realAt(i);
        // A point is spread over three groups and becomes one buffer: 1011, 1021 and 1031 give a
        // single 1011 with x, y and z. The index moves past each part used, and a missing part
        // stays 0.
        if (code >= 1010 && code <= 1013) {
            OdGePoint3d p(real, 0.0, 0.0);
            if (i + 1 < x.size() && x.code(i + 1) == code + 10)
                p.y = realAt(++i);
            if (i + 1 < x.size() && x.code(i + 1) == code + 20)
                p.z = realAt(++i);
            add(OdResBuf::newRb(code, p));
        } else if (code >= 1040 && code <= 1042) {
            add(OdResBuf::newRb(code, real));
        } else if (code == 1070) {
            add(OdResBuf::newRb(code, OdInt16(QByteArray(text.data(), int(text.size())).trimmed().toInt())));
        } else if (code == 1071) {
            // Read as 64 bits and then narrowed, so a value written without a sign keeps its bits:
            // 4294967295 becomes -1 instead of failing the conversion.
            add(OdResBuf::newRb(code, OdInt32(QByteArray(text.data(), int(text.size())).trimmed().toLongLong())));
        } else if (code == 1004) {
            add(OdResBuf::newRb(code, QByteArray::fromHex(QByteArray(text.data(), int(text.size())))));
        } else {
            add(OdResBuf::newRb(code, x.string(i)));
        }
    }
    return head;
}

void OdDbObject::setXData(const OdResBuf* xdata)
{
    assertWriteEnabled();
    OdDxfGroupList incoming;
    // The whole list is turned into groups and checked first; an error thrown here leaves the
    // object's present data untouched. A null list names no application and so removes nothing.
    for (const OdResBuf* rb = xdata; rb; rb = rb->next().get()) {
        const int code = rb->restype();
        if (code < 1000 || code > 1071)
            throw OdError(eInvalidResBuf, OdString("Extended data takes group codes 1000 to 1071, not %1").arg(code));
        if (incoming.isEmpty() && code != 1001)
            throw OdError(eInvalidResBuf, OdString("Extended data begins with an application name (1001)"));
        std::string text;
        if (code >= 1010 && code <= 1013) {
            const OdGePoint3d p = rb->getPoint3d();
            odDxfFormatReal(p.x, 16, text);
            incoming.append(code, text);
            text.clear();
            odDxfFormatReal(p.y, 16, text);
            incoming.append(code + 10, text);
            text.clear();
            odDxfFormatReal(p.z, 16, text);
            incoming.append(code + 20, text);
            continue;
        }
        if (code >= 1040 && code <= 1042)
            odDxfFormatReal(rb->getDouble(), 16, text);
        else if (code == 1070 || code == 1071)
            text = std::to_string(code == 1070 ? OdInt64(rb->getInt16()) : OdInt64(rb->getInt32()));
        else if (code == 1004)
            text = rb->getBinaryChunk().toHex().toUpper().toStdString();
        else
            text = rb->getString().toStdString();
        incoming.append(code, text);
    }
    // The applications named replace theirs; the others stay.
    QStringList named;
    for (int i = 0; i < incoming.size(); ++i)
        if (incoming.code(i) == 1001)
            named << incoming.string(i).toUpper();
    OdDxfGroupList result;
    auto* raw = dynamic_cast<OdDbDxfRawGroups*>(this);
    OdDxfGroupList rawXData;
    if (raw)
        rawXData.append(raw->dxfGroups(), OdDbObjectXData::rawXDataStart(raw->dxfGroups()));
    if (raw || m_dxfKept) {
        const OdDxfGroupList& old = raw ? rawXData : m_dxfKept->xdata;
        bool drop = false;
        for (int i = 0; i < old.size(); ++i) {
            // Names are compared in upper case, as xData() also ignores case. With old data for A
            // and B and new data for "a", B is kept in place and the new data follows it.
            if (old.code(i) == 1001)
                drop = named.contains(old.string(i).toUpper());
            if (!drop)
                result.append(old.code(i), old.text(i));
        }
    }
    for (int i = 0; i < incoming.size(); ++i) {
        // An application with nothing after its name only clears.
        if (incoming.code(i) == 1001 && (i + 1 >= incoming.size() || incoming.code(i + 1) == 1001))
            continue;
        result.append(incoming.code(i), incoming.text(i));
    }
    if (raw) {
        // Its groups are what its file gets: the data goes in among them.
        const OdDxfGroupList& groups = raw->dxfGroups();
        OdDxfGroupList made;
        // The groups before the first 1001 are kept and the merged data follows, so the extended
        // data stays at the end, where rawXDataStart() looks for it.
        made.append(groups, 0, OdDbObjectXData::rawXDataStart(groups));
        made.append(result);
        raw->setDxfGroups(made);
        return;
    }
    dxfKeptForWrite().xdata = result;
}

void OdDbObject::dwgOutFields(OdDbDwgFiler* filer) const
{
    // Owner, size and bytes have to be read back by dwgInFields() in this same order. The size is
    // written even when it is 0, so the reader knows that no bytes follow.
    filer->wrSoftPointerId(m_ownerId);
    const QByteArray snapshot = dxfSnapshotOf(this);
    filer->wrInt32(OdInt32(snapshot.size()));
    if (!snapshot.isEmpty())
        filer->wrBytes(snapshot.constData(), OdUInt32(snapshot.size()));
}

OdResult OdDbObject::dwgInFields(OdDbDwgFiler* filer)
{
    m_ownerId = filer->rdSoftPointerId();
    const OdInt32 size = filer->rdInt32();
    // A negative size is refused before it can be used to make the buffer; the owner has already
    // been replaced by then.
    if (size < 0)
        return eInvalidInput;
    if (size > 0) {
        QByteArray snapshot(size, Qt::Uninitialized);
        filer->rdBytes(snapshot.data(), OdUInt32(size));
        readDxfSnapshot(this, snapshot);
    }
    return eOk;
}
