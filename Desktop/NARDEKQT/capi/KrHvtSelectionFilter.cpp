// The selection filter of the C interface: whether one entity's data passes
// a filter list of tests (group code and value, each after an optional
// relation) grouped by AND, OR, XOR and NOT.
#include "KrHvtSelectionFilter.h"
#include "KrAPIRecords.h"
#include "KrHvtCache.h"
#include "KrHvtWrapper.h"
#include "KrUtils.h"
#include "OdDbDatabase.h"
#include "OdDbDrawables.h"
#include "OdWildcard.h"
#include <QStringList>
#include <cstring>
#include <vector>

namespace krHvtSelectionFilter {

// One item of the entity's data, its value as the record holds it.
struct DataItem
{
    // The group code, by which tests find their data; kind is the result type derived from it and
    // decides which value field is filled. The other fields keep their zero or empty defaults.
    int code = 0;
    int kind = 0;
    QString text;
    double real = 0.0;
    double point[3] = {0.0, 0.0, 0.0};
    int integer = 0;
    std::int64_t name[2] = {0, 0};
};

DataItem itemOf(const hvt_resbufW* record)
{
    DataItem item;
    item.code = record->restype;
    item.kind = KrAPIResultType(record->restype);
    switch (item.kind) {
    case 5001:
    case 5004:
        item.real = record->resval.rreal;
        break;
    case 5003:
        item.integer = record->resval.rint;
        break;
    case 5010:
        item.integer = record->resval.rlong;
        break;
    case 5006:
    case 5007:
        item.name[0] = record->resval.rlname[0];
        item.name[1] = record->resval.rlname[1];
        break;
    default:
        // String kinds are recognised by a helper instead of case labels. A kind that is neither
        // string nor point keeps only its code and kind.
        if (KrAPIIsStringKind(item.kind))
            item.text = KrAPIRecordText(record);
        else if (item.kind == 5002 || item.kind == 5008 || item.kind == 5009)
            std::memcpy(item.point, record->resval.rpoint, sizeof item.point);
        break;
    }
    return item;
}

// How a group code is compared. Test takes the class from the filter item's code, and Satisfies
// uses it to choose the field and the comparison.
enum class ValueClass
{
    Text,
    Point,
    Real,
    Integer,
    Handle,
    ExtendedData,
    None,
};

bool inRange(int code, int low, int high) { return code >= low && code <= high; }

// Maps a group code to its class by fixed ranges: 8 is Text, 62 falls in 60 to 79 and is Integer,
// 390 is Handle. A code outside every range, such as 100, gets None, and Test lets such an item
// pass.
ValueClass classOf(int code)
{
    if (code == -3)
        return ValueClass::ExtendedData;
    if (inRange(code, 0, 9) || inRange(code, 410, 419) || inRange(code, 1000, 1005))
        return ValueClass::Text;
    if (inRange(code, 10, 19) || inRange(code, 210, 239) || inRange(code, 1010, 1013))
        return ValueClass::Point;
    if (inRange(code, 20, 59) || inRange(code, 120, 149))
        return ValueClass::Real;
    static const int integers[][2] = {{60, 79},   {90, 99},   {160, 179}, {270, 289},  {370, 389},  {400, 409},
                                      {420, 427}, {440, 447}, {450, 459}, {960, 979}, {1060, 1071}};
    for (const auto& range : integers)
        if (inRange(code, range[0], range[1]))
            return ValueClass::Integer;
    if (inRange(code, 330, 369) || inRange(code, 390, 399))
        return ValueClass::Handle;
    return ValueClass::None;
}

bool isRelation(const QString& text)
{
    static const QStringList relations = {QStringLiteral("*"),  QStringLiteral("="),  QStringLiteral("!="),
                                          QStringLiteral("/="), QStringLiteral("<>"), QStringLiteral(">"),
                                          QStringLiteral("<"),  QStringLiteral("<="), QStringLiteral("=<"),
                                          QStringLiteral("=>"), QStringLiteral(">="), QStringLiteral("&"),
                                          QStringLiteral("&="), QStringLiteral("|"),  QStringLiteral("^=")};
    return relations.contains(text);
}

// Three relations joined by commas (the first two at most two characters,
// the third at most five).
bool isComposite(const QString& text)
{
    // The split keeps empty pieces, and an empty piece is no relation, so ">,>,*" is accepted
    // while ">,,*" is not.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3 || parts[0].size() > 2 || parts[1].size() > 2 || parts[2].size() > 5)
        return false;
    for (const QString& part : parts)
        if (!isRelation(part))
            return false;
    return true;
}

// A test with no relation before it counts as a test for equality.
bool isEquality(const QString& r) { return r.isEmpty() || r == QLatin1String("="); }
bool isInequality(const QString& r)
{
    return r == QLatin1String("!=") || r == QLatin1String("/=") || r == QLatin1String("<>");
}

// Compares the data's value d with the filter's value f, so "<" asks whether the data is below the
// filter. A relation with no meaning for ordered values, such as "&" on a real, passes.
template <class T>
bool compareOrdered(T d, T f, const QString& r)
{
    if (r == QLatin1String("*"))
        return true;
    if (isEquality(r))
        return d == f;
    if (isInequality(r))
        return d != f;
    if (r == QLatin1String("<"))
        return d < f;
    if (r == QLatin1String("<=") || r == QLatin1String("=<"))
        return d <= f;
    if (r == QLatin1String(">"))
        return d > f;
    if (r == QLatin1String(">=") || r == QLatin1String("=>"))
        return d >= f;
    return true;
}

bool compareText(const QString& d, const QString& f, const QString& r)
{
    if (r == QLatin1String("*"))
        return true;
    // The filter's text f is the wildcard pattern and the data's text d is matched against it.
    // Only equality and inequality use the answer; an ordering relation such as "<" passes for
    // text.
    const bool match = odutWcMatch(OdString(d), OdString(f));
    if (isEquality(r))
        return match;
    if (isInequality(r))
        return !match;
    return true;
}

bool comparePoint(const double* d, const double* f, const QString& r)
{
    if (r == QLatin1String("*"))
        return true;
    // Equality compares the bytes of all three coordinates, with no tolerance. Inequality is its
    // exact opposite, so one differing coordinate is enough for "!=" to pass.
    if (isEquality(r))
        return std::memcmp(d, f, 3 * sizeof(double)) == 0;
    if (isInequality(r))
        return std::memcmp(d, f, 3 * sizeof(double)) != 0;
    if (r.contains(QLatin1Char(','))) {
        // A relation with a comma reached here through isComposite, so it has exactly three parts,
        // one per axis. With ">,>,*", data (5, 5, 0) passes against filter (1, 1, 9): x and y are
        // greater and z is skipped.
        const QStringList parts = r.split(QLatin1Char(','));
        for (int i = 0; i < 3; ++i)
            if (parts[i] != QLatin1String("*") && !compareOrdered(d[i], f[i], parts[i]))
                return false;
        return true;
    }
    if (r == QLatin1String("<") || r == QLatin1String("<=") || r == QLatin1String("=<") || r == QLatin1String(">")
        || r == QLatin1String(">=") || r == QLatin1String("=>")) {
        // A single ordering relation must hold on every axis: (2, 3, 4) is ">" (1, 1, 1) but not
        // ">" (1, 3, 1), since 3 is not above 3.
        for (int i = 0; i < 3; ++i)
            if (!compareOrdered(d[i], f[i], r))
                return false;
        return true;
    }
    return true;
}

QString handleText(const std::int64_t name[2])
{
    // Only the second word of the name is used, written as upper-case hexadecimal: 31 becomes
    // "1F". Both sides of a handle test go through here, so they are matched in the same form.
    return QString::number(quint64(name[1]), 16).toUpper();
}

// Walks the filter list once, by recursive descent. Group handles operators and nesting, Test
// finds the data for one item, and Satisfies compares the two. The data is held by reference and
// Satisfies may write to it, so the order of the tests can affect later outcomes.
class Evaluation
{
public:
    explicit Evaluation(std::vector<DataItem>& data) : m_data(data) {}

