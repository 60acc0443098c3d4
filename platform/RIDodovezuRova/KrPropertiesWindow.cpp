#include "KrPropertiesWindow.h"
#include "KrDocumentManager.h"
#include "KrSelectionSet.h"
#include "KrSystemServices.h"
#include "OdError.h"
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

CKrPropertiesWindow::CKrPropertiesWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PropertiesWindow"));
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_label);
    layout->addStretch(1);
    m_label->setText(QCoreApplication::translate("CKrPropertiesWindow", "No selection"));
}

void CKrPropertiesWindow::UpdateProperties()
{
    ++m_updates;
    int count = 0;
    if (CKrSystemServices* services = GetKrSystemServices()) {
        try {
            CKrDocument* document = services->GetDocumentManager().GetActiveDocument();
            CKrSelectionSet* set = document ? document->GetSelectionSet() : nullptr;
            count = set ? set->GetCount() : 0;
        } catch (const OdError&) {
            count = 0;
        }
    }
    if (count == 0)
        m_label->setText(QCoreApplication::translate("CKrPropertiesWindow", "No selection"));
    else if (count == 1)
        m_label->setText(QCoreApplication::translate("CKrPropertiesWindow", "1 object selected"));
    else
        m_label->setText(QCoreApplication::translate("CKrPropertiesWindow", "%1 objects selected").arg(count));
}

QString CKrPropertiesWindow::GetSelectionText() const { return m_label->text(); }

void CKrPropertiesWindow::OnCommandRunning(bool running)
{
    if (IsDisabledOnCommand())
        setEnabled(!running);
}

void CKrPropertiesWindow::addCustomWidget(QWidget* widget)
{
    if (!widget || GetCustomWidgets().contains(widget))
        return;
    auto* box = static_cast<QVBoxLayout*>(layout());
    // Before the closing stretch.
    box->insertWidget(box->count() - 1, widget);
    m_customWidgets << widget;
    widget->show();
}

void CKrPropertiesWindow::removeCustomWidget(QWidget* widget)
{
    if (!widget || !GetCustomWidgets().contains(widget))
        return;
    layout()->removeWidget(widget);
    widget->hide();
    widget->setParent(nullptr);
    m_customWidgets.removeAll(widget);
}

QList<QWidget*> CKrPropertiesWindow::GetCustomWidgets() const
{
    QList<QWidget*> widgets;
    for (const QPointer<QWidget>& widget : m_customWidgets)
        if (widget)
            widgets << widget;
    return widgets;
}
