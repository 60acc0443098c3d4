// The geometry, units, screen and file family of the built-ins: point
// geometry, transformations and snaps, unit conversion and number text,
// temporary vectors, graphic reads, status texts and screens, the text box,
// the viewport list, the drag mode, image menus, the file dialog, the file
// search and alerts. Points are lists of two or three reals; nil where the
// C interface has no answer.
#include "KrLISPEngineImpl.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include <string>
#include <vector>

using namespace krlisp;

namespace krlispgeometry_detail {

CKrAPI2* apiOf(Engine& engine, const char* function)
{
    CKrAPI2* api = static_cast<CKrLISPImpl*>(engine.userData)->api();
    if (!api)
        raise(QStringLiteral("%1: no document").arg(QLatin1String(function)));
    return api;
}

void pointArg(const Value& v, double point[3])
{
    point[0] = point[1] = point[2] = 0.0;
    int n = 0;
    Value rest = v;
    for (; rest.type() == Type::Cons && n < 3; rest = cdr(rest))
        point[n++] = realArg(car(rest));
    if (n < 2 || !rest.isNil())
        raise(QStringLiteral("bad argument type: 2D/3D point: %1").arg(v.isNil() ? QStringLiteral("nil")
                                                                                   : QStringLiteral("value")));
}

bool isPoint(const Value& v)
{
    int n = 0;
    Value rest = v;
    for (; rest.type() == Type::Cons; rest = cdr(rest), ++n)
        if (car(rest).type() != Type::Int && car(rest).type() != Type::Real)
            return false;
    return rest.isNil() && (n == 2 || n == 3);
}

Value pointValue(const double point[3])
{
    ListBuilder p;
    for (int i = 0; i < 3; ++i)
        p.add(Value::real(point[i]));
    return p.take();
}

std::wstring wide(const QString& text) { return text.toStdWString(); }

int optionalInt(const Value* a, int n, int at, int fallback)
{
    return n > at && !a[at].isNil() ? intArg(a[at]) : fallback;
}

// (angle p1 p2)
Value fAngle(Engine& engine, const Value* a, int, void*)
{
    double p[3], q[3];
    pointArg(a[0], p);
    pointArg(a[1], q);
    return Value::real(apiOf(engine, "ANGLE")->PointAngle(p, q));
}

// (distance p1 p2): a 2D point on either side measures in the plane.
Value fDistance(Engine& engine, const Value* a, int, void*)
{
    double p[3], q[3];
    pointArg(a[0], p);
    pointArg(a[1], q);
    int np = 0, nq = 0;
    for (Value r = a[0]; r.type() == Type::Cons; r = cdr(r))
        ++np;
    for (Value r = a[1]; r.type() == Type::Cons; r = cdr(r))
        ++nq;
    if (np == 2 || nq == 2)
        p[2] = q[2] = 0.0;
    return Value::real(apiOf(engine, "DISTANCE")->PointDistance(p, q));
}

// (polar point angle distance)
Value fPolar(Engine& engine, const Value* a, int, void*)
{
    double p[3], out[3];
    pointArg(a[0], p);
    apiOf(engine, "POLAR")->PolarPoint(p, realArg(a[1]), realArg(a[2]), out);
    return pointValue(out);
}

// (inters p1 p2 p3 p4 [onseg]): the segments only unless onseg is nil.
Value fInters(Engine& engine, const Value* a, int n, void*)
{
    double p[3], q[3], r[3], s[3], out[3];
    pointArg(a[0], p);
    pointArg(a[1], q);
    pointArg(a[2], r);
    pointArg(a[3], s);
    const int onSegments = n > 4 && a[4].isNil() ? 0 : 1;
    return apiOf(engine, "INTERS")->IntersectLines(p, q, r, s, onSegments, out) == 5100 ? pointValue(out) : Value();
}

// A coordinate system of TRANS: a code, an entity name or a direction.
hvt_resbufW systemArg(const Value& v)
{
    hvt_resbufW record{};
    if (v.type() == Type::Int) {
        record.restype = 5003;
        record.resval.rint = std::int16_t(intArg(v));
    } else if (v.type() == Type::Ename) {
        record.restype = 5006;
        record.resval.rlname[0] = v.as<NameObj>()->words[0];
        record.resval.rlname[1] = v.as<NameObj>()->words[1];
    } else {
        record.restype = 5009;
        pointArg(v, record.resval.rpoint);
    }
    return record;
}

// (trans point from to [displacement])
Value fTrans(Engine& engine, const Value* a, int n, void*)
{
    double p[3], out[3];
    pointArg(a[0], p);
    const hvt_resbufW from = systemArg(a[1]), to = systemArg(a[2]);
    const int displacement = n > 3 && !a[3].isNil() ? 1 : 0;
    return apiOf(engine, "TRANS")->TransformPointW(p, &from, &to, displacement, out) == 5100 ? pointValue(out)
                                                                                            : Value();
}

// (osnap point modes)
Value fOsnap(Engine& engine, const Value* a, int, void*)
{
    double p[3], out[3];
    pointArg(a[0], p);
    const std::wstring modes = wide(stringArg(a[1]));
    return apiOf(engine, "OSNAP")->OsnapW(p, modes.c_str(), out) == 5100 ? pointValue(out) : Value();
}

// (kr-osnap-bits modes): the mode bits of a mode string, nil when refused.
Value fOsnapBits(Engine& engine, const Value* a, int, void*)
{
    const std::wstring modes = wide(stringArg(a[0]));
    short bits = 0;
    return apiOf(engine, "KR-OSNAP-BITS")->ParseOsnapModesW(modes.c_str(), &bits) == 5100
               ? Value::integer(bits & 0xFFFF)
               : Value();
}

// (cvunit value from to): a number or a point.
Value fCvunit(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "CVUNIT");
    const std::wstring from = wide(stringArg(a[1])), to = wide(stringArg(a[2]));
    if (isPoint(a[0])) {
        double p[3], out[3];
        pointArg(a[0], p);
        for (int i = 0; i < 3; ++i)
            if (api->ConvertUnitW(p[i], from.c_str(), to.c_str(), &out[i]) != 5100)
                return Value();
        return pointValue(out);
    }
    double result = 0;
    return api->ConvertUnitW(realArg(a[0]), from.c_str(), to.c_str(), &result) == 5100 ? Value::real(result)
                                                                                       : Value();
}

