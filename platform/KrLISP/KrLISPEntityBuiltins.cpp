// The entity family of the built-ins: an entity's data as an association
// list, read, changed and written back, the walk through the drawing's
// entities, erasing and restoring, making, finding by handle, the symbol
// tables' walk and search, and dictionaries. Every call goes through the
// document's C interface object.
#include "KrLISPEngineImpl.h"
#include <QByteArray>
#include <memory>

using namespace krlisp;

namespace krlispentity_detail {

// The cast is unchecked, so these built-ins may only be registered on an engine whose userData
// holds its CKrLISPImpl.
CKrLISPImpl& self(Engine& engine) { return *static_cast<CKrLISPImpl*>(engine.userData); }

// Raises a LISP error such as "ENTGET: no document" when the engine has no interface object. The
// built-ins call this first and then use the pointer without testing it.
CKrAPI2* apiOf(Engine& engine, const char* function)
{
    CKrAPI2* api = self(engine).api();
    if (!api)
        raise(QStringLiteral("%1: no document").arg(QLatin1String(function)));
    return api;
}

// Either fills both words of name or raises, which is why callers may leave their hvt_name
// uninitialised before the call. Only entity names pass; a selection set is refused like any other
// value.
void enameArg(const Value& v, hvt_name name)
{
    if (v.type() != Type::Ename)
        raise(QStringLiteral("bad argument type: lentityp %1").arg(v.isNil() ? QStringLiteral("nil")
                                                                             : QStringLiteral("value")));
    name[0] = v.as<NameObj>()->words[0];
    name[1] = v.as<NameObj>()->words[1];
}

// The reverse of enameArg: both words go into the LISP value, since the pair together identifies
// the entity.
Value nameValue(const hvt_name name) { return makeName(Type::Ename, name[0], name[1]); }

// Records released with the interface that made them.
struct ChainDeleter
{
    // Not owned. The interface object has to outlive every Chain that carries it, because the
    // release goes through it.
    CKrAPI2* api;
    void operator()(hvt_resbufW* chain) const
    {
        if (chain)
            api->ReleaseResBufChainW(chain);
    }
};
using Chain = std::unique_ptr<hvt_resbufW, ChainDeleter>;

// --- data lists and records -------------------------------------------------------
// One record's value as LISP sees it (a point as a list of reals).
Value recordValue(CKrAPI2* api, const hvt_resbufW* r)
{
    // The record's restype is a group code, not a storage kind. GetResultType maps the code to the
    // kind, and the kind decides which member of resval may be read. emitPair uses the same
    // mapping, so both directions agree.
    switch (api->GetResultType(r->restype)) {
    case 5001:
    case 5004: return Value::real(r->resval.rreal);
    case 5003: return Value::integer(r->resval.rint);
    case 5010: return Value::integer(r->resval.rlong);
    case 5005:
    // A record without a string becomes "" instead of nil, so the pair keeps a text value.
    case 5023: return makeString(r->resval.rstring ? QString::fromWCharArray(r->resval.rstring) : QString());
    case 5006: return makeName(Type::Ename, r->resval.rlname[0], r->resval.rlname[1]);
    case 5007: return makeName(Type::Pickset, r->resval.rlname[0], r->resval.rlname[1]);
    case 5022: {
        const int length = r->resval.rbinary.clen;
        // A missing buffer or a length of zero or less gives an empty array, and so an empty text.
        // Otherwise each byte becomes two upper-case digits: the bytes 10 and 255 give "0AFF".
        const QByteArray bytes(r->resval.rbinary.buf, length > 0 && r->resval.rbinary.buf ? length : 0);
        return makeString(QString::fromLatin1(bytes.toHex().toUpper()));
    }
    case 5002: {
        ListBuilder p;
        p.add(Value::real(r->resval.rpoint[0]));
        p.add(Value::real(r->resval.rpoint[1]));
        return p.take();
    }
    // Kinds not listed above are read as a point with all its coordinates. Consed to its code in
    // dataList, the list yields (10 1.0 2.0 3.0) and not a dotted pair.
    default: {
        ListBuilder p;
        for (double d : r->resval.rpoint)
            p.add(Value::real(d));
        return p.take();
    }
    }
}

// (code . value) for every record; the extended data after -3 as
// (-3 ("APP" (1000 . "x") ...) ...).
Value dataList(CKrAPI2* api, const hvt_resbufW* chain)
{
    // Works in two phases: plain pairs up to the first -3, then everything after it grouped by
    // application. The records 8 "0", -3, 1001 "APP", 1000 "x" become ((8 . "0") (-3 ("APP" (1000
    // . "x")))). An empty chain gives an empty list.
    ListBuilder items;
    const hvt_resbufW* r = chain;
    for (; r && r->restype != -3; r = r->rbnext)
        items.add(cons(Value::integer(r->restype), recordValue(api, r)));
    if (r) {
        ListBuilder applications;
        r = r->rbnext;
        // Each pass consumes at least one record, so the loop ends: either the 1001 is stepped
        // over here, or the inner loop takes the record that is not a 1001. Two 1001 records in a
        // row give the first application a list with its name alone.
        while (r) {
            // Groups before the first 1001 belong to no application: kept
            // with an empty name rather than dropped.
            ListBuilder groups;
            Value application = makeString(QString());
            if (r->restype == 1001) {
                application = recordValue(api, r);
                r = r->rbnext;
            }
            for (; r && r->restype != 1001; r = r->rbnext)
                groups.add(cons(Value::integer(r->restype), recordValue(api, r)));
            applications.add(cons(application, groups.take()));
        }
        items.add(cons(Value::integer(-3), applications.take()));
    }
    return items.take();
}

// (The record by reference: read after the maker filled it.)
void appendRecord(hvt_resbufW**& tail, hvt_resbufW* const& record, int made)
{
    // The record is a reference because C++ leaves the order of evaluating arguments open: a copy
    // of the pointer could be taken before the maker call in the same argument list has set it.
    if (made != 0 || !record)
        raise(QStringLiteral("out of memory"));
    *tail = record;
    // tail is a reference to the caller's pointer, so the next append lands behind this record. It
    // starts at the address of the caller's head, which makes the first record need no special
    // case.
    tail = &record->rbnext;
}


// One (code . value) pair as a record of that code, read by the code's kind.
void emitPair(CKrAPI2* api, hvt_resbufW**& tail, int code, const Value& value)
{
    // Every case converts the LISP value while the maker's arguments are evaluated. A value of the
    // wrong type therefore raises before its record exists, and only the records already linked
    // remain for the caller's catch to release.
    hvt_resbufW* r = nullptr;
    const int kind = api->GetResultType(code);
    switch (kind) {
    case 5001:
    case 5004: appendRecord(tail, r, api->MakeRealResBuf(code, realArg(value), &r)); return;
    case 5003: appendRecord(tail, r, api->MakeShortResBuf(code, intArg(value), &r)); return;
    case 5010: appendRecord(tail, r, api->MakeLongResBuf(code, intArg(value), &r)); return;
    case 5005:
    case 5023:
        // The temporary wide string lives until the end of the whole statement, so the pointer
        // stays valid during the maker call.
        appendRecord(tail, r, api->MakeStringResBuf(code, stringArg(value).toStdWString().c_str(), &r));
        return;
    case 5006:
    case 5007: {
        // Both kinds of name are accepted for either kind of code, as both are stored as the same
        // two words.
        if (value.type() != Type::Ename && value.type() != Type::Pickset)
            raise(QStringLiteral("bad DXF group: (%1 . value)").arg(code));
        const hvt_name name{value.as<NameObj>()->words[0], value.as<NameObj>()->words[1]};
        appendRecord(tail, r, api->MakeNameResBuf(code, name, &r));
        return;
    }
    case 5022: {
        const QByteArray hex = stringArg(value).toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        // fromHex skips characters that are not hexadecimal digits, so the bytes are turned back
        // into text and compared. "0AZ" would decode to "0A" and is refused; "ABC" decodes to
        // "0ABC" and is refused for its odd length. Lower-case digits pass, since both sides are
        // raised to upper case.
        if (bytes.toHex().toUpper() != hex.toUpper())
            raise(QStringLiteral("bad DXF group: (%1 . \"%2\")").arg(code).arg(QString::fromLatin1(hex)));
        appendRecord(tail, r, api->MakeBinaryResBuf(code, bytes.constData(), bytes.size(), &r));
        return;
    }
    default: {
        // A point: two or three reals.
        double xyz[3] = {0, 0, 0};
        int n = 0;
        Value rest = value;
        for (; rest.type() == Type::Cons && n < 3; rest = cdr(rest))
            xyz[n++] = realArg(car(rest));
        // The loop stops at three numbers or at the end of the list. (10 1.0 2.0) passes with z
        // left at 0; (10 1.0) fails on the count; a fourth number, or a dotted tail, leaves rest
        // other than nil and fails too.
        if (n < 2 || !rest.isNil())
            raise(QStringLiteral("bad DXF group: (%1 ...)").arg(code));
        appendRecord(tail, r, api->MakePointResBuf(code, xyz[0], xyz[1], xyz[2], &r));
        return;
    }
    }
}

// The inverse of one item of dataList. An ordinary group gives one record; (-3 ("APP" (1000 .
// "x"))) gives three: the -3 marker, 1001 "APP" and 1000 "x".
void emitGroup(CKrAPI2* api, hvt_resbufW**& tail, const Value& group)
{
    if (group.type() != Type::Cons)
        raise(QStringLiteral("bad DXF group"));
    const int code = intArg(car(group));
    if (code != -3) {
        // The cdr is a single value for a dotted pair and a list of reals for a point; emitPair
        // tells them apart by the code's kind, not by the shape of the list.
        emitPair(api, tail, code, cdr(group));
        return;
    }
    hvt_resbufW* marker = nullptr;
    // The marker has no value of its own, so it is made empty here and does not go through
    // emitPair.
    appendRecord(tail, marker, api->MakeEmptyResBuf(-3, &marker));
    for (Value app = cdr(group); app.type() == Type::Cons; app = cdr(app)) {
        const Value& application = car(app);
        if (application.type() != Type::Cons)
            raise(QStringLiteral("bad DXF group: (-3 ...)"));
        emitPair(api, tail, 1001, car(application));
        for (Value g = cdr(application); g.type() == Type::Cons; g = cdr(g)) {
            const Value& item = car(g);
            if (item.type() != Type::Cons)
                raise(QStringLiteral("bad DXF group"));
            emitPair(api, tail, intArg(car(item)), cdr(item));
        }
    }
}

// The records of a data list; an ill-formed list is an error (nothing
// leaks).
Chain dataRecords(CKrAPI2* api, const Value& list)
{
    // Checked before the first record is made, so an error here has nothing to release.
    checkList(list);
    Chain chain(nullptr, ChainDeleter{api});
    hvt_resbufW* head = nullptr;
    hvt_resbufW** tail = &head;
    // head stays a plain pointer while the chain grows because tail may point at it. Until the
    // Chain takes over below, this catch is what frees a half-built chain when a later group is
    // bad; the LISP error then travels on unchanged.
    try {
        for (Value g = list; g.type() == Type::Cons; g = cdr(g))
            emitGroup(api, tail, car(g));
    } catch (...) {
        if (head)
            api->ReleaseResBufChainW(head);
        throw;
    }
    // With no groups, head is still null and the Chain returned is empty.
    chain.reset(head);
    return chain;
}

// --- the built-ins -------------------------------------------------------------------
// (entget ename [applications])
Value fEntget(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "ENTGET");
    hvt_name name;
    enameArg(a[0], name);
    Chain data(nullptr, ChainDeleter{api});
    // A second argument of nil counts as absent and takes the plain EntGet path.
    if (n > 1 && !a[1].isNil()) {
        checkList(a[1]);
        hvt_resbufW* head = nullptr;
        hvt_resbufW** tail = &head;
        try {
            // The names become a chain of 1001 records: ("APP1" "APP2") gives two. The chain is
            // built by hand because the items are bare names, not the (code . value) groups that
            // dataRecords expects.
            for (Value app = a[1]; app.type() == Type::Cons; app = cdr(app))
                emitPair(api, tail, 1001, car(app));
        } catch (...) {
            if (head)
                api->ReleaseResBufChainW(head);
            throw;
        }
        Chain applications(head, ChainDeleter{api});
        // The applications chain is needed only during this call and is released at the end of the
        // block; the entity's records live on in data.
        data.reset(api->EntGetX(name, applications.get(), 0));
    } else {
        data.reset(api->EntGet(name, 0));
    }
    // The LISP list is finished before data goes out of scope and releases the records. No records
    // means nil.
    return data ? dataList(api, data.get()) : Value();
}

