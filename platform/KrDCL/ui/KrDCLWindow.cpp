/*
 * Builds a Qt window from the tiles of a DCL dialog and keeps the two in step until the dialog is
 * done. The constructor makes a widget per tile and connects its signals to Activate, which passes
 * the user's input to the tile's action. After each action Activate either closes the window or
 * calls Refresh, which copies tile values and modes back into the widgets. The DCL dialog holds
 * the state and the outcome; the window keeps only pairs of tile and widget.
 */
#include "KrDCLWindow.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace krdclwindow_detail {

QString wide(const std::wstring& text) { return QString::fromStdWString(text); }

QString attribute(hvt_tile tile, const wchar_t* name) { return wide(KrDCLTileAttribute(tile, name)); }

// The window of one running dialog.
class DialogWindow : public QDialog
{
public:
    explicit DialogWindow(hvt_dialog dialog) : QDialog(QApplication::activeWindow()), m_dialog(dialog)
    {
        // The parent is the window active at this moment, so the dialog opens in front of it; with
        // no active window it has no parent.
        setWindowTitle(wide(KrDCLDialogLabel(dialog)));
        auto* layout = new QVBoxLayout(this);
        auto* fields = new QFormLayout;
        auto* buttons = new QHBoxLayout;
        layout->addLayout(fields);
        layout->addLayout(buttons);
        buttons->addStretch();
        for (hvt_tile tile : KrDCLTiles(dialog)) {
            const QString kind = wide(KrDCLTileKind(tile));
            const QString key = attribute(tile, L"key");
            const QString label = attribute(tile, L"label");
            const QString value = wide(KrDCLTileValue(tile));
            QWidget* widget = nullptr;
            // The key counts as well as the kind: a tile with the key "accept" or "cancel" becomes
            // a push button whatever its kind.
            if (kind == QLatin1String("button") || key == QLatin1String("accept") || key == QLatin1String("cancel")) {
                auto* button = new QPushButton(label.isEmpty() ? key : label, this);
                // A QDialog makes its buttons auto-default, and Enter would then press whichever
                // has the focus or comes first. Turning that off leaves "accept" as the only
                // button that Enter presses from another field.
                button->setAutoDefault(false);
                if (key == QLatin1String("accept"))
                    button->setDefault(true);
                connect(button, &QPushButton::clicked, this, [this, key] { Activate(key, nullptr, 1); });
                if (key == QLatin1String("accept") || key == QLatin1String("cancel"))
                    buttons->addWidget(button);
                else
                    fields->addRow(button);
                widget = button;
            } else if (kind == QLatin1String("edit_box")) {
                auto* edit = new QLineEdit(value, this);
                connect(edit, &QLineEdit::returnPressed, this, [this, key, edit] {
                    // QLineEdit emits editingFinished right after returnPressed. Remembering the
                    // field here lets the handler below skip that second signal, so typing 40 and
                    // Enter gives reason 1 with "40" and no reason 2.
                    m_confirmed = edit;
                    Activate(key, edit->text(), 1);
                });
                connect(edit, &QLineEdit::editingFinished, this, [this, key, edit] {
                    // Enter already told the action.
                    if (m_confirmed != edit)
                        Activate(key, edit->text(), 2);
                    m_confirmed = nullptr;
                });
                fields->addRow(label, edit);
                widget = edit;
            } else if (kind == QLatin1String("toggle")) {
                auto* toggle = new QCheckBox(label, this);
                // Set before the signal is connected, so the starting value does not run the
                // tile's action. The list below keeps the same order.
                toggle->setChecked(value == QLatin1String("1"));
                connect(toggle, &QCheckBox::toggled, this,
                        [this, key](bool on) { Activate(key, on ? QStringLiteral("1") : QStringLiteral("0"), 1); });
                fields->addRow(toggle);
                widget = toggle;
            } else if (kind == QLatin1String("list_box")) {
                auto* list = new QListWidget(this);
                for (const std::wstring& item : KrDCLTileList(tile))
                    list->addItem(wide(item));
                // An empty value means no row is chosen (-1). Otherwise the value is a zero-based
                // index, so "1" selects the second item; text that is not a number becomes 0.
                list->setCurrentRow(value.isEmpty() ? -1 : value.toInt());
                connect(list, &QListWidget::currentRowChanged, this,
                        [this, key](int row) { Activate(key, QString::number(row), 1); });
                connect(list, &QListWidget::itemDoubleClicked, this,
                        [this, key, list] { Activate(key, QString::number(list->currentRow()), 4); });
                fields->addRow(label, list);
                widget = list;
            } else if (kind == QLatin1String("popup_list")) {
                auto* popup = new QComboBox(this);
                for (const std::wstring& item : KrDCLTileList(tile))
                    popup->addItem(wide(item));
                // Unlike the list, an empty value here shows the first item. The activated signal
                // comes from the user's choice only, not from setCurrentIndex.
                popup->setCurrentIndex(value.isEmpty() ? 0 : value.toInt());
                connect(popup, QOverload<int>::of(&QComboBox::activated), this,
                        [this, key](int row) { Activate(key, QString::number(row), 1); });
                fields->addRow(label, popup);
                widget = popup;
            } else {
                // Other kinds are shown as plain text, the value first and the label when there is
                // none. They have no signal to connect, but still join m_fields so that Refresh
                // applies their mode.
                auto* text = new QLabel(value.isEmpty() ? label : value, this);
                fields->addRow(text);
                widget = text;
            }
            widget->setObjectName(key);
            m_fields.push_back({tile, widget});
        }
        // Modes set before the dialog was started take effect here, for example a button disabled
        // with mode 1.
        Refresh();
    }

