#pragma once
// A widget that hosts a native window of another program or library.
// Under X11 the window is wrapped (QWindow::fromWinId) and put into a
// window container that fills the host; a run without a real display
// (offscreen) keeps the id with an empty host; Wayland cannot embed a
// foreign window, so hosting fails there.
#include <QWidget>

class QWinHost : public QWidget
{
    Q_OBJECT
public:
    explicit QWinHost(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Hosts the window (0: none); false when this platform cannot.
    bool setWindow(WId window);
    WId window() const { return m_window; }
    // The container of the hosted window; null when none is embedded.
    QWidget* container() const { return m_container; }

private:
    WId m_window = 0;
    QWidget* m_container = nullptr;
};
