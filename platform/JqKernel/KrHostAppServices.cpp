/*
 * Builds the catalogue of host variables from the rows of KR_HOST_VARIABLES and finds a row by
 * name or id. Three hash tables map exact names, upper-cased names and ids to row numbers.
 * Catalogue and index are built on first use, and the pointers returned by the lookups point into
 * the catalogue.
 */
#include "KrHostAppServices.h"
#include <QHash>

namespace {
template <class T>
constexpr CKrResBufVariant::Kind kindOf()
{
    return CKrResBufVariant::kindOf<T>();
}

// The row macro pastes its ACCESS column onto this prefix: a HIDDEN row gains kHvNoAccessor, a
// PUBLIC row keeps its flags as they are.
#define KR_HOST_ACCESS_FLAG_PUBLIC 0u
#define KR_HOST_ACCESS_FLAG_HIDDEN unsigned(kHvNoAccessor)
#define KR_HOST_CATALOGUE_ROW(ID, NAME, T, DEFAULT, CHECK, ARGS, FLAGS, ACCESS) \
    {OdInt16(ID), #NAME, kindOf<T>(), unsigned(FLAGS) | KR_HOST_ACCESS_FLAG_##ACCESS},

const std::vector<CKrHostVariableInfo>& catalogue()
{
    static const std::vector<CKrHostVariableInfo> rows = {KR_HOST_VARIABLES(KR_HOST_CATALOGUE_ROW)};
    return rows;
}

#undef KR_HOST_CATALOGUE_ROW

struct Index
{
    QHash<QString, int> exact, folded;
    QHash<int, int> byId;
    // Names ignoring case follow the variable dictionary's rule: the single
    // name equal ignoring case, else the all-upper-case one among several,
    // else none.
    Index()
    {
        const std::vector<CKrHostVariableInfo>& rows = catalogue();
        QHash<QString, int> matches;
        for (int i = 0; i < int(rows.size()); ++i) {
            const QString n = QString::fromLatin1(rows[i].name);
            const QString upper = n.toUpper();
            exact.insert(n, i);
            byId.insert(rows[i].id, i);
            // For the names Foo, foo, FOO in that order, the key FOO first gets Foo's row, then -1
            // as ambiguous, then FOO's row. A later fOO changes nothing, because the stored name
            // is all upper case.
            if (++matches[upper] == 1 || n == upper) {
                folded.insert(upper, i);
            } else {
                const int first = folded.value(upper);
                if (first >= 0 && QString::fromLatin1(rows[first].name) != upper)
                    folded.insert(upper, -1); // several, none of them upper case (so far)
            }
        }
    }
};

const Index& index()
{
    static const Index built;
    return built;
}
} // namespace

const std::vector<CKrHostVariableInfo>& KrHostVariableCatalogue()
{
    return catalogue();
}

const CKrHostVariableInfo* KrFindHostVariable(const QString& name, bool ignoreCase)
{
    const Index& i = index();
    int row = i.exact.value(name, -1);
    // The exact name goes first, so names that differ only in case each still find their own row.
    if (row < 0 && ignoreCase)
        row = i.folded.value(name.toUpper(), -1);
    return row < 0 ? nullptr : &catalogue()[row];
}

const CKrHostVariableInfo* KrFindHostVariable(int id)
{
    const int row = index().byId.value(id, -1);
    return row < 0 ? nullptr : &catalogue()[row];
}