// (rtos value [mode [precision]]) and (angtos angle [mode [precision]]).
Value fRtos(Engine& engine, const Value* a, int n, void*)
{
    wchar_t text[256] = {};
    return apiOf(engine, "RTOS")->RealToStringW(realArg(a[0]), optionalInt(a, n, 1, -1), optionalInt(a, n, 2, -1),
                                                text, 256) == 5100
               ? makeString(QString::fromWCharArray(text))
               : Value();
}

Value fAngtos(Engine& engine, const Value* a, int n, void*)
{
    wchar_t text[256] = {};
    return apiOf(engine, "ANGTOS")->AngleToStringW(realArg(a[0]), optionalInt(a, n, 1, -1),
                                                   optionalInt(a, n, 2, -1), text, 256) == 5100
               ? makeString(QString::fromWCharArray(text))
               : Value();
}

// (angtof text [mode]) and (distof text [mode]).
Value fAngtof(Engine& engine, const Value* a, int n, void*)
{
    const std::wstring text = wide(stringArg(a[0]));
    double value = 0;
    return apiOf(engine, "ANGTOF")->StringToAngleW(text.c_str(), optionalInt(a, n, 1, -1), &value) == 5100
               ? Value::real(value)
               : Value();
}

Value fDistof(Engine& engine, const Value* a, int n, void*)
{
    const std::wstring text = wide(stringArg(a[0]));
    double value = 0;
    return apiOf(engine, "DISTOF")->StringToDistanceW(text.c_str(), optionalInt(a, n, 1, -1), &value) == 5100
               ? Value::real(value)
               : Value();
}

// (grdraw from to color [highlight])
Value fGrdraw(Engine& engine, const Value* a, int n, void*)
{
    double p[3], q[3];
    pointArg(a[0], p);
    pointArg(a[1], q);
    apiOf(engine, "GRDRAW")->GrDraw(p, q, intArg(a[2]), optionalInt(a, n, 3, 0));
    return Value();
}

// (grvecs list [matrix]): colours (integers) and points in pairs.
Value fGrvecs(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "GRVECS");
    std::vector<hvt_resbufW> records;
    for (Value rest = a[0]; rest.type() == Type::Cons; rest = cdr(rest)) {
        hvt_resbufW record{};
        const Value item = car(rest);
        if (item.type() == Type::Int) {
            record.restype = 5003;
            record.resval.rint = std::int16_t(intArg(item));
        } else {
            record.restype = 5009;
            pointArg(item, record.resval.rpoint);
        }
        records.push_back(record);
    }
    for (std::size_t i = 0; i + 1 < records.size(); ++i)
        records[i].rbnext = &records[i + 1];
    double matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    bool haveMatrix = false;
    if (n > 1 && !a[1].isNil()) {
        int row = 0;
        for (Value rows = a[1]; rows.type() == Type::Cons && row < 4; rows = cdr(rows), ++row) {
            int column = 0;
            for (Value cells = car(rows); cells.type() == Type::Cons && column < 4; cells = cdr(cells), ++column)
                matrix[row][column] = realArg(car(cells));
        }
        haveMatrix = true;
    }
    api->GrVecsW(records.empty() ? nullptr : records.data(), haveMatrix ? matrix : nullptr);
    return Value();
}

