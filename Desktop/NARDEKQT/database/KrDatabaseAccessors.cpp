// The getter and setter of every drawing variable, made from the table in
// KrDatabaseVariables.h.
#include "KrDatabaseImpl.h"
#include "KrDatabaseVariableSet.h"
#include "KrVariableBody.h"

namespace {
// The value of a result buffer that the kit's kept getter answered.
template <class T>
T valueOfKitBuffer(const OdResBufPtr& rb, OdDbDatabase* database)
{
    const CKrResBufVariant variant(rb.get(), database);
    if constexpr (std::is_same_v<T, OdDbDate>)
        return OdDbDate(variant.value<OdTimeStamp>());
    else
        return variant.value<T>();
}

// The recorded value as T; an enumeration travels as its integer.
template <class T>
T valueOfRecord(const CKrResBufVariant& variant)
{
    if constexpr (std::is_same_v<T, OdDbDate>)
        return OdDbDate(variant.value<OdTimeStamp>());
    else if constexpr (std::is_enum_v<T>)
        return T(variant.value<OdInt32>());
    else
        return variant.value<T>();
}
} // namespace

template <CKrDatabaseImpl::GetKind Kind, class V>
typename V::ValueType CKrDatabaseImpl::getVariable(const V& variable) const
{
    using T = typename V::ValueType;
    auto* self = const_cast<CKrDatabaseImpl*>(this);
    if constexpr (Kind == GetKind::Sdk) {
        const CKrSavedSdkSysVar* kit = KrSavedSdkSysVar(V::kId);
        if (kit && kit->getter)
            return valueOfKitBuffer<T>(kit->getter(self), self);
        return variable.m_value;
    } else if constexpr (Kind == GetKind::Member) {
        return variable.m_value;
    } else if constexpr (V::kId == KrDbVarId_DWGTITLED) {
        return m_titled;
    } else if constexpr (V::kId == KrDbVarId_GRIDMODE || V::kId == KrDbVarId_SNAPMODE) {
        // The kit's own value while it keeps a getter (false when that
        // getter fails), else the member like the other quasi variables.
        const CKrSavedSdkSysVar* kit = KrSavedSdkSysVar(V::kId);
        if (!kit || !kit->getter)
            return variable.m_value;
        try {
            return valueOfKitBuffer<T>(kit->getter(self), self);
        } catch (const OdError&) {
            return false;
        }
    } else {
        // The value body answers once the system-variable library has filled
        // its slot; until then (the database library on its own) the member.
        using Variable = CKrVariable<V::kId, T>;
        if (const auto body = CKrVariableBody<V::kId, T>::get)
            return body(const_cast<Variable&>(static_cast<const Variable&>(variable)), self);
        return variable.m_value;
    }
}

template <class V>
bool CKrDatabaseImpl::setThroughSdk(V& variable, typename V::ValueType value, bool valid, const CKrString& name,
                                    KrHeaderSysVarNotification willChange, KrHeaderSysVarNotification changed)
{
    const CKrSavedSdkSysVar* kit = KrSavedSdkSysVar(V::kId);
    if (kit && kit->setter) {
        // The kit checks what it keeps itself; a value that is not a finite
        // number never reaches it.
        if (!KrDbValueIsFinite(value))
            return false;
        const OdResBufPtr rb = CKrResBufVariant(value).GetResBuf();
        kit->setter(this, rb.get());
        return true;
    }
    return variable.Set(std::move(value), this, name, valid, willChange, changed);
}

template <CKrDatabaseImpl::SetKind Kind, class V>
bool CKrDatabaseImpl::setVariable(V& variable, typename V::ValueType value, bool valid, const CKrString& name,
                                  KrHeaderSysVarNotification willChange, KrHeaderSysVarNotification changed)
{
    if constexpr (Kind == SetKind::Sdk) {
        return setThroughSdk(variable, std::move(value), valid, name, willChange, changed);
    } else if constexpr (Kind == SetKind::Set) {
        return variable.Set(std::move(value), this, name, valid, willChange, changed);
    } else if constexpr (Kind == SetKind::Quiet) {
        variable.m_value = value;
        return true;
    } else {
        // The value body decides once the system-variable library has filled
        // its slot (it checks, stores and tells as its variable needs).
        if (const auto body = CKrVariableBody<V::kId, typename V::ValueType>::set)
            return body(variable, value, this, name, valid);
        // The database library on its own (no value bodies registered):
        // these variables keep their values in their members.
        if constexpr (V::kId == KrDbVarId_CVPORT) {
            return setThroughSdk(variable, std::move(value), true, name, willChange, changed);
        } else if constexpr (V::kId == KrDbVarId_UNDOCTL) {
            // Bit 1 switches the recording of undo.
            disableUndoRecording((value & 1) == 0);
            return variable.Set(std::move(value), this, name, valid, willChange, changed);
        } else if constexpr (V::kId >= KrDbVarId_DIMRAILFIRSTOFFSET && V::kId <= KrDbVarId_ANNOMONITOR) {
            // The variables that the drawing keeps in its dictionaries tell no
            // database reactor. The comparison settings tell the editor and are
            // undone; the others are stored quietly.
            if (KrVariableValuesEqual(variable.m_value, value))
                return true;
            if (!valid)
                return false;
            constexpr bool recorded = V::kId >= KrDbVarId_COMPARECOLORCLOUD;
            if constexpr (recorded) {
                const OdString text = name.toOdString();
                KrFireEditorSysVarEvent(this, text, true);
                KrRecordValueUndo(this, OdInt16(V::kId), CKrResBufVariant(variable.m_value));
                variable.m_value = std::move(value);
                KrFireEditorSysVarEvent(this, text, false);
            } else {
                variable.m_value = std::move(value);
            }
            return true;
        } else {
            return variable.Set(std::move(value), this, name, valid, willChange, changed);
        }
    }
}

