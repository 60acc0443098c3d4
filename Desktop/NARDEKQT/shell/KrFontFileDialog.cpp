/*
 * Asks the user for a substitute when a font was not found. KrRegisterFontFileDialog hands
 * KrRunFontFileDialog to CKrDlgFontStyle as its runner; the dialog offers the fonts the system
 * services list for the font type, or a file picked by browsing. The choice goes back through
 * selectedFile, and the return value tells whether there is one.
 */
#include "KrFontFileDialog.h"
#include "KrDlgFontStyle.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A free function has no class context of its own, so the texts are looked up under the dialog
// class's name.
QString tr(const char* text)
{
    return QCoreApplication::translate("CKrDlgFontStyle", text);
}

// The fonts the system services list for the kind; none without them.
QStringList listedFonts(unsigned kind)
{
    // A name listed twice is kept once, at its first position.
    QStringList fonts;
    if (CKrSystemServices* services = GetKrSystemServices())
        for (const CKrString& font : services->CollectShxFonts(kind))
            if (!fonts.contains(QString(font)))
                fonts << QString(font);
    return fonts;
}
} // namespace

QString KrFontFileFilter(int fontType)
{
    switch (fontType) {
    case 1:
    case 3:
    case 4:
        return tr("Font files (*.shx *.SHX)");
    case 2:
        return tr("TrueType fonts (*.ttf *.ttc *.TTF *.TTC)");
    default:
        return tr("All files (*)");
    }
}

// Groups the types as KrFontFileFilter does, and the two must stay in step: type 3 lists kind 1
// and browses for *.shx, type 2 lists kind 2 and browses for *.ttf and *.ttc.
unsigned KrFontListKind(int fontType)
{
    switch (fontType) {
    case 1:
    case 3:
    case 4:
        return 1;
    case 2:
        return 2;
    default:
        return 0;
    }
}

bool KrRunFontFileDialog(int fontType, const CKrString& fontName, QWidget* parent, CKrString& selectedFile)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("CKrDlgFontStyle"));
    dialog.setWindowTitle(tr("Choose a font for %1").arg(QString(fontName)));
    // The widgets become children of the stack dialog, which deletes them on every return path.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tr("The font %1 was not found. Choose the font to use in its place:")
                                     .arg(QString(fontName)),
                                 &dialog));
    auto* fonts = new QListWidget(&dialog);
    fonts->setObjectName(QStringLiteral("fonts"));
    fonts->addItems(listedFonts(KrFontListKind(fontType)));
    layout->addWidget(fonts);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton* browse = buttons->addButton(tr("Browse..."), QDialogButtonBox::ActionRole);
    browse->setObjectName(QStringLiteral("browse"));
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // OK stays disabled until a row is current; with an empty list only Browse can lead to a
    // choice.
    ok->setEnabled(false);
    layout->addWidget(buttons);

    // Filled only by Browse. The lambda below holds it by reference, which works because exec()
    // ends before this function returns.
    QString chosen;
    QObject::connect(fonts, &QListWidget::currentItemChanged, ok,
                     [ok](QListWidgetItem* current) { ok->setEnabled(current != nullptr); });
    QObject::connect(fonts, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A font file outside the lists: the file dialog of the font's kind.
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        QFileDialog files(&dialog, tr("Choose a font file for %1").arg(QString(fontName)));
        files.setFileMode(QFileDialog::ExistingFile);
        files.setAcceptMode(QFileDialog::AcceptOpen);
        files.setNameFilter(KrFontFileFilter(fontType));
        // Cancelling the file dialog leaves the font dialog open, with its list selection intact.
        if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty())
            return;
        chosen = files.selectedFiles().first();
        dialog.accept();
    });
    // On cancel selectedFile keeps the caller's value.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A browsed file wins over the current row: its full path is returned, whereas a row gives the
    // name as listed.
    if (chosen.isEmpty() && fonts->currentItem())
        chosen = fonts->currentItem()->text();
    selectedFile = CKrString(chosen);
    return !selectedFile.isEmpty();
}

void KrRegisterFontFileDialog()
{
    CKrDlgFontStyle::SetRunner(&KrRunFontFileDialog);
}
