// The selection and input family of the built-ins: selecting by a mode with
// points and a filter list, the selection sets' members, the pickfirst set,
// picking an entity (also inside block references), the keyword set-up, the
// prompts and the last keyword answer. Every call goes through the
// document's C interface object; a cancel at a prompt ends the evaluation
// as a cancel.
#include "KrLISPEngineImpl.h"
#include <memory>
#include <string>

using namespace krlisp;

namespace krlispselection_detail {

// Gives LISP code its selection sets, entity picks and user prompts by passing each built-in on to
// the C interface of the engine's document. A built-in sorts its LISP arguments by type, turns
// them into wide strings, names, coordinate arrays or record chains, makes the interface call, and
// builds a LISP value from the result. Code 5100 means success; a cancel code goes through
// CheckCancel, and other codes mostly read as nil. Record chains are owned by a Chain so that they
// are released on every way out. Keywords set by INITGET live in the interface, and keywordOrNil
// reads back an answer given by keyword.
CKrLISPImpl& self(Engine& engine) { return *static_cast<CKrLISPImpl*>(engine.userData); }

// Raises a LISP error naming the calling built-in when the engine has no document, so callers can
// use the returned pointer without testing it.
CKrAPI2* apiOf(Engine& engine, const char* function)
{
    CKrAPI2* api = self(engine).api();
    if (!api)
        raise(QStringLiteral("%1: no document").arg(QLatin1String(function)));
    return api;
}

// Lets a unique_ptr own a whole chain of records. The interface pointer travels with the chain
// because release is a method of that object, and moving a Chain moves its deleter along with it.
struct ChainDeleter
{
    CKrAPI2* api;
    void operator()(hvt_resbufW* chain) const
    {
        if (chain)
            api->ReleaseResBufChainW(chain);
    }
};
using Chain = std::unique_ptr<hvt_resbufW, ChainDeleter>;

// Checks the type before the cast to NameObj, so a selection set cannot stand in for an entity
// name or the other way round. The text in what is the predicate shown in the error, for example
// lselsetp. Both words are copied, as a name is the pair.
void nameArg(const Value& v, Type type, hvt_name name, const char* what)
{
    if (v.type() != type)
        raise(QStringLiteral("bad argument type: %1").arg(QLatin1String(what)));
    name[0] = v.as<NameObj>()->words[0];
    name[1] = v.as<NameObj>()->words[1];
}

// The result has three reals even for a point that was typed with two coordinates.
Value pointValue(const double point[3])
{
    ListBuilder p;
    for (int i = 0; i < 3; ++i)
        p.add(Value::real(point[i]));
    return p.take();
}

// Accepts (1 2) and (1 2 3), and refuses (1), (1 2 3 4) and ("a" 2). A dotted pair such as (0 . 5)
// counts one element only and is refused too, which keeps filter pairs apart from points.
bool isPoint(const Value& v)
{
    if (v.type() != Type::Cons)
        return false;
    int count = 0;
    // The walk goes on to the end of the list, so that a longer list of numbers is counted in full
    // and refused.
    for (Value p = v; p.type() == Type::Cons; p = cdr(p), ++count)
        if (!car(p).isNumber())
            return false;
    return count == 2 || count == 3;
}

// Fills three coordinates, so (3 4) becomes 3, 4, 0. The isPoint test comes first for the type
// error and also because it limits the list to three elements, which keeps the writes below inside
// the array.
void pointArg(const Value& v, double point[3])
{
    if (!isPoint(v))
        raise(QStringLiteral("bad argument type: point"));
    point[2] = 0.0;
    int i = 0;
    for (Value p = v; p.type() == Type::Cons; p = cdr(p))
        point[i++] = car(p).toDouble();
}

// A filter list: ((code . value) ...).
bool isDataList(const Value& v)
{
    // Looks at the first pair only. ((0 . "LINE")) passes, but so does ((0 0) (10 0)) with its
    // integer coordinates, so callers that expect points must test for them first.
    return v.type() == Type::Cons && car(v).type() == Type::Cons && car(car(v)).type() == Type::Int;
}

// A list of points as a chain of 3D point records.
Chain pointChain(CKrAPI2* api, const Value& list)
{
    // Starts empty but already holds the interface pointer, so the deleter is usable once the
    // chain is handed over at the end.
    Chain chain(nullptr, ChainDeleter{api});
    hvt_resbufW* head = nullptr;
    hvt_resbufW* last = nullptr;
    for (Value p = list; p.type() == Type::Cons; p = cdr(p)) {
        double point[3];
        pointArg(car(p), point);
        hvt_resbufW* record = nullptr;
        // The records linked so far are not yet owned by chain, so they have to be released by
        // hand before the error is raised.
        if (api->MakePointResBuf(5009, point[0], point[1], point[2], &record) != 0 || !record) {
            if (head)
                api->ReleaseResBufChainW(head);
            raise(QStringLiteral("out of memory"));
        }
        // Appends at the tail, which keeps the points in the order of the list; for a polygon or a
        // fence that order is its shape.
        if (last)
            last->rbnext = record;
        else
            head = record;
        last = record;
    }
    chain.reset(head);
    return chain;
}

// A list whose every element is a point.
bool isPointList(const Value& v)
{
    if (v.type() != Type::Cons)
        return false;
    // Runs until nil and not just until the last pair, so a list with a dotted tail fails here.
    for (Value p = v; p.type() != Type::Nil; p = cdr(p))
        if (p.type() != Type::Cons || !isPoint(car(p)))
            return false;
    return true;
}

// Whether a selection mode ("_CP", "WP", "F:S", ...) is one of those that
// select through a list of points: crossing and window polygons and the
// fence.
bool modeTakesPointList(const std::wstring& mode)
{
    // Worked through for "_f:s": upper case gives "_F:S", dropping the underscore gives "F:S", and
    // the part before the colon is "F", which takes a point list. A plain "C" does not match, as
    // it takes two corner points instead.
    QString name = QString::fromStdWString(mode).toUpper();
    while (name.startsWith(QLatin1Char('_')))
        name.remove(0, 1);
    name = name.section(QLatin1Char(':'), 0, 0);
    return name == QLatin1String("CP") || name == QLatin1String("WP") || name == QLatin1String("F");
}

// --- selection sets -----------------------------------------------------------------
// (ssget [mode] [point [point]] [point list] [filter list])
Value fSsget(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "SSGET");
    int i = 0;
    std::wstring mode;
    bool hasMode = false;
    // Text counts as the mode only in first place. Later text is taken as keywords in the loop
    // below.
    if (i < n && a[i].type() == Type::Str) {
        mode = stringArg(a[i]).toStdWString();
        hasMode = true;
        ++i;
    }
    // These buffers, both chains and the keyword text are declared outside the loop because a1 and
    // a2 point into them until SSGet has returned.
    double first[3] = {0, 0, 0}, second[3] = {0, 0, 0};
    const void* a1 = nullptr;
    const void* a2 = nullptr;
    Chain points(nullptr, ChainDeleter{api});
    Chain filter(nullptr, ChainDeleter{api});
    std::wstring keywords;
    // The polygon and fence modes take their points as the first list;
    // a later list is the filter (a list of points such as ((0 0) (10 0))
    // would read as a filter list otherwise).
    bool wantsPointList = hasMode && modeTakesPointList(mode);
    for (int point = 0; i < n; ++i) {
        const Value& v = a[i];
        if (v.isNil())
            continue;
        // With "_CP", ((0 0) (10 0) (10 10)) and ((0 . "LINE")), the first list becomes the points
        // here and clears the flag, so the second one goes on to the filter branch.
        if (wantsPointList && isPointList(v)) {
            points = pointChain(api, v);
            a1 = points.get();
            wantsPointList = false;
        } else if (isDataList(v)) {
            filter.reset(KrLispDataRecords(api, v));
        } else if (isPoint(v)) {
            // The first point goes to a1 and the next to a2; a further point would overwrite the
            // second.
            pointArg(v, point == 0 ? first : second);
            (point == 0 ? a1 : a2) = point == 0 ? first : second;
            ++point;
        } else if (v.type() == Type::Cons) {
            // Reached by lists that are neither a filter nor one point, such as ((0.5 0.0) (10.0
            // 0.0)), whose first coordinate is not an integer. An element that is not a point
            // raises an error in pointArg.
            points = pointChain(api, v);
            a1 = points.get();
        } else if (v.type() == Type::Str) {
            // The pointer is taken from the stored string and not from a temporary, since SSGet
            // reads it after the loop.
            keywords = stringArg(v).toStdWString();
            a2 = keywords.c_str();
        } else {
            raise(QStringLiteral("bad argument type: ssget"));
        }
    }
    hvt_name set{0, 0};
    const int code = api->SSGet(hasMode ? mode.c_str() : nullptr, a1, a2, filter.get(), set);
    // Comes before the test for 5100, otherwise a cancel would read as nil, the same as an empty
    // selection.
    CKrLISPImpl::CheckCancel(code);
    return code == 5100 ? makeName(Type::Pickset, set[0], set[1]) : Value();
}

