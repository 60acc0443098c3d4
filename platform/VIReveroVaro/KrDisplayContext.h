#pragma once
// The display context of a drawing window: the view widget that a
// document's display device paints into and whose mouse events the
// document's input takes. The drawing window makes it and owns it; the
// document takes it from the window.
#include <QPointer>
#include <QWidget>

class CKrDisplayDevice;

// The widget of a display context. Its slot OSWakeup paints the drawing
// again after the operating system resumed (the main window's resumeOS).
class CKrDisplayWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CKrDisplayWidget(QWidget* parent = nullptr);
    // How often OSWakeup ran.
    int GetWakeupCount() const { return m_wakeups; }

public slots:
    void OSWakeup();

private:
    friend class CKrDisplayContext;
    CKrDisplayDevice* m_device = nullptr;
    int m_wakeups = 0;
};

class CKrDisplayContext
{
public:
    // A context whose widget is a child of the parent (none: a top-level
    // widget that the context deletes with itself).
    explicit CKrDisplayContext(QWidget* parent = nullptr);
    ~CKrDisplayContext();
    CKrDisplayContext(const CKrDisplayContext&) = delete;
    CKrDisplayContext& operator=(const CKrDisplayContext&) = delete;

    // The view widget; null once it has been deleted.
    CKrDisplayWidget* GetWidget() const { return m_widget.data(); }
    // The device that paints into the widget; null while none does.
    CKrDisplayDevice* GetDevice() const { return m_widget ? m_widget->m_device : nullptr; }
    // The release call: the device (if any) stops painting into the
    // widget. The context stays usable for a new device.
    void Release();
    // How often Release ran.
    int GetReleaseCount() const { return m_releases; }

private:
    friend class CKrDisplayDevice;
    void SetDevice(CKrDisplayDevice* device);

    QPointer<CKrDisplayWidget> m_widget;
    bool m_ownsWidget = false;
    int m_releases = 0;
};
