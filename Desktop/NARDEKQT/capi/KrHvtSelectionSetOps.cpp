// The C interface's selection sets by name: selecting by a mode text,
// adding, reading and removing members; every set handed out is
// registered in the object's registry and every name that comes in is
// looked up there.
#include "KrDatabase.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrHvtHookReactors.h"
#include "KrHvtPickautoScope.h"
#include "KrHvtWrapper.h"
#include "KrSelectionSet.h"
#include "KrSelectionUserIO.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUnitsFormatter.h"
#include "KrUserIO.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbPolylines.h"
#include "OdDbSymbolTables.h"
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cmath>
#include <memory>

namespace {
// Looks the text up under the translation context CKrUserIOImpl.
QString krHvtTr(const char* text) { return QCoreApplication::translate("CKrUserIOImpl", text); }

// Refuses a null pointer and coordinates that are infinite or not a number; point is then left
// unchanged.
bool krHvtPoint(const double* values, OdGePoint3d& point)
{
    if (!values || !std::isfinite(values[0]) || !std::isfinite(values[1]) || !std::isfinite(values[2]))
        return false;
    point = OdGePoint3d(values[0], values[1], values[2]);
    return true;
}

// A list of points only (5009, or 5002 with z 0); the points read before
// another type stay, and the list fails.
bool krHvtPointList(const hvt_resbufW* list, std::vector<OdGePoint3d>& points)
{
    // A missing list fails like a bad one, which makes SSGet fall back to a single pass.
    if (!list)
        return false;
    for (; list; list = list->rbnext) {
        OdGePoint3d point;
        if ((list->restype != 5009 && list->restype != 5002) || !krHvtPoint(list->resval.rpoint, point))
            return false;
        if (list->restype == 5002)
            point.z = 0.0;
        points.push_back(point);
    }
    return true;
}

QStringList krHvtWords(const QString& text)
{
    // Skipping empty parts keeps repeated blanks from producing empty keywords.
    return text.split(QLatin1Char(' '), QString::SkipEmptyParts);
}

std::vector<CKrString> krHvtStrings(const QStringList& words)
{
    std::vector<CKrString> strings;
    for (const QString& word : words)
        strings.emplace_back(word);
    return strings;
}
} // namespace

// Clears ERRNO before anything else, so that a value found after the call was set during it. Null
// means there is no database, and callers stop there.
OdDbDatabase* CHvtWrapper::ClearedDatabase()
{
    ResetErrno();
    return GetDatabase();
}

// The result code of the lookup is dropped here, so callers judge by whether the id is null.
OdDbObjectId CHvtWrapper::ObjectIdOf(const OdAdsName& entity) const
{
    OdDbObjectId id;
    CKrAPI::GetObjectId(id, entity.id, m_document ? m_document->GetDatabase().get() : nullptr);
    return id;
}

OdAdsName CHvtWrapper::EntityName(const OdDbObjectId& id)
{
    OdAdsName name;
    CKrAPI::GetADSName(name.id, id);
    return name;
}

// Builds the option bits from the modifiers in an upper-case mode text. With a "+" modifier of the
// kinds below, only the named bits join the base value: "+A" gives 0x53008. Otherwise all kinds
// are on and each "-" modifier withholds its bits: an empty mode gives 0x7F1FF.
int CHvtWrapper::SelectionOptionMask(const QString& mode)
{
    const auto has = [&mode](const char* modifier) { return mode.contains(QLatin1String(modifier)); };
    int mask = has(":S") ? 0x10000 : 0x53000;
    // Takes precedence over every other "+" or "-" modifier. Its value holds the bits of "+A",
    // "+L" and "+P" together with 0x100.
    if (has("+#"))
        return mask | 0x810A;
    if (has("+A") || has("+M") || has("+L") || has("+P")) {
        if (has("+A"))
            mask |= 0x8;
        if (has("+M"))
            mask |= 0x4000;
        if (has("+L"))
            mask |= 0x2;
        if (has("+P"))
            mask |= 0x8000;
        return mask;
    }
    if (!has("-W"))
        mask |= 0x41;
    // "-#" withholds three things: this bit, the 0x8 that "-A" controls, and the 0x8100 below.
    if (!has("-L") && !has("-#"))
        mask |= 0x2;
    if (!has("-C"))
        mask |= 0x84;
    if (!has("-B"))
        mask |= 0x10;
    if (!has("-A") && !has("-#"))
        mask |= 0x8;
    if (!has("-F"))
        mask |= 0x20;
    if (!has("-#"))
        mask |= 0x8100;
    // ":S" keeps this bit out as well, even when "-M" is not given.
    if (!has("-M") && !has(":S"))
        mask |= 0x4000;
    if (!has("-B"))
        mask |= 0x20000;
    return mask;
}