// (grtext [box text]): nil with no box.
Value fGrtext(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "GRTEXT");
    if (n < 2) {
        api->GrTextW(L"", nullptr, 0);
        return Value();
    }
    int box = intArg(a[0]);
    const std::wstring text = wide(stringArg(a[1]));
    return api->GrTextW(text.c_str(), &box, 0) == 5100 ? makeString(stringArg(a[1])) : Value();
}

// (redraw [entity [mode]])
Value fRedraw(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "REDRAW");
    hvt_name name = {0, 0};
    if (n > 0 && a[0].type() == Type::Ename) {
        name[0] = a[0].as<NameObj>()->words[0];
        name[1] = a[0].as<NameObj>()->words[1];
    }
    api->Redraw(n > 0 && a[0].type() == Type::Ename ? name : nullptr, optionalInt(a, n, 1, 0));
    return Value();
}

Value fTextscr(Engine& engine, const Value*, int, void*)
{
    apiOf(engine, "TEXTSCR")->ShowTextScreen();
    return Value();
}

Value fGraphscr(Engine& engine, const Value*, int, void*)
{
    apiOf(engine, "GRAPHSCR")->ShowGraphicsScreen();
    return Value();
}

// (findfile name)
Value fFindfile(Engine& engine, const Value* a, int, void*)
{
    const std::wstring name = wide(stringArg(a[0]));
    wchar_t path[260] = {};
    return apiOf(engine, "FINDFILE")->FindFileW(name.c_str(), path) == 5100 ? makeString(QString::fromWCharArray(path))
                                                                            : Value();
}

// (alert text)
Value fAlert(Engine& engine, const Value* a, int, void*)
{
    const std::wstring text = wide(stringArg(a[0]));
    apiOf(engine, "ALERT")->AlertW(text.c_str());
    return Value();
}

// (getfiled title default extensions flags)
Value fGetfiled(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "GETFILED");
    const std::wstring title = wide(stringArg(a[0])), name = wide(stringArg(a[1])),
                       extensions = wide(stringArg(a[2]));
    const int flags = intArg(a[3]);
    hvt_resbufW answer{};
    std::vector<wchar_t> buffer(516, L'\0');
    if ((flags & 8) != 0)
        answer.resval.rstring = buffer.data();
    if (api->GetFileDialogW(title.c_str(), name.c_str(), extensions.c_str(), flags, &answer) != 5100)
        return Value();
    const Value text = makeString(QString::fromWCharArray(answer.resval.rstring));
    if ((flags & 8) == 0)
        api->FreeStringW(answer.resval.rstring);
    return text;
}

// (grread [track [flags [cursor]]]): (kind value) of the next input
// event; track adds the drag bit to the flags; nil when the read failed.
Value fGrread(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "GRREAD");
    const int flags = (n > 0 && !a[0].isNil() ? 1 : 0) | optionalInt(a, n, 1, 0);
    hvt_resbufW answer{};
    answer.restype = 5000;
    int kind = 0;
    const int code = api->GrReadW(flags, &kind, &answer, optionalInt(a, n, 2, 0));
    CKrLISPImpl::CheckCancel(code);
    Value value;
    if (code == 5100 && answer.restype != 5000) {
        answer.rbnext = nullptr;
        value = static_cast<CKrLISPImpl*>(engine.userData)->FromRecords(&answer);
    }
    if (answer.restype == 5005 && answer.resval.rstring)
        api->FreeStringW(answer.resval.rstring);
    if (code != 5100)
        return Value();
    ListBuilder result;
    result.add(Value::integer(kind));
    result.add(value);
    return result.take();
}

// (textbox data): ((lower-left) (upper-right)) of the text the entity data
// describes (a TEXT unless it names another type); nil when refused.
Value fTextbox(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "TEXTBOX");
    hvt_resbufW* data = KrLispDataRecords(api, a[0]);
    double lower[3] = {}, upper[3] = {};
    const int code = api->TextBoxW(data, lower, upper);
    if (data)
        api->ReleaseResBufChainW(data);
    if (code != 5100)
        return Value();
    ListBuilder box;
    box.add(pointValue(lower));
    box.add(pointValue(upper));
    return box.take();
}

