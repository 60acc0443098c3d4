#include "KrDocumentMembers.h"
#include "KrDocumentManager.h"

void CKrLISPKernelImpl::AttachEngine(CHvtWrapper* api)
{
    ++m_attaches;
    if (!m_engine)
        m_engine = std::make_unique<Engine>();
    m_engine->api = api;
}

void CKrLISPKernelImpl::ReleaseEngine()
{
    m_engine.reset();
}

void CKrActionRecorderImpl::StartRecording()
{
    m_input.clear();
    m_customActions.clear();
    m_recording = true;
}

void CKrActionRecorderImpl::AddCustomAction(int kind, const std::vector<CKrCustomActionData>& data)
{
    if (!m_recording)
        return;
    QStringList record{QString::number(kind)};
    for (const CKrCustomActionData& value : data)
        record << value.value;
    m_customActions << record;
}

void CKrActionRecorderImpl::RecordInput(const CKrString& text)
{
    if (m_recording)
        m_input << text;
}
