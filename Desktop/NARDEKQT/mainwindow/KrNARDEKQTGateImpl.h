#pragma once
// The UI gate of this application: the command modules' way into the main
// window, its docks, the drawing tabs and the notification centre. One
// object per process, registered before main runs (KrNARDEKQTGateInstance
// pulls it into the program).
#include "KrInterfaces.h"
#include <memory>

class CKrDrawingTabBar;
class NewCKrPaletteWidget;

class CKrNARDEKQTGateImpl : public CKrNARDEKQTGate
{
public:
    bool CreateToolBars() override;
    QWidget* GetPropertiesWindow() const override;
    bool IsNewPaletteGeneration() override;
    CKrString GetStartupUrl() const override;
    CKrString GetStartupBimUrl() const override;
    void EnablePaletteAutohideButton(QWidget* widget, bool enable) override;
    bool IsPaletteAutohidden(QWidget* widget) const override;
    void SetPaletteAutohide(QWidget* widget, bool on) override;
    void EnableDockAreaAutohideButton(Qt::DockWidgetArea area, bool enable) override;
    bool IsDockAreaAutohidden(Qt::DockWidgetArea area) const override;
    void SetDockAreaAutohide(Qt::DockWidgetArea area, bool on) override;
    void RefreshRibbonStyle() override;
    void UpdateActiveDocumentTitles() override;
    void UpdateDocumentTabIcon(CKrDocument* document) override;
    QList<CKrString> GetDockWidgetNames() const override;
    void UpdateDocumentTabText(CKrDocument* document, const QString& text) override;
    int GetDocumentIdAtTab(int index) const override;
    int GetTabIndexOfDocument(int id) const override;
    bool MoveDocumentTab(int from, int to) override;
    void RefreshQuiescentState() override;
    bool IsEmbedding() const override;
    bool IsUISuppressed() const override { return false; }
    bool IsHeadless() const override;
    void UpdateDocumentTitleAndStatusBar(CKrDocument* document) override;
    void DisableRibbonItem(CKrUIItem* item, bool disable) override;
    void AddAppCastNotification(const QMap<QString, QVariant>& info) override;
    void SaveDockLayout() override;
    bool GetMenuBarState(CKrUIWorkspace* workspace) const override;
    CKrUIWorkspace* SetMenuBarState(CKrUIWorkspace* workspace, int state) override;
    int EditNoteEntity(OdEdCommandContext* context, OdDbEntity* entity, int mode, int value, void* extra,
                       void* unused, const CKrTrackerList* trackers, bool flag) override;
    void ResetLayoutFromWorkspace() override;
    void SaveUIState() override;
    void ApplyFileTabState() override;
    void EnableOldPaletteAutohideButton(QWidget* widget, bool enable) override;
    bool IsOldPaletteAutohidden(QWidget* widget) const override;
    void SetOldPaletteAreaAutohide(QWidget* widget, bool on) override;
    void DisableMenuItem(CKrUIMenuItem* item, bool disable) override;
    QNetworkAccessManager* GetQtNetworkAccessManager(CKrQtNetworkAccess* manager) const override;
    bool SwitchPaletteGroupAutohide(QWidget* widget, bool on) override;
    bool IsPaletteExpanded(QWidget* widget) const override;

    // The drawing tab bar: only while the UI is not suppressed, the main
    // window has an MDI area, FILETABSTATE is on and the bar exists.
    CKrDrawingTabBar* FindDrawingTabBar() const;
    // The first palette of the main window's dock area that is docked,
    // visible and of the new generation.
    static NewCKrPaletteWidget* FirstPaletteOfArea(Qt::DockWidgetArea area);

private:
    // The palette-generation answer, fixed at the first question.
    std::unique_ptr<bool> m_newPaletteGeneration;
};

// The process's gate (registered with SetKrNARDEKQTGate).
CKrNARDEKQTGateImpl& KrNARDEKQTGateInstance();
