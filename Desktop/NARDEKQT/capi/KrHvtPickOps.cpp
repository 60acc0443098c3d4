// The C interface's entity picks (one entity, one entity nested in block
// references) and the drag of a registered set: the user-input service
// picks into a temporary set of the document; here are the prompt, the
// conversions between user and world coordinates, the names and the
// error numbers.
#include "KrAPIRecords.h"
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrHvtPickautoScope.h"
#include "KrHvtWrapper.h"
#include "KrSelectionSet.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUnitsFormatter.h"
#include "KrUserIO.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbPolylines.h"
#include <QCoreApplication>
#include <cmath>
#include <memory>

namespace {
QString krPickTr(const char* text) { return QCoreApplication::translate("CHvtWrapper", text); }

// PICKAUTO is 0 for the pick and comes back on every way out.
class KrPickautoOff : public CKrHvtPickautoScope
{
public:
    KrPickautoOff() : CKrHvtPickautoScope(0) {}
};

// A database that is not a CKrDatabase reads as 0, the same as no error recorded.
int krErrno(const OdDbDatabase* database)
{
    const auto* drawing = dynamic_cast<const CKrDatabase*>(database);
    return drawing ? drawing->getERRNO() : 0;
}
} // namespace

// Prompts for one entity and gives its name and, when asked, the picked point in user coordinates.
// Both outputs are written only on success; on any other answer the caller's values stay as they
// were.
int CHvtWrapper::PickEntity(const char16_t* promptText, OdAdsName& name, double* point)
{
    OdDbDatabase* database = ClearedDatabase();
    CKrUserIO* io = database ? m_document->GetUserIO() : nullptr;
    CKrSelectionUserIO* selection = KrSelectionUserIO(io);
    if (!selection)
        return -5001;
    std::unique_ptr<CKrSelectionSet> set(m_document->NewSelectionSet());
    if (!set)
        return -5001;
    QString text = promptText ? QString::fromUtf16(promptText) : QString();
    if (text.isEmpty())
        text = krPickTr("Specify entity");
    const CKrString prompt = io->FormatPrompt(CKrString(text));
    OdGePoint3d picked;
    bool returned = false;
    int result = -5001;
    {
        // The scope object needs a name: an unnamed temporary would end with its own statement,
        // before the pick runs. The braces put PICKAUTO back before the result is looked at.
        const KrPickautoOff pickauto;
        result = selection->DoEntsel(prompt, set.get(), nullptr, picked, returned, 2, 32, nullptr);
    }
    switch (result) {
    case 5100: {
        if (set->GetCount() == 0)
            return -5001;
        name = EntityName(set->GetAt(0));
        if (point) {
            OdStaticRxObject<CKrUnitsFormatter> units;
            units.SetKrDatabase(dynamic_cast<CKrDatabase*>(database));
            const OdGePoint3d ucs = units.PointToUCS(picked);
            point[0] = ucs.x;
            point[1] = ucs.y;
            point[2] = ucs.z;
        }
        return 5100;
    }
    case -5005:
        // The same answer covers two cases: with a keyword the caller gets -5005 and can fetch the
        // word, without one the input was empty and becomes error 52 with -5001.
        if (io->GetLastKeyword().isEmpty()) {
            SetErrno(52);
            return -5001;
        }
        return -5005;
    case -5002:
        SetErrno(52);
        return -5002;
    default:
        // 7 stands for a pick that found nothing, and is set only when no error number is there
        // yet, so a more specific one from the pick survives.
        if (set->GetCount() == 0 && krErrno(database) == 0)
            SetErrno(7);
        return -5001;
    }
}

