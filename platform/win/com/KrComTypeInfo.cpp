/*
 * Turns the static tables that describe interfaces into type information and type library objects,
 * and runs late-bound calls through them. A call enters at KrComDispInvoke or
 * KrComDispGetIDsOfNames, passes checks of interface id, apartment and registration, and reaches
 * the interface's TypeInfoObject, whose Invoke converts the VARIANT arguments and calls the
 * member. Library objects are made on first request and kept, with the list of known libraries,
 * behind one recursive mutex, while a library object guards its own list of type information with
 * another. LoadRegTypeLib and LoadTypeLib find just those libraries that AddTypeLibrary has
 * listed, directly or through libraryObject. The register and unregister functions write and
 * remove the registry keys on which dispatch depends.
 */
#include "KrComTypeInfo.h"
#include "KrComAtl.h"
#include "KrComError.h"
#include "KrComGuid.h"
#include "KrComRegistrar.h"
#include "KrComRuntime.h"
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>

// --- tables ------------------------------------------------------------------------

QString KrComMemberInfo::slotName() const
{
    // A property named Visible gives get_Visible, put_Visible or putref_Visible by its kind; a
    // method keeps its bare name.
    const QString plain = QString::fromLatin1(name);
    switch (kind) {
    case KrComMemberKind::kGet:
        return QStringLiteral("get_") + plain;
    case KrComMemberKind::kPut:
        return QStringLiteral("put_") + plain;
    case KrComMemberKind::kPutRef:
        return QStringLiteral("putref_") + plain;
    default:
        return plain;
    }
}

// The get, put and putref entries of one property share a DISPID, so one pass collects the
// candidates and the flags then choose among them. Null means either an unknown DISPID or one that
// has no entry of the wanted kind; owner is written only on success.
const KrComMemberInfo* KrComInterfaceInfo::find(DISPID dispid, WORD flags, const KrComInterfaceInfo** owner) const
{
    const KrComMemberInfo* method = nullptr;
    const KrComMemberInfo* get = nullptr;
    const KrComMemberInfo* put = nullptr;
    const KrComMemberInfo* putRef = nullptr;
    for (UINT i = 0; i < memberCount; ++i) {
        const KrComMemberInfo& m = members[i];
        if (m.dispid != dispid)
            continue;
        switch (m.kind) {
        case KrComMemberKind::kMethod:
            method = &m;
            break;
        case KrComMemberKind::kGet:
            get = &m;
            break;
        case KrComMemberKind::kPut:
            put = &m;
            break;
        case KrComMemberKind::kPutRef:
            putRef = &m;
            break;
        }
    }
    const KrComMemberInfo* chosen = nullptr;
    // The put flags are tested first. A putref request falls back to the plain put entry, but a
    // put request does not fall back to putref. Callers that cannot tell a method from a property
    // pass DISPATCH_METHOD | DISPATCH_PROPERTYGET: that gives the method if there is one, else the
    // getter.
    if (flags & DISPATCH_PROPERTYPUTREF)
        chosen = putRef ? putRef : put;
    else if (flags & DISPATCH_PROPERTYPUT)
        chosen = put;
    else if ((flags & DISPATCH_METHOD) && method)
        chosen = method;
    else if (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))
        chosen = get; // a property read never runs a method: that may wait for the user
    // The owner tells invokeMember how far up the base chain the interface pointer must be
    // converted before the call.
    if (chosen) {
        if (owner)
            *owner = this;
        return chosen;
    }
    // A DISPID this interface declares is not looked for in its bases.
    if (method || get || put || putRef)
        return nullptr;
    // The root of the chain has no base function. The recursion passes the owner pointer on, so
    // the interface that really declares the member fills it in.
    const KrComInterfaceInfo* parent = base ? base() : nullptr;
    return parent ? parent->find(dispid, flags, owner) : nullptr;
}

// Names match without regard to case, and the interface's own members are searched before its
// bases, so a derived name hides the same name further up.
DISPID KrComInterfaceInfo::dispidOf(const QString& wanted) const
{
    for (UINT i = 0; i < memberCount; ++i)
        if (wanted.compare(QLatin1String(members[i].name), Qt::CaseInsensitive) == 0)
            return members[i].dispid;
    const KrComInterfaceInfo* parent = base ? base() : nullptr;
    return parent ? parent->dispidOf(wanted) : DISPID_UNKNOWN;
}

