#include "KrCommandsHistory.h"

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
