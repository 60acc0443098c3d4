#pragma once
// The ribbon bar of the main window, the ribbon builder and the block
// editor's UI reactor.
#include "KrDocumentManagerImpl.h"
#include "OdEditor.h"
#include <QWidget>

class QMainWindow;

class CKrRibbonBarImpl : public QWidget
{
public:
    explicit CKrRibbonBarImpl(QMainWindow* window);

    bool IsFrameThemeEnabled() const { return m_frameTheme; }
    void SetFrameThemeEnabled(bool on) { m_frameTheme = on; }
    bool IsTitleBarVisible() const { return m_titleBarVisible; }
    void SetTitleBarVisible(bool visible) { m_titleBarVisible = visible; }
    bool IsKeyTipsEnabled() const { return m_keyTips; }
    void SetKeyTipsEnabled(bool on) { m_keyTips = on; }
    // The ribbon takes the place of the classic menus (true) or not.
    void UpdateEnable(bool enable) { m_ribbonEnabled = enable; }
    bool IsRibbonEnabled() const { return m_ribbonEnabled; }

private:
    bool m_frameTheme = false;
    bool m_titleBarVisible = true;
    bool m_keyTips = false;
    bool m_ribbonEnabled = false;
};

// Builds ribbon tabs from their definitions for the maker's libraries.
class CKrRibbonUIImpl
{
};

// The block editor's UI reactor: an editor reactor and a document-manager
// reactor, registered with both while it exists.
class CKrBEditUIReactor : public OdEditorReactor, public CKrDocumentManagerReactor
{
};

// Creates the single reactor (nothing when it exists) and registers it with
// the kit's editor and the services' document manager.
void CreateBEditUIReactor();
// Unregisters and deletes it.
void DestroyBEditUIReactor();
CKrBEditUIReactor* GetBEditUIReactor();
