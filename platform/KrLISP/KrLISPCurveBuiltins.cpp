// The curve family of the built-ins: the questions about a curve entity,
// points as lists of three reals, flags as T or nil, nil when the C
// interface has no answer.
#include "KrLISPEngineImpl.h"

using namespace krlisp;

namespace krlispcurve_detail {

// Gives the interface of the engine's document. A missing document ends the built-in through
// raise, so callers use the pointer without testing it.
CKrAPI2* apiOf(Engine& engine, const QString& function)
{
    CKrAPI2* api = static_cast<CKrLISPImpl*>(engine.userData)->api();
    if (!api)
        raise(QStringLiteral("%1: no document").arg(function));
    return api;
}

// Copies the two words of an entity name into the caller's array. hvt_name is an array type, so
// the parameter is a pointer and the caller's own variable, not initialised until then, gets
// filled. Nil is told apart from other wrong values only in the message.
void curveArg(const Value& v, hvt_name name)
{
    if (v.type() != Type::Ename)
        raise(QStringLiteral("bad argument type: lentityp %1").arg(v.isNil() ? QStringLiteral("nil")
                                                                             : QStringLiteral("value")));
    name[0] = v.as<NameObj>()->words[0];
    name[1] = v.as<NameObj>()->words[1];
}

// Reads a list of two or three numbers. A missing third number leaves z at 0, so (1 2) gives 1, 2,
// 0.
void pointArg(const Value& v, double point[3])
{
    point[0] = point[1] = point[2] = 0.0;
    int n = 0;
    Value rest = v;
    for (; rest.type() == Type::Cons && n < 3; rest = cdr(rest))
        point[n++] = realArg(car(rest));
    // The loop stops after three elements, so a fourth one leaves rest non-nil and is refused
    // here, as is a dotted end such as (1 2 . 3).
    if (n < 2 || !rest.isNil())
        raise(QStringLiteral("bad argument type: 3d point"));
}

// The list has three reals even when the point lies at z 0.
Value pointValue(const double point[3])
{
    ListBuilder p;
    for (int i = 0; i < 3; ++i)
        p.add(Value::real(point[i]));
    return p.take();
}

// The kinds of question, by what they take and give.
enum class Ask
{
    Real,           // () -> real
    Point,          // () -> point
    Flag,           // () -> T/nil
    RealToReal,     // (real) -> real
    RealToPoint,    // (real) -> point
    PointToReal,    // (point) -> real
    ClosestPoint,   // (point [extend]) -> point
    ClosestAlong,   // (point direction [extend]) -> point
};

// One row of the table: the LISP name, the kind of question and the interface method that answers
// it. Only the member pointer that belongs to the kind is set. The two closest-point kinds leave
// all six null, because fCurve calls their methods directly.
struct Question
{
    const char* name;
    Ask ask;
    int (CKrAPI2::*real)(const hvt_name, double*);
    int (CKrAPI2::*point)(const hvt_name, double[3]);
    int (CKrAPI2::*flag)(const hvt_name, int*);
    int (CKrAPI2::*realToReal)(const hvt_name, double, double*);
    int (CKrAPI2::*realToPoint)(const hvt_name, double, double[3]);
    int (CKrAPI2::*pointToReal)(const hvt_name, const double[3], double*);
};

// The initialisers are positional, so each method must stand in the column that its Ask value
// selects. A method in the wrong column would leave fCurve calling through a null member pointer.
// A new question of an existing kind needs only a row here.
const Question kQuestions[] = {
    {"VLAX-CURVE-GETAREA", Ask::Real, &CKrAPI2::GetCurveArea, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"VLAX-CURVE-GETCLOSESTPOINTTO", Ask::ClosestPoint, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"VLAX-CURVE-GETCLOSESTPOINTTOPROJECTION", Ask::ClosestAlong, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"VLAX-CURVE-GETDISTATPARAM", Ask::RealToReal, nullptr, nullptr, nullptr, &CKrAPI2::GetCurveDistAtParam, nullptr,
     nullptr},
    {"VLAX-CURVE-GETDISTATPOINT", Ask::PointToReal, nullptr, nullptr, nullptr, nullptr, nullptr,
     &CKrAPI2::GetCurveDistAtPoint},
    {"VLAX-CURVE-GETENDPARAM", Ask::Real, &CKrAPI2::GetCurveEndParam, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"VLAX-CURVE-GETENDPOINT", Ask::Point, nullptr, &CKrAPI2::GetCurveEndPoint, nullptr, nullptr, nullptr, nullptr},
    {"VLAX-CURVE-GETSTARTPARAM", Ask::Real, &CKrAPI2::GetCurveStartParam, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"VLAX-CURVE-GETSTARTPOINT", Ask::Point, nullptr, &CKrAPI2::GetCurveStartPoint, nullptr, nullptr, nullptr, nullptr},
    {"VLAX-CURVE-GETPARAMATDIST", Ask::RealToReal, nullptr, nullptr, nullptr, &CKrAPI2::GetCurveParamAtDist, nullptr,
     nullptr},
    {"VLAX-CURVE-GETPOINTATDIST", Ask::RealToPoint, nullptr, nullptr, nullptr, nullptr, &CKrAPI2::GetCurvePointAtDist,
     nullptr},
    {"VLAX-CURVE-GETPOINTATPARAM", Ask::RealToPoint, nullptr, nullptr, nullptr, nullptr,
     &CKrAPI2::GetCurvePointAtParam, nullptr},
    {"VLAX-CURVE-GETPARAMATPOINT", Ask::PointToReal, nullptr, nullptr, nullptr, nullptr, nullptr,
     &CKrAPI2::GetCurveParamAtPoint},
    {"VLAX-CURVE-GETFIRSTDERIV", Ask::RealToPoint, nullptr, nullptr, nullptr, nullptr, &CKrAPI2::GetCurveFirstDeriv,
     nullptr},
    {"VLAX-CURVE-GETSECONDDERIV", Ask::RealToPoint, nullptr, nullptr, nullptr, nullptr, &CKrAPI2::GetCurveSecondDeriv,
     nullptr},
    {"VLAX-CURVE-ISCLOSED", Ask::Flag, nullptr, nullptr, &CKrAPI2::IsCurveClosed, nullptr, nullptr, nullptr},
    {"VLAX-CURVE-ISPERIODIC", Ask::Flag, nullptr, nullptr, &CKrAPI2::IsCurvePeriodic, nullptr, nullptr, nullptr},
    {"VLAX-CURVE-ISPLANAR", Ask::Flag, nullptr, nullptr, &CKrAPI2::IsCurvePlanar, nullptr, nullptr, nullptr},
};

// Answers every name in kQuestions. The row comes in through data, its ask picks the argument
// layout, and any code other than 5100 becomes nil.
Value fCurve(Engine& engine, const Value* a, int n, void* data)
{
    const Question& q = *static_cast<const Question*>(data);
    CKrAPI2* api = apiOf(engine, QLatin1String(q.name));
    hvt_name name;
    curveArg(a[0], name);
    double real = 0.0, point[3] = {0, 0, 0}, in[3] = {0, 0, 0}, direction[3] = {0, 0, 0};
    int flag = 0;
    // All names are registered with 1 to 4 arguments, so the engine's count check cannot tell the
    // kinds apart. Each kind that needs more than the entity checks n before it touches a[1] or
    // a[2].
    switch (q.ask) {
    case Ask::Real: return (api->*q.real)(name, &real) == 5100 ? Value::real(real) : Value();
    case Ask::Point: return (api->*q.point)(name, point) == 5100 ? pointValue(point) : Value();
    case Ask::Flag: return (api->*q.flag)(name, &flag) == 5100 ? engine.boolean(flag != 0) : Value();
    case Ask::RealToReal:
        if (n < 2)
            raise(QStringLiteral("too few arguments"));
        return (api->*q.realToReal)(name, realArg(a[1]), &real) == 5100 ? Value::real(real) : Value();
    case Ask::RealToPoint:
        if (n < 2)
            raise(QStringLiteral("too few arguments"));
        return (api->*q.realToPoint)(name, realArg(a[1]), point) == 5100 ? pointValue(point) : Value();
    case Ask::PointToReal:
        if (n < 2)
            raise(QStringLiteral("too few arguments"));
        pointArg(a[1], in);
        return (api->*q.pointToReal)(name, in, &real) == 5100 ? Value::real(real) : Value();
    case Ask::ClosestPoint:
        if (n < 2)
            raise(QStringLiteral("too few arguments"));
        pointArg(a[1], in);
        // A missing or nil third argument passes 0 for extend, and anything else passes 1.
        return api->GetCurveClosestPoint(name, in, n > 2 && !a[2].isNil() ? 1 : 0, point) == 5100
                   ? pointValue(point)
                   : Value();
    // The direction takes the third place here, which moves the optional extend flag to the
    // fourth.
    case Ask::ClosestAlong:
        if (n < 3)
            raise(QStringLiteral("too few arguments"));
        pointArg(a[1], in);
        pointArg(a[2], direction);
        return api->GetCurveClosestPointProjected(name, in, direction, n > 3 && !a[3].isNil() ? 1 : 0, point) == 5100
                   ? pointValue(point)
                   : Value();
    }
    return Value();
}

// (curvefitpolyline ename density tension), (splinefitpolyline ename),
// (decurvepolyline ename): T when the polyline was fitted or decurved, nil
// when the C interface refused.
Value fCurveFit(Engine& engine, const Value* a, int n, void*)
{
    CKrAPI2* api = apiOf(engine, QStringLiteral("CURVEFITPOLYLINE"));
    hvt_name name;
    curveArg(a[0], name);
    // Density and tension may be left out and then are 3 and 0.5. A real density is cut to a whole
    // number, so 4.9 counts as 4.
    const int density = n > 1 ? int(realArg(a[1])) : 3;
    const double tension = n > 2 ? realArg(a[2]) : 0.5;
    return engine.boolean(api->CurveFitPolyline(name, density, tension) == 5100);
}

Value fSplineFit(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, QStringLiteral("SPLINEFITPOLYLINE"));
    hvt_name name;
    curveArg(a[0], name);
    return engine.boolean(api->SplineFitPolyline(name) == 5100);
}