// The interfaces are kept as functions and not called here; they run when the TypeLibObject is
// built.
KrComTypeLibInfo::KrComTypeLibInfo(const char* libid, WORD major, WORD minor, const char* name,
                                   const char* moduleName, std::initializer_list<InterfaceInfoFunction> interfaces)
    : m_libid(KrGuidFromLiteral(libid)), m_major(major), m_minor(minor), m_name(QString::fromLatin1(name)),
      m_moduleName(QString::fromLatin1(moduleName)), m_interfaces(interfaces)
{
}

// Version 1.0 gives "TypeLib\{…}\1.0", with both numbers in decimal. registerLibrary,
// unregisterLibrary and LoadRegTypeLib build the same form themselves, so a change of format has
// to be made in those places too.
QString KrComTypeLibInfo::registryKeyPath() const
{
    return QStringLiteral("TypeLib\\%1\\%2.%3").arg(KrGuidToString(m_libid)).arg(m_major).arg(m_minor);
}

// --- type information objects ------------------------------------------------------------

namespace {
class TypeLibObject;

// A null out pointer means the caller does not want the name and counts as success. Otherwise the
// caller owns the string and frees it with SysFreeString.
HRESULT copyName(const QString& text, BSTR* out)
{
    if (!out)
        return S_OK;
    *out = KrBstrFromQString(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// GetErrorInfo takes the thread's error object away, so its details are reported once. Without
// one, scode still carries the member's result. The strings pass to the caller of Invoke, and what
// the structure held before is overwritten without being freed.
void fillException(EXCEPINFO* e, HRESULT hr)
{
    if (!e)
        return;
    *e = EXCEPINFO{};
    e->scode = hr;
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        info->GetDescription(&e->bstrDescription);
        info->GetSource(&e->bstrSource);
        info->GetHelpFile(&e->bstrHelpFile);
        info->GetHelpContext(&e->dwHelpContext);
    }
}

// Works in four steps: find the member, build its arguments in declared order, convert the
// interface pointer to the declaring base, then call and hand over the answer. Argument errors
// name the offending entry through argErr as an index into rgvarg, not as a position in the
// declaration.
HRESULT invokeMember(const KrComInterfaceInfo& info, void* itf, MEMBERID memid, WORD flags, DISPPARAMS* params,
                     VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr)
{
    if (!itf)
        return E_INVALIDARG;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params)
        params = &none;
    // Stays at the called interface unless find reports a base as the declaring one.
    const KrComInterfaceInfo* owner = &info;
    const KrComMemberInfo* member = info.find(memid, flags, &owner);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    const bool put = member->kind == KrComMemberKind::kPut || member->kind == KrComMemberKind::kPutRef;
    // The one named argument accepted is DISPID_PROPERTYPUT, by which automation clients mark the
    // new value of a property. A put that passes its value unnamed is accepted as well.
    if (params->cNamedArgs > 0 &&
        (!put || params->cNamedArgs > 1 || !params->rgdispidNamedArgs ||
         params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
        return DISP_E_NONAMEDARGS;
    const UINT count = member->argumentCount();
    const UINT provided = params->cArgs;
    if (provided > count || (provided > 0 && !params->rgvarg))
        return DISP_E_BADPARAMCOUNT;
    // Arguments can be left off only at the end. With three parameters and one argument, the
    // second and third must both be optional.
    for (UINT i = provided; i < count; ++i)
        if (!(member->params[i].flags & kKrParamOptional))
            return DISP_E_BADPARAMCOUNT;

    // An entry of args is either a converted copy, marked in owned, or a plain copy of the
    // caller's VARIANT. Clearing one of the latter would free data that still belongs to the
    // caller.
    std::vector<VARIANT> args(count);
    std::vector<bool> owned(count, false);
    // What an omitted optional reference refers to.
    std::vector<VARIANT> omitted(count);
    // Has to run on each way out once a converted argument exists; the early returns in the loop
    // call it too.
    auto release = [&] {
        for (UINT i = 0; i < count; ++i)
            if (owned[i])
                VariantClear(&args[i]);
    };
    for (UINT i = 0; i < count; ++i) {
        const KrComParamInfo& param = member->params[i];
        VARIANT& arg = args[i];
        VariantInit(&arg);
        // With three arguments, parameter 0 is at rgvarg[2] and parameter 2 at rgvarg[0]. For a
        // parameter beyond those provided the unsigned subtraction wraps, so the test of i >=
        // provided must come before position is used.
        const UINT position = provided - 1 - i; // Invoke's arguments come last first
        // A client can skip an argument in the middle by passing VT_ERROR with
        // DISP_E_PARAMNOTFOUND, which is treated like one left off the end.
        const bool missing = i >= provided || (params->rgvarg[position].vt == VT_ERROR &&
                                                params->rgvarg[position].scode == DISP_E_PARAMNOTFOUND);
        // A parameter beyond the provided ones is optional, as checked above, and so ends in this
        // branch; the code after it can rely on position being a valid index.
        if (missing && (param.flags & kKrParamOptional)) {
            VariantInit(&omitted[i]);
            omitted[i].vt = VT_ERROR;
            omitted[i].scode = DISP_E_PARAMNOTFOUND;
            // The member gets a reference it can write to even though the caller gave none; what
            // it writes there does not reach the caller.
            if (param.flags & kKrParamOut) {
                arg.vt = VT_BYREF | VT_VARIANT;
                arg.pvarVal = &omitted[i];
            } else {
                arg = omitted[i];
            }
            continue;
        }
        const VARIANT& given = params->rgvarg[position];
        // Output arguments are never converted, since the member writes straight into the caller's
        // variable. A VT_BSTR output therefore needs exactly VT_BYREF | VT_BSTR and a pointer that
        // is not null.
        if (param.flags & kKrParamOut) {
            if (given.vt != (VT_BYREF | param.vt) || !given.byref) {
                if (argErr)
                    *argErr = position;
                release();
                return DISP_E_TYPEMISMATCH;
            }
            arg = given;
            continue;
        }
        // The member takes any type here, so the value is borrowed as it is and stays unmarked in
        // owned.
        if (param.vt == VT_VARIANT) {
            arg = given;
            continue;
        }
        // Masking VT_BYREF lets a reference to the declared type through, while a value that would
        // need a change of type is refused.
        if ((param.flags & kKrParamExact) && (given.vt & ~VT_BYREF) != param.vt) {
            if (argErr)
                *argErr = position;
            release();
            return DISP_E_TYPEMISMATCH;
        }
        // On failure owned[i] is still false, so release() clears just the arguments converted
        // before this one.
        HRESULT hr = VariantChangeType(&arg, &given, 0, param.vt);
        if (FAILED(hr)) {
            if (argErr)
                *argErr = position;
            release();
            return hr;
        }
        owned[i] = true;
        // The member will use the pointer as the declared interface, so the object is asked for
        // exactly that one. The new reference replaces the converted one in the same union
        // storage, which leaves one reference for VariantClear to drop. A null pointer is passed
        // on unasked.
        if (param.iid && arg.punkVal) {
            void* asked = nullptr;
            hr = arg.punkVal->QueryInterface(param.iid(), &asked);
            if (FAILED(hr) || !asked) {
                if (argErr)
                    *argErr = position;
                release();
                return DISP_E_TYPEMISMATCH;
            }
            arg.punkVal->Release();
            arg.byref = asked;
        }
    }

    // The pointer is untyped, so moving to a base has to go through toBase one level at a time. A
    // member declared two levels up takes two conversions; one declared by the interface itself
    // takes none.
    void* target = itf;
    for (const KrComInterfaceInfo* at = &info; at && at != owner; at = at->base ? at->base() : nullptr)
        target = at->toBase(target);
    VARIANT answer;
    VariantInit(&answer);
    // The error object of this call only.
    SetErrorInfo(0, nullptr);
    // An exception must not leave a COM call, so it is turned into a result code and then handled
    // like a failure the member returned.
    HRESULT hr;
    try {
        hr = member->invoke(target, args.data(), &answer);
    } catch (...) {
        hr = KrComCurrentExceptionResult();
    }
    release();
    // The caller sees DISP_E_EXCEPTION; the member's own code travels in scode. If the member
    // fails with E_FAIL, scode is E_FAIL.
    if (FAILED(hr)) {
        VariantClear(&answer);
        fillException(excepInfo, hr);
        return DISP_E_EXCEPTION;
    }
    // Ownership of the answer moves to the caller. The earlier content of result is overwritten,
    // not cleared.
    if (result)
        *result = answer;
    else
        VariantClear(&answer);
    return S_OK;
}

// Type information lives as long as the process.
class TypeInfoObject final : public KrComStaticObject<ITypeInfo>
{
public:
    TypeInfoObject(const KrComInterfaceInfo& info, TypeLibObject* library) : m_info(info), m_library(library) {}

    // Only the member name is looked up; further names stand for arguments, which get
    // DISPID_UNKNOWN. A request with more than one name thus answers DISP_E_UNKNOWNNAME even when
    // pMemId[0] holds a valid id.
    HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override
    {
        if (!rgszNames || !pMemId || cNames == 0)
            return E_INVALIDARG;
        pMemId[0] = m_info.dispidOf(KrQStringFromOleStr(rgszNames[0]));
        for (UINT i = 1; i < cNames; ++i)
            pMemId[i] = DISPID_UNKNOWN;
        return pMemId[0] == DISPID_UNKNOWN || cNames > 1 ? DISP_E_UNKNOWNNAME : S_OK;
    }
    HRESULT Invoke(void* pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override
    {
        // Repeated here although KrComDispInvoke has checked already, because a client holding the
        // ITypeInfo can call this method directly.
        const HRESULT apartment = KrCom::CheckApartment();
        if (FAILED(apartment))
            return apartment;
        return invokeMember(m_info, pvInstance, memid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
    }
    HRESULT GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                             BSTR* pBstrHelpFile) override
    {
        QString name;
        if (memid == MEMBERID_NIL) {
            name = QString::fromLatin1(m_info.name);
        } else {
            // A property with just a put entry is missed by the first lookup and found by the
            // second. The name returned is the bare one, without the prefix that slotName adds.
            const KrComMemberInfo* member = m_info.find(memid, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
            if (!member)
                member = m_info.find(memid, DISPATCH_PROPERTYPUT);
            if (!member)
                return TYPE_E_ELEMENTNOTFOUND;
            name = QString::fromLatin1(member->name);
        }
        if (pBstrDocString)
            *pBstrDocString = nullptr;
        if (pdwHelpContext)
            *pdwHelpContext = 0;
        if (pBstrHelpFile)
            *pBstrHelpFile = nullptr;
        return copyName(name, pBstrName);
    }
    // Defined after TypeLibObject, whose complete type it needs.
    HRESULT GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) override;
    const KrComInterfaceInfo* GetInterfaceInfo() override { return &m_info; }

private:
    const KrComInterfaceInfo& m_info;
    TypeLibObject* m_library;
};

class TypeLibObject final : public KrComStaticObject<ITypeLib>
{
public:
    explicit TypeLibObject(const KrComTypeLibInfo& info) : m_info(info)
    {
        // The order of the library's list sets the indices that GetTypeInfo and GetDocumentation
        // use.
        for (KrComTypeLibInfo::InterfaceInfoFunction f : info.interfaces())
            typeInfoFor(f());
    }

    UINT GetTypeInfoCount() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return UINT(m_infos.size());
    }
    // The pointer is handed out without a reference being added; the object is never freed.
    HRESULT GetTypeInfo(UINT index, ITypeInfo** ppTInfo) override
    {
        if (!ppTInfo)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        *ppTInfo = index < m_infos.size() ? m_infos[index].get() : nullptr;
        return *ppTInfo ? S_OK : TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) override
    {
        if (!ppTinfo)
            return E_INVALIDARG;
        *ppTinfo = nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& info : m_infos)
            if (info->GetInterfaceInfo()->iid() == guid) {
                *ppTinfo = info.get();
                return S_OK;
            }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    // The structure belongs to the caller until it is given back through ReleaseTLibAttr, which
    // must be the one to free it.
    HRESULT GetLibAttr(TLIBATTR** ppTLibAttr) override
    {
        if (!ppTLibAttr)
            return E_INVALIDARG;
        *ppTLibAttr = new (std::nothrow) TLIBATTR{m_info.libid(), 0, SYS_WIN64, m_info.major(), m_info.minor(), 0};
        return *ppTLibAttr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                             BSTR* pBstrHelpFile) override
    {
        if (pBstrDocString)
            *pBstrDocString = nullptr;
        if (pdwHelpContext)
            *pdwHelpContext = 0;
        if (pBstrHelpFile)
            *pBstrHelpFile = nullptr;
        // Index -1 stands for the library itself; from 0 on it selects an interface.
        if (index == -1)
            return copyName(m_info.name(), pBstrName);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (index < 0 || std::size_t(index) >= m_infos.size())
            return TYPE_E_ELEMENTNOTFOUND;
        return copyName(QString::fromLatin1(m_infos[std::size_t(index)]->GetInterfaceInfo()->name), pBstrName);
    }
    void ReleaseTLibAttr(TLIBATTR* pTLibAttr) override { delete pTLibAttr; }

    const KrComTypeLibInfo& info() const { return m_info; }

    // The interface's type information in this library (added when the
    // library's list missed it).
    TypeInfoObject* typeInfoFor(const KrComInterfaceInfo& info)
    {
        // Interfaces are told apart by the address of their table, not by their id. Searching and
        // appending under one lock keeps two threads from adding the same interface twice, and
        // appending leaves existing indices unchanged.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& existing : m_infos)
            if (existing->GetInterfaceInfo() == &info)
                return existing.get();
        m_infos.push_back(std::make_unique<TypeInfoObject>(info, this));
        return m_infos.back().get();
    }
    UINT indexOf(const TypeInfoObject* object)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t i = 0; i < m_infos.size(); ++i)
            if (m_infos[i].get() == object)
                return UINT(i);
        // Also the answer for an object that is not in the list; GetContainingTypeLib asks about
        // objects this library made itself.
        return 0;
    }

private:
    const KrComTypeLibInfo& m_info;
    std::mutex m_mutex;
    // Entries are added but not removed, and the list holds pointers, so a TypeInfoObject keeps
    // its address when the vector grows.
    std::vector<std::unique_ptr<TypeInfoObject>> m_infos;
};

HRESULT TypeInfoObject::GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex)
{
    if (!ppTLib)
        return E_INVALIDARG;
    *ppTLib = m_library;
    if (pIndex)
        *pIndex = m_library->indexOf(this);
    return S_OK;
}