    // The members end before the QWidget base deletes the child widgets, so a handler running at
    // that point would read m_dialog and m_fields after their lifetime.
    ~DialogWindow() override
    {
        // The fields go after this object: what they signal then (a focus
        // lost) reaches nobody.
        for (const auto& field : m_fields)
            field.second->blockSignals(true);
    }

    // QDialog calls this for Escape and for the title bar. The state is asked again after the
    // "cancel" action because that action may or may not have ended the dialog.
    void reject() override
    {
        // Closed by the user: as "cancel", which ends the dialog unless an
        // action of the client decides otherwise; a dialog left running is
        // ended with 0.
        if (!KrDCLDialogDone(m_dialog))
            Activate(QStringLiteral("cancel"), nullptr, 1);
        if (!KrDCLDialogDone(m_dialog))
            dlg_done_dialog(m_dialog, 0);
        QDialog::reject();
    }

private:
    // A null value is passed on as null, not as empty text, which keeps a button press apart from
    // an emptied edit box. The wide strings are locals so that their pointers stay valid during
    // the call.
    void Activate(const QString& key, const QString* value, int reason)
    {
        const std::wstring wideKey = key.toStdWString();
        const std::wstring wideValue = value ? value->toStdWString() : std::wstring();
        KrDCLActivateTile(m_dialog, wideKey.c_str(), value ? wideValue.c_str() : nullptr, reason);
        if (KrDCLDialogDone(m_dialog))
            done(0);
        else
            Refresh();
    }

    // The fields show what the actions made of their tiles (set_tile,
    // mode_tile), without telling the actions again.
    void Refresh()
    {
        for (const auto& field : m_fields) {
            const QString value = wide(KrDCLTileValue(field.first));
            // Without the blocker setChecked would emit toggled, which calls Activate and then
            // Refresh again. It also covers a focused edit box being disabled, which loses the
            // focus and would report editingFinished.
            const QSignalBlocker quiet(field.second);
            field.second->setEnabled(KrDCLTileMode(field.first) != 1);
            if (auto* edit = qobject_cast<QLineEdit*>(field.second)) {
                // Setting the same text again would still move the cursor and drop the selection,
                // so an unchanged field is left alone.
                if (edit->text() != value)
                    edit->setText(value);
            } else if (auto* toggle = qobject_cast<QCheckBox*>(field.second)) {
                toggle->setChecked(value == QLatin1String("1"));
            }
        }
    }
    void Activate(const QString& key, const QString& value, int reason) { Activate(key, &value, reason); }
    // The cast is needed: a bare nullptr would select this overload again and recurse without end.
    void Activate(const QString& key, std::nullptr_t, int reason) { Activate(key, static_cast<const QString*>(nullptr), reason); }

    hvt_dialog m_dialog;
    std::vector<std::pair<hvt_tile, QWidget*>> m_fields;
    QPointer<QLineEdit> m_confirmed;
};

} // namespace krdclwindow_detail

using namespace krdclwindow_detail;

void KrDCLRunWindow(hvt_dialog dialog)
{
    // A dialog that is already done would otherwise open a window and wait for the user, since the
    // constructor does not look at the done state.
    if (KrDCLDialogDone(dialog))
        return;
    DialogWindow window(dialog);
    // The result of exec is not used; the status given to dlg_done_dialog is what dlg_start_dialog
    // reports.
    window.exec();
}

void KrDCLInstallWindows() { KrDCLSetRunner(&KrDCLRunWindow); }