// Turns the mode text into the mode number, the way to read the first argument, and the flags for
// the selection. The mode letters are tested in a fixed order and the first match wins; firstGiven
// matters only when no letter matches.
CHvtWrapper::SelectionModeRow CHvtWrapper::SelectionModeOf(const QString& mode, bool firstGiven)
{
    const auto has = [&mode](const char* modifier) { return mode.contains(QLatin1String(modifier)); };
    SelectionModeRow row;
    row.prompts = has(":$");
    const bool everything = has(":E");
    // The signed modifiers are cut out first so that their letters are not taken for modes. In
    // "X-P" the P would otherwise be found before the X and give mode 8 instead of 11.
    QString work = mode;
    for (const char* modifier :
         {"+L", "-L", "+#", "-#", "+A", "-A", "+B", "-B", "+M", "-M", "+P", "-P", "-C", "-F", "-W"})
        work.remove(QLatin1String(modifier));
    const auto letters = [&work](const char* text) { return work.contains(QLatin1String(text)); };
    constexpr SelectionModeRow::Argument corners = SelectionModeRow::kCorners;
    constexpr SelectionModeRow::Argument list = SelectionModeRow::kPointList;
    // Longer codes must be tested before the letters they contain: "CP" before "C" and "P", "WP"
    // before "P" and "W", ":L" before "L". With ":E" the value is 1 + 1024 = 1025, the same number
    // ":E" gets on its own further down.
    if (letters("+.") && (everything || has(":S"))) {
        row.modeValue = 1 + (everything ? 1024 : 0);
        row.pickautoOff = true;
    } else if (letters("CL")) {
        row.modeValue = 4;
    } else if (letters("CP")) {
        row.modeValue = 5;
        row.first = list;
    } else if (letters("WP")) {
        row.modeValue = 10;
        row.first = list;
    } else if (letters("I")) {
        row.modeValue = 2;
    } else if (letters("C")) {
        row.modeValue = 3;
        row.first = corners;
    } else if (letters("F")) {
        row.modeValue = 6;
        row.first = list;
    } else if (letters(":L")) {
        row.modeValue = 1;
        row.removeFlags = 1;
    } else if (letters("L")) {
        row.modeValue = 7;
    } else if (letters("P")) {
        row.modeValue = 8;
    } else if (letters("W")) {
        row.modeValue = 9;
        row.first = corners;
    } else if (letters("B")) {
        row.modeValue = 12;
        row.first = corners;
    } else if (letters("X")) {
        row.modeValue = 11;
    } else if (letters("A")) {
        // Runs the same mode as "X" and differs only in the remove flags.
        row.modeValue = 11;
        row.removeFlags = 4;
    } else if (everything) {
        row.modeValue = 1025;
        // With ":$" the first argument holds prompt texts, so it must not be read as a point.
        if (!row.prompts && firstGiven)
            row.first = SelectionModeRow::kOnePoint;
    } else if (firstGiven && !row.prompts) {
        // No mode letter but a first argument: it is taken as one point.
        row.modeValue = 14;
        row.first = SelectionModeRow::kOnePoint;
    } else {
        row.interactive = true;
    }
    // With ":$" the first argument holds the prompts: no mode reads points
    // from it, and one that would runs as one interactive pass.
    if (row.prompts && (row.first == corners || row.first == list)) {
        row.first = SelectionModeRow::kNone;
        row.single = true;
    }
    return row;
}