// The libraries the process holds (never freed: their objects are handed
// out without counting).
std::recursive_mutex g_typeLibMutex;
// The caller must hold g_typeLibMutex. The list is allocated and never deleted, so it remains
// usable while static objects are destroyed at exit.
std::vector<const KrComTypeLibInfo*>& knownLibraries()
{
    static auto* list = new std::vector<const KrComTypeLibInfo*>;
    return *list;
}
std::map<const KrComTypeLibInfo*, TypeLibObject*>& libraryObjects()
{
    static auto* objects = new std::map<const KrComTypeLibInfo*, TypeLibObject*>;
    return *objects;
}

TypeLibObject* libraryObject(const KrComTypeLibInfo& info)
{
    // The mutex must be recursive: AddTypeLibrary locks it again, and LoadTypeLib already holds it
    // when it calls this function.
    std::lock_guard<std::recursive_mutex> lock(g_typeLibMutex);
    KrCom::AddTypeLibrary(info);
    // A first request inserts a null entry, and the reference lets the new object be stored in
    // place. Later requests get the same object.
    TypeLibObject*& object = libraryObjects()[&info];
    if (!object)
        object = new TypeLibObject(info);
    return object;
}

// Whether the library's TypeLib key exists. The answer is kept while the
// two registry files stay as they were.
struct FileStamp
{
    QString path;
    bool exists = false;
    long long seconds = 0;
    long long nanoseconds = 0;
    long long size = 0;
    unsigned long long inode = 0;
    // Size and inode are compared besides the times, so a file replaced by another one is noticed
    // even if its time stamp is the same.
    bool operator==(const FileStamp& o) const
    {
        return path == o.path && exists == o.exists && seconds == o.seconds && nanoseconds == o.nanoseconds &&
               size == o.size && inode == o.inode;
    }
};

