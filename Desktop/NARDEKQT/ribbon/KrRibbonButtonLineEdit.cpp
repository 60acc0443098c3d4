/*
 * Shows the annotation scale shared by the selected objects and offers a dialog that changes their
 * scales. The field reads lazily: an invalidated control calls Update from its next paintEvent,
 * and Update shows either the common scale name or the mixed-value text. Its button hands the
 * active document's selection to the annotation context, which opens the add/remove UI. The dialog
 * gathers the scales of its objects into a list widget, edits only that list, and writes to the
 * drawing in Apply when OK is pressed.
 */
#include "KrRibbonButtonLineEdit.h"
#include "KrDocumentManager.h"
#include "KrKitExtensions.h"
#include "KrObjectAnnotationContext.h"
#include "KrRibbonPropertyControls.h"
#include "KrViSelectionSet.h"
#include "KrSystemServices.h"
#include "KrUtils.h"
#include "OdDbDatabase.h"
#include "OdEditor.h"
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace KrRibbonButtonLineEditLocal {
// Gives null when the services are not up or no document is active, so callers must test the
// result.
CKrDocument* buttonEditActiveDocument()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

} // namespace KrRibbonButtonLineEditLocal
using namespace KrRibbonButtonLineEditLocal;

CKrRibbonButtonLineEditBase::CKrRibbonButtonLineEditBase(QWidget* parent, OdDbDatabase* database, bool followDrawing)
    : QWidget(parent), CKrUIControl(database, followDrawing)
{
    // The control takes focus by Tab only, and the field inside takes none and stays disabled,
    // because it only displays the scale.
    setFocusPolicy(Qt::TabFocus);
    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(1);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit(this);
    m_edit->setFixedWidth(CKrUtils::dpiScaled(126));
    m_edit->setEnabled(false);
    m_edit->setFocusPolicy(Qt::NoFocus);
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("..."));
    m_button->setMinimumSize(CKrUtils::dpiScaled(20), CKrUtils::dpiScaled(20));
    m_button->setMaximumSize(CKrUtils::dpiScaled(20), CKrUtils::dpiScaled(20));
    m_layout->addWidget(m_edit);
    m_layout->addWidget(m_button);
    // The row's trailing stretch goes: nothing follows this control.
    if (QLayout* rowLayout = parent ? parent->layout() : nullptr) {
        // The stretch is found only if the parent already has its layout, with the spacer as the
        // last item, when this control is constructed. Any other last item gives a null spacerItem
        // and is left alone.
        const int count = rowLayout->count();
        if (QSpacerItem* spacer = count > 0 ? rowLayout->itemAt(count - 1)->spacerItem() : nullptr)
            spacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    }
    setProperty("preventLoseFocus", true);
    connect(m_button, &QToolButton::clicked, this, &CKrRibbonButtonLineEditBase::action, Qt::DirectConnection);
}

// Compares the current scale names as text, each against the first object's. Scales 1:50, 1:50 and
// 1:100 give true at the third object; an empty selection gives false.
bool CKrRibbonButtonLineEditBase::IsVaries()
{
    const OdArray<OdDbObjectId> ids = GetIdArray();
    if (ids.empty())
        return false;
    const CKrString first = CKrObjectAnnotationContext(OdArray<OdDbObjectId>{ids[0]}).GetCurrentScale();
    for (const OdDbObjectId& id : ids)
        if (QString(CKrObjectAnnotationContext(OdArray<OdDbObjectId>{id}).GetCurrentScale()) != QString(first))
            return true;
    return false;
}

void CKrRibbonButtonLineEditBase::SetText(const QString& text)
{
    const KrRibbonProperty::ModelessBracket bracket;
    // The previous blocking state is put back rather than cleared, because Update calls this with
    // signals already blocked and needs them to stay so.
    const bool blocked = blockSignals(true);
    m_edit->setText(text);
    blockSignals(blocked);
}

void CKrRibbonButtonLineEditBase::Update()
{
    try {
        const OdArray<OdDbObjectId> ids = GetIdArray();
        if (ids.empty())
            return;
        // One object that is not annotative disables the whole control and ends the refresh with
        // the text unchanged. With an annotative object followed by a plain one, the control is
        // enabled by the first and disabled again by the second.
        for (const OdDbObjectId& id : ids) {
            if (!CKrObjectAnnotationContext::IsAnnotative(id)) {
                setEnabled(false);
                return;
            }
            setEnabled(true);
            m_button->setEnabled(true);
        }
        const bool blocked = blockSignals(true);
        if (IsVaries())
            SetText(QCoreApplication::translate("CKrRibbonButtonLineEditBase", "*VARIES*"));
        else
            SetText(CKrObjectAnnotationContext(OdArray<OdDbObjectId>{ids[0]}).GetCurrentScale());
        blockSignals(blocked);
        // Only a refresh that got as far as setting the text marks the control valid; the early
        // returns above leave that flag alone.
        SetValid(true);
    } catch (...) {
        KrRibbonProperty::LogException();
    }
}

