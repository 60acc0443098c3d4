#include "KrPropertiesWindow.h"
#include "KrComboControls.h"
#include "KrDocumentManager.h"
#include "KrSelectionSet.h"
#include "KrSystemServices.h"
#include "OdEditor.h"
#include "OdError.h"
#include "OdDbObject.h"
#include "OdSmartPtr.h"
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

// Reads the selection again when the kit editor tells of a changed
// pickfirst set, and when another drawing becomes the active one (or the
// last one goes): the text follows the pickfirst set of the current
// drawing. It leaves the editor it joined (and the one registered by then,
// which may have taken over the reactors) when the window goes, and the
// document manager it joined while that one exists.
class CKrPropertiesWindow::PickfirstWatch
{
public:
    explicit PickfirstWatch(CKrPropertiesWindow* window) : m_editor(odedEditor())
    {
        m_reactor.window = window;
        m_documentReactor.window = window;
        if (m_editor)
            m_editor->addReactor(&m_reactor);
        m_documents = currentDocuments();
        if (m_documents)
            m_documents->AddReactor(&m_documentReactor);
    }
    ~PickfirstWatch()
    {
        if (m_editor)
            m_editor->removeReactor(&m_reactor);
        if (const OdEditorPtr current = odedEditor())
            if (current != m_editor)
                current->removeReactor(&m_reactor);
        if (CKrDocumentManager::IsLive(m_documents))
            m_documents->RemoveReactor(&m_documentReactor);
    }
    PickfirstWatch(const PickfirstWatch&) = delete;
    PickfirstWatch& operator=(const PickfirstWatch&) = delete;

private:
    // The services' document manager; none without services or where the
    // services keep none.
    static CKrDocumentManager* currentDocuments()
    {
        CKrSystemServices* services = GetKrSystemServices();
        try {
            return services ? &services->GetDocumentManager() : nullptr;
        } catch (const OdError&) {
            return nullptr;
        }
    }
    struct Reactor : OdEditorReactor
    {
        CKrPropertiesWindow* window = nullptr;
        void pickfirstModified() override { window->UpdateProperties(); }
    };
    struct DocumentReactor : CKrDocumentManagerReactor
    {
        CKrPropertiesWindow* window = nullptr;
        void DocumentActivated(CKrDocument*) override { window->UpdateProperties(); }
        void DocumentDestroyed(CKrDocument*, const CKrString&) override { window->UpdateProperties(); }
    };
    OdEditorPtr m_editor;
    OdStaticRxObject<Reactor> m_reactor;
    DocumentReactor m_documentReactor;
    CKrDocumentManager* m_documents = nullptr;
};

CKrPropertiesWindow::~CKrPropertiesWindow() = default;

CKrPropertiesWindow::CKrPropertiesWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PropertiesWindow"));
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_label);
    // The kinds of the selected objects ("Line"; "Circle, Line").
    m_kinds = new QLabel(this);
    m_kinds->setObjectName(QStringLiteral("PropertiesKinds"));
    layout->addWidget(m_kinds);
    auto* general = new QFormLayout;
    const auto add = [&](const char* name, const char* label, CKrQtComboBox* list) {
        list->setObjectName(QLatin1String(name));
        // Mixed values show as an empty entry.
        list->SetVARIESString(QString());
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(12);
        general->addRow(QCoreApplication::translate("CKrPropertiesWindow", label), list);
        m_lists << list;
    };
    add("PropertiesColor", "Color", new CKrQtStandardColorComboBox(this, nullptr, true));
    add("PropertiesLayer", "Layer", new CKrQtDetailedLayerComboBox(this, nullptr, true, true));
    add("PropertiesLinetype", "Linetype", new CKrQtLineTypeComboBox(this, nullptr, true));
    add("PropertiesLineweight", "Lineweight", new CKrQtStandardLineWeightCombobox(this, nullptr));
    add("PropertiesTransparency", "Transparency", new CKrQtTransparencyComboBox(this, nullptr));
    layout->addLayout(general);
    layout->addStretch(1);
    m_label->setText(QCoreApplication::translate("CKrPropertiesWindow", "No selection"));
    m_pickfirstWatch = std::make_unique<PickfirstWatch>(this);
}

namespace {
// The kind of an object as the palette names it: its class's name without
// the kit's prefix, its words apart ("OdDbBlockReference" "Block Reference",
// "OdDbMText" "MText").
QString propertiesKindName(const OdDbObject& object)
{
    QString name = QString(object.isA()->name());
    if (name.startsWith(QLatin1String("OdDb")))
        name.remove(0, 4);
    for (int i = name.size() - 1; i > 0; --i)
        if (name.at(i).isUpper() && name.at(i - 1).isLower())
            name.insert(i, QLatin1Char(' '));
    return name;
}
} // namespace

void CKrPropertiesWindow::UpdateProperties()
{
    ++m_updates;
    int count = 0;
    QStringList kinds;
    if (CKrSystemServices* services = GetKrSystemServices()) {
        try {
            CKrDocument* document = services->GetDocumentManager().GetActiveDocument();
            CKrSelectionSet* set = document ? document->GetSelectionSet() : nullptr;
            count = set ? set->GetCount() : 0;
            // An object that cannot be read (erased meanwhile) names no kind.
            for (int i = 0; i < count; ++i) {
                OdDbObjectPtr object;
                if (set->GetAt(i).openObject(object, OdDb::kForRead) != eOk || object.isNull())
                    continue;
                const QString kind = propertiesKindName(*object);
                if (!kinds.contains(kind))
                    kinds << kind;
            }
        } catch (const OdError&) {
            count = 0;
            kinds.clear();
        }
    }
    kinds.sort();
    m_kinds->setText(kinds.join(QStringLiteral(", ")));
    if (count == 0)
        m_label->setText(QCoreApplication::translate("CKrPropertiesWindow", "No selection"));
    else if (count == 1)
        m_label->setText(QCoreApplication::translate("CKrPropertiesWindow", "1 object selected"));
    else
        m_label->setText(QCoreApplication::translate("CKrPropertiesWindow", "%1 objects selected").arg(count));
}

QString CKrPropertiesWindow::GetSelectionText() const { return m_label->text(); }

QString CKrPropertiesWindow::GetKindsText() const { return m_kinds->text(); }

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