// Returns nil, not 0, when the interface does not accept the set.
Value fSslength(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "SSLENGTH");
    hvt_name set;
    nameArg(a[0], Type::Pickset, set, "lselsetp");
    std::int32_t length = 0;
    return api->GetSelectionSetLength(set, &length) == 5100 ? Value::integer(length) : Value();
}

// Any code but 5100 reads as nil and raises no error, so LISP code can test the result to end a
// loop over the members.
Value fSsname(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "SSNAME");
    hvt_name set, entity{0, 0};
    nameArg(a[0], Type::Pickset, set, "lselsetp");
    return api->GetSelectionSetEntity(set, intArg(a[1]), entity) == 5100
               ? makeName(Type::Ename, entity[0], entity[1])
               : Value();
}

// (ssadd [ename [ss]]): the set (a new one without it).
Value fSsadd(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "SSADD");
    hvt_name entity{0, 0}, set{0, 0}, out{0, 0};
    // An argument given as nil counts the same as one left out, and both reach the interface as a
    // null name.
    const bool hasEntity = n > 0 && !a[0].isNil();
    const bool hasSet = n > 1 && !a[1].isNil();
    if (hasEntity)
        nameArg(a[0], Type::Ename, entity, "lentityp");
    if (hasSet)
        nameArg(a[1], Type::Pickset, set, "lselsetp");
    const int code = api->AddToSelectionSet(hasEntity ? entity : nullptr, hasSet ? set : nullptr, out, 0);
    // The set returned is the one the interface wrote to out, which is needed when no set was
    // passed in and a new one was made.
    return code == 5100 ? makeName(Type::Pickset, out[0], out[1]) : Value();
}

