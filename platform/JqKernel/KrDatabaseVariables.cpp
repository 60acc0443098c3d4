/*
 * Checks colour texts and keeps one process-wide store of getter and setter pairs for the quasi
 * variables. The store is built from the quasi table on first use. A lookup by name is turned into
 * an id first, so both lookups end in the same slot, which the caller can fill through the
 * returned pointer.
 */
#include "KrDatabaseVariables.h"
#include <QHash>
#include <QRegularExpression>
#include <array>
#include <mutex>

bool KrCheckColorNameText(const OdString& text)
{
    const QString t = text.trimmed().toUpper();
    bool isNumber = false;
    const int index = t.toInt(&isNumber);
    if (isNumber)
        return index >= 0 && index <= 256;
    static const QStringList names = {QStringLiteral("BYLAYER"), QStringLiteral("BYBLOCK"), QStringLiteral("RED"),
                                      QStringLiteral("YELLOW"),  QStringLiteral("GREEN"),   QStringLiteral("CYAN"),
                                      QStringLiteral("BLUE"),    QStringLiteral("MAGENTA"), QStringLiteral("WHITE")};
    if (names.contains(t))
        return true;
    static const QRegularExpression rgb(QStringLiteral("^RGB\\s*:\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)$"));
    const QRegularExpressionMatch match = rgb.match(t);
    if (!match.hasMatch())
        return false;
    for (int i = 1; i <= 3; ++i) {
        const QString part = match.captured(i);
        // The length test catches digit runs too long for an int, for which toInt gives 0 and
        // would pass the range test. It also turns down "0255".
        if (part.size() > 3 || part.toInt() > 255)
            return false;
    }
    return true;
}

namespace {
// These bounds must enclose every id of the quasi table, because they size the arrays below and
// the constructor indexes them unchecked.
constexpr int kFirstQuasiId = 4526;
constexpr int kLastQuasiId = 4616;

struct SavedSdkSysVars
{
    std::array<CKrSavedSdkSysVar, kLastQuasiId - kFirstQuasiId + 1> byId;
    // Marks the ids that have a row; the range has gaps, such as 4533 to 4535.
    std::array<bool, kLastQuasiId - kFirstQuasiId + 1> isQuasi{};
    QHash<QString, int> idByName;

    SavedSdkSysVars()
    {
#define KR_DB_QUASI_SLOT(NAME, ID, ...)                 \
    isQuasi[ID - kFirstQuasiId] = true;                 \
    idByName.insert(QStringLiteral(#NAME), ID);
        KR_DATABASE_QUASI_VARIABLES(KR_DB_QUASI_SLOT)
#undef KR_DB_QUASI_SLOT
    }
};

SavedSdkSysVars& savedSdkSysVars()
{
    static SavedSdkSysVars saved;
    return saved;
}
} // namespace

CKrSavedSdkSysVar* KrSavedSdkSysVar(int id)
{
    SavedSdkSysVars& saved = savedSdkSysVars();
    if (id < kFirstQuasiId || id > kLastQuasiId || !saved.isQuasi[id - kFirstQuasiId])
        return nullptr;
    return &saved.byId[id - kFirstQuasiId];
}

CKrSavedSdkSysVar* KrSavedSdkSysVar(const OdString& name)
{
    // 0 can stand for an unknown name because it lies outside the quasi ids.
    const int id = savedSdkSysVars().idByName.value(name, 0);
    return id ? KrSavedSdkSysVar(id) : nullptr;
}

void KrClearSavedSdkSysVars()
{
    // Slots are emptied in place, so pointers handed out earlier stay valid.
    for (CKrSavedSdkSysVar& slot : savedSdkSysVars().byId)
        slot = CKrSavedSdkSysVar();
}
