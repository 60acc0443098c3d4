/*
 * Decides the dialog's dark look once, at construction; nothing here revisits it when the style
 * changes.
 */
#include "KrDialog.h"
#include "KrProductStyle.h"
#include <QVariant>

CKrDialog::CKrDialog(QWidget* parent, bool kernelStyle, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_kernelStyle(kernelStyle)
{
    if (kernelStyle && KrProductStyle::IsDarkStyleDialogUsed())
        setProperty("styleclass", QStringLiteral("darkDialog"));
}
