/*
 * Turns a field's code into the text it displays and keeps ordered lists of field ids. Setting a
 * code only marks the field as modified and not yet evaluated; the displayed text changes when
 * evaluate() runs, which reads the code, looks up a drawing variable if one is named, and records
 * value, status and state bits together. Child fields are added to the parent's database and then
 * held by id. Accessors assert read access and mutators write access, so an object has to be
 * opened in the matching mode first.
 */
#include "OdDbField.h"
#include "OdDbDatabase.h"
#include "OdError.h"
#include "OdResBuf.h"
#include <QRegularExpression>
#include <type_traits>

ODKIT_DEFINE_MEMBERS(OdDbField, OdDbObject, nullptr)
ODKIT_DEFINE_MEMBERS(OdDbFieldList, OdDbObject, nullptr)

namespace {
// A variable's value as the text a field shows.
OdString fieldText(const OdResBuf& value)
{
    // The branch is picked at compile time from the type held. Reals keep up to 15 significant
    // digits without trailing zeros, so 2.50 gives "2.5", and a point (1, 2.5, 0) gives "1,2.5,0".
    // Types with no branch give an empty string.
    return std::visit(
        [](const auto& v) -> OdString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, OdString>)
                return v;
            else if constexpr (std::is_same_v<V, bool>)
                return OdString(v ? "1" : "0");
            else if constexpr (std::is_same_v<V, double>)
                return OdString(QString::number(v, 'g', 15));
            else if constexpr (std::is_integral_v<V>)
                return OdString(QString::number(qlonglong(v)));
            else if constexpr (std::is_same_v<V, OdGePoint3d>)
                return OdString(QStringLiteral("%1,%2,%3").arg(v.x, 0, 'g', 15).arg(v.y, 0, 'g', 15).arg(v.z, 0, 'g', 15));
            else if constexpr (std::is_same_v<V, OdGePoint2d>)
                return OdString(QStringLiteral("%1,%2").arg(v.x, 0, 'g', 15).arg(v.y, 0, 'g', 15));
            else
                return OdString();
        },
        value.value());
}
} // namespace

const OdString& OdDbField::getFieldCode() const
{
    assertReadEnabled();
    return m_code;
}

void OdDbField::setFieldCode(const OdString& code)
{
    assertWriteEnabled();
    m_code = code;
    // The old value stays in place, so getValue() still returns the previous text until the next
    // evaluate().
    m_state = (m_state | kModified) & ~kEvaluated;
    m_status = kNotYetEvaluated;
}

int OdDbField::getEvaluationOption() const
{
    assertReadEnabled();
    return m_option;
}

void OdDbField::setEvaluationOption(int option)
{
    assertWriteEnabled();
    // Bits outside kAutomatic are dropped, so they can never match a context in evaluate().
    m_option = option & kAutomatic;
}

int OdDbField::getState() const
{
    assertReadEnabled();
    return m_state;
}

int OdDbField::evaluationStatus() const
{
    assertReadEnabled();
    return m_status;
}

const OdString& OdDbField::getValue() const
{
    assertReadEnabled();
    return m_value;
}

int OdDbField::childCount() const
{
    assertReadEnabled();
    return int(m_children.size());
}

OdDbObjectId OdDbField::getChildId(int index) const
{
    assertReadEnabled();
    if (index < 0 || index >= childCount())
        throw OdError(eInvalidIndex);
    return m_children[std::size_t(index)];
}

OdDbFieldPtr OdDbField::getChild(int index, OdDb::OpenMode mode) const
{
    return OdDbFieldPtr::checked(getChildId(index).openObject(mode).get());
}

// This field must already be in a database, because the child is added there with this field's id
// as owner. Both checks come before any change, so a throw leaves the child list as it was.
OdDbObjectId OdDbField::appendChild(OdDbField* child)
{
    assertWriteEnabled();
    if (!child)
        throw OdError(eNullPtr);
    OdDbDatabase* db = database();
    if (!db)
        throw OdError(eNotInDatabase);
    const OdDbObjectId id = db->addOdDbObject(child, objectId());
    m_children.append(id);
    return id;
}

OdResult OdDbField::evaluate(int context, OdDbDatabase* db, int* numFound, int* numEvaluated)
{
    assertWriteEnabled();
    // A field not enabled for this context counts as neither found nor evaluated, and its value
    // and state stay untouched.
    if ((m_option & context) == 0)
        return eOk;
    if (numFound)
        ++*numFound;
    if (!db)
        db = database();
    static const QRegularExpression variable(QStringLiteral("^%<\\\\AcVar\\s+([^\\s>\\\\]+)[^>]*>%$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // The pattern is anchored at both ends, so the trimmed code must be one variable and nothing
    // else: %<\AcVar Filename>% captures "Filename", while the same code with text before it does
    // not match.
    const QRegularExpressionMatch match = variable.match(m_code.trimmed());
    OdResult result = eOk;
    if (!match.hasMatch()) {
        if (m_code.contains(QLatin1String("%<"))) {
            m_status = kEvaluatorNotFound;
            result = eInvalidInput;
        } else {
            m_value = m_code; // plain text
            m_status = kSuccess;
        }
    } else if (!db) {
        m_status = kInvalidContext;
        result = eNotInDatabase;
    } else {
        const OdString name(match.captured(1));
        try {
            if (name.compare(QLatin1String("Filename"), Qt::CaseInsensitive) == 0) {
                m_value = db->getFilename();
            } else {
                const OdResBufPtr value = db->getSysVar(name);
                // A variable without a value shows as empty text and still counts as a success.
                m_value = value ? fieldText(*value) : OdString();
            }
            m_status = kSuccess;
        } catch (const OdError&) {
            m_status = kInvalidCode;
            result = eInvalidInput;
        }
    }
    if (result == eOk) {
        m_state = (m_state | kEvaluated | kHasCache) & ~kModified;
        if (numEvaluated)
            ++*numEvaluated;
    } else {
        // The failure marker replaces any earlier value, while kModified keeps whatever setting it
        // had.
        m_value = OdString("####");
        m_state &= ~kEvaluated;
    }
    return result;
}

unsigned OdDbFieldList::entryCount() const
{
    assertReadEnabled();
    return m_fields.length();
}

OdDbObjectId OdDbFieldList::getAt(unsigned index) const
{
    assertReadEnabled();
    if (index >= m_fields.length())
        throw OdError(eInvalidIndex);
    return m_fields[index];
}

void OdDbFieldList::append(const OdDbObjectId& field)
{
    assertWriteEnabled();
    m_fields.append(field);
}

bool OdDbFieldList::remove(const OdDbObjectId& field)
{
    assertWriteEnabled();
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        if (*it == field) {
            // Only the first match goes, so an id appended twice needs two calls. Returning at
            // once matters, as erasing may invalidate the iterator.
            m_fields.erase(it);
            return true;
        }
    }
    return false;
}