Value fSsdel(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "SSDEL");
    hvt_name entity, set;
    nameArg(a[0], Type::Ename, entity, "lentityp");
    nameArg(a[1], Type::Pickset, set, "lselsetp");
    // Hands back the caller's own set value, so the result can be passed straight to another set
    // function.
    return api->RemoveFromSelectionSet(entity, set) == 5100 ? a[1] : Value();
}

Value fSsmemb(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "SSMEMB");
    hvt_name entity, set;
    nameArg(a[0], Type::Ename, entity, "lentityp");
    nameArg(a[1], Type::Pickset, set, "lselsetp");
    // Success returns the entity name itself, which serves as true in LISP and can be used
    // further.
    return api->IsSelectionSetMember(entity, set) == 5100 ? a[0] : Value();
}

// (ssgetfirst): (nil set) or (nil nil).
Value fSsgetfirst(Engine& engine, const Value*, int, void*)
{
    CKrAPI2* api = apiOf(engine, "SSGETFIRST");
    hvt_resbufW* gripped = nullptr;
    hvt_resbufW* pickfirst = nullptr;
    // The return code is not needed: both pointers start as null, and a null or unexpected record
    // gives nil below.
    api->GetPickfirstSetW(&gripped, &pickfirst);
    // Ownership is taken before the list is built, so the chains are released however the function
    // ends. The name is copied out of the record while b still holds it.
    Chain a(gripped, ChainDeleter{api}), b(pickfirst, ChainDeleter{api});
    ListBuilder result;
    result.add(Value());
    result.add(pickfirst && pickfirst->restype == 5007
                   ? makeName(Type::Pickset, pickfirst->resval.rlname[0], pickfirst->resval.rlname[1])
                   : Value());
    return result.take();
}

// (sssetfirst gripped [set]): the arguments as a list when the set was taken.
Value fSssetfirst(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "SSSETFIRST");
    hvt_name set{0, 0};
    const bool hasSet = n > 1 && !a[1].isNil();
    if (hasSet)
        nameArg(a[1], Type::Pickset, set, "lselsetp");
    // A missing or nil set is passed as null. The first argument is not passed on at all; it only
    // comes back in the result.
    if (api->SetPickfirstSet(hasSet ? set : nullptr) != 5100)
        return Value();
    ListBuilder result;
    result.add(a[0]);
    result.add(hasSet ? a[1] : Value());
    return result.take();
}

