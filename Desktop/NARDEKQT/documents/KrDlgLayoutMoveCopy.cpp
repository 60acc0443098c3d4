/*
 * Builds two sheet dialogs: one asks where to move or copy sheets, the other renames a sheet. The
 * first only collects choices, which its getters hand out and which it does not carry out. The
 * second performs the rename itself on OK and closes only if that succeeds. Both offer a print
 * configuration box only when print configurations are the storage type in use.
 */
#include "KrDlgLayoutMoveCopy.h"
#include "KrActionRecorder.h"
#include "KrDocumentsSupport.h"
#include "KrLayoutControl.h"
#include "KrPlotSettings.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpacerItem>
#include <algorithm>
#include <map>

namespace {
const Qt::WindowFlags kSheetDialogFlags = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

bool sheetDialogsPrintConfigurationMode()
{
    return CKrPlotSettingsBase::defaultStorageType() == CKrPlotSettingsBase::kPrintConfigurations;
}

// The layout of the id, or null.
OdSmartPtr<OdDbLayout> sheetDialogsLayout(const OdDbObjectId& id)
{
    OdDbObjectPtr object;
    if (id.isNull() || id.openObject(object) != eOk)
        return OdSmartPtr<OdDbLayout>();
    return OdSmartPtr<OdDbLayout>(OdDbLayout::cast(object.get()));
}
} // namespace

// --- move or copy ------------------------------------------------------------------------

CKrDlgLayoutMoveCopy::CKrDlgLayoutMoveCopy(CKrDocument* document, const QList<OdDbObjectId>& sheets, QWidget* parent)
    : CKrDialog(parent, true, kSheetDialogFlags), m_document(document), m_sheets(sheets)
{
    // Closing this dialog as the last visible window must not end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Hides the inherited tr so that texts are looked up under "CKrDlgLayoutMoveCopyUI", which is
    // not the class name.
    const auto tr = [](const char* text) { return QCoreApplication::translate("CKrDlgLayoutMoveCopyUI", text); };
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CKrDlgLayoutMoveCopyUI"));
    resize(357, 280);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    m_buttons = new CKrQtDialogButtonBox(this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    m_buttons->setOrientation(Qt::Vertical);
    m_buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    grid->addWidget(m_buttons, 0, 1, 3, 1);
    m_prompt = new QLabel(tr("Move or copy sheets before this sheet:"), this);
    m_prompt->setObjectName(QStringLiteral("label_2"));
    grid->addWidget(m_prompt, 1, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    grid->addWidget(m_list, 2, 0);
    m_copy = new QCheckBox(tr("Copy sheet"), this);
    m_copy->setObjectName(QStringLiteral("checkBox"));
    grid->addWidget(m_copy, 3, 0);
    m_copyConfiguration = new QCheckBox(tr("Copy active print configuration"), this);
    m_copyConfiguration->setObjectName(QStringLiteral("cbCopyActiveCfg"));
    grid->addWidget(m_copyConfiguration, 4, 0);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    grid->addWidget(m_label, 5, 0);
    setWindowTitle(tr("Move/Copy"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CKrDlgLayoutMoveCopy::on_buttonBox_accepted);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CKrDlgLayoutMoveCopy::on_buttonBox_rejected);

    // The sheets in tab order (a later layout of a tab order already seen
    // takes that place).
    OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
    if (database) {
        std::map<int, OdDbObjectId> byOrder;
        OdDbObjectPtr object;
        if (database->getLayoutDictionaryId().openObject(object) == eOk)
            if (const auto* dictionary = OdDbDictionary::cast(object.get())) {
                std::vector<OdDbDictionary::Entry> entries(dictionary->entries().begin(), dictionary->entries().end());
                // Sorting by name, with exact case as the tie-break, makes the result repeatable
                // when tab orders clash. With "Plan" and "Roof" both at 2, Roof is stored last and
                // holds place 2.
                std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
                    const int folded = QString(a.name).compare(QString(b.name), Qt::CaseInsensitive);
                    return folded != 0 ? folded < 0 : QString(a.name) < QString(b.name);
                });
                for (const auto& entry : entries)
                    if (const auto layout = sheetDialogsLayout(entry.id))
                        byOrder[layout->getTabOrder()] = entry.id;
            }
        // The map runs in ascending tab order. Model space is left out, so a row number is not a
        // tab order: with model space at 0, row 0 shows the sheet at 1.
        for (const auto& entry : byOrder) {
            const auto layout = sheetDialogsLayout(entry.second);
            if (layout && layout->getBlockTableRecordId() != database->getModelSpaceId())
                m_list->addItem(QString(layout->getLayoutName()));
        }
    }

    m_copyConfiguration->hide();
    if (sheetDialogsPrintConfigurationMode()) {
        m_copyConfiguration->show();
        // The box stays grey until Copy is ticked, since a plain move has no configuration to
        // copy.
        m_copyConfiguration->setEnabled(false);
        m_copyConfiguration->setChecked(false);
        connect(m_copy, &QCheckBox::toggled, this, &CKrDlgLayoutMoveCopy::on_CopyCheckbox_clicked);
    }
    // Added last and in every case, so the list is never empty and row 0 can be selected even
    // without a database.
    m_list->addItem(tr("(move to end)"));
    m_list->setCurrentRow(0);
    m_list->setFocus();
}

