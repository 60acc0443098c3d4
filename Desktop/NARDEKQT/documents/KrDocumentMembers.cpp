#include "KrDocumentMembers.h"
#include "KrDisplayContext.h"
#include "KrDocumentManager.h"
#include <QFileInfo>
#include <QVBoxLayout>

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

CKrDrawingWindow::CKrDrawingWindow(CKrDocument* document) : m_document(document)
{
    setObjectName(QStringLiteral("CKrDocumentWindow"));
    m_context = std::make_unique<CKrDisplayContext>(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_context->GetWidget());
    resize(1280, 720);
}

CKrDrawingWindow::~CKrDrawingWindow()
{
    ReleaseDevice();
}

void CKrDrawingWindow::ReleaseDevice()
{
    if (m_context)
        m_context->Release();
}

void CKrDrawingWindow::UpdateTitle()
{
    setWindowTitle(m_document ? QFileInfo(m_document->GetFileName()).fileName() : QString());
}
