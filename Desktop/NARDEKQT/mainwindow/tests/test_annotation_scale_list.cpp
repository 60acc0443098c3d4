// The annotation scale list of the status bar's annotation menu and the
// label with the current scale.
#include "KrAnnotationScaleList.h"
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <doctest/doctest.h>

namespace {
// Reads the row texts from top to bottom, so a test compares content and order in one check.
QStringList scaleListRows(CKrQtWidgetAnnotationScaleList& list)
{
    QStringList rows;
    for (int i = 0; i < list.GetListWidget()->count(); ++i)
        rows << list.GetListWidget()->item(i)->text();
    return rows;
}

// sendEvent delivers the key before it returns, so the signals it causes are already recorded on
// the next line. The event goes straight to the inner list widget, which needs neither focus nor a
// visible window.
void scaleListKey(CKrQtWidgetAnnotationScaleList& list, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(list.GetListWidget(), &press);
}
} // namespace

TEST_CASE("annotation scale list: rows on the Model tab and on a layout, the current scale, the height")
{
    CKrQtWidgetAnnotationScaleList list;
    CHECK(list.objectName() == QLatin1String("CKrQtWidgetAnnotationScaleList"));
    CHECK(list.GetListWidget()->focusPolicy() == Qt::NoFocus);
    const QStringList names = {"1:1", "1:2", "1:50", "1:100", "1:50_XREF"};

    list.FillScaleNames(names, QStringLiteral("1:100"), false);
    CHECK(scaleListRows(list) == names);
    CHECK(list.GetListWidget()->currentItem()->text() == QLatin1String("1:100"));
    // Only the "Scale to fit" row carries user data, the value 0 checked below; a plain scale has
    // none.
    for (int i = 0; i < list.GetListWidget()->count(); ++i)
        CHECK_FALSE(list.GetListWidget()->item(i)->data(Qt::UserRole).isValid());
    // Five short rows: their height and one average row more.
    const int row = list.GetListWidget()->sizeHintForRow(0);
    // All five rows are equally high, so the average row equals row 0: at 17 pixels a row the list
    // would be 102 high.
    CHECK(list.GetListWidget()->height() == 5 * row + row);

    // No row is called "none", so no row may become the current one, not even the added first row.
    list.FillScaleNames(names, QStringLiteral("none"), true);
    CHECK(scaleListRows(list) == QStringList({"Scale to fit"}) + names);
    CHECK(list.GetListWidget()->item(0)->data(Qt::UserRole) == QVariant(0));
    CHECK(list.GetListWidget()->item(0)->toolTip() == QLatin1String("Scale to fit"));
    CHECK(list.GetListWidget()->currentItem() == nullptr);

    // 150 rows would be taller than the screen allows, so the height stops at half the primary
    // screen's height.
    QStringList many;
    for (int i = 1; i <= 150; ++i)
        many << QStringLiteral("1:%1").arg(i);
    list.FillScaleNames(many, QString(), false);
    CHECK(list.GetListWidget()->height() == QGuiApplication::primaryScreen()->geometry().height() / 2);
}

TEST_CASE("annotation scale list: the keyboard moves through the rows and on into the menu, Return chooses")
{
    CKrQtWidgetAnnotationScaleList list;
    // The fit flag adds a row in front, which makes four rows: "Scale to fit", "1:1", "1:2" and
    // "1:100".
    list.FillScaleNames({"1:1", "1:2", "1:100"}, QString(), true);
    QList<int> hovered;
    QStringList chosen;
    QStringList shown;
    int closed = 0;
    QObject::connect(&list, &CKrQtWidgetAnnotationScaleList::signal_actionWidgetHoverd,
                     [&hovered](CKrQtWidgetAnnotationScaleList::AnnotationMenuActionType type) { hovered << type; });
    QObject::connect(&list, &CKrQtWidgetAnnotationScaleList::scaleChosen, [&chosen](const QString& name, bool fit) {
        // The suffix records the flag, so choosing the first row is noted as "Scale to fit fit".
        chosen << name + (fit ? QStringLiteral(" fit") : QString());
    });
    QObject::connect(&list, &CKrQtWidgetAnnotationScaleList::signal_updateScaleValue,
                     [&shown](const QString& value) { shown << value; });
    QObject::connect(&list, &CKrQtWidgetAnnotationScaleList::signal_itemclicked, [&closed] { ++closed; });

    // Down from nothing selects the first row; down on the last row moves
    // on to "Scale list...".
    for (int i = 0; i < 4; ++i)
        scaleListKey(list, Qt::Key_Down);
    // Each move within the list reports type 0; a move out of it reports the menu entry to go to.
    CHECK(hovered == QList<int>({0, 0, 0, 0}));
    CHECK(list.GetCurrentItem()->text() == QLatin1String("1:100"));
    // Tab acts as Down and, further below, Backtab as Up.
    scaleListKey(list, Qt::Key_Tab);
    CHECK(hovered.back() == CKrQtWidgetAnnotationScaleList::EditScaleList);

    // Up from nothing selects the last row; up on the first row moves to
    // the menu's last entry.
    list.ClearSelection();
    hovered.clear();
    scaleListKey(list, Qt::Key_Up);
    CHECK(list.GetCurrentItem()->text() == QLatin1String("1:100"));
    for (int i = 0; i < 3; ++i)
        scaleListKey(list, Qt::Key_Up);
    CHECK(list.GetCurrentItem()->text() == QLatin1String("Scale to fit"));
    scaleListKey(list, Qt::Key_Backtab);
    // The four zeros are the step to the last row and the three steps up to the first; Backtab
    // then leaves the list.
    CHECK(hovered == QList<int>({0, 0, 0, 0, CKrQtWidgetAnnotationScaleList::AutoScale}));

    // Return on "Scale to fit" chooses it and shows no value; on a scale both.
    scaleListKey(list, Qt::Key_Return);
    scaleListKey(list, Qt::Key_Down); // nothing selected: the first row
    scaleListKey(list, Qt::Key_Down);
    // Chooses the selected row without a key event, with the same signals as Return.
    list.ActivateCurrentItem();
    CHECK(chosen == QStringList({"Scale to fit fit", "1:1"}));
    CHECK(shown == QStringList({"1:1"}));
    CHECK(closed == 2);
    scaleListKey(list, Qt::Key_Escape);
    // Escape raises the same signal as a choice, so signal_itemclicked tells the menu to close,
    // not that a scale was picked.
    CHECK(closed == 3);
}

