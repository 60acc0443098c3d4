// The entity library's hook: what it hands on to the kernel and the kit:
// plot validators and paper, curve intersection, constraints, view gates
// and the views of the document that holds a changed object.
#include "KrARXEngine.h"
#include "KrConstraints.h"
#include "KrDbExtensionImpl.h"
#include "KrDocumentManager.h"
#include "KrGsViewGate.h"
#include "KrHostAppServices.h"
#include "KrInputPointManager.h"
#include "KrIntersect.h"
#include "KrOsnapPoints.h"
#include "KrPaperProperties.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdDbDictionary.h"
#include "OdDbPlotSettingsValidator.h"
#include "OdDbSymbolTables.h"
#include "OdRxQuery.h"
#include <QMutex>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------
// Plot validators and paper

namespace {
// The validator's extended interface, or null (also for a null validator).
OdDbPlotSettingsValidator2Ptr extendedValidator(OdDbPlotSettingsValidator* validator)
{
    // The answer stays in a local smart pointer, so the raw pointer given to checked() is still
    // valid while the typed pointer is made.
    const OdRxObjectPtr extended = odrxQueryX(validator, OdDbPlotSettingsValidator2::desc());
    return OdDbPlotSettingsValidator2Ptr::checked(extended.get());
}
} // namespace

// Works only through the second validator interface. A validator without it gives eNotImplemented
// and the settings are not touched; the three calls below follow the same rule.
OdResult CKrDbExtensionImpl::PlotValidatorCall1(OdDbPlotSettingsValidator* validator, OdDbPlotSettings* settings,
                                                OdUInt64 value)
{
    const OdDbPlotSettingsValidator2Ptr extended = extendedValidator(validator);
    return extended ? extended->setLayoutFlags(settings, value) : eNotImplemented;
}

OdResult CKrDbExtensionImpl::PlotValidatorCall2(OdDbPlotSettingsValidator* validator, OdDbPlotSettings* settings,
                                                double first, double second)
{
    const OdDbPlotSettingsValidator2Ptr extended = extendedValidator(validator);
    return extended ? extended->setPaperSize(settings, first, second) : eNotImplemented;
}

OdResult CKrDbExtensionImpl::PlotValidatorCall3(OdDbPlotSettingsValidator* validator, OdDbPlotSettings* settings,
                                                double first, double second, double third, double fourth)
{
    const OdDbPlotSettingsValidator2Ptr extended = extendedValidator(validator);
    return extended ? extended->setPaperMargins(settings, first, second, third, fourth) : eNotImplemented;
}

OdResult CKrDbExtensionImpl::PlotValidatorCall4(OdDbPlotSettingsValidator* validator, OdDbPlotSettings* settings,
                                                OdUInt64 value)
{
    const OdDbPlotSettingsValidator2Ptr extended = extendedValidator(validator);
    return extended ? extended->setShadePlotCustomDpi(settings, value) : eNotImplemented;
}

// Fills both arrays through the shared helper and reports no status, so a caller has to judge the
// outcome by the arrays.
void CKrDbExtensionImpl::GetPlotPaperProperties(OdDbPlotSettings* settings, OdArray<OdGePoint3d>& paper,
                                                OdArray<OdGePoint3d>& printable)
{
    GetPaperProperties(settings, paper, printable);
}

// ---------------------------------------------------------------------------
// Curves

bool CKrDbExtensionImpl::IntersectWithGeCurve(const OdDbEntity* entity, const OdGeEntity3d* curve, int /*unused*/,
                                              OdArray<OdGePoint3d>* points)
{
    // Rejects non-curves before anything is built. On this and the next two early returns the
    // caller's points are left as they were.
    if (!KrIntersect::IsCurve(entity))
        return false;
    // Line segments are the one kind of geometry handled; an arc, for example, returns false even
    // where it does cross the entity.
    if (!curve || curve->type() != OdGe::kLineSeg3d)
        return false;
    // A line of no database that carries the segment.
    const OdSmartPtr<OdDbLine> line = OdRxObjectImpl<OdDbLine>::createObject();
    // The intersection routine takes entities, so the segment is first copied into the temporary
    // line.
    if (KrCurvesHelper::ConvertToDbObject(*curve, line.get()) != eOk)
        return false;
    // Neither side is extended, so a crossing must lie on the entity itself and within the
    // segment's two ends.
    const int found =
        KrIntersect::intersectCurveCurve(entity, line.get(), KrIntersect::kExtendNone, KrIntersect::kExtendNone,
                                         nullptr, points, nullptr, OdGeContext::gTol, true, true, true);
    // A negative result (failure) and zero (no crossing) both come back as false.
    return found > 0;
}

