#pragma once
// The shortcut context of the temporary override keys of the UI manager's
// main group: while a text is edited in place they fire only inside their
// own widget (Qt::WidgetShortcut, 0), otherwise in the whole window
// (Qt::WindowShortcut, 1).
#include "KrUI.h"
#include "KrUIItems.h"

// Gives every key of the main group the context; nothing without a UI
// manager or main group.
inline void KrSetTempOverrideKeysContext(CKrUI* ui, int context)
{
    CKrUIGroup* group = ui ? ui->GetMainGroup() : nullptr;
    CKrUITempOverrideKeysCollection* keys = group ? group->GetTempOverrideKeys() : nullptr;
    for (unsigned i = 0; keys && i < keys->GetCount(); ++i)
        if (CKrUITempOverrideKey* key = keys->GetAt(i))
            key->SetShortcutContext(context);
}

// Keeps the keys in the widget context for as long as it lives; the window
// context comes back on every way out.
class CKrTempOverrideKeysInWidget
{
public:
    explicit CKrTempOverrideKeysInWidget(CKrUI* ui) : m_ui(ui) { KrSetTempOverrideKeysContext(m_ui, 0); }
    ~CKrTempOverrideKeysInWidget() { KrSetTempOverrideKeysContext(m_ui, 1); }
    CKrTempOverrideKeysInWidget(const CKrTempOverrideKeysInWidget&) = delete;
    CKrTempOverrideKeysInWidget& operator=(const CKrTempOverrideKeysInWidget&) = delete;

private:
    CKrUI* m_ui;
};
