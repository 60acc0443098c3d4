#pragma once
// The kernel's small tooltips that follow the cursor over a drawing view
// (the snap tooltip and its kin): one tooltip per type, each a frameless
// label in the tooltip's colours shown beside a point of the view. Showing
// a type again moves and retitles its one tooltip; empty text hides it.
#include <QPoint>
#include <QString>

class QWidget;

class CKrToolTip
{
public:
    // The text of a tooltip kind: 5 the extended intersection, 7 the
    // apparent (as seen in the view) extended intersection; empty for a
    // kind without text.
    static QString GetTextToolTip(int kind);
    // Where the snap tooltip goes for a snap point at `snap` (pixels of
    // the view): below and to the right of the snap marker, clear of it.
    static QPoint GetSnapToolTipPosition(const QPoint& snap);
    // Shows the tooltip of a type (4: the snap tooltip) with `text` at
    // `position`, in pixels of `view` (of the screen without a view);
    // empty text hides it. Without a widget application nothing is shown.
    static void ShowToolTip(int type, const QString& text, const QPoint& position, QWidget* view);
    static void HideToolTip(int type) { ShowToolTip(type, QString(), QPoint(), nullptr); }
    // What the tooltip of a type shows: visible, its text and its top-left
    // corner on the screen.
    static bool IsToolTipVisible(int type);
    static QString GetToolTipText(int type);
    static QPoint GetToolTipScreenPosition(int type);
};