// --- picking -----------------------------------------------------------------------
// (entsel [prompt]): (ename point).
Value fEntsel(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "ENTSEL");
    const std::wstring prompt = n > 0 && !a[0].isNil() ? stringArg(a[0]).toStdWString() : std::wstring();
    hvt_name entity{0, 0};
    double point[3] = {0, 0, 0};
    const int code = api->PickEntityW(prompt.c_str(), entity, point);
    // Keeps a cancel apart from a pick that found nothing, which returns nil below.
    CKrLISPImpl::CheckCancel(code);
    if (code != 5100)
        return Value();
    ListBuilder result;
    result.add(makeName(Type::Ename, entity[0], entity[1]));
    result.add(pointValue(point));
    return result.take();
}

// The block references of a nested pick, innermost first, as a list of names.
Value containerNames(const hvt_resbufW* containers)
{
    ListBuilder list;
    for (const hvt_resbufW* r = containers; r; r = r->rbnext)
        list.add(makeName(Type::Ename, r->resval.rlname[0], r->resval.rlname[1]));
    return list.take();
}

// (nentselp [prompt] [point]): (ename point matrix (containers...)).
Value fNentselp(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "NENTSELP");
    std::wstring prompt;
    double point[3] = {0, 0, 0};
    int pickFlag = 0;
    // Arguments are told apart by type, so the order of prompt and point does not matter. Given a
    // point, the flag is 1 and the point is input to the pick; without one, the flag stays 0 and
    // the point is output only.
    for (int i = 0; i < n; ++i) {
        if (a[i].type() == Type::Str)
            prompt = stringArg(a[i]).toStdWString();
        else if (isPoint(a[i])) {
            pointArg(a[i], point);
            pickFlag = 1;
        }
    }
    hvt_name entity{0, 0};
    double matrix[4][4];
    hvt_resbufW* containers = nullptr;
    const int code = api->PickNestedEntityW(prompt.c_str(), entity, point, pickFlag, matrix, &containers);
    // Takes ownership before CheckCancel, since a cancel leaves the function from there and the
    // chain would not be released.
    Chain owned(containers, ChainDeleter{api});
    CKrLISPImpl::CheckCancel(code);
    if (code != 5100)
        return Value();
    ListBuilder result;
    result.add(makeName(Type::Ename, entity[0], entity[1]));
    result.add(pointValue(point));
    ListBuilder rows;
    // All sixteen values are returned row by row, so a shift by (5 6 0) shows up as the last value
    // of the rows. NENTSEL gives the same kind of transform by columns and without the bottom row.
    for (const auto& row : matrix) {
        ListBuilder values;
        for (double value : row)
            values.add(Value::real(value));
        rows.add(values.take());
    }
    result.add(rows.take());
    result.add(containerNames(containers));
    return result.take();
}

// (nentsel [prompt]): the entity picked, innermost in block references:
// (ename point), and for an entity inside block references also its
// transform to the drawing as four points (the images of the x, y and z
// axes and of the origin) and the references that hold it, innermost
// first: (ename point (x y z origin) (references...)).
Value fNentsel(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "NENTSEL");
    const std::wstring prompt = n > 0 && !a[0].isNil() ? stringArg(a[0]).toStdWString() : std::wstring();
    hvt_name entity{0, 0};
    double point[3] = {0, 0, 0};
    double matrix[4][4];
    hvt_resbufW* containers = nullptr;
    const int code = api->NEntSel(prompt.c_str(), entity, point, matrix, &containers);
    Chain owned(containers, ChainDeleter{api});
    CKrLISPImpl::CheckCancel(code);
    if (code != 5100)
        return Value();
    ListBuilder result;
    result.add(makeName(Type::Ename, entity[0], entity[1]));
    result.add(pointValue(point));
    // An entity that lies directly in the drawing gives a list of two elements; callers can tell a
    // nested one by its four.
    if (!containers)
        return result.take();
    ListBuilder columns;
    // Walks columns outside and rows inside, which turns the matrix around. A pure shift by (5 6
    // 0) gives (1 0 0) (0 1 0) (0 0 1) (5 6 0). The fourth row is left out because each result is
    // a 3D point.
    for (int column = 0; column < 4; ++column) {
        ListBuilder values;
        for (int row = 0; row < 3; ++row)
            values.add(Value::real(matrix[row][column]));
        columns.add(values.take());
    }
    result.add(columns.take());
    result.add(containerNames(containers));
    return result.take();
}