int CHvtWrapper::SSGet(const char16_t* modeText, const void* first, const void* second, const hvt_resbufW* filter,
                       OdAdsName& name)
{
    // Cleared before any test, so that each failing return leaves an empty name.
    name = OdAdsName();
    OdDbDatabase* database = ClearedDatabase();
    CKrUserIO* io = database ? m_document->GetUserIO() : nullptr;
    CKrSelectionUserIO* selection = KrSelectionUserIO(io);
    // Also covers a missing database, since io is then null.
    if (!selection)
        return -5001;
    std::unique_ptr<CKrSelectionSet> made(m_document->NewSelectionSet());
    if (!made)
        return -5001;
    // The set shows what the user selects while the selection runs; a set
    // that is not handed out shows nothing once it goes.
    const auto hide = [](CKrSelectionSet* set) {
        set->SetHighlightEnabled(false);
        delete set;
    };
    // Ownership moves to a pointer whose deleter turns the highlight off first, so the early
    // returns below need no cleanup of their own.
    std::unique_ptr<CKrSelectionSet, decltype(hide)> set(made.release(), hide);
    set->SetHighlightEnabled(true);

    const QString mode = modeText ? QString::fromUtf16(modeText).toUpper() : QString();
    const auto has = [&mode](const char* modifier) { return mode.contains(QLatin1String(modifier)); };
    const bool singleModifier = has(":S"), prompts = has(":$"), keywords = has(":K");
    const int options = SelectionOptionMask(mode);
    CKrString addPrompt = io->FormatPrompt(CKrString(krHvtTr("Specify entities")));
    CKrString removePrompt = io->FormatPrompt(CKrString(QStringLiteral("\n") + krHvtTr("Remove entities")));
    // With ":$" the first argument is an array of two texts, the prompt for adding and the one for
    // removing. A null entry keeps the default prompt.
    if (prompts && first) {
        const auto* texts = static_cast<const char16_t* const*>(first);
        if (texts[0])
            addPrompt = io->FormatPrompt(CKrString(QString::fromUtf16(texts[0])));
        if (texts[1])
            removePrompt = io->FormatPrompt(CKrString(QString::fromUtf16(texts[1])));
    }

    const SelectionModeRow row = SelectionModeOf(mode, first != nullptr);
    std::vector<OdGePoint3d> points;
    int modeValue = row.modeValue;
    bool single = singleModifier || row.single;
    switch (row.first) {
    case SelectionModeRow::kCorners: {
        OdGePoint3d a, b;
        // Both corners must be valid. If either is missing or not finite, no points are passed and
        // the selection runs as a single pass.
        if (krHvtPoint(static_cast<const double*>(first), a) && krHvtPoint(static_cast<const double*>(second), b))
            points = {a, b};
        else
            single = true;
        break;
    }
    case SelectionModeRow::kPointList:
        if (!krHvtPointList(static_cast<const hvt_resbufW*>(first), points))
            single = true;
        break;
    // An unusable point leaves the list empty but, unlike the cases above, does not ask for a
    // single pass.
    case SelectionModeRow::kOnePoint: {
        OdGePoint3d point;
        if (krHvtPoint(static_cast<const double*>(first), point))
            points = {point};
        break;
    }
    case SelectionModeRow::kNone: break;
    }
    // The modifiers ":D", ":U", ":N" and ":K" have an effect only when no mode was recognised and
    // the user selects freely.
    if (row.interactive) {
        if (has(":D"))
            set->AllowDuplicates(true);
        if (has(":U"))
            set->SetSubentitySelection(true);
        if (has(":N"))
            modeValue |= 0x200;
        if (keywords && second) {
            QString text = QString::fromUtf16(static_cast<const char16_t*>(second));
            text.replace(QLatin1Char(','), QLatin1Char(' '));
            QString locals = text, globals = text;
            // Local keywords come first and global ones after " _". "Yes,No _ Y,N" becomes "Yes No
            // _ Y N" and splits into Yes, No and Y, N; a lone underscore is dropped, while one
            // joined to a word stays with it. Without " _" the same words serve as both.
            const int at = text.indexOf(QLatin1String(" _"));
            if (at >= 0) {
                locals = text.left(at);
                globals = text.mid(at + 1);
                if (globals.size() > 1 && globals.at(1) == QLatin1Char(' '))
                    globals = text.mid(at + 2);
            }
            io->InitGet(0, krHvtStrings(krHvtWords(globals)), krHvtStrings(krHvtWords(locals)));
        }
    }

    // Points come in the user coordinate system.
    OdStaticRxObject<CKrUnitsFormatter> units;
    units.SetKrDatabase(dynamic_cast<CKrDatabase*>(database));
    for (OdGePoint3d& point : points)
        point = units.PointFromUCS(point);

    int result = -5001;
    {
        // PICKAUTO 0 for a "+." selection, put back quietly afterwards.
        const CKrHvtPickautoScope pickauto(0, row.pickautoOff);
        // Kept in a variable because the selection receives its address. It also holds the copied
        // filter alive until the call returns.
        const CKrSelectionFilter predicate = MakeSelectionFilter(filter);
        result = selection->DoSSGet(modeValue, set.get(), options, addPrompt, removePrompt,
                                    predicate ? &predicate : nullptr, &points, single, row.removeFlags, nullptr);
    }
    set->SetRemoveMode(false);

    // The order of these tests matters. -5002 and -5005 are passed on even if entities were
    // selected; after that an empty set gives -5001 whatever the result was, 5100 included.
    if (result == -5002 || result == -5005)
        return result;
    if (set->GetCount() == 0)
        return -5001;
    if (result != 5100)
        return result;
    // A set that is handed out leaves its owner through release, so the deleter that would turn
    // the highlight off does not run for it.
    set->SetHighlightEnabled(false);
    // The plain pointer is kept to ask the registry for the name once ownership has moved there.
    CKrSelectionSet* handed = set.get();
    m_selectionSets.Add(std::unique_ptr<CKrSelectionSet>(set.release()));
    name = m_selectionSets.GetName(handed);
    return 5100;
}