    // 0 with the answer, or the ERRNO of the first error.
    int Run(const hvt_resbufW* filter, bool& passes)
    {
        const hvt_resbufW* item = filter;
        // The whole list is treated as an AND group that needs no opener or closer.
        return Group(item, Kind::And, 0, passes);
    }

private:
    enum class Kind
    {
        And,
        Or,
        Xor,
        Not,
    };

    // Leaves kind untouched when the text opens no group, so the caller must look at the return
    // value first.
    static bool Opener(const QString& op, Kind& kind)
    {
        static const struct
        {
            const char* text;
            Kind kind;
        } openers[] = {{"<AND", Kind::And}, {"<OR", Kind::Or}, {"<XOR", Kind::Xor}, {"<NOT", Kind::Not}};
        for (const auto& opener : openers)
            if (op == QLatin1String(opener.text)) {
                kind = opener.kind;
                return true;
            }
        return false;
    }
    static QString Closer(Kind kind)
    {
        switch (kind) {
        case Kind::And:
            return QStringLiteral("AND>");
        case Kind::Or:
            return QStringLiteral("OR>");
        case Kind::Xor:
            return QStringLiteral("XOR>");
        case Kind::Not:
            return QStringLiteral("NOT>");
        }
        return QString();
    }

    // Folds one more outcome into the group's result; operands is the number folded before it. For
    // XOR the first outcome replaces the start value and a later one is compared with the result,
    // so true then true gives false. NOT just stores the opposite of its operand.
    static void Combine(Kind kind, int operands, bool outcome, bool& result)
    {
        switch (kind) {
        case Kind::And:
            result = result && outcome;
            break;
        case Kind::Or:
            result = result || outcome;
            break;
        case Kind::Xor:
            result = operands == 0 ? outcome : (result != outcome);
            break;
        case Kind::Not:
            result = !outcome;
            break;
        }
    }