bool CKrDlgLayoutMoveCopy::IsCopy() const
{
    return m_copy->checkState() == Qt::Checked;
}

int CKrDlgLayoutMoveCopy::GetTargetRow() const
{
    // With three sheets listed, rows 0 to 2 name the sheet to insert before, and row 3 means the
    // end.
    return m_list->currentRow();
}

QList<bool> CKrDlgLayoutMoveCopy::GetCopyConfigurationFlags() const
{
    // A sheet whose layout cannot be opened gets no flag, so the list can be shorter than m_sheets
    // and its positions then no longer match.
    QList<bool> flags;
    // Disabling a box does not untick it. Without the isEnabled test, a tick made before Copy was
    // switched off would still count.
    const bool copying = sheetDialogsPrintConfigurationMode() && m_copyConfiguration->isEnabled() &&
                         m_copyConfiguration->isChecked();
    for (const OdDbObjectId& id : m_sheets)
        if (const auto layout = sheetDialogsLayout(id))
            flags << (copying && m_configurationFlags.value(CKrString(QString(layout->getLayoutName())), false));
    return flags;
}

void CKrDlgLayoutMoveCopy::on_CopyCheckbox_clicked(bool /*bChecked*/)
{
    // Everything is worked out afresh on each toggle, so unticking Copy greys the box and leaves
    // false for each sheet that opens.
    m_copyConfiguration->setEnabled(false);
    m_configurationFlags.clear();
    OdDbDatabasePtr database = m_document ? m_document->GetDatabase() : OdDbDatabasePtr();
    CKrPlotSettingsManager* manager = CKrPlotSettingsManager::GetManager();
    for (const OdDbObjectId& id : m_sheets) {
        const auto layout = sheetDialogsLayout(id);
        if (!layout)
            continue;
        const CKrString name(QString(layout->getLayoutName()));
        const CKrString active = manager->GetActiveConfigurationName(id);
        // The default is false; it turns true only when Copy is ticked, the sheet has an active
        // configuration and the search below finds settings.
        m_configurationFlags[name] = false;
        if (!m_copy->isChecked() || active.isEmpty())
            continue;
        // One set of plot settings that is not for model space is enough, so the search stops at
        // the first. A single qualifying sheet enables the shared box, while the flags stay
        // separate for each sheet.
        for (const CKrPlotSettingsBase& settings : CKrPlotSettingsBase::availablePlotSettings(false, database.get()))
            if (!settings.isModel()) {
                m_copyConfiguration->setEnabled(true);
                m_configurationFlags[name] = true;
                break;
            }
    }
}