// A file that cannot be read by stat keeps the zero defaults, so two stamps of a missing file are
// equal and the cached answer holds until the file appears.
FileStamp stampOf(const QString& path)
{
    FileStamp stamp;
    stamp.path = path;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        stamp.exists = true;
        stamp.seconds = st.st_mtim.tv_sec;
        stamp.nanoseconds = st.st_mtim.tv_nsec;
        stamp.size = st.st_size;
        stamp.inode = st.st_ino;
    }
    return stamp;
}

bool isRegistered(const KrComTypeLibInfo& info)
{
    struct Known
    {
        FileStamp user;
        FileStamp machine;
        bool registered;
    };
    static std::mutex mutex;
    static std::map<QString, Known> known;
    // The stamps are taken before the registry is read. If a file changes in between, the answer
    // is stored under the old stamp, and the next call sees a difference and reads again.
    const FileStamp user = stampOf(KrWin::RegistryFile(KrWin::RegistryRoot::CurrentUser));
    const FileStamp machine = stampOf(KrWin::RegistryFile(KrWin::RegistryRoot::LocalMachine));
    const QString path = info.registryKeyPath();
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = known.find(path);
        if (it != known.end() && it->second.user == user && it->second.machine == machine)
            return it->second.registered;
    }
    // The lock is not held during the registry read. Two threads may then both read, and the later
    // one overwrites the entry.
    const bool registered = KrCom::ClassesKeyExists(path);
    std::lock_guard<std::mutex> lock(mutex);
    known[path] = Known{user, machine, registered};
    return registered;
}