// Picks an entity inside block references. The point goes both ways: it comes in and leaves in
// user coordinates, while the pick itself works in world coordinates. On success the caller also
// gets the transform of the nested entity and the list of its containers.
int CHvtWrapper::PickNestedEntity(const char16_t* promptText, OdAdsName& name, double* point, int pickFlag,
                                  double matrix[4][4], hvt_resbufW** containers, bool ex)
{
    // Cleared before anything can fail, so the caller never finds a stale list pointer after an
    // error.
    if (containers)
        *containers = nullptr;
    OdDbDatabase* database = ClearedDatabase();
    CKrUserIO* io = database ? m_document->GetUserIO() : nullptr;
    CKrSelectionUserIO* selection = KrSelectionUserIO(io);
    if (!selection)
        return -5001;
    // From here on a failed pick leaves a cleared name and the identity matrix, not values of an
    // earlier call.
    name = OdAdsName();
    if (matrix)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                matrix[r][c] = r == c ? 1.0 : 0.0;
    // The point is required, since the pick starts from it and its result goes back there;
    // infinite or NaN coordinates are refused before the user is prompted.
    if (!point || !std::isfinite(point[0]) || !std::isfinite(point[1]) || !std::isfinite(point[2]))
        return -5001;
    OdStaticRxObject<CKrUnitsFormatter> units;
    units.SetKrDatabase(dynamic_cast<CKrDatabase*>(database));
    OdGePoint3d world = units.PointFromUCS(OdGePoint3d(point[0], point[1], point[2]));
    std::unique_ptr<CKrSelectionSet> set(m_document->NewSelectionSet());
    if (!set)
        return -5001;
    QString text = promptText ? QString::fromUtf16(promptText) : QString();
    if (text.isEmpty())
        text = krPickTr("Specify entity: ");
    const CKrString prompt = io->FormatPrompt(CKrString(text));
    OdGeMatrix3d transform;
    std::vector<OdDbObjectId> chain;
    int result = -5001;
    {
        const KrPickautoOff pickauto;
        result = selection->DoNentsel(prompt, set.get(), nullptr, world, pickFlag, transform, chain, 0, 0, nullptr);
    }
    // This comes before the keyword and error number handling below, so the extended form gets
    // -5005 even without a keyword, and no error number is set here.
    if (ex && (result != 5100 || set->GetCount() == 0)) {
        // The extended form hands the caller the pick's own answer; a
        // success without a member is no pick.
        set->Clear();
        return result == 5100 ? -5001 : result;
    }
    if (result == -5005) {
        if (io->GetLastKeyword().isEmpty()) {
            SetErrno(52);
            return -5001;
        }
        return -5005;
    }
    if (result == -5002)
        return -5002;
    if (result != 5100 || set->GetCount() == 0) {
        if (set->GetCount() == 0)
            SetErrno(7);
        return -5001;
    }
    // The pick has replaced the world point with its own, so it is converted back with the same
    // formatter that converted the input.
    const OdGePoint3d ucs = units.PointToUCS(world);
    point[0] = ucs.x;
    point[1] = ucs.y;
    point[2] = ucs.z;
    // The extended form wants to know how the member was selected.
    CKrMemberSelection how;
    if (ex && !set->GetMemberSelection(0, how)) {
        set->Clear();
        return -5001;
    }
    // The set's member is the innermost entity of the pick.
    OdDbObjectId picked = set->GetAt(0);
    OdDbObjectPtr object;
    bool attribute = false;
    if (picked.openObject(object, OdDb::kForRead) == eOk && !object.isNull()) {
        // For a 2D polyline the caller gets the name of its first vertex; one without vertices
        // keeps its own name.
        if (const auto* polyline = dynamic_cast<const OdDb2dPolyline*>(object.get())) {
            if (!polyline->vertexIds().isEmpty())
                picked = polyline->vertexIds()[0];
        }
        // Noted while the object is open; it decides below whether the last container is dropped.
        attribute = dynamic_cast<const OdDbAttribute*>(object.get()) != nullptr;
    }
    name = EntityName(picked);
    if (matrix)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                matrix[r][c] = transform(r, c);
    // An attribute is drawn by its own reference: that one is no container.
    if (attribute && !chain.empty())
        chain.pop_back();
    if (containers) {
        hvt_resbufW* head = nullptr;
        // Walked from the last entry to the first, so the innermost container is added first: a
        // chain of A, B gives B, then A. With an attribute picked, B has already been dropped and
        // only A is listed.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const OdAdsName container = EntityName(*it);
            hvt_valueW value;
            value.rlname[0] = container.id[0];
            value.rlname[1] = container.id[1];
            if (KrAPIAppendW(&head, 5006, 5006, value) != 0)
                break;
        }
        *containers = head;
    }
    return 5100;
}

// Runs the drag of a set the client registered earlier, with the client's callback steering it.
// The set is looked up by name and stays owned by the registry, unlike the temporary sets of the
// picks.
int CHvtWrapper::DragSelectionSet(const OdAdsName& setName, const char16_t* promptText, int cursorKind,
                                  KrDragGenCallback callback, double* point)
{
    OdDbDatabase* database = ClearedDatabase();
    CKrUserIO* io = database ? m_document->GetUserIO() : nullptr;
    CKrSelectionUserIO* selection = KrSelectionUserIO(io);
    CKrSelectionSet* set = m_selectionSets.Find(setName);
    if (!selection || !set)
        return -5001;
    // An empty prompt stays empty here; the drag has no default text.
    const QString text = promptText ? QString::fromUtf16(promptText) : QString();
    OdGePoint3d holder;
    const int result = selection->DragGen(io->FormatPrompt(CKrString(text)), set, callback, cursorKind, holder, nullptr);
    // The point is written whatever the drag answered, so a caller has to test the result before
    // using it.
    if (point) {
        OdStaticRxObject<CKrUnitsFormatter> units;
        units.SetKrDatabase(dynamic_cast<CKrDatabase*>(database));
        const OdGePoint3d ucs = units.PointToUCS(holder);
        point[0] = ucs.x;
        point[1] = ucs.y;
        point[2] = ucs.z;
    }
    return result;
}
