/*
 * Embeds a native window, given by its id, in a layout without margins; each accepted call
 * replaces the previous one.
 */
#include "QWinHost.h"
#include <QGuiApplication>
#include <QVBoxLayout>
#include <QWindow>

QWinHost::QWinHost(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setObjectName(QStringLiteral("QWinHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

bool QWinHost::setWindow(WId window)
{
    const QString platform = QGuiApplication::platformName();
    // Refused before any member changes, so an earlier state stays.
    if (platform.startsWith(QLatin1String("wayland")))
        return false;
    delete m_container;
    m_container = nullptr;
    // Kept even when nothing gets embedded, so window() answers the requested id.
    m_window = window;
    if (!window || platform != QLatin1String("xcb"))
        return true;
    QWindow* foreign = QWindow::fromWinId(window);
    if (!foreign)
        return false;
    m_container = QWidget::createWindowContainer(foreign, this);
    layout()->addWidget(m_container);
    return true;
}