// The version must match exactly: a request for 1.0 does not find a library of version 1.1.
const KrComTypeLibInfo* findLibrary(REFGUID libid, WORD major, WORD minor)
{
    std::lock_guard<std::recursive_mutex> lock(g_typeLibMutex);
    for (const KrComTypeLibInfo* library : knownLibraries())
        if (library->libid() == libid && library->major() == major && library->minor() == minor)
            return library;
    return nullptr;
}

// The key is named after the id and version that the library object itself reports. perUser
// selects the user root's classes instead of the machine root's.
HRESULT registerLibrary(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir, bool perUser)
{
    if (!ptlib || !szFullPath)
        return E_INVALIDARG;
    TLIBATTR* attr = nullptr;
    HRESULT hr = ptlib->GetLibAttr(&attr);
    if (FAILED(hr))
        return hr;
    // Copied out first, because ReleaseTLibAttr frees the structure.
    const GUID libid = attr->guid;
    const WORD major = attr->wMajorVerNum;
    const WORD minor = attr->wMinorVerNum;
    ptlib->ReleaseTLibAttr(attr);
    BSTR name = nullptr;
    ptlib->GetDocumentation(-1, &name, nullptr, nullptr, nullptr);
    const QString libraryName = KrQStringFromBstr(name);
    SysFreeString(name);
    const KrWin::RegistryKey key = KrCom::ClassesKey(
        perUser, QStringLiteral("TypeLib\\%1\\%2.%3").arg(KrGuidToString(libid)).arg(major).arg(minor));
    // The writes stop at the first failure, and values written up to then stay in the registry.
    const bool ok = key.setValue(QString(), libraryName) &&
                    key.subKey(QStringLiteral("0\\linux64")).setValue(QString(), KrQStringFromOleStr(szFullPath)) &&
                    key.subKey(QStringLiteral("FLAGS")).setValue(QString(), QStringLiteral("0")) &&
                    key.subKey(QStringLiteral("HELPDIR")).setValue(QString(), KrQStringFromOleStr(szHelpDir));
    return ok ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT unregisterLibrary(REFGUID libID, WORD major, WORD minor, bool perUser)
{
    const QString library = QStringLiteral("TypeLib\\%1").arg(KrGuidToString(libID));
    const KrWin::RegistryKey version =
        KrCom::ClassesKey(perUser, library + QStringLiteral("\\%1.%2").arg(major).arg(minor));
    // Removing a version that is not registered is reported as an error, not as success.
    if (!version.exists())
        return TYPE_E_REGISTRYACCESS;
    if (!version.remove())
        return TYPE_E_REGISTRYACCESS;
    // The library's own key goes only with its last version. If 1.0 and 1.1 are registered,
    // removing 1.0 leaves the key in place for 1.1.
    const KrWin::RegistryKey libraryKey = KrCom::ClassesKey(perUser, library);
    if (libraryKey.subKeyNames().isEmpty() && !libraryKey.remove())
        return TYPE_E_REGISTRYACCESS;
    return S_OK;
}
} // namespace