// Replaces the view matrix by the one thing the snap helper needs from it, a direction in world
// coordinates, and hands on the rest unchanged.
OdResult CKrDbExtensionImpl::GetOsnapPoints(const OdDbEntity* entity, int mode, const OdGePoint3d& pick,
                                            const OdGePoint3d& last, const OdGeMatrix3d& worldToEye,
                                            OdArray<OdGePoint3d>& points)
{
    bool invertible = true;
    const OdGeMatrix3d eyeToWorld = worldToEye.inverse(&invertible);
    // The inverse carries the eye's Z axis into the world. A singular matrix has no inverse, so
    // the world Z axis stands in. The vector is not normalized: a view that scales by 2 gives (0,
    // 0, 0.5).
    const OdGeVector3d direction = invertible ? eyeToWorld * OdGeVector3d(0.0, 0.0, 1.0) : OdGeVector3d(0.0, 0.0, 1.0);
    return KrCurvesHelper::GetOsnapPoints(entity, mode, pick, last, direction, points);
}

// Intersects two curves, optionally after flattening both onto a plane. In that case the points
// found lie on the flattened copies, not on the curves passed in.
OdResult CKrDbExtensionImpl::IntersectEntities(const OdDbEntity* first, const OdDbEntity* second, int intersect,
                                               const OdGePlane* projection, OdArray<OdGePoint3d>& points)
{
    // Values outside the enumeration's range are refused here, because the tests below would
    // quietly treat them as no extension.
    if (intersect < OdDb::kOnBothOperands || intersect > OdDb::kExtendBoth)
        return eInvalidInput;
    // Declared outside the block on purpose: first and second are redirected to these objects,
    // which must live until the intersection is done.
    OdDbEntityPtr flatFirst, flatSecond;
    if (projection) {
        flatFirst = KrIntersect::ProjectCurveOntoPlane(first, *projection);
        flatSecond = KrIntersect::ProjectCurveOntoPlane(second, *projection);
        // Both projections have to succeed; one flattened curve is never intersected with an
        // unflattened one.
        if (flatFirst.isNull() || flatSecond.isNull())
            return eNotApplicable;
        first = flatFirst.get();
        second = flatSecond.get();
    }
    // Turns the single option into one setting per curve. kExtendThis extends the first curve
    // only, kExtendArg the second only, kExtendBoth both, and kOnBothOperands neither.
    const auto extend = [](bool on) { return on ? KrIntersect::kExtendBoth : KrIntersect::kExtendNone; };
    const int found = KrIntersect::intersectCurveCurve(
        first, second, extend(intersect == OdDb::kExtendThis || intersect == OdDb::kExtendBoth),
        extend(intersect == OdDb::kExtendArg || intersect == OdDb::kExtendBoth), nullptr, &points, nullptr,
        OdGeContext::gTol, true, true, true);
    // No crossing is still eOk, with nothing found; only a negative count is reported as
    // eNotApplicable.
    return found < 0 ? eNotApplicable : eOk;
}

// ---------------------------------------------------------------------------
// Constraints

OdUInt64 CKrDbExtensionImpl::ConstraintCall1(OdUInt64 a, OdUInt64 b, OdUInt64 c, bool flag)
{
    // The utilities are fetched anew on each call and not stored, so the answer follows whether
    // they exist at that moment. Without them, this call and the four after it return 0.
    CKrConstraintUtils* utils = GetConstraintUtils();
    return utils ? utils->Call1(a, b, c, flag) : 0;
}

OdUInt64 CKrDbExtensionImpl::ConstraintCall2(OdUInt64 a)
{
    CKrConstraintUtils* utils = GetConstraintUtils();
    return utils ? utils->Call2(a) : 0;
}

OdUInt64 CKrDbExtensionImpl::ConstraintCall3(OdUInt64 a, OdUInt64 b)
{
    CKrConstraintUtils* utils = GetConstraintUtils();
    return utils ? utils->Call3(a, b) : 0;
}

OdUInt64 CKrDbExtensionImpl::ConstraintCall4(OdUInt64 a, OdUInt64 b)
{
    CKrConstraintUtils* utils = GetConstraintUtils();
    return utils ? utils->Call4(a, b) : 0;
}

OdUInt64 CKrDbExtensionImpl::ConstraintCall5(OdUInt64 a)
{
    CKrConstraintUtils* utils = GetConstraintUtils();
    return utils ? utils->Call5(a) : 0;
}

// Lets a caller find out beforehand whether the calls above can reach the utilities or would just
// answer 0.
bool CKrDbExtensionImpl::HasConstraintUtils()
{
    return GetConstraintUtils() != nullptr;
}

namespace {
// Two steps may fail, no utilities or no evaluator in them; both end as null, so the callers below
// need one test.
CKrConstraintEvaluator* constraintEvaluator()
{
    CKrConstraintUtils* utils = GetConstraintUtils();
    return utils ? utils->GetEvaluator() : nullptr;
}

// The helpers that the kit pushed, newest last. Any thread.
struct ConstraintStack
{
    // Guards helpers. It is not recursive, so code that runs while it is held must not push or pop
    // again.
    QMutex mutex;
    std::vector<std::unique_ptr<KrConstraints::Helper>> helpers;
};

ConstraintStack& constraintStack()
{
    // Built at the first call; the language makes that initialization happen once even when
    // several threads arrive together.
    static ConstraintStack stack;
    return stack;
}
} // namespace