    // Evaluates the group whose first item is `item`; the outermost group
    // (depth 0) is the whole list. `item` is left after the group's closer.
    int Group(const hvt_resbufW*& item, Kind kind, int depth, bool& answer)
    {
        // The start value is also the answer of an empty group: AND and XOR groups with nothing
        // inside pass, OR and NOT groups fail. For AND and OR it is the neutral value that leaves
        // the first outcome unchanged.
        bool result = kind == Kind::And || kind == Kind::Xor;
        int operands = 0;
        QString relation;
        while (item) {
            // The count is checked when the next item is reached, the closer included. A third
            // operand of XOR or a second of NOT is therefore still evaluated, and the error comes
            // at the item after it.
            if ((kind == Kind::Xor && operands > 2) || (kind == Kind::Not && operands > 1))
                return 61;
            const int code = item->restype;
            if (code < -6 || code > 1099)
                return 63;
            if (!relation.isEmpty() && !isRelation(relation) && !isComposite(relation))
                relation.clear();
            if (code == -4) {
                // Case does not matter in operators. Eight characters are enough for the longest
                // composite that isComposite accepts, such as ">=,>=,>=".
                const QString op = KrAPIRecordText(item).toUpper().left(8);
                if (isRelation(op) || isComposite(op)) {
                    // The relation waits for the next test. If another relation follows directly,
                    // the later one replaces it.
                    relation = op;
                    item = item->rbnext;
                    continue;
                }
                Kind nested = Kind::And;
                if (Opener(op, nested)) {
                    // An opener that ends the list has nothing to evaluate and is reported as a
                    // bad operator, not as an open group.
                    if (!item->rbnext)
                        return 58;
                    // Bounds the recursion: 1000 nested groups are allowed below the outermost
                    // list, and the next one is refused.
                    if (depth + 1 > 1000)
                        return 62;
                    item = item->rbnext;
                    bool outcome = false;
                    // The nested call moves item past its own closer, so the loop continues
                    // without stepping forward again. A relation that was waiting before the
                    // opener is not handed to the nested group and is dropped afterwards.
                    if (const int error = Group(item, nested, depth + 1, outcome))
                        return error;
                    Combine(kind, operands, outcome, result);
                    ++operands;
                    relation.clear();
                    continue;
                }
                if (op == Closer(kind)) {
                    // The closer of the open group; at the outermost level
                    // an "AND>" ends the evaluation with what was found.
                    item = item->rbnext;
                    answer = result;
                    return 0;
                }
                // Reached by unknown operators and by a closer of the wrong kind, such as "OR>"
                // while an AND group is open.
                return 58;
            }
            bool outcome = false;
            // Test may move item onto the application name of a -3 test, so the step to rbnext
            // below must start from wherever it leaves item.
            Test(item, relation, outcome);
            Combine(kind, operands, outcome, result);
            ++operands;
            relation.clear();
            item = item->rbnext;
        }
        // The list ran out inside a nested group. Only the outermost group may end without a
        // closer.
        if (depth > 0)
            return 56;
        answer = result;
        return 0;
    }