void CKrDlgLayoutMoveCopy::on_buttonBox_accepted()
{
    accept();
}

void CKrDlgLayoutMoveCopy::on_buttonBox_rejected()
{
    reject();
}

// --- rename ------------------------------------------------------------------------------

CKrDlgLayoutRename::CKrDlgLayoutRename(const CKrString& name, QWidget* parent)
    : CKrDialog(parent, true, kSheetDialogFlags), m_oldName(name)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    const auto tr = [](const char* text) { return QCoreApplication::translate("CKrDlgLayoutRename", text); };
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CKrDlgLayoutRename"));
    resize(510, 78);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setModal(true);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    auto* label = new QLabel(tr("Name:"), this);
    label->setObjectName(QStringLiteral("label"));
    grid->addWidget(label, 0, 0);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("layoutName"));
    grid->addWidget(m_name, 0, 1);
    grid->addItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2);
    m_buttons = new CKrQtDialogButtonBox(this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    m_buttons->setOrientation(Qt::Vertical);
    m_buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    grid->addWidget(m_buttons, 0, 3, 2, 1);
    m_copyConfiguration = new QCheckBox(tr("Copy active print configuration"), this);
    m_copyConfiguration->setObjectName(QStringLiteral("cbCopyActivePrintCfg"));
    // The tick also matters while the box is hidden: OK reads isChecked() either way, so a hidden
    // box passes true to the manager.
    m_copyConfiguration->setChecked(true);
    grid->addWidget(m_copyConfiguration, 1, 0, 1, 2);
    setWindowTitle(tr("Rename Sheet"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CKrDlgLayoutRename::on_buttonBox_accepted);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CKrDlgLayoutRename::on_buttonBox_rejected);

    bool showBox = false;
    if (sheetDialogsPrintConfigurationMode()) {
        CKrDocument* document = KrDocumentsActive();
        OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
        // In print configuration mode the box appears only if the sheet has a plot settings name,
        // as otherwise there is nothing to copy.
        showBox = !CKrLayout(name, database.get()).GetPlotSettingsName().isEmpty();
    }
    m_copyConfiguration->setVisible(showBox);
    m_name->setText(name);
    // The whole name is selected, so typing replaces it at once.
    m_name->selectAll();
}

void CKrDlgLayoutRename::on_buttonBox_rejected()
{
    reject();
}

void CKrDlgLayoutRename::on_buttonBox_accepted()
{
    const CKrString oldName = m_oldName;
    const CKrString newName(m_name->text());
    CKrDocument* document = KrDocumentsActive();
    CKrActionRecorder* recorder = document ? document->GetActionRecorder() : nullptr;
    // The null test comes first because there may be no active document, and so no recorder to
    // ask.
    const bool recording = recorder && recorder->IsRecording() && *recorder->GetRecordChangesFlag();
    std::vector<CKrCustomActionData> entries;
    if (recording)
        entries = {CKrCustomActionData{oldName}, CKrCustomActionData{newName}};
    CKrPlotSettingsManager* manager = CKrPlotSettingsManager::GetManager();
    // Set before the rename, because Rename itself takes no argument for this choice.
    manager->SetCopyActiveConfiguration(m_copyConfiguration->isChecked());
    // An unchanged name skips both the rename and the recording, and the dialog still closes as
    // accepted.
    if (newName != oldName) {
        OdDbDatabasePtr database = document ? document->GetDatabase() : OdDbDatabasePtr();
        // A failed rename returns before accept(), which keeps the dialog open with the typed name
        // for another try.
        if (!CKrLayoutControl::Rename(database.get(), OdString(oldName), OdString(newName)))
            return;
        // Recorded only after the rename has succeeded, so a refused name adds no action.
        if (recording)
            recorder->AddCustomAction(13, entries);
    }
    // The choice was for this rename only; the manager goes back to copying.
    manager->SetCopyActiveConfiguration(true);
    accept();
}
