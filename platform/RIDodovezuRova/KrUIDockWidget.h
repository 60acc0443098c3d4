#pragma once
// The common UI library's objects as the main window's frame takes them: a
// UI object stands for a Qt object (its handle), and a dock object stands
// for a dock of the main window made around such an object.
#include <QObject>
#include <QPointer>
#include <Qt>

class CKrUIObject
{
public:
    virtual ~CKrUIObject() = default;
    // The Qt object that stands for it (a widget when it shows); null
    // without one.
    virtual QObject* GetHandle() const = 0;
};

// A plain UI object over a Qt object it does not own.
class CKrUIHandleObject : public CKrUIObject
{
public:
    explicit CKrUIHandleObject(QObject* handle = nullptr) : m_handle(handle) {}
    QObject* GetHandle() const override { return m_handle; }
    void SetHandle(QObject* handle) { m_handle = handle; }

private:
    QPointer<QObject> m_handle;
};

// A dock of the main window: its handle is the dock's widget (null when no
// dock was made, or once the dock is gone); the area it was asked for.
class CKrUIDockWidget : public CKrUIHandleObject
{
public:
    explicit CKrUIDockWidget(Qt::DockWidgetArea area) : m_area(area) {}
    Qt::DockWidgetArea GetArea() const { return m_area; }

private:
    Qt::DockWidgetArea m_area;
};