// --- libraries ----------------------------------------------------------------------

void KrCom::AddTypeLibrary(const KrComTypeLibInfo& library)
{
    // The address is stored, not a copy, so the library description must live as long as the
    // process. Adding the same one again changes nothing.
    std::lock_guard<std::recursive_mutex> lock(g_typeLibMutex);
    auto& list = knownLibraries();
    if (std::find(list.begin(), list.end(), &library) == list.end())
        list.push_back(&library);
}

ITypeLib* KrCom::TypeLibOf(const KrComTypeLibInfo& library)
{
    return libraryObject(library);
}

HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID, ITypeLib** pptlib)
{
    if (!pptlib)
        return E_INVALIDARG;
    *pptlib = nullptr;
    // Registration is tested first, so an unregistered library gives TYPE_E_LIBNOTREGISTERED
    // whether the process knows it or not. TYPE_E_CANTLOADLIBRARY means that the key exists but no
    // known library has that id and version.
    const KrComTypeLibInfo* library = findLibrary(rguid, wVerMajor, wVerMinor);
    if (library ? !isRegistered(*library)
                : !KrCom::ClassesKeyExists(
                      QStringLiteral("TypeLib\\%1\\%2.%3").arg(KrGuidToString(rguid)).arg(wVerMajor).arg(wVerMinor)))
        return TYPE_E_LIBNOTREGISTERED;
    if (!library)
        return TYPE_E_CANTLOADLIBRARY;
    *pptlib = libraryObject(*library);
    return S_OK;
}

HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib)
{
    if (!szFile || !pptlib)
        return E_INVALIDARG;
    *pptlib = nullptr;
    // Just the last part of the path counts, compared with case: "/opt/app/Foo.so" finds the
    // module "Foo.so". The file is not opened and the registration is not checked.
    const QString file = QFileInfo(KrQStringFromOleStr(szFile)).fileName();
    std::lock_guard<std::recursive_mutex> lock(g_typeLibMutex);
    for (const KrComTypeLibInfo* library : knownLibraries())
        if (!file.isEmpty() && library->moduleName() == file) {
            *pptlib = libraryObject(*library);
            return S_OK;
        }
    return TYPE_E_CANTLOADLIBRARY;
}

HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir)
{
    return registerLibrary(ptlib, szFullPath, szHelpDir, false);
}

HRESULT RegisterTypeLibForUser(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir)
{
    return registerLibrary(ptlib, szFullPath, szHelpDir, true);
}

HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID, SYSKIND)
{
    return unregisterLibrary(libID, wVerMajor, wVerMinor, false);
}

HRESULT UnRegisterTypeLibForUser(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID, SYSKIND)
{
    return unregisterLibrary(libID, wVerMajor, wVerMinor, true);
}

// --- dispatch ------------------------------------------------------------------------

HRESULT KrComDispGetTypeInfo(const KrComInterfaceInfo& info, UINT iTInfo, ITypeInfo** ppTInfo)
{
    if (!ppTInfo)
        return E_POINTER;
    *ppTInfo = nullptr;
    if (iTInfo != 0)
        return DISP_E_BADINDEX;
    const KrComTypeLibInfo& library = info.library();
    // Making the object also puts the library in the known list, even if the registration test
    // below then fails.
    TypeLibObject* object = libraryObject(library);
    // Tested on each call, so dispatch through the interface stops working once the TypeLib key is
    // gone, even for objects that already exist.
    if (!isRegistered(library))
        return TYPE_E_LIBNOTREGISTERED;
    *ppTInfo = object->typeInfoFor(info);
    return S_OK;
}

namespace {
// What GetIDsOfNames and Invoke check first: the interface id (IID_NULL),
// the apartment and the registered type information.
HRESULT dispatchTypeInfo(const KrComInterfaceInfo& info, REFIID riid, ITypeInfo** typeInfo)
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    const HRESULT apartment = KrCom::CheckApartment();
    if (FAILED(apartment))
        return apartment;
    return KrComDispGetTypeInfo(info, 0, typeInfo);
}
} // namespace

HRESULT KrComDispGetIDsOfNames(const KrComInterfaceInfo& info, REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                               DISPID* rgDispId)
{
    // Not released after use, since type information is handed out without counting.
    ITypeInfo* typeInfo = nullptr;
    const HRESULT hr = dispatchTypeInfo(info, riid, &typeInfo);
    return FAILED(hr) ? hr : typeInfo->GetIDsOfNames(rgszNames, cNames, rgDispId);
}

// itf must point to the very interface that info describes, passed as void*. The conversions to
// its bases start from that address, so a pointer to another interface of the same object would go
// wrong unnoticed.
HRESULT KrComDispInvoke(const KrComInterfaceInfo& info, void* itf, DISPID dispIdMember, REFIID riid, WORD wFlags,
                        DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    ITypeInfo* typeInfo = nullptr;
    const HRESULT hr = dispatchTypeInfo(info, riid, &typeInfo);
    return FAILED(hr) ? hr
                      : typeInfo->Invoke(itf, dispIdMember, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
}