// A missing evaluator gives 0 here and false in the two calls below.
OdUInt64 CKrDbExtensionImpl::ConstraintEvaluatorCall1(OdUInt64 a, OdUInt64 b, OdUInt64 c)
{
    CKrConstraintEvaluator* evaluator = constraintEvaluator();
    return evaluator ? evaluator->Call1(a, b, c) : 0;
}

bool CKrDbExtensionImpl::ConstraintEvaluatorCall2(OdUInt64 a, OdUInt64 b, OdUInt64 c)
{
    CKrConstraintEvaluator* evaluator = constraintEvaluator();
    return evaluator && evaluator->Call2(a, b, c);
}

bool CKrDbExtensionImpl::ConstraintEvaluatorCall3(OdUInt64 a, OdUInt64 b)
{
    CKrConstraintEvaluator* evaluator = constraintEvaluator();
    return evaluator && evaluator->Call3(a, b);
}

// Each push needs a later PopConstraintHelper, which destroys the helper and drops its reference
// to the document.
void CKrDbExtensionImpl::PushConstraintHelper(const OdDbObjectId* id)
{
    // The active document of the moment, asked before the stack is locked
    // (the document manager takes locks of its own). The helper holds a
    // counted reference, so a document closed meanwhile stays valid for it.
    CKrSystemServices* services = GetKrSystemServices();
    // Without system services the helper is still pushed, with an empty document, so pushes and
    // pops stay balanced.
    std::shared_ptr<CKrDocument> document =
        services ? services->GetDocumentManager().GetActiveDocumentRef() : std::shared_ptr<CKrDocument>();
    ConstraintStack& stack = constraintStack();
    QMutexLocker lock(&stack.mutex);
    // Built under the lock, so helpers are created in the same order in which they stand on the
    // stack.
    auto helper = std::make_unique<KrConstraints::Helper>(std::move(document), KrConstraints::kKitObjectEdit,
                                                          nullptr, id);
    stack.helpers.push_back(std::move(helper));
}

void CKrDbExtensionImpl::PopConstraintHelper()
{
    ConstraintStack& stack = constraintStack();
    QMutexLocker lock(&stack.mutex);
    // A pop on an empty stack does nothing. Otherwise the newest helper is destroyed while the
    // lock is held, so its destructor must not come back to this stack.
    if (!stack.helpers.empty())
        stack.helpers.pop_back();
}

// ---------------------------------------------------------------------------
// Views

bool CKrDbExtensionImpl::IsGateViewFlagged(OdRxObject* object)
{
    const OdRxClass* gateClass = CKrGsViewGate::desc();
    // Without a class descriptor there is nothing to query for, so the answer is false.
    if (!gateClass)
        return false;
    // Keeps the answer referenced while the gate and its draw context are read below.
    const OdRxObjectPtr answered = odrxQueryX(object, gateClass);
    const CKrGsViewGate* gate = CKrGsViewGate::cast(answered.get());
    if (!gate)
        return false;
    const CKrObjectRendererImpl* context = gate->GetDrawContext();
    // One bit is enough: a context that is selecting but neither regenerating nor dragging already
    // counts as busy.
    constexpr std::uint8_t kBusy =
        CKrObjectRendererImpl::kRegenerating | CKrObjectRendererImpl::kSelecting | CKrObjectRendererImpl::kDragging;
    return context && (context->GetState() & kBusy) != 0;
}

// Returns false only when the developer option forbids the step. True does not mean that updates
// were disabled: null objects, objects without a database and the classes listed below also give
// true.
bool CKrDbExtensionImpl::DisableViewUpdatesForObject(const OdDbObject* object)
{
    CKrSystemServices* services = GetKrSystemServices();
    const CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    // Tests bit 20 of DEVOPTIONS before anything else; when it is set, no input point manager is
    // touched.
    if (host && (OdUInt32(host->getDEVOPTIONS()) & 0x100000u))
        return false;
    if (!object)
        return true;
    // Viewports, viewport records and layouts, derived classes included, return before the
    // document is looked up, so changing them leaves view updates as they are.
    for (const OdRxClass* cls : {OdDbViewport::desc(), OdDbViewportTableRecord::desc(), OdDbLayout::desc()})
        if (object->isKindOf(cls))
            return true;
    const OdDbDatabase* database = object->database();
    // The database is the key to the document, and the services own the document manager; without
    // either there is no view to find.
    if (!database || !services)
        return true;
    const CKrDocument* document = services->GetDocumentManager().FindDocumentByDatabase(database);
    // A database that belongs to no open document, or a document without an input point manager,
    // is skipped silently.
    if (CKrInputPointManager* manager = document ? document->GetInputPointManager() : nullptr)
        manager->DisableViewUpdates();
    return true;
}

bool CKrDbExtensionImpl::IsArxEngineLoaded()
{
    return GetKrARXEngine() != nullptr;
}
