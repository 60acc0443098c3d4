#pragma once
// The behaviour control bars and palette sets share: the item's dock is
// the main window's dock whose content is the item's content, and every
// dock operation goes through that dock's record.
#include "KrDockableItems.h"
#include <QPointer>
#include <QWidget>

class CKrDockWidget;
class CKrMainWindowImpl;

// The program's main window, null before it exists.
CKrMainWindowImpl* KrDockableItemsMainWindow();
// The main window's first dock whose content is the widget, else null.
CKrDockWidget* KrDockableItemsFindDock(QWidget* content);
// The shared operations over the content's dock.
int KrDockableItemArea(QWidget* content);
void KrDockableItemDock(QWidget* content, int area, int width, int height, bool withSize);
bool KrDockableItemRestoreLayout(QWidget* content);
void KrDockableItemSetAllowedAreas(QWidget* content, int areas, int emitArea);
bool KrDockableItemIsFloating(QWidget* content);
void KrDockableItemFloat(QWidget* content);
void KrDockableItemSetFloatingGeometry(QWidget* content, int x, int y, int width, int height);
int KrDockableItemTitleBarWidth(QWidget* content);
// Takes the dock out of the main window and deletes it and the content
// later.
void KrDockableItemRelease(QPointer<QWidget>& dockWidget, QPointer<QWidget>& content);

template <class T>
class CKrDockableItemImpl : public T
{
public:
    ~CKrDockableItemImpl() override { KrDockableItemRelease(m_dockWidget, m_content); }

    CKrString GetName() const override { return m_name; }
    void SetName(CKrString name) override
    {
        m_name = name;
        if (m_content)
            m_content->setObjectName(QString(name));
    }
    KrNativeWindowId GetWindowHandle() const override { return m_dockWidget ? m_dockWidget->winId() : 0; }
    QWidget* GetDockWidget() const override { return m_dockWidget; }
    QWidget* GetContentWidget() const override { return m_content; }
    int GetDockArea() const override { return KrDockableItemArea(m_content); }
    void Dock(int area) override { KrDockableItemDock(m_content, area, -1, -1, false); }
    void Dock(int area, int width, int height) override { KrDockableItemDock(m_content, area, width, height, true); }
    bool RestoreLayout() override { return KrDockableItemRestoreLayout(m_content); }
    void SetAllowedAreas(int areas) override { KrDockableItemSetAllowedAreas(m_content, areas, -1); }
    void SetAllowedAreas(int area, int areas) override { KrDockableItemSetAllowedAreas(m_content, areas, area); }
    bool IsFloating() const override { return KrDockableItemIsFloating(m_content); }
    void Float() override { KrDockableItemFloat(m_content); }
    void SetFloatingGeometry(int x, int y, int width, int height) override
    {
        KrDockableItemSetFloatingGeometry(m_content, x, y, width, height);
    }
    void GetClientRect(int& left, int& top, int& width, int& height) const override
    {
        left = GetTitleBarWidth();
        top = 0;
        width = m_content ? m_content->width() : 0;
        height = m_content ? m_content->height() : 0;
    }
    int GetTitleBarWidth() const override { return KrDockableItemTitleBarWidth(m_content); }

protected:
    CKrString m_name;
    QPointer<QWidget> m_dockWidget;
    QPointer<QWidget> m_content;
};
