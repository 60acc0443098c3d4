#include "KrFontFileDialog.h"
#include "KrDlgFontStyle.h"
#include <QCoreApplication>
#include <QFileDialog>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("CKrDlgFontStyle", text);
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

bool KrRunFontFileDialog(int fontType, const CKrString& fontName, QWidget* parent, CKrString& selectedFile)
{
    QFileDialog dialog(parent, tr("Choose a font file for %1").arg(QString(fontName)));
    dialog.setObjectName(QStringLiteral("CKrDlgFontStyle"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(KrFontFileFilter(fontType));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    selectedFile = CKrString(dialog.selectedFiles().first());
    return !selectedFile.isEmpty();
}

void KrRegisterFontFileDialog()
{
    CKrDlgFontStyle::SetRunner(&KrRunFontFileDialog);
}