// --- prompts -----------------------------------------------------------------------
// (initget [flags] [keywords])
Value fInitget(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "INITGET");
    int flags = 0;
    std::wstring keywords;
    for (int i = 0; i < n; ++i) {
        if (a[i].type() == Type::Int)
            flags = intArg(a[i]);
        else if (a[i].type() == Type::Str)
            keywords = stringArg(a[i]).toStdWString();
    }
    // Both values are passed even when not given, as 0 and empty text, so a call without arguments
    // sends no flags and no keywords.
    api->InitGetW(flags, keywords.c_str());
    return Value();
}

// A missing or nil prompt becomes empty text, so the interface gets a valid pointer in either
// case.
std::wstring promptArg(const Value* a, int n, int index)
{
    return index < n && !a[index].isNil() ? stringArg(a[index]).toStdWString() : std::wstring();
}

// The keyword answer of a request that was answered by one, else nil.
Value keywordOrNil(CKrAPI2* api, int code)
{
    // The cancel test comes first. Only code -5005 means that a keyword is waiting to be read;
    // other codes end as nil without asking for one.
    CKrLISPImpl::CheckCancel(code);
    if (code != -5005)
        return Value();
    wchar_t text[512];
    return api->GetInputW(text, 512) == 5100 ? makeString(QString::fromWCharArray(text)) : Value();
}

// Here the keyword is the answer itself and arrives in the buffer, so keywordOrNil is not used.
Value fGetkword(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "GETKWORD");
    const std::wstring prompt = promptArg(a, n, 0);
    wchar_t text[512];
    const int code = api->GetKeywordW(prompt.c_str(), text, 512);
    CKrLISPImpl::CheckCancel(code);
    return code == 5100 ? makeString(QString::fromWCharArray(text)) : Value();
}

// Returns an integer, a string when the user answered with a keyword, or nil, so LISP code that
// allows keywords must check the type.
Value fGetint(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "GETINT");
    const std::wstring prompt = promptArg(a, n, 0);
    int value = 0;
    const int code = api->GetIntegerW(prompt.c_str(), &value);
    return code == 5100 ? Value::integer(value) : keywordOrNil(api, code);
}

Value fGetreal(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "GETREAL");
    const std::wstring prompt = promptArg(a, n, 0);
    double value = 0.0;
    const int code = api->GetRealW(prompt.c_str(), &value);
    return code == 5100 ? Value::real(value) : keywordOrNil(api, code);
}

// (getstring [spaces] [prompt])
Value fGetstring(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "GETSTRING");
    int spaces = 0;
    std::wstring prompt;
    // Text is the prompt wherever it stands, and any other value that is not nil allows spaces. In
    // (getstring T "Name: ") the T sets the flag and the text becomes the prompt.
    for (int i = 0; i < n; ++i) {
        if (a[i].type() == Type::Str)
            prompt = stringArg(a[i]).toStdWString();
        else if (!a[i].isNil())
            spaces = 1;
    }
    wchar_t text[512];
    const int code = api->GetStringW(spaces, prompt.c_str(), text, 512);
    CKrLISPImpl::CheckCancel(code);
    return code == 5100 ? makeString(QString::fromWCharArray(text)) : Value();
}

// (getpoint [base] [prompt]), (getcorner base [prompt]) and the value
// requests (getdist, getangle, getorient) with the same arguments.
struct BaseAndPrompt
{
    // Holds a real base point only when hasBase is true; the zeros are otherwise just a filler.
    double base[3] = {0, 0, 0};
    bool hasBase = false;
    std::wstring prompt;
};

// Sorts by type, so base and prompt may come in either order. Anything that is neither text nor
// nil must be a point, or pointArg raises an error.
BaseAndPrompt baseAndPrompt(const Value* a, int n)
{
    BaseAndPrompt result;
    for (int i = 0; i < n; ++i) {
        if (a[i].type() == Type::Str) {
            result.prompt = stringArg(a[i]).toStdWString();
        } else if (!a[i].isNil()) {
            pointArg(a[i], result.base);
            result.hasBase = true;
        }
    }
    return result;
}

Value fGetpoint(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "GETPOINT");
    const BaseAndPrompt args = baseAndPrompt(a, n);
    double point[3] = {0, 0, 0};
    // No base is passed as null and not as 0, 0, 0, since the origin is itself a possible base
    // point.
    const int code = api->GetPointW(args.hasBase ? args.base : nullptr, args.prompt.c_str(), point);
    return code == 5100 ? pointValue(point) : keywordOrNil(api, code);
}