TEST_CASE("annotation scale label: parentheses, *VARIES*, a long value cut at the right, the scale text rules")
{
    QLabel label;
    label.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    label.resize(200, 20);
    CKrAnnotationScaleLabel scale(&label);
    scale.onUpdateScaleValue(QStringLiteral("1:100"));
    CHECK(label.text() == QLatin1String("(1:100)"));
    CHECK(label.toolTip() == QLatin1String("(1:100)"));
    const QFontMetrics metrics(label.font());
    // The minimum width is measured from the bare value plus "0)", not from the text with both
    // parentheses.
    CHECK(label.minimumWidth() ==
          metrics.boundingRect(QStringLiteral("1:100")).width() + metrics.boundingRect(QStringLiteral("0)")).width());

    scale.onUpdateScaleValue(CKrAnnotationScaleLabel::Varies());
    CHECK(label.text() == QLatin1String("(*VARIES*)"));

    // At 60 pixels the value no longer fits. The cut is made inside the parentheses, so the
    // closing one stays after the ellipsis, while the tooltip keeps the whole value.
    label.resize(60, 20);
    const QString value = QStringLiteral("1:100000000000000000000");
    scale.onUpdateScaleValue(value);
    CHECK(label.text().endsWith(QStringLiteral("\u2026)")));
    CHECK(label.text().startsWith(QLatin1String("(1:")));
    CHECK(label.toolTip() == QLatin1Char('(') + value + QLatin1Char(')'));
    // For long values the minimum width stops at that of a thirteen-digit number, so the label
    // can't push the status bar ever wider.
    CHECK(label.minimumWidth() == metrics.boundingRect(QStringLiteral("1000000000000")).width());

    CHECK(CKrAnnotationScaleLabel::ScalesVary({0.02, 0.05}));
    // These differ by 0.0000005, which counts as equal, while the 0.03 above does not. A single
    // scale can't vary.
    CHECK_FALSE(CKrAnnotationScaleLabel::ScalesVary({0.02, 0.0200005}));
    CHECK_FALSE(CKrAnnotationScaleLabel::ScalesVary({0.5}));
    // Two names share the scale 0.02, so the checks below show which one is taken.
    const QVector<QPair<QString, double>> scales = {{"1:1", 1.0}, {"1:50", 0.02}, {"1:100", 0.01}, {"My 1:50", 0.02}};
    // No listed scale matches 0.0123, so the number itself is shown with up to four decimals.
    CHECK(CKrAnnotationScaleLabel::ScaleText(0.0123, scales, QString(), 1.0, 4) == QLatin1String("0.0123"));
    // The value is within the tolerance of 0.02, and the first listed name wins because no current
    // name is given.
    CHECK(CKrAnnotationScaleLabel::ScaleText(0.0200005, scales, QString(), 1.0, 4) == QLatin1String("1:50"));
    // The current scale's name goes before the first match when its value fits too.
    CHECK(CKrAnnotationScaleLabel::ScaleText(0.02, scales, QStringLiteral("My 1:50"), 0.02, 4) ==
          QLatin1String("My 1:50"));
    CHECK(CKrAnnotationScaleLabel::ScaleText(0.25, scales, QString(), 1.0, 2) == QLatin1String("0.25"));
}
