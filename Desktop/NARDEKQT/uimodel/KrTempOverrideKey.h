#pragma once
// A temporary override key: a key held down to change a drawing aid for a
// moment. Each key owns a QShortcut; its context decides whether it acts.
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QShortcut>

class QWidget;

class CKrTempOverrideKey
{
public:
    // Context values: 0 the shortcut's widget only (inert), 1 the window.
    enum Context
    {
        kWidgetOnly = 0,
        kWindowWide = 1,
    };

    // The shortcut is a child of the widget; inert until the context is 1.
    CKrTempOverrideKey(const QKeySequence& key, QWidget* parent);
    ~CKrTempOverrideKey();
    CKrTempOverrideKey(const CKrTempOverrideKey&) = delete;
    CKrTempOverrideKey& operator=(const CKrTempOverrideKey&) = delete;

    void SetContext(int context);
    int GetContext() const;
    QShortcut* GetShortcut() const { return m_shortcut; }

    // Every key that exists now.
    static QList<CKrTempOverrideKey*> All();

private:
    QPointer<QShortcut> m_shortcut;
};
