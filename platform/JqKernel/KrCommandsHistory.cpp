#include "KrCommandsHistory.h"
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrServices.h"
#include "KrSession.h"
#include "KrSystemServices.h"
#include "OdDxfCode.h"
#include <algorithm>

void CKrCommandsHistory::AddCommand(const CKrString& command)
{
    const QString text = command;
    if (text.isEmpty())
        return;
    m_commands.append(text);
    while (m_commands.size() > kMaxEntries)
        m_commands.removeFirst();
    m_cursor = m_commands.size();
}

CKrString CKrCommandsHistory::GetLastCommand(bool stepBack)
{
    if (m_commands.isEmpty())
        return CKrString();
    if (stepBack) {
        m_cursor = m_commands.size();
        return CKrString(m_commands.last());
    }
    if (m_cursor > 0)
        --m_cursor;
    return CKrString(m_commands.at(m_cursor));
}

CKrString CKrCommandsHistory::GetNextCommand()
{
    if (m_cursor >= m_commands.size())
        return CKrString();
    ++m_cursor;
    return m_cursor < m_commands.size() ? CKrString(m_commands.at(m_cursor)) : CKrString();
}

void CKrCommandsHistory::Clear()
{
    m_commands.clear();
    m_cursor = 0;
}

void CKrCommandsHistory::AddInputValue(const OdResBufPtr& value)
{
    if (!value)
        return;
    m_values.append(value);
    while (m_values.size() > kMaxEntries)
        m_values.removeFirst();
    m_valueCursor = m_values.size();
}

bool CKrCommandsHistory::GetPreviousValue(OdResBufPtr& out, int /*flag*/)
{
    if (m_values.isEmpty())
        return false;
    if (m_valueCursor > 0)
        --m_valueCursor;
    out = m_values.at(m_valueCursor);
    return true;
}

OdResBufPtr CKrCommandsHistory::GetPreviousValue(bool /*showPoint*/)
{
    OdResBufPtr out;
    GetPreviousValue(out, 0);
    return out;
}

OdResBufPtr CKrCommandsHistory::GetNextValue(bool /*showPoint*/)
{
    if (m_values.isEmpty() || m_valueCursor >= m_values.size())
        return OdResBufPtr();
    ++m_valueCursor;
    return m_valueCursor < m_values.size() ? m_values.at(m_valueCursor) : OdResBufPtr();
}

namespace {
// Bit of DEBUGMODE2 that keeps command records out of the session history.
constexpr OdInt32 kKrNoSessionHistoryBit = 0x2000;

bool KrSessionHistoryOff()
{
    CKrSystemServices* services = GetKrSystemServices();
    const CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
    const OdString name(QStringLiteral("DEBUGMODE2"));
    if (!host || !host->HasVariable(name))
        return false;
    const OdResBufPtr value = host->GetVariable(name);
    return value && (value->getInt32() & kKrNoSessionHistoryBit) != 0;
}
} // namespace

void CKrCommandsHistory::BeginCommandRecord(const CKrString& localName, const CKrString& globalName, OdInt32 flags)
{
    AddRecord(CKrHistoryCommand::Create(localName, globalName, flags));
}

void CKrCommandsHistory::EndCommandRecord()
{
    if (!m_openRecords.empty())
        m_openRecords.pop_back();
}

void CKrCommandsHistory::BeginUnknownCommandRecord(const CKrString& text)
{
    if (text.isEmpty()) {
        EndCommandRecord();
        return;
    }
    std::unique_ptr<CKrHistoryCommand> record = CKrHistoryCommand::Create(CKrString(), CKrString(), -1);
    record->AddInput(CKrHistoryArg(OdResBuf::newRb(kRtString, text.toOdString())));
    AddRecord(std::move(record));
}

void CKrCommandsHistory::AddRecord(std::unique_ptr<CKrHistoryCommand> record)
{
    CKrHistoryCommand* added = record.get();
    if (CKrHistoryCommand* current = GetCurrentRecord()) {
        current->AddChild(std::move(record));
    } else {
        m_records.push_back(std::move(record));
        WriteSessionLine(*added);
    }
    m_openRecords.push_back(added);
    TrimRecords();
}

void CKrCommandsHistory::TrimRecords()
{
    const int maximum = CKrHistoryCommand::GetMaxHistorySize();
    if (maximum <= 0 || double(m_records.size()) <= 1.2 * maximum)
        return;
    // Open records are never deleted: the oldest top-level records that are
    // not open go first.
    size_t keep = size_t(maximum) + m_openRecords.size();
    auto isOpen = [this](const CKrHistoryCommand* record) {
        return std::find(m_openRecords.begin(), m_openRecords.end(), record) != m_openRecords.end();
    };
    for (auto it = m_records.begin(); it != m_records.end() && m_records.size() > keep;) {
        if (isOpen(it->get()))
            ++it;
        else
            it = m_records.erase(it);
    }
}

void CKrCommandsHistory::WriteSessionLine(const CKrHistoryCommand& record) const
{
    CKrSession* session = krSession();
    if (!session || KrSessionHistoryOff())
        return;
    QString text = record.GetText();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (m_document)
        text = QStringLiteral("[%2] {%3} %1")
                   .arg(text, QString::number(m_document->GetDocumentId()), CKrHistoryCommand::GetHistoryTimestamp());
    session->CmdHistory(CKrString(text));
}