void CKrRibbonButtonLineEditBase::paintEvent(QPaintEvent* event)
{
    if (!IsValid())
        Update();
    QWidget::paintEvent(event);
}

void CKrRibbonButtonLineEditBase::action()
{
    try {
        CKrDocument* document = buttonEditActiveDocument();
        CKrSelectionSet* selection = document ? document->GetSelectionSet() : nullptr;
        if (!selection)
            return;
        OdArray<OdDbObjectId> ids;
        // The ids are copied from the document's selection set at the moment of the click, not
        // taken from GetIdArray.
        for (int i = 0; i < selection->GetCount(); ++i)
            ids.push_back(selection->GetAt(i));
        CKrObjectAnnotationContext(ids).ShowAddRemoveUI();
    } catch (...) {
        KrRibbonProperty::LogException();
    }
}

// --- the dialog -------------------------------------------------------------------------------------

CKrDlgAnnotationScales::CKrDlgAnnotationScales(const OdArray<OdDbObjectId>& objects, QWidget* parent)
    : QDialog(parent), m_objects(objects)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("CKrDlgAnnotationScales", text); };
    setWindowTitle(tr("Annotation Object Scale"));
    // The drawing is that of the first object with a usable id. When there is none, m_database
    // stays null, and AddScale and Apply then do nothing.
    for (const OdDbObjectId& id : objects)
        if (!id.isNull() && id.database()) {
            m_database = id.database();
            break;
        }
    m_list = new QListWidget(this);
    // The list is the union of the objects' scales, with names matched regardless of case. Objects
    // carrying 1:1, 1:50 and 1:50, 1:100 give the three rows 1:1, 1:50 and 1:100, and OK then
    // gives all three to both objects even without an edit.
    for (const OdDbObjectId& object : objects)
        for (const OdDbObjectId& scale : CKrObjectAnnotationContext::GetScaleIds(object)) {
            const QString name = OdDbAnnotationScale::of(scale)->name();
            if (m_list->findItems(name, Qt::MatchFixedString).isEmpty())
                m_list->addItem(name);
        }
    m_drawingScales = new QComboBox(this);
    for (const CKrString& name : CKrObjectAnnotationContext(m_database).GetScales(0))
        m_drawingScales->addItem(name);
    auto* add = new QPushButton(tr("Add"), this);
    auto* remove = new QPushButton(tr("Delete"), this);
    connect(add, &QPushButton::clicked, this, [this] { AddScale(m_drawingScales->currentText()); });
    connect(remove, &QPushButton::clicked, this, [this] {
        // There may be no current row, for example in an empty list, and then nothing is removed.
        if (QListWidgetItem* item = m_list->currentItem())
            RemoveScale(item->text());
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The scales are written before the dialog closes. Cancel needs no undo, since adding and
    // deleting have changed only the list widget.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(m_drawingScales, 1);
    row->addWidget(add);
    row->addWidget(remove);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

QStringList CKrDlgAnnotationScales::Listed() const
{
    QStringList names;
    for (int i = 0; i < m_list->count(); ++i)
        names << m_list->item(i)->text();
    return names;
}

bool CKrDlgAnnotationScales::AddScale(const QString& name)
{
    // Only a name the drawing knows may enter the list, because Apply looks each listed name up
    // again to get the scale's id.
    if (name.isEmpty() || !m_database || odDbFindScale(m_database, OdString(name)).isNull() ||
        !m_list->findItems(name, Qt::MatchFixedString).isEmpty())
        return false;
    m_list->addItem(name);
    return true;
}

bool CKrDlgAnnotationScales::RemoveScale(const QString& name)
{
    const QList<QListWidgetItem*> found = m_list->findItems(name, Qt::MatchFixedString);
    if (found.isEmpty())
        return false;
    // Deleting a QListWidgetItem also takes it out of its list widget, so no separate removal is
    // needed.
    delete found.first();
    return true;
}

void CKrDlgAnnotationScales::Apply()
{
    if (!m_database)
        return;
    // The names are read once, so every object is written from the same list.
    const QStringList listed = Listed();
    KrRibbonProperty::ModelessBracket bracket;
    KrRibbonProperty::InTransaction(m_database, [&] {
        for (const OdDbObjectId& object : m_objects) {
            // For each object, scales missing from the list are taken off first, then every listed
            // name is passed to AddScale, including those the object already carries.
            for (const OdDbObjectId& scale : CKrObjectAnnotationContext::GetScaleIds(object))
                if (!listed.contains(QString(OdDbAnnotationScale::of(scale)->name()), Qt::CaseInsensitive))
                    CKrObjectAnnotationContext::RemoveScale(object, scale);
            for (const QString& name : listed)
                CKrObjectAnnotationContext::AddScale(object, odDbFindScale(m_database, OdString(name)));
        }
    });
}

void KrShowAnnotationScalesDialog(const OdArray<OdDbObjectId>& objects)
{
    // The dialog lives on the stack and exec blocks, so by the return any change has been written
    // or dropped.
    CKrDlgAnnotationScales dialog(objects, QApplication::activeWindow());
    dialog.exec();
}
