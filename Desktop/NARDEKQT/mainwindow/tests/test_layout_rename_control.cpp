// The in-place editor of a sheet tab's name.
#include "KrLayoutRenameControl.h"
#include "KrStatusControlsTestWorld.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace {
void renameKey(QWidget* editor, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(editor, &press);
}

void renameFocusOut(QWidget* editor)
{
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(editor, &out);
}

bool renameClosed(const QPointer<CKrLayoutRenameControl>& editor)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return editor.isNull();
}

// Stands for the window around the editor: counts the keys that reach it.
struct RenameKeyCountingParent : QWidget
{
    int keys = 0;
    void keyPressEvent(QKeyEvent* event) override
    {
        ++keys;
        event->ignore();
    }
};

struct RenameWorld : StatusControlsWorld
{
    RenameKeyCountingParent parent;
    RenameWorld() { addSheets({"Plan", "Other"}); }
    QPointer<CKrLayoutRenameControl> open(int index, const char* name)
    {
        auto* editor = new CKrLayoutRenameControl(index, &parent);
        editor->SetStartName(QLatin1String(name));
        editor->show();
        return editor;
    }
    bool has(const char* name) const { return !db()->findLayoutNamed(OdString(name)).isNull(); }
};
} // namespace

TEST_CASE("layout rename control: Return, Escape, refusals, focus loss and the context menu" * kStatusControlsRunnerOnly)
{
    RenameWorld w;

    // Return without a change closes and renames nothing.
    QPointer<CKrLayoutRenameControl> editor = w.open(2, "Plan");
    CHECK(editor->objectName() == QLatin1String("CKrLayoutRenameControl"));
    CHECK(editor->maxLength() == 255);
    renameKey(editor, Qt::Key_Return);
    CHECK(renameClosed(editor));
    CHECK(w.has("Plan"));

    // Return, Enter and Escape stay with the editor: none reaches the window
    // (where the command line would repeat the last command) or a shortcut.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
        CAPTURE(key);
        editor = w.open(2, "Plan");
        editor->setText(key == Qt::Key_Escape ? QStringLiteral("Plan") : QStringLiteral("Renamed"));
        QKeyEvent shortcut(QEvent::ShortcutOverride, key, Qt::NoModifier);
        shortcut.ignore();
        QCoreApplication::sendEvent(editor, &shortcut);
        CHECK(shortcut.isAccepted());
        renameKey(editor, key, key == Qt::Key_Escape ? QString() : QStringLiteral("\r"));
        CHECK(renameClosed(editor));
        CHECK(w.parent.keys == 0);
        if (key != Qt::Key_Escape) {
            CHECK(w.has("Renamed"));
            editor = w.open(2, "Renamed");
            editor->setText(QStringLiteral("Plan"));
            CHECK(editor->Commit());
            renameKey(editor, Qt::Key_Escape);
            CHECK(renameClosed(editor));
        }
    }
    // A key the editor does not use passes on as before.
    editor = w.open(2, "Plan");
    renameKey(editor, Qt::Key_F2);
    CHECK(w.parent.keys == 1);
    renameKey(editor, Qt::Key_Escape);
    CHECK(renameClosed(editor));

    // Every change reports the text with the tab index.
    editor = w.open(2, "Plan");
    QList<QPair<QString, int>> changes;
    QObject::connect(editor.data(), &CKrLayoutRenameControl::textChanged,
                     [&changes](const QString& text, int index) { changes.append({text, index}); });
    editor->setText(QStringLiteral("Pl"));
    CHECK(changes == QList<QPair<QString, int>>({{QStringLiteral("Pl"), 2}}));

    // A refused name (another layout's) keeps the editor open; a focus loss
    // then tries once more and closes whatever the result.
    editor->setText(QStringLiteral("other"));
    renameKey(editor, Qt::Key_Enter);
    CHECK_FALSE(renameClosed(editor));
    CHECK(editor->text() == QLatin1String("other"));
    renameFocusOut(editor);
    CHECK(renameClosed(editor));
    CHECK(w.has("Plan"));

    // Escape after typing: no rename.
    editor = w.open(2, "Plan");
    editor->setText(QStringLiteral("Typed"));
    renameKey(editor, Qt::Key_Escape);
    CHECK(renameClosed(editor));
    CHECK_FALSE(w.has("Typed"));

    // The context menu neither closes nor renames: the focus moving to it is no loss.
    editor = w.open(2, "Plan");
    editor->setText(QStringLiteral("Menu"));
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            renameFocusOut(editor);
            stillOpen = !editor.isNull() && !editor->isHidden();
            popup->close();
        }
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), editor->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(editor, &menu);
    CHECK(stillOpen);
    CHECK_FALSE(renameClosed(editor));
    CHECK_FALSE(w.has("Menu"));

    // A rename with Return, then a focus loss: one rename.
    renameKey(editor, Qt::Key_Return);
    CHECK(renameClosed(editor));
    CHECK(w.has("Menu"));
    CHECK_FALSE(w.has("Plan"));

    // Without a document a changed name is refused.
    w.services.documents.document.reset();
    editor = w.open(1, "Layout1");
    editor->setText(QStringLiteral("X"));
    CHECK_FALSE(editor->Commit());
    CHECK(editor->GetStartName() == QLatin1String("Layout1"));
    renameKey(editor, Qt::Key_Escape);
    CHECK(renameClosed(editor));
}

TEST_CASE("layout rename control: a focus loss after a rename renames no more, a 256th character is not taken, "
          "the main window's editor is the kernel's" *
          kStatusControlsRunnerOnly)
{
    RenameWorld w;
    QPointer<CKrLayoutRenameControl> editor = w.open(2, "Plan");
    editor->setText(QStringLiteral("Plan2"));
    CHECK(editor->Commit());
    CHECK(editor->GetStartName() == QLatin1String("Plan2"));
    // A second try changes nothing: the text equals the start name again.
    editor->setText(QStringLiteral("Plan2"));
    renameFocusOut(editor);
    CHECK(renameClosed(editor));
    CHECK(w.has("Plan2"));

    editor = w.open(2, "Plan2");
    editor->setText(QString(255, QLatin1Char('n')));
    editor->setCursorPosition(255);
    renameKey(editor, Qt::Key_N, QStringLiteral("n"));
    CHECK(editor->text().size() == 255);
    renameKey(editor, Qt::Key_Escape);
    CHECK(renameClosed(editor));

    CKrLayoutRenameControl::RegisterEditorFactory();
    CKrLayoutRenameEditor* made = KrCreateLayoutRenameEditor(3, &w.parent);
    REQUIRE(made);
    CHECK(qobject_cast<CKrLayoutRenameControl*>(made->GetLineEdit()));
    CHECK(static_cast<CKrLayoutRenameControl*>(made->GetLineEdit())->GetTabIndex() == 3);
    delete made->GetLineEdit();
    KrSetLayoutRenameEditorFactory({});
    CHECK(KrCreateLayoutRenameEditor(3, &w.parent) == nullptr);
}
