/*
 * Ties a view widget to at most one display device: the context keeps the device's pointer in the
 * widget, so it vanishes with the widget, and waking after a system resume redraws through that
 * pointer.
 */
#include "KrDisplayContext.h"
#include "KrViDisplayDevice.h"

CKrDisplayWidget::CKrDisplayWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DrawingView"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The device paints every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CKrDisplayWidget::OSWakeup()
{
    ++m_wakeups;
    if (m_device)
        m_device->Redraw();
}

CKrDisplayContext::CKrDisplayContext(QWidget* parent)
    : m_widget(new CKrDisplayWidget(parent)), m_ownsWidget(parent == nullptr)
{
}

CKrDisplayContext::~CKrDisplayContext()
{
    // Released before the widget is deleted, so that the device detaches while the widget still
    // exists.
    Release();
    if (m_ownsWidget)
        delete m_widget.data();
}

void CKrDisplayContext::Release()
{
    ++m_releases;
    if (CKrDisplayDevice* device = GetDevice())
        device->Detach();
}

void CKrDisplayContext::SetDevice(CKrDisplayDevice* device)
{
    if (m_widget)
        m_widget->m_device = device;
}
