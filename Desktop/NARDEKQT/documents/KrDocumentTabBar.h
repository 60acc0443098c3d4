#pragma once
// The drawing tab bar: one tab per open document in creation order, and,
// while the start page is enabled, the start page tab (id -42) in front.
// Pressing a tab makes its drawing (or the start page) current, the middle
// button or a tab's close button closes the drawing, the right button opens
// the tab context menu, and resting on a tab shows the drawing's path and
// the layout preview popup. The bar never changes documents itself: it
// posts command chains through the system services. It is a child of the
// drawing tab control and keeps its texts, lock icons and modified marks in
// step with the document manager, the editor and the command stack.
#include "KrDebugSettings.h"
#include "KrDocumentManager.h"
#include "KrDocumentManagerImpl.h"
#include "KrDrawingTabBar.h"
#include "KrDrawingPreview.h"
#include "KrEditor.h"
#include "OdRxObject.h"
#include <QImage>
#include <QMap>
#include <QMetaType>
#include <QTabBar>

class CKrDocumentManagerImpl;
class QMenu;
class QTimer;

// What every tab carries: the document number (-42 the start page, -1 no
// readable data) and the layout pictures last made for its drawing.
struct CKrDocumentTabData
{
    int id = -1;
    QMap<OdDbObjectId, QImage> pictures;
};
Q_DECLARE_METATYPE(CKrDocumentTabData)

class CKrDocumentTabBar : public QTabBar,
                          public CKrDocumentManagerReactor,
                          public OdStaticRxObject<CKrEditorReactor>,
                          public CKrLayoutPreviewInterface,
                          public CKrDebugSettings::IReactor,
                          public CKrDocumentTabs,
                          public CKrDrawingTabBar
{
    Q_OBJECT
public:
    // The number that stands for the start page.
    static constexpr int kStartPageId = -42;

    explicit CKrDocumentTabBar(QWidget* parent);
    ~CKrDocumentTabBar() override;

    // -42 for the start page tab, else the tab's document number; -1 when
    // the index has no readable data.
    int GetDocumentIdAt(int index) const override;
    // The tab of the number (-42: the start page tab); -1 when none.
    int GetTabIndexOf(int id) const override;
    bool SwitchToDocument(int id) override;
    void AddDocumentTab(CKrDocument* document);
    void AddStartPageTab();
    bool UpdateTabText(CKrDocument* document, const QString& newName) override;
    void UpdateAllTabTexts() override;
    void UpdateTabIcon(CKrDocument* document) override;
    QTabBar* GetTabBar() override { return this; }
    void RefreshLayout();
    void ActivateNextTab(bool forward);
    CKrDocument* GetNextDocumentAfterClose(CKrDocument* document) override;
    void HideScrollButtons();
    void RefreshLayoutPictures(CKrDocument* document);
    // A middle folder name of a long path: names of 10 or more characters
    // become their first 6, "~" and their last 2.
    static QString ShortenFolderName(const QString& name);
    // The tab's path tool tip: the display path, rebuilt from shortened
    // folder names when longer than 100 characters.
    static QString ToolTipPath(const QString& path);
    QString GetToolTipText() const { return m_toolTipText; }
    QTimer* GetToolTipTimer() const { return m_toolTipTimer; }
    QMenu* GetContextMenu() const { return m_contextMenu; }
    int GetContextTab() const { return m_contextTab; }
    int GetHoveredTab() const { return m_hoveredTab; }
    bool IsPressed() const { return m_pressed; }
    // Fills the tab context menu for the context tab and pops it up at the
    // pointer.
    void ShowContextMenu();
    // The popup of the process, made with the bar as parent and owner when
    // there is none.
    CKrDrawingPreview* EnsurePreview();
    // Opens the file manager on the folder of the path with the file
    // selected (the file manager's D-Bus service, else the folder itself).
    static void OpenContainingFolder(const QString& path);

    // Every tab is 20 widths of "W" wide; long names are elided in the middle.
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;

    // CKrLayoutPreviewInterface
    void SwitchToLayout(CKrDocument* document, const OdString& layoutName) override;
    // CKrDocumentManagerReactor
    void DocumentCreated(CKrDocument* document) override;
    void DocumentDestroyed(CKrDocument* document, const CKrString& fileName) override;
    void DocumentActivated(CKrDocument* document) override;
    // CKrEditorReactor
    void saveComplete(OdDbDatabase* database, const OdString& actualName) override;
    void modelessOperationWillStart(const OdString& contextText) override;
    void modelessOperationEnded(const OdString& contextText) override;
    void commandWillStart(const OdString& globalName) override;
    void commandEnded(const OdString& globalName) override;
    void commandCancelled(const OdString& globalName) override;
    // CKrDebugSettings::IReactor
    void OnDebugSettingChanged(const CKrString& key, bool value) override;

public slots:
    void OnContextMenuLeave();
    void OnTabChanged(int tabIndex);
    void OnTabCloseRequest(int index);
    void OnNewDocument();
    void OnNewDocumentWithDrawingFrame();
    void OnOpenDocument();
    void OnOpenFromCloud();
    void OnSaveDocument();
    void OnSaveAllDocuments();
    void OnSaveAsDocument();
    void OnSaveToCloud();
    int CloseDocument(int docNumber);
    void OnCloseDocument();
    void OnCloseAllDocuments();
    void OnCloseOtherDocuments();
    void OnMoveToFirst();
    void OnMoveToLast();
    void AddAllDocuments();
    void OnOpenContainingFolder();
    void CancelRunningCommand();
    void showToolTip();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString BuildStyleSheet() const;
    void RefreshAfterCommand();
    bool IsStartPageTab(int index) const;
    int TabIndexOfDocument(const CKrDocument* document) const;
    CKrDocument* ContextDocument() const;
    int ContextTabNow() const;
    // Posts the macro to the document with SendStringToExecute; the type of
    // the answer (5000 without one).
    int PostMacroTo(CKrDocument* document, const QString& macro);
    // Posts the macro to the active document with SendCommandArgs.
    void PostMacroToActive(const QString& macro);
    void SetTabId(int index, int id);

    int m_hoveredTab = -1;
    int m_contextTab = -1;
    // The id the context tab carried when its menu opened: the entries act
    // on that drawing even when tabs come or go while the menu is open.
    int m_contextId = -1;
    QMenu* m_contextMenu = nullptr;
    bool m_pressed = false;
    QTimer* m_toolTipTimer = nullptr;
    QString m_toolTipText;
    OdEditorPtr m_editor; // the editor this bar was added to
    CKrDocumentManagerImpl* m_reactorManager = nullptr; // the manager it joined
};