// (entmod list): the list back when the entity took it.
Value fEntmod(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "ENTMOD");
    Chain data = dataRecords(api, a[0]);
    const int code = api->EntMod(data.get());
    // The records belong to data, so they are released even if this leaves by an error.
    CKrLISPImpl::CheckCancel(code);
    // The caller's own list is returned, not the entity's data read again.
    return code == 5100 ? a[0] : Value();
}

// (entnext [ename]): the first entity without one.
Value fEntnext(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "ENTNEXT");
    // A zero name asks for the start of the drawing. An explicit nil argument leaves it so, which
    // makes (entnext nil) equal to (entnext).
    hvt_name from{0, 0};
    if (n > 0 && !a[0].isNil())
        enameArg(a[0], from);
    hvt_name next{0, 0};
    return api->EntNext(from, next) == 5100 ? nameValue(next) : Value();
}

Value fEntlast(Engine& engine, const Value*, int, void*)
{
    CKrAPI2* api = apiOf(engine, "ENTLAST");
    hvt_name last{0, 0};
    return api->EntLast(last) == 5100 ? nameValue(last) : Value();
}

// (entdel ename): erases, or restores an erased entity; the name back.
Value fEntdel(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "ENTDEL");
    hvt_name name;
    enameArg(a[0], name);
    return api->EntDel(name) == 5100 ? a[0] : Value();
}