int CHvtWrapper::ReleaseSelectionSet(const OdAdsName& set)
{
    if (!ClearedDatabase())
        return -5001;
    return m_selectionSets.ReleaseByName(set);
}

int CHvtWrapper::GetSelectionSetLength(const OdAdsName& set, std::int32_t& length)
{
    // Set first, so that the length reads 0 after a failure.
    length = 0;
    if (!ClearedDatabase())
        return -5001;
    const CKrSelectionSet* found = m_selectionSets.Find(set);
    if (!found) {
        SetErrno(2);
        return -5001;
    }
    length = found->GetCount();
    return 5100;
}

int CHvtWrapper::AddToSelectionSet(const OdAdsName* entity, const OdAdsName* set, OdAdsName& output,
                                   bool currentSpace)
{
    OdDbDatabase* database = ClearedDatabase();
    if (!database)
        return -5001;
    // The caller may pass the same object as set and output. Clearing it then would wipe the name
    // before it is looked up.
    if (set != &output)
        output = OdAdsName();
    // A null pointer asks for a new set, but a name of two zero words is refused.
    if (set && set->id[0] == 0 && set->id[1] == 0)
        return -5001;
    OdDbObjectId id;
    if (entity) {
        // Only entity names whose first word is zero are accepted; others fail with ERRNO 2 before
        // any lookup.
        if (entity->id[0] != 0) {
            SetErrno(2);
            return -5001;
        }
        id = ObjectIdOf(*entity);
    }
    CKrSelectionSet* target = nullptr;
    if (set) {
        target = m_selectionSets.Find(*set);
        if (!target)
            return -5001;
        output = *set;
    } else {
        std::unique_ptr<CKrSelectionSet> made(m_document->NewSelectionSet());
        if (!made)
            return -5001;
        target = made.get();
        // The new set is registered and named in output before the entity is tested. If the entity
        // is refused further down, the caller still holds a set that has to be released.
        m_selectionSets.Add(std::move(made));
        output = m_selectionSets.GetName(target);
    }
    // With no entity to add, the call just yields the set.
    if (id.isNull())
        return 5100;
    if (currentSpace) {
        // The current space's own entities, and the attributes and vertices
        // of its entities.
        const OdDbObjectId active =
            database->getActiveLayoutBTRId().isNull() ? database->getModelSpaceId() : database->getActiveLayoutBTRId();
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForRead) != eOk || object.isNull())
            return -5001;
        OdDbObjectId owner = object->ownerId();
        // An attribute or vertex belongs to another entity rather than to the space itself, so the
        // test goes one step up: the owner of its container is compared with the active space.
        if (owner != active && (dynamic_cast<OdDbAttribute*>(object.get()) || dynamic_cast<OdDbVertex*>(object.get()))) {
            OdDbObjectPtr container;
            if (owner.openObject(container, OdDb::kForRead) == eOk && !container.isNull())
                owner = container->ownerId();
        }
        if (owner != active)
            return -5001;
    }
    // Read before the entity is appended, so that a refusal by the hooks takes out only what this
    // call added and an earlier member stays.
    const bool wasMember = target->Contains(id);
    if (!target->Append(id))
        return -5001;
    // The selection hooks may refuse the entity: it leaves the set again.
    if (GetSelectReactor()->RunHooksOnce(id) != 5100) {
        if (!wasMember)
            target->Remove(id);
        SetErrno(144);
        return -5001;
    }
    return 5100;
}

