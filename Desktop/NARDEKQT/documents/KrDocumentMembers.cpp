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
    m_recording = true;
}

void CKrActionRecorderImpl::RecordInput(const CKrString& text)
{
    if (m_recording)
        m_input << text;
}