    // The outcome of one test item (a -3 test moves `item` onto its
    // application name).
    void Test(const hvt_resbufW*& item, const QString& relation, bool& outcome)
    {
        const int code = item->restype;
        const ValueClass valueClass = classOf(code);
        if (valueClass == ValueClass::ExtendedData) {
            // An extended data test takes two items, the -3 and the application name after it. It
            // fails unless a name matches, also when nothing follows the -3, and the relation
            // plays no part in it.
            outcome = false;
            if (!item->rbnext)
                return;
            item = item->rbnext;
            const QString pattern = KrAPIRecordText(item).toUpper();
            // A 1001 record counts as an application name only once a -3 record has been seen
            // earlier in the data.
            bool inExtended = false;
            for (const DataItem& d : m_data) {
                if (d.code == -3)
                    inExtended = true;
                else if (inExtended && d.code == 1001
                         && odutWcMatch(OdString(d.text.toUpper()), OdString(pattern))) {
                    outcome = true;
                    return;
                }
            }
            return;
        }
        if (valueClass == ValueClass::None) {
            // A code without a class cannot be compared, so the item passes whatever the entity
            // holds.
            outcome = true;
            return;
        }
        const DataItem f = itemOf(item);
        bool found = false;
        bool has390 = false;
        // A group may occur several times in the data and one satisfying record is enough. This
        // holds for "!=" too: it passes as soon as one of the values differs.
        for (DataItem& d : m_data) {
            if (d.code == 390)
                has390 = true;
            if (d.code != code)
                continue;
            found = true;
            if (Satisfies(d, f, valueClass, relation)) {
                outcome = true;
                return;
            }
        }
        // The entity has the group, but no record satisfied the test. The default below is only
        // for data that lacks the group altogether.
        if (found) {
            outcome = false;
            return;
        }
        // With no 380 in the data the loop ran to its end, so has390 covers every record. A 390
        // record rules out the default for 380.
        if (code == 380 && has390) {
            outcome = false;
            return;
        }
        outcome = Default(f);
    }

    // Answers a test on a group the data lacks, by asking whether the filter names the value
    // assumed for an absent group. A filter of 62 with 256 passes such an entity and one of 62
    // with 1 fails it. The relation is not consulted, and a code not listed fails.
    static bool Default(const DataItem& f)
    {
        switch (f.code) {
        case 6:
            return f.text.toUpper() == QLatin1String("BYLAYER");
        case 8:
            return f.text == QLatin1String("0");
        case 39:
            return f.real == 0.0;
        case 62:
            return f.integer == 256;
        case 370:
            return f.integer == -1;
        case 380:
            return f.integer == 0;
        case 210:
            return f.point[0] == 0.0 && f.point[1] == 0.0 && f.point[2] == 1.0;
        default:
            return false;
        }
    }

    bool Satisfies(DataItem& d, const DataItem& f, ValueClass valueClass, const QString& relation)
    {
        switch (valueClass) {
        case ValueClass::Text: {
            // An entity whose extended data names PE_CLOUD is given the type CLOUD. The new text
            // is written into the data, so a filter on its former type no longer matches, and
            // later tests of group 0 see CLOUD without searching again.
            if (d.code == 0 && d.text.toUpper() != QLatin1String("CLOUD") && HasApplication("PE_CLOUD"))
                d.text = QStringLiteral("CLOUD");
            // Groups 1 and 3 are matched as written. For other texts both sides are put in upper
            // case, so data "Wall1" matches the filter "wall*".
            const bool caseSensitive = d.code == 1 || d.code == 3;
            return compareText(caseSensitive ? d.text : d.text.toUpper(), caseSensitive ? f.text : f.text.toUpper(),
                               relation);
        }
        case ValueClass::Point:
            return comparePoint(d.point, f.point, relation);
        case ValueClass::Real:
            return compareOrdered(d.real, f.real, relation);
        case ValueClass::Integer: {
            const int dv = std::int16_t(d.integer), fv = std::int16_t(f.integer);
            // Passes when the two values share at least one bit: 6 and 3 share 2, while 4 and 3
            // share none. The data stays as it is.
            if (relation == QLatin1String("&") || relation == QLatin1String("|"))
                return (dv & fv) != 0;
            if (relation == QLatin1String("&=") || relation == QLatin1String("^=")) {
                // Unlike "&", this keeps the masked value in the data for later tests of the same
                // code. Data 13 with "&=" 12 becomes 12, so a following test for equality with 12
                // passes.
                d.integer = dv & fv;
                return (dv & fv) != 0;
            }
            return compareOrdered(dv, fv, relation);
        }
        case ValueClass::Handle: {
            if (relation == QLatin1String("*"))
                return true;
            const bool match = odutWcMatch(OdString(handleText(d.name)), OdString(handleText(f.name)));
            if (isEquality(relation))
                return match;
            if (isInequality(relation))
                return !match;
            return true;
        }
        default:
            return true;
        }
    }

