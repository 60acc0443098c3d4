/*
 * Renders a command record and the records nested in it as text. GetText starts AppendText at
 * depth 0; that writes the record's own text and then calls itself for the children one level
 * deeper, all into the same string. The text of an input depends on the type of its result buffer.
 */
#include "KrHistoryCommand.h"
#include "OdDxfCode.h"
#include <QDateTime>
#include <atomic>

namespace {
std::atomic<int> g_krMaxHistorySize{100};

QString KrHistoryNumberText(double value)
{
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives 0.3, not
    // 0.30000000000000004. The decimal sign is a point in every locale, so the comma can separate
    // coordinates.
    return QString::number(value, 'g', 15);
}
} // namespace

QString CKrHistoryArg::GetText() const
{
    if (!m_value || !m_value->hasValue())
        return QString();
    switch (m_value->restype()) {
    case kRtReal:
    case kRtAngle:
    case kRtOrient:
        return KrHistoryNumberText(m_value->getDouble());
    case kRtShort:
    case kRtLong:
    case kRtInt64:
        return QString::number(m_value->getInt64());
    case kRtPoint2d: {
        const OdGePoint2d p = m_value->getPoint2d();
        return KrHistoryNumberText(p.x) + QLatin1Char(',') + KrHistoryNumberText(p.y);
    }
    case kRt3dPoint: {
        const OdGePoint3d p = m_value->getPoint3d();
        return KrHistoryNumberText(p.x) + QLatin1Char(',') + KrHistoryNumberText(p.y) + QLatin1Char(',')
            + KrHistoryNumberText(p.z);
    }
    default:
        return m_value->getString();
    }
}

std::unique_ptr<CKrHistoryCommand> CKrHistoryCommand::Create(const CKrString& localName,
                                                             const CKrString& globalName, OdInt32 flags)
{
    return std::unique_ptr<CKrHistoryCommand>(new CKrHistoryCommand(localName, globalName, flags));
}

void CKrHistoryCommand::AddChild(std::unique_ptr<CKrHistoryCommand> child)
{
    // A null child is dropped here, which lets AppendText call each child without a test.
    if (child)
        m_children.push_back(std::move(child));
}

QString CKrHistoryCommand::GetText() const
{
    QString text;
    AppendText(text, 0);
    return text;
}

void CKrHistoryCommand::AppendText(QString& text, int depth) const
{
    QStringList parts;
    if (!QString(m_localName).isEmpty())
        parts << QString(m_localName);
    // Inputs without text are left out, as an empty part would put two spaces in a row.
    for (const CKrHistoryArg& input : m_inputs)
        if (const QString part = input.GetText(); !part.isEmpty())
            parts << part;
    // A child's child has depth 2 and so four leading spaces. A record with neither name nor input
    // text still writes its indent and line feed.
    text += QString(depth * 2, QLatin1Char(' ')) + parts.join(QLatin1Char(' ')) + QLatin1Char('\n');
    for (const auto& child : m_children)
        child->AppendText(text, depth + 1);
}

int CKrHistoryCommand::GetMaxHistorySize()
{
    return g_krMaxHistorySize.load();
}

void CKrHistoryCommand::SetMaxHistorySize(int size)
{
    g_krMaxHistorySize.store(size);
}

QString CKrHistoryCommand::GetHistoryTimestamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