Value fDecurve(Engine& engine, const Value* a, int, void*)
{
    CKrAPI2* api = apiOf(engine, QStringLiteral("DECURVEPOLYLINE"));
    hvt_name name;
    curveArg(a[0], name);
    return engine.boolean(api->DecurvePolylineChecked(name) == 5100);
}

} // namespace krlispcurve_detail

void KrRegisterCurveBuiltins(krlisp::Engine& engine)
{
    using namespace krlispcurve_detail;
    // The loop variable must stay a reference: its address is handed to the engine and read at
    // each later call, so it has to point into the static table and not at a copy. The const_cast
    // only fits the untyped data parameter, and fCurve casts back to const.
    for (const Question& q : kQuestions)
        engine.defineBuiltin(QLatin1String(q.name), fCurve, 1, 4, const_cast<Question*>(&q));
    // The upper bound of 3 matches the two optional arguments that fCurveFit fills in itself.
    engine.defineBuiltin(QStringLiteral("CURVEFITPOLYLINE"), fCurveFit, 1, 3);
    engine.defineBuiltin(QStringLiteral("SPLINEFITPOLYLINE"), fSplineFit, 1, 1);
    engine.defineBuiltin(QStringLiteral("DECURVEPOLYLINE"), fDecurve, 1, 1);
}
