#include "OdDbDatabase.h"
#include "OdEditor.h"
#include "OdSysVarDict.h"
#include <QSet>
#include <type_traits>

ODKIT_DEFINE_MEMBERS(OdDbDatabase, OdRxObject, &OdDbDatabase::pseudoConstructor)

namespace {
// Names whose dictionary callback runs on this thread, so that a callback
// that reads its own variable by name reaches the header, not itself.
QSet<QString>& namesInCallback()
{
    thread_local QSet<QString> names;
    return names;
}

struct CallbackScope
{
    QString name;
    explicit CallbackScope(const QString& n) : name(n) { namesInCallback().insert(name); }
    ~CallbackScope() { namesInCallback().remove(name); }
};

template <class V>
constexpr bool isNumber = std::is_same_v<V, bool> || std::is_integral_v<V> || std::is_floating_point_v<V>;

bool holdsNumber(const OdResBuf::Value& v)
{
    return std::visit([](const auto& x) { return isNumber<std::decay_t<decltype(x)>>; }, v);
}

// The value of src in the kind of like; false when the kinds don't convert.
bool convertLike(const OdResBuf& src, const OdResBuf::Value& like, OdResBuf::Value& out)
{
    if (src.value().index() == like.index()) {
        out = src.value();
        return true;
    }
    if (!holdsNumber(src.value()) || !holdsNumber(like))
        return false;
    std::visit(
        [&](const auto& x) {
            using V = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<V, bool>)
                out = src.getBool();
            else if constexpr (std::is_floating_point_v<V>)
                out = V(src.getDouble());
            else if constexpr (std::is_integral_v<V>)
                out = V(src.getInt64());
        },
        like);
    return true;
}

OdResBufPtr copyOne(const OdResBuf& rb)
{
    OdResBufPtr copy = OdResBuf::newRb(rb.restype());
    copy->setValue(rb.value());
    return copy;
}
} // namespace

OdDbDatabase::~OdDbDatabase()
{
    m_reactors.forEach([&](OdDbDatabaseReactor* r) { r->goodbye(this); });
}

OdRxObjectPtr OdDbDatabase::pseudoConstructor()
{
    return OdRxObjectImpl<OdDbDatabase>::createObject();
}

void OdDbDatabase::initialize(OdDb::MeasurementValue measurement)
{
    initHeaderVar(OdString("MEASUREMENT"), OdResBuf::newRb(kRtShort, OdInt16(measurement)).get());
}

OdResBufPtr OdDbDatabase::getSysVar(const OdString& name)
{
    if (!namesInCallback().contains(name)) {
        OdSysVarInfoPtr info = odSysVarDictionary()->getInfo(name);
        if (info && info->m_getter) {
            CallbackScope scope(name);
            return info->m_getter(this);
        }
    }
    return headerVar(name);
}

void OdDbDatabase::setSysVar(const OdString& name, const OdResBuf* value)
{
    if (!namesInCallback().contains(name)) {
        OdSysVarInfoPtr info = odSysVarDictionary()->getInfo(name);
        if (info) {
            CallbackScope scope(name);
            info->setValue(this, value);
            return;
        }
    }
    setHeaderVar(name, value);
}

bool OdDbDatabase::hasHeaderVar(const OdString& name) const
{
    return m_header.contains(name.toUpper());
}

OdResBufPtr OdDbDatabase::headerVar(const OdString& name) const
{
    const OdResBufPtr stored = m_header.value(name.toUpper());
    if (!stored)
        throw OdError(eKeyNotFound, OdString("Unknown system variable %1").arg(name));
    return copyOne(*stored);
}

void OdDbDatabase::setHeaderVar(const OdString& name, const OdResBuf* value)
{
    if (!value)
        throw OdError(eNullPtr, OdString("No value for system variable %1").arg(name));
    const OdString key = name.toUpper();
    OdResBufPtr next = copyOne(*value);
    if (const OdResBufPtr stored = m_header.value(key)) {
        OdResBuf::Value converted;
        if (!convertLike(*value, stored->value(), converted))
            throw OdError_InvalidSysvarValue(key);
        next->setRestype(stored->restype());
        next->setValue(converted);
        if (stored->value() == converted)
            return;
    }
    OdRxEventPtr events = odrxEvent();
    fireHeaderSysVarWillChange(key);
    if (events)
        events->fire_sysVarWillChange(this, key);
    if (!m_header.contains(key))
        m_headerOrder.append(key);
    m_header.insert(key, next);
    fireHeaderSysVarChanged(key);
    if (events)
        events->fire_sysVarChanged(this, key);
}

void OdDbDatabase::initHeaderVar(const OdString& name, const OdResBuf* value)
{
    if (!value)
        throw OdError(eNullPtr, OdString("No value for system variable %1").arg(name));
    const OdString key = name.toUpper();
    if (!m_header.contains(key))
        m_headerOrder.append(key);
    m_header.insert(key, copyOne(*value));
}

OdArray<OdString> OdDbDatabase::headerVarNames() const { return m_headerOrder; }

void OdDbDatabase::fireHeaderSysVarWillChange(const OdString& name)
{
    if (m_notify)
        m_reactors.forEach([&](OdDbDatabaseReactor* r) { r->headerSysVarWillChange(this, name); });
}

void OdDbDatabase::fireHeaderSysVarChanged(const OdString& name)
{
    if (m_notify)
        m_reactors.forEach([&](OdDbDatabaseReactor* r) { r->headerSysVarChanged(this, name); });
}