int CHvtWrapper::GetSelectionSetEntity(const OdAdsName& set, std::int32_t index, OdAdsName& entity)
{
    if (!ClearedDatabase())
        return -5001;
    entity = OdAdsName();
    const CKrSelectionSet* found = m_selectionSets.Find(set);
    if (!found) {
        SetErrno(2);
        return -5001;
    }
    // Indexes start at 0. For an empty set the upper bound is -1, so index 0 is refused as well.
    if (index < 0 || index > found->GetCount() - 1) {
        SetErrno(137);
        return -5001;
    }
    const OdDbObjectId id = found->GetAt(index);
    // A null entry fails without an ERRNO being set here, unlike an unknown set or an index out of
    // range.
    if (id.isNull())
        return -5001;
    entity = EntityName(id);
    return 5100;
}

int CHvtWrapper::IsSelectionSetMember(const OdAdsName& entity, const OdAdsName& set)
{
    if (!ClearedDatabase())
        return -5001;
    const OdDbObjectId id = ObjectIdOf(entity);
    CKrSelectionSet* found = m_selectionSets.Find(set);
    // A known set asked about an entity that has no id fails without ERRNO 2. An unknown set, or
    // an entity that is not in the set, gets it below.
    if (found && id.isNull())
        return -5001;
    if (!found || !found->Contains(id)) {
        SetErrno(2);
        return -5001;
    }
    return 5100;
}

int CHvtWrapper::RemoveFromSelectionSet(const OdAdsName& entity, const OdAdsName& set)
{
    // This check clears ERRNO, sets it on failure, and proves that the set exists. That is why the
    // result of Find is used below without a null test.
    const int member = IsSelectionSetMember(entity, set);
    if (member != 5100)
        return member;
    m_selectionSets.Find(set)->Remove(ObjectIdOf(entity));
    return 5100;
}

int CHvtWrapper::RemoveEntityFromSelectionSets(const OdAdsName& entity)
{
    if (!ClearedDatabase())
        return -5001;
    const OdDbObjectId id = ObjectIdOf(entity);
    if (id.isNull())
        return -5001;
    // The registry's own result is returned unchanged; anything but 5100 is also recorded as ERRNO
    // 2.
    const int result = m_selectionSets.RemoveEntityFromAll(id);
    if (result != 5100)
        SetErrno(2);
    return result;
}