// (entupd ename): the entity drawn anew on the screen; the name back.
Value fEntupd(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "ENTUPD");
    hvt_name name;
    enameArg(a[0], name);
    return api->EntRegen(name) == 5100 ? a[0] : Value();
}

// (handent handle): the entity's name for a handle given as text, or nil when the interface finds
// none.
Value fHandent(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "HANDENT");
    const std::wstring handle = stringArg(a[0]).toStdWString();
    hvt_name name{0, 0};
    return api->HandEnt(handle.c_str(), name) == 5100 ? nameValue(name) : Value();
}

// (entmake list): the list back when the entity (or a step of a sequence)
// was made, the block's name when an ENDBLK completed a block definition;
// (entmakex list): the new entity's name.
Value fEntmake(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "ENTMAKE");
    Chain data = dataRecords(api, a[0]);
    hvt_name made{0, 0};
    const int code = api->EntMake(data.get(), made);
    CKrLISPImpl::CheckCancel(code);
    // This code stands for a completed block, whose name is then fetched with GetInputW. If that
    // fails or yields an empty name, the list is returned, so the LISP caller still gets a value
    // other than nil.
    if (code == -5005) {
        wchar_t name[512] = L"";
        if (api->GetInputW(name, 512) == 5100 && name[0])
            return makeString(QString::fromWCharArray(name));
        return a[0];
    }
    return code == 5100 ? a[0] : Value();
}

