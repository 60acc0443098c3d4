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
    m_results.clear();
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

void CKrActionRecorderImpl::RecordInputResult(int code, const CKrString& keyword, const OdGePoint3d& /*point*/)
{
    if (!m_recording || code == 5100)
        return;
    if (code == -5005) {
        if (keyword.compare(QLatin1String("_ADD"), Qt::CaseInsensitive) == 0 ||
            keyword.compare(QLatin1String("_REMOVE"), Qt::CaseInsensitive) == 0)
            m_results << QStringLiteral("mode ") + keyword.mid(1).toUpper();
        else
            m_results << QStringLiteral("text %1 -5005").arg(keyword);
        return;
    }
    m_results << QStringLiteral("status %1").arg(code);
}

void CKrActionRecorderImpl::RecordInput(const CKrString& text)
{
    if (m_recording)
        m_input << text;
}
