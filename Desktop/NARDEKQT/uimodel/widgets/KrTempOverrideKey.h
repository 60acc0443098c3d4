#pragma once
// The live key of a temporary override key: a shortcut on the main window
// that submits the key's down macro (as it is when the key is pressed) to
// the active drawing, together with the drawing kernel's temporary-override
// handler. While no command runs, Shift plus one character that a key of
// the group "MAIN" claims types that character into the command line
// instead (the key watches every shortcut event of the application).
#include "KrString.h"
#include <QKeySequence>
#include <QShortcut>

class CKrTempOverrideKey : public QShortcut
{
    Q_OBJECT

public:
    // A shortcut of the key on the window (its parent) in the context,
    // without auto-repeat, submitting `*macroDown` (the item's, which
    // outlives the key).
    CKrTempOverrideKey(const QKeySequence& key, QWidget* window, const CKrString* macroDown,
                       Qt::ShortcutContext context = Qt::WindowShortcut);
    ~CKrTempOverrideKey() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void executeShortcut(QKeySequence key);

public slots:
    void OnShortcut();

private:
    const CKrString* m_macroDown;
};
