/*
 * Implements the UI gate interface with fixed answers, so that code which needs a gate can run
 * without a main window. No method touches its arguments or keeps state, so calls may come in any
 * order and a setter never changes what a getter answers. A test derives from the class and
 * overrides just the methods whose calls or answers matter to it.
 */
#pragma once
// A UI gate for tests that does nothing and answers false, null or empty;
// tests override what they watch.
#include "KrInterfaces.h"
#include <QMap>
#include <QVariant>

class CKrNARDEKQTGateStub : public CKrNARDEKQTGate
{
public:
    bool CreateToolBars() override { return false; }
    QWidget* GetPropertiesWindow() const override { return nullptr; }
    // The one query here that answers true: code that asks sees the new palette generation unless
    // a test overrides this.
    bool IsNewPaletteGeneration() override { return true; }
    CKrString GetStartupUrl() const override { return CKrString(); }
    CKrString GetStartupBimUrl() const override { return CKrString(); }
    void EnablePaletteAutohideButton(QWidget*, bool) override {}
    bool IsPaletteAutohidden(QWidget*) const override { return false; }
    // The flag is dropped: IsPaletteAutohidden still answers false after a call with true.
    void SetPaletteAutohide(QWidget*, bool) override {}
    void EnableDockAreaAutohideButton(Qt::DockWidgetArea, bool) override {}
    bool IsDockAreaAutohidden(Qt::DockWidgetArea) const override { return false; }
    void SetDockAreaAutohide(Qt::DockWidgetArea, bool) override {}
    void RefreshRibbonStyle() override {}
    void UpdateActiveDocumentTitles() override {}
    void UpdateDocumentTabIcon(CKrDocument*) override {}
    QList<CKrString> GetDockWidgetNames() const override { return {}; }
    void UpdateDocumentTabText(CKrDocument*, const QString&) override {}
    // -1 stands for no document, since 0 could be taken for a real id; the tab lookup below does
    // the same, where 0 would be the first tab.
    int GetDocumentIdAtTab(int) const override { return -1; }
    int GetTabIndexOfDocument(int) const override { return -1; }
    bool MoveDocumentTab(int, int) override { return false; }
    void RefreshQuiescentState() override {}
    // With this and the next two answers, callers see an ordinary session: not embedded, UI not
    // suppressed, not headless.
    bool IsEmbedding() const override { return false; }
    bool IsUISuppressed() const override { return false; }
    bool IsHeadless() const override { return false; }
    void UpdateDocumentTitleAndStatusBar(CKrDocument*) override {}
    void DisableRibbonItem(CKrUIItem*, bool) override {}
    void AddAppCastNotification(const QMap<QString, QVariant>&) override {}
    void SaveDockLayout() override {}
    bool GetMenuBarState(CKrUIWorkspace*) const override { return false; }
    // Null even when a workspace is passed in, so callers must not count on getting their argument
    // back.
    CKrUIWorkspace* SetMenuBarState(CKrUIWorkspace*, int) override { return nullptr; }
    int EditNoteEntity(OdEdCommandContext*, OdDbEntity*, int, int, void*, void*, const CKrTrackerList*,
                       bool) override
    {
        // A negative result code, so the caller does not take the note for edited.
        return -5001;
    }
    void ResetLayoutFromWorkspace() override {}
    void SaveUIState() override {}
    void ApplyFileTabState() override {}
    void EnableOldPaletteAutohideButton(QWidget*, bool) override {}
    bool IsOldPaletteAutohidden(QWidget*) const override { return false; }
    void SetOldPaletteAreaAutohide(QWidget*, bool) override {}
    void DisableMenuItem(CKrUIMenuItem*, bool) override {}
    // Null whatever the argument holds; a test that needs network access must override this.
    QNetworkAccessManager* GetQtNetworkAccessManager(CKrQtNetworkAccess*) const override { return nullptr; }
    bool SwitchPaletteGroupAutohide(QWidget*, bool) override { return false; }
    bool IsPaletteExpanded(QWidget*) const override { return false; }
};