    // Searches the application names as the -3 branch of Test does, but for one exact name
    // regardless of case, with no wildcards.
    bool HasApplication(const char* application) const
    {
        bool inExtended = false;
        for (const DataItem& d : m_data) {
            if (d.code == -3)
                inExtended = true;
            else if (inExtended && d.code == 1001 && d.text.compare(QLatin1String(application), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    // Belongs to the caller and must outlive this object.
    std::vector<DataItem>& m_data;
};

} // namespace krHvtSelectionFilter

int KrHvtEvaluateFilter(const hvt_resbufW* data, const hvt_resbufW* filter, bool& passes, const QString& blockName)
{
    using namespace krHvtSelectionFilter;
    // Stays false when an error is returned, because Group writes its answer only on success.
    passes = false;
    // The evaluation works on these copies, so neither the block name put in below nor the changes
    // made by Satisfies reach the caller's list.
    std::vector<DataItem> items;
    for (const hvt_resbufW* record = data; record; record = record->rbnext) {
        items.push_back(itemOf(record));
        if (items.back().code == 2 && !blockName.isEmpty())
            items.back().text = blockName;
    }
    Evaluation evaluation(items);
    return evaluation.Run(filter, passes);
}

bool CHvtWrapper::TestSelectionFilter(const hvt_name entity, const hvt_resbufW* filter)
{
    // Neither ERRNO is cleared nor the drawing tested first: the selection
    // asks for every candidate.
    if (!filter)
        return true;
    OdDbObjectId id;
    if (!entity || CKrAPI::GetObjectId(id, entity, GetDatabase()) != 5100) {
        // ERRNO 2 stands for a name that is missing or leads to no object. An object that cannot
        // be opened fails below without an ERRNO being set here.
        SetErrno(2);
        return false;
    }
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForRead) != eOk || object.isNull())
        return false;
    hvt_resbufW* data = KrGetEntityData(object.get(), true);
    if (!data) {
        SetErrno(122);
        return false;
    }
    // A reference of a dynamic block is filtered by the dynamic block's name.
    QString blockName;
    const OdDbObjectId dynamicId = CKrUtils::GetDynBlockId(id);
    OdDbObjectPtr dynamicObject;
    // For anything but a dynamic block, blockName stays empty and the data keeps its own group 2.
    if (!dynamicId.isNull() && dynamicId.openObject(dynamicObject, OdDb::kForRead) == eOk)
        if (const auto* dynamic = dynamic_cast<const OdDbBlockTableRecord*>(dynamicObject.get()))
            blockName = CKrUtils::GetDynBlockName(dynamic);
    bool passes = false;
    const int error = KrHvtEvaluateFilter(data, filter, passes, blockName);
    // Released before the error is looked at, so that both ways out free the list.
    KrAPIReleaseW(data);
    if (error) {
        SetErrno(error);
        return false;
    }
    return passes;
}

CKrSelectionFilter CHvtWrapper::MakeSelectionFilter(const hvt_resbufW* filter)
{
    // Without a filter the predicate is empty, which SSGet turns into a null pointer for the
    // selection.
    if (!filter)
        return nullptr;
    hvt_resbufW* copy = nullptr;
    // If the list cannot be copied, the predicate refuses every entity, so that a failed filter
    // does not select everything.
    if (KrAPICopyChainW(filter, &copy) != 5100)
        return [](const OdDbObjectId&) { return false; };
    // The predicate works on its own copy of the filter. Copies of the predicate share that one
    // chain, and the last to go releases it.
    std::shared_ptr<hvt_resbufW> owned(copy, [](hvt_resbufW* chain) { KrAPIReleaseW(chain); });
    // The predicate holds a plain pointer to this wrapper and must not be used after the wrapper
    // is gone.
    return [this, owned](const OdDbObjectId& id) {
        hvt_name name = {0, 0};
        return CKrAPI::GetADSName(name, id) == 5100 && TestSelectionFilter(name, owned.get());
    };
}
