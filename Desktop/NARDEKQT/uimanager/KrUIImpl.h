#pragma once
// The UI manager: customization files, menus, toolbars and the ribbon.
//
// TODO(uimodel): the customization model (menus, toolbars and workspaces as
// XML groups) is not built yet, so the interface it loads holds no groups:
// loading, saving and building menus and toolbars make nothing. What the manager keeps here
// is its state, the main-window layout records, the toolbars registered
// with it and the ribbon bar with the classic menu bar it replaced.
#include "KrUI.h"
#include <QPointer>

class CKrMainWindowLayoutImpl : public CKrMainWindowLayout
{
public:
    // Workspaces keep no layout yet, so the record becomes empty.
    void LoadFromWorkspace(int flags, const CKrString& workspace = CKrString()) override;
    void Restore(QMainWindow* window, int parts) const override;
    void SetGeometry(const QByteArray& geometry) override { m_geometry = geometry; }
    const QByteArray& GetGeometry() const override { return m_geometry; }

private:
    QByteArray m_geometry;
};

class CKrUIImpl : public CKrUI
{
public:
    CKrUIImpl();
    ~CKrUIImpl() override;

    bool IsDocumentLayoutEmpty() const override { return m_dockRecords == 0; }
    void LoadInterface() override;
    bool IsInterfaceLoaded() const override { return m_loaded; }
    void CreateMenu(QWidget* menuWidget) override;
    void CreateToolBars(QMainWindow* window) override;
    int SaveXMLFile() override;
    void ClearInterface() override;
    void SetNoDocumentState(int state, int flag) override;
    int GetNoDocumentState() const override { return m_noDocumentState; }
    CKrMainWindowLayout& GetMainWindowLayout(int kind) override;
    void RegisterToolBar(QToolBar* toolBar) override;
    QList<QToolBar*> GetToolBars() const override;
    void SetRibbonBar(QWidget* ribbonBar) override { m_ribbonBar = ribbonBar; }
    QWidget* GetRibbonBar() const override { return m_ribbonBar; }
    void SetClassicMenuBar(QWidget* menuBar) override;
    QWidget* GetClassicMenuBar() const override { return m_classicMenuBar; }

private:
    int m_dockRecords = 0;
    bool m_loaded = false;
    int m_noDocumentState = 0;
    CKrMainWindowLayoutImpl m_layouts[2];
    QList<QPointer<QToolBar>> m_toolBars;
    QPointer<QWidget> m_ribbonBar;
    QPointer<QWidget> m_classicMenuBar;
};