Value fGetcorner(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "GETCORNER");
    const BaseAndPrompt args = baseAndPrompt(a, n);
    // The argument count alone cannot ensure a base: a single prompt or nil also satisfies the
    // minimum of one.
    if (!args.hasBase)
        raise(QStringLiteral("bad argument type: point"));
    double point[3] = {0, 0, 0};
    const int code = api->GetCornerW(args.base, args.prompt.c_str(), point);
    return code == 5100 ? pointValue(point) : keywordOrNil(api, code);
}

// kind 0 a distance, 1 an angle, 2 an orientation.
Value valueRequest(Engine& engine, const Value* a, int n, int kind)
{
    // Indexed by kind, so the order must match the cases below and kind must stay between 0 and 2.
    static const char* const names[] = {"GETDIST", "GETANGLE", "GETORIENT"};
    CKrAPI2* api = apiOf(engine, names[kind]);
    const BaseAndPrompt args = baseAndPrompt(a, n);
    const double* base = args.hasBase ? args.base : nullptr;
    double value = 0.0;
    const int code = kind == 0   ? api->GetDistanceW(base, args.prompt.c_str(), &value)
                     : kind == 1 ? api->GetAngleW(base, args.prompt.c_str(), &value)
                                 : api->GetOrientationW(base, args.prompt.c_str(), &value);
    return code == 5100 ? Value::real(value) : keywordOrNil(api, code);
}

Value fGetdist(Engine& engine, const Value* a, int n, void*) { return valueRequest(engine, a, n, 0); }
Value fGetangle(Engine& engine, const Value* a, int n, void*) { return valueRequest(engine, a, n, 1); }
Value fGetorient(Engine& engine, const Value* a, int n, void*) { return valueRequest(engine, a, n, 2); }

} // namespace krlispselection_detail

// The two numbers are the least and the most arguments. The functions read arguments up to the
// least count without testing n, so lowering a minimum here calls for a test in the function
// first.
void KrRegisterSelectionBuiltins(krlisp::Engine& engine)
{
    using namespace krlispselection_detail;
    engine.defineBuiltin(QStringLiteral("SSGET"), fSsget, 0, 5);
    engine.defineBuiltin(QStringLiteral("SSLENGTH"), fSslength, 1, 1);
    engine.defineBuiltin(QStringLiteral("SSNAME"), fSsname, 2, 2);
    engine.defineBuiltin(QStringLiteral("SSADD"), fSsadd, 0, 2);
    engine.defineBuiltin(QStringLiteral("SSDEL"), fSsdel, 2, 2);
    engine.defineBuiltin(QStringLiteral("SSMEMB"), fSsmemb, 2, 2);
    engine.defineBuiltin(QStringLiteral("SSGETFIRST"), fSsgetfirst, 0, 0);
    engine.defineBuiltin(QStringLiteral("SSSETFIRST"), fSssetfirst, 1, 2);
    engine.defineBuiltin(QStringLiteral("ENTSEL"), fEntsel, 0, 1);
    engine.defineBuiltin(QStringLiteral("NENTSEL"), fNentsel, 0, 1);
    engine.defineBuiltin(QStringLiteral("NENTSELP"), fNentselp, 0, 2);
    engine.defineBuiltin(QStringLiteral("INITGET"), fInitget, 0, 2);
    engine.defineBuiltin(QStringLiteral("GETKWORD"), fGetkword, 0, 1);
    engine.defineBuiltin(QStringLiteral("GETINT"), fGetint, 0, 1);
    engine.defineBuiltin(QStringLiteral("GETREAL"), fGetreal, 0, 1);
    engine.defineBuiltin(QStringLiteral("GETSTRING"), fGetstring, 0, 2);
    engine.defineBuiltin(QStringLiteral("GETPOINT"), fGetpoint, 0, 2);
    engine.defineBuiltin(QStringLiteral("GETCORNER"), fGetcorner, 1, 2);
    engine.defineBuiltin(QStringLiteral("GETDIST"), fGetdist, 0, 2);
    engine.defineBuiltin(QStringLiteral("GETANGLE"), fGetangle, 0, 2);
    engine.defineBuiltin(QStringLiteral("GETORIENT"), fGetorient, 0, 2);
}
