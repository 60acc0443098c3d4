#pragma once
// The ribbon bar of the main window, the ribbon builder and the block
// editor's UI reactor.
#include "KrUI.h"
#include "OdEditor.h"
#include <QWidget>

class QMainWindow;

class CKrRibbonBarImpl : public QWidget, public CKrRibbonBar
{
public:
    explicit CKrRibbonBarImpl(QMainWindow* window);

    QWidget* GetWidget() override { return this; }
    bool IsFrameThemeEnabled() const override { return m_frameTheme; }
    void SetFrameThemeEnabled(bool on) override { m_frameTheme = on; }
    bool IsTitleBarVisible() const override { return m_titleBarVisible; }
    void SetTitleBarVisible(bool visible) override { m_titleBarVisible = visible; }
    bool IsKeyTipsEnabled() const override { return m_keyTips; }
    void SetKeyTipsEnabled(bool on) override { m_keyTips = on; }
    void UpdateEnable(bool enable) override { m_ribbonEnabled = enable; }
    bool IsRibbonEnabled() const override { return m_ribbonEnabled; }
    // TODO(ribbon): the ribbon shows or hides its tabs for the classic
    // workspace; until it has tabs, the switch is only kept.
    void setClassicWSpace(bool classic) override { m_classicWorkspace = classic; }
    bool isClassicWSpace() const override { return m_classicWorkspace; }

private:
    bool m_classicWorkspace = false;
    bool m_frameTheme = false;
    bool m_titleBarVisible = true;
    bool m_keyTips = false;
    bool m_ribbonEnabled = false;
};

// The block editor's UI reactor: an editor reactor and a document-manager
// reactor, registered with both while it exists.
class CKrBEditUIReactor : public OdEditorReactor, public CKrDocumentManagerReactor
{
};

// Builds ribbon tabs from their definitions for the maker's libraries.
class CKrRibbonUIImpl : public CKrRibbonUI
{
public:
    CKrRibbonBar* CreateRibbonBar(QMainWindow* window) override;
    CKrRibbonBar* AsRibbonBar(QWidget* widget) const override;
    void CreateBEditUIReactor() override;
    void DestroyBEditUIReactor() override;
};

// The single block-editor UI reactor, or null.
CKrBEditUIReactor* GetBEditUIReactor();