// (vports): ((number (lower-left) (upper-right)) ...), the current
// viewport first.
Value fVports(Engine& engine, const Value*, int, void*)
{
    CKrAPI2* api = apiOf(engine, "VPORTS");
    hvt_resbufW* list = nullptr;
    if (api->GetViewportListW(&list) != 5100 || !list) {
        if (list)
            api->ReleaseResBufChainW(list);
        return Value();
    }
    ListBuilder viewports;
    for (const hvt_resbufW* r = list; r && r->rbnext && r->rbnext->rbnext; r = r->rbnext->rbnext->rbnext) {
        ListBuilder one;
        one.add(Value::integer(r->resval.rint));
        for (const hvt_resbufW* corner : {r->rbnext, r->rbnext->rbnext}) {
            ListBuilder p;
            p.add(Value::real(corner->resval.rpoint[0]));
            p.add(Value::real(corner->resval.rpoint[1]));
            one.add(p.take());
        }
        viewports.add(one.take());
    }
    api->ReleaseResBufChainW(list);
    return viewports.take();
}

// (menucmd text): one menu command of the UI manager's menu-command
// language ("P1=-", "P2.3=~", "G<group>.<id>=!.", "P0=*", "I=<group>.<name>",
// "I=*", "M=$(...)"). A query ("P2.3=?", "P2.3=#?") gives its answer and
// "M=" the DIESEL value, as text (nil when there is none); a change gives
// nil, its effect shows in the menus. "I=name" without a group shows the
// image menu of that name that any loaded group holds (T when shown).
Value fMenucmd(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, "MENUCMD");
    const QString text = stringArg(a[0]);
    if (text.startsWith(QLatin1String("I="), Qt::CaseInsensitive) && !text.contains(QLatin1Char('.')) &&
        text.mid(2).trimmed() != QLatin1String("*"))
        return engine.boolean(api->ShowImageMenuW(wide(text.mid(2)).c_str()) == 5100);
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    if (!ui || text.isEmpty())
        return Value();
    CKrString answer;
    const bool asks = text.endsWith(QLatin1Char('?')) || text.startsWith(QLatin1Char('M'));
    if (ui->MenuCommand(CKrString(text), answer) != 5100 || !asks)
        return Value();
    return makeString(QString(answer));
}

// (kr-drag-mode [mode [point1 [point2]]]): sets the drag mode of point
// requests (0 none, 1 on "drag", 2 always) with up to two anchor points;
// without arguments gives the DRAGMODE variable back. T when done.
Value fDragMode(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, "KR-DRAG-MODE");
    if (n == 0)
        return engine.boolean(api->ResetDragMode() == 5100);
    hvt_resbufW points[2] = {};
    for (int i = 1; i < n; ++i) {
        points[i - 1].restype = 5009;
        pointArg(a[i], points[i - 1].resval.rpoint);
    }
    if (n > 2)
        points[0].rbnext = &points[1];
    return engine.boolean(api->SetDragModeW(intArg(a[0]), n > 1 ? points : nullptr) == 5100);
}

} // namespace krlispgeometry_detail

void KrRegisterGeometryBuiltins(krlisp::Engine& engine)
{
    using namespace krlispgeometry_detail;
    struct Entry
    {
        const char* name;
        BuiltinFn fn;
        int minArgs, maxArgs;
    };
    static const Entry kEntries[] = {
        {"ANGLE", fAngle, 2, 2},       {"DISTANCE", fDistance, 2, 2}, {"POLAR", fPolar, 3, 3},
        {"INTERS", fInters, 4, 5},     {"TRANS", fTrans, 3, 4},       {"OSNAP", fOsnap, 2, 2},
        {"KR-OSNAP-BITS", fOsnapBits, 1, 1}, {"CVUNIT", fCvunit, 3, 3}, {"RTOS", fRtos, 1, 3},
        {"ANGTOS", fAngtos, 1, 3},     {"ANGTOF", fAngtof, 1, 2},     {"DISTOF", fDistof, 1, 2},
        {"GRDRAW", fGrdraw, 3, 4},     {"GRVECS", fGrvecs, 1, 2},     {"GRTEXT", fGrtext, 0, 3},
        {"REDRAW", fRedraw, 0, 2},     {"TEXTSCR", fTextscr, 0, 0},   {"GRAPHSCR", fGraphscr, 0, 0},
        {"FINDFILE", fFindfile, 1, 1}, {"ALERT", fAlert, 1, 1},       {"GETFILED", fGetfiled, 4, 4},
        {"GRREAD", fGrread, 0, 3},     {"TEXTBOX", fTextbox, 1, 1},   {"VPORTS", fVports, 0, 0},
        {"MENUCMD", fMenucmd, 1, 1},   {"KR-DRAG-MODE", fDragMode, 0, 3},
    };
    for (const Entry& e : kEntries)
        engine.defineBuiltin(QLatin1String(e.name), e.fn, e.minArgs, e.maxArgs);
}