CKrFileData* KrDatabaseFileData(const OdDbDatabase* database)
{
    const auto* own = dynamic_cast<const CKrDatabaseImpl*>(database);
    return own ? own->GetFileData() : nullptr;
}

bool KrDatabaseIsTitled(const OdDbDatabase* database)
{
    const auto* own = dynamic_cast<const CKrDatabaseImpl*>(database);
    return own && own->IsTitled();
}

#define KR_DB_DEFINE_ACCESSORS(NAME, ID, TYPE, READONLY, GET, SET, CHECKER, IMPERIAL, METRIC)                    \
    TYPE CKrDatabaseImpl::get##NAME() const { return getVariable<GetKind::GET>(m_##NAME); }                     \
    bool CKrDatabaseImpl::set##NAME(TYPE value)                                                               \
    {                                                                                                         \
        const bool valid = KrDbValueIsFinite(value) && CHECKER(value);                                          \
        return setVariable<SetKind::SET>(m_##NAME, std::move(value), valid, CKrString(QStringLiteral(#NAME)), \
                                         &CKrDatabaseReactor::headerSysVar_##NAME##_WillChange,               \
                                         &CKrDatabaseReactor::headerSysVar_##NAME##_Changed);                 \
    }
KR_DATABASE_VARIABLES(KR_DB_DEFINE_ACCESSORS)
#undef KR_DB_DEFINE_ACCESSORS

bool CKrDatabaseImpl::ReplayValueRecord(OdInt16 id, OdDbDwgFiler* filer)
{
    CKrResBufVariant recorded;
    // A record the filer cannot give back whole restores nothing.
    const auto read = [&] { return recorded.Read(filer); };
    switch (id) {
    // Undoing a read-only quasi variable has no effect: its value comes from
    // the drawing itself.
#define KR_DB_REPLAY_QUASI(NAME, ID, TYPE, READONLY, ...)     \
    case ID:                                                  \
        if constexpr (!(READONLY))                            \
            if (read())                                       \
                set##NAME(valueOfRecord<TYPE>(recorded));     \
        return true;
        KR_DATABASE_QUASI_VARIABLES(KR_DB_REPLAY_QUASI)
#undef KR_DB_REPLAY_QUASI
#define KR_DB_REPLAY_PLAIN(NAME, ID, TYPE, ...)               \
    case ID:                                                  \
        if (read())                                           \
            set##NAME(valueOfRecord<TYPE>(recorded));         \
        return true;
        KR_DATABASE_PLAIN_VARIABLES(KR_DB_REPLAY_PLAIN)
#undef KR_DB_REPLAY_PLAIN
    case kUndoTDUCREATE:
        if (read())
            SetTDUCREATE(valueOfRecord<OdDbDate>(recorded));
        return true;
    case kUndoTDUUPDATE:
        if (read())
            SetTDUUPDATE(valueOfRecord<OdDbDate>(recorded));
        return true;
    case kUndoTDINDWG:
        if (read())
            SetTDINDWG(valueOfRecord<OdDbDate>(recorded));
        return true;
    case kUndoTDUSRTIMER:
        if (read())
            SetTDUSRTIMER(valueOfRecord<OdDbDate>(recorded));
        return true;
    case kUndoUCS:
    case kUndoPUCS: {
        CKrResBufVariant xAxis, yAxis;
        if (read() && xAxis.Read(filer) && yAxis.Read(filer))
            setCoordinateSystem(id == kUndoPUCS, recorded.value<OdGePoint3d>(), xAxis.value<OdGeVector3d>(),
                                yAxis.value<OdGeVector3d>());
        return true;
    }
    default:
        return ReplayHeaderValueRecord(id, filer);
    }
}