// Unlike entmake, success alone is not enough: made starts as zero, and a step that succeeds
// without setting a name gives nil. A completed block also gives nil, because its code is not
// 5100.
Value fEntmakex(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "ENTMAKEX");
    Chain data = dataRecords(api, a[0]);
    hvt_name made{0, 0};
    const int code = api->EntMake(data.get(), made);
    CKrLISPImpl::CheckCancel(code);
    return code == 5100 && (made[0] != 0 || made[1] != 0) ? nameValue(made) : Value();
}

// --- symbol tables ---------------------------------------------------------------------
// (tblnext table [rewind]): the next record's data, nil at the end.
Value fTblnext(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "TBLNEXT");
    const std::wstring table = stringArg(a[0]).toStdWString();
    // The flag is 1 only for a second argument that is present and not nil: (tblnext "LAYER" T)
    // rewinds, while (tblnext "LAYER") and (tblnext "LAYER" nil) go on. The position of the walk
    // is not kept here but behind the interface.
    Chain data(api->TblNext(table.c_str(), n > 1 && !a[1].isNil() ? 1 : 0), ChainDeleter{api});
    return data ? dataList(api, data.get()) : Value();
}

// (tblsearch table name [setnext])
Value fTblsearch(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "TBLSEARCH");
    const std::wstring table = stringArg(a[0]).toStdWString();
    const std::wstring entry = stringArg(a[1]).toStdWString();
    // The optional third argument follows the same rule as the rewind flag of tblnext: absent and
    // nil both pass 0.
    Chain data(api->TblSearch(table.c_str(), entry.c_str(), n > 2 && !a[2].isNil() ? 1 : 0), ChainDeleter{api});
    return data ? dataList(api, data.get()) : Value();
}

