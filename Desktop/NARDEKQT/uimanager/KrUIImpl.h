#pragma once
// The UI manager: customization files, menus, toolbars and the ribbon.
//
// The customization model (menus, toolbars and workspaces as XML groups) is
// not built yet, so the interface it loads holds no groups: loading, saving
// and building menus and toolbars make nothing. What the manager keeps here
// is its state, the main-window layout records, the toolbars registered
// with it and the ribbon bar with the classic menu bar it replaced.
#include "KrDocumentManagerImpl.h"
#include "KrString.h"
#include <QByteArray>
#include <QList>
#include <QPointer>

class QMainWindow;
class QToolBar;
class QWidget;

// One saved layout of the main window.
class CKrMainWindowLayout
{
public:
    enum Part
    {
        kGeometry = 4,
    };
    // Takes the layout of a workspace (the current one when none is named);
    // workspaces keep no layout yet, so the record becomes empty.
    void LoadFromWorkspace(int flags, const CKrString& workspace = CKrString());
    // Applies the parts of the record to the window (kGeometry: its
    // geometry, when the record has one).
    void Restore(QMainWindow* window, int parts) const;
    void SetGeometry(const QByteArray& geometry) { m_geometry = geometry; }
    const QByteArray& GetGeometry() const { return m_geometry; }

private:
    QByteArray m_geometry;
};

class CKrUIImpl : public CKrDocumentManagerReactor
{
public:
    CKrUIImpl();
    ~CKrUIImpl() override;

    // True when the saved document layout holds no dock-widget records.
    bool IsDocumentLayoutEmpty() const { return m_dockRecords == 0; }

    void LoadInterface();
    bool IsInterfaceLoaded() const { return m_loaded; }
    // Builds the menus into the widget and the toolbars into the window.
    void CreateMenu(QWidget* menuWidget);
    void CreateToolBars(QMainWindow* window);
    // Writes every loaded group and workspace back (answers how many), and
    // deletes them.
    int SaveXMLFile();
    void ClearInterface();
    // The no-document state (1 while no drawing is open) and its flag.
    void SetNoDocumentState(int state, int flag);
    int GetNoDocumentState() const { return m_noDocumentState; }

    // Layout records: 0 classic, 1 ribbon style.
    CKrMainWindowLayout& GetMainWindowLayout(int kind);

    // Toolbars that the manager built, which the interface lock disables.
    void RegisterToolBar(QToolBar* toolBar);
    QList<QToolBar*> GetToolBars() const;

    // The ribbon bar taken over from the services and the classic menu bar
    // it replaced (owned by the manager while it has no parent).
    void SetRibbonBar(QWidget* ribbonBar) { m_ribbonBar = ribbonBar; }
    QWidget* GetRibbonBar() const { return m_ribbonBar; }
    void SetClassicMenuBar(QWidget* menuBar);
    QWidget* GetClassicMenuBar() const { return m_classicMenuBar; }

private:
    int m_dockRecords = 0;
    bool m_loaded = false;
    int m_noDocumentState = 0;
    CKrMainWindowLayout m_layouts[2];
    QList<QPointer<QToolBar>> m_toolBars;
    QPointer<QWidget> m_ribbonBar;
    QPointer<QWidget> m_classicMenuBar;
};

// Translator folder of a language (-1: the kernel's system language),
// followed by a separator; empty for an unknown language.
CKrString GetTranslatorFolder(int languageId = -1);