// (tblobjname table name): the entry's entity name.
Value fTblobjname(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "TBLOBJNAME");
    const std::wstring table = stringArg(a[0]).toStdWString();
    const std::wstring entry = stringArg(a[1]).toStdWString();
    hvt_name name{0, 0};
    return api->TblObjName(table.c_str(), entry.c_str(), name) == 5100 ? nameValue(name) : Value();
}

// --- dictionaries ------------------------------------------------------------------
Value fNamedobjdict(Engine& engine, const Value*, int, void*)
{
    CKrAPI2* api = apiOf(engine, "NAMEDOBJDICT");
    hvt_name name{0, 0};
    return api->NamedObjDict(name) == 5100 ? nameValue(name) : Value();
}

// (dictsearch dictionary key [setnext]) and (dictnext dictionary [rewind]):
// the entry's data.
Value fDictsearch(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "DICTSEARCH");
    hvt_name dictionary;
    enameArg(a[0], dictionary);
    const std::wstring key = stringArg(a[1]).toStdWString();
    Chain data(api->DictSearch(dictionary, key.c_str(), n > 2 && !a[2].isNil() ? 1 : 0), ChainDeleter{api});
    return data ? dataList(api, data.get()) : Value();
}

// Like tblnext, but the walk is over the dictionary given by its entity name. Nil comes back when
// the interface returns no records.
Value fDictnext(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "DICTNEXT");
    hvt_name dictionary;
    enameArg(a[0], dictionary);
    Chain data(api->DictNext(dictionary, n > 1 && !a[1].isNil() ? 1 : 0), ChainDeleter{api});
    return data ? dataList(api, data.get()) : Value();
}

// (dictadd dictionary key object): the object's name.
Value fDictadd(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "DICTADD");
    hvt_name dictionary, object;
    enameArg(a[0], dictionary);
    const std::wstring key = stringArg(a[1]).toStdWString();
    enameArg(a[2], object);
    // All three arguments have been converted by now, so a wrong type raises before the dictionary
    // is touched. The result is the name passed in, not one reported by the interface.
    return api->DictAdd(dictionary, key.c_str(), object) == 5100 ? a[2] : Value();
}

// (dictremove dictionary key): the removed object's name.
Value fDictremove(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "DICTREMOVE");
    hvt_name dictionary;
    enameArg(a[0], dictionary);
    const std::wstring key = stringArg(a[1]).toStdWString();
    hvt_name removed{0, 0};
    // Here the name does come from the interface, as the caller supplied only the key.
    return api->DictRemove(dictionary, key.c_str(), removed) == 5100 ? nameValue(removed) : Value();
}

// (dictrename dictionary old new): the new key.
Value fDictrename(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "DICTRENAME");
    hvt_name dictionary;
    enameArg(a[0], dictionary);
    const std::wstring from = stringArg(a[1]).toStdWString();
    const std::wstring to = stringArg(a[2]).toStdWString();
    return api->DictRename(dictionary, from.c_str(), to.c_str()) == 5100 ? a[2] : Value();
}

} // namespace krlispentity_detail

// Only reads the chain; it stays with the caller, who still has to release it.
krlisp::Value KrLispDataList(CKrAPI2* api, const hvt_resbufW* chain)
{
    return krlispentity_detail::dataList(api, chain);
}

// Ownership passes to the caller, who must release the chain with ReleaseResBufChainW of the same
// interface object. The result is null when the list holds no groups.
hvt_resbufW* KrLispDataRecords(CKrAPI2* api, const krlisp::Value& list)
{
    return krlispentity_detail::dataRecords(api, list).release();
}

// The two numbers are the fewest and the most arguments. The functions read their required
// arguments without looking at n and test n only for the optional ones, so the limits here must
// match them: fTblsearch reads a[0] and a[1] at once, hence 2, and checks n before a[2], hence 3.
void KrRegisterEntityBuiltins(krlisp::Engine& engine)
{
    using namespace krlispentity_detail;
    engine.defineBuiltin(QStringLiteral("ENTGET"), fEntget, 1, 2);
    engine.defineBuiltin(QStringLiteral("ENTMOD"), fEntmod, 1, 1);
    engine.defineBuiltin(QStringLiteral("ENTNEXT"), fEntnext, 0, 1);
    engine.defineBuiltin(QStringLiteral("ENTLAST"), fEntlast, 0, 0);
    engine.defineBuiltin(QStringLiteral("ENTDEL"), fEntdel, 1, 1);
    engine.defineBuiltin(QStringLiteral("ENTUPD"), fEntupd, 1, 1);
    engine.defineBuiltin(QStringLiteral("ENTMAKE"), fEntmake, 1, 1);
    engine.defineBuiltin(QStringLiteral("ENTMAKEX"), fEntmakex, 1, 1);
    engine.defineBuiltin(QStringLiteral("HANDENT"), fHandent, 1, 1);
    engine.defineBuiltin(QStringLiteral("TBLNEXT"), fTblnext, 1, 2);
    engine.defineBuiltin(QStringLiteral("TBLSEARCH"), fTblsearch, 2, 3);
    engine.defineBuiltin(QStringLiteral("TBLOBJNAME"), fTblobjname, 2, 2);
    engine.defineBuiltin(QStringLiteral("NAMEDOBJDICT"), fNamedobjdict, 0, 0);
    engine.defineBuiltin(QStringLiteral("DICTSEARCH"), fDictsearch, 2, 3);
    engine.defineBuiltin(QStringLiteral("DICTNEXT"), fDictnext, 1, 2);
    engine.defineBuiltin(QStringLiteral("DICTADD"), fDictadd, 3, 3);
    engine.defineBuiltin(QStringLiteral("DICTREMOVE"), fDictremove, 2, 2);
    engine.defineBuiltin(QStringLiteral("DICTRENAME"), fDictrename, 3, 3);
}
