#include "KrDlgNewWorkspace.h"
#include "KrDialogTexts.h"
#include "KrHostAppServices.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include "KrUtils.h"
#include "KrVariableSources.h"
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace {
// Alert flags and answers.
constexpr unsigned kKrNewWorkspaceAlertOk = 0x00;
constexpr unsigned kKrNewWorkspaceWarningOk = 0x30;
constexpr unsigned kKrNewWorkspaceWarningOkCancel = 0x31;
constexpr int kKrNewWorkspaceAnswerOk = 1;

// The workspaces a name may replace: every loaded one, the start-up
// workspace never.
QList<CKrUIWorkspace*> newWorkspaceCandidates()
{
    QList<CKrUIWorkspace*> list;
    CKrUIWorkspaces* workspaces = GetKrUIWorkspaces();
    if (!workspaces)
        return list;
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    CKrUIWorkspace* startup = ui ? ui->GetStartupWorkspace() : nullptr;
    for (CKrUIWorkspace* workspace : workspaces->GetWorkspaces())
        if (workspace && workspace != startup)
            list << workspace;
    return list;
}

int newWorkspaceAlert(const QString& text, unsigned flags)
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return 0;
    CKrHostAppServices* host = services->GetHostAppServices();
    const QString title = host ? QString(host->product()) : QString();
    return services->ShowAlert(CKrString(text), CKrString(title), flags);
}
} // namespace

const QString& CKrDlgNewWorkspace::InvalidCharacters()
{
    static const QString characters = QStringLiteral("\\<>/?\":;*|,=`");
    return characters;
}

CKrDlgNewWorkspace::CKrDlgNewWorkspace(QWidget* parent)
    : CKrDialog(parent, true, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_name(new QComboBox(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CKrDlgNewWorkspace"));
    setModal(true);
    resize(382, 70);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMaximumHeight(70);
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setColumnStretch(1, 1);

    auto* label = new QLabel(KrDialogTexts::kWorkspaceName.text(), this);
    label->setObjectName(QStringLiteral("label"));
    grid->addWidget(label, 0, 0);

    m_name->setObjectName(QStringLiteral("newWorkspaceName"));
    m_name->setEditable(true);
    m_name->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    grid->addWidget(m_name, 0, 1);

    auto* buttons = new CKrQtDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setOrientation(Qt::Vertical);
    buttons->setStandardButtons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 0, 2);
    grid->addItem(new QSpacerItem(280, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0, 1, 3);
    setWindowTitle(KrDialogTexts::kWorkspaceTitle.text());

    QPushButton* save = buttons->button(QDialogButtonBox::Save);
    save->setIcon(CKrUtils::LoadIconFromResource(CKrString(QStringLiteral(":/images/shared/save.svg")), 16, false));

    for (CKrUIWorkspace* workspace : newWorkspaceCandidates())
        m_name->addItem(QString(workspace->GetName()));
    m_name->setCurrentIndex(-1);
    connect(save, &QAbstractButton::clicked, this, &CKrDlgNewWorkspace::on_buttonBox_saved);
}

CKrString CKrDlgNewWorkspace::GetWorkspaceName() const
{
    return CKrString(m_name->currentText().trimmed());
}

void CKrDlgNewWorkspace::on_buttonBox_saved()
{
    // Workspaces are kept under their names letter case counting, and the
    // caller saves under the trimmed name: the same name is what is looked
    // for.
    const QString name = m_name->currentText().trimmed();
    bool invalid = name.isEmpty();
    for (const QChar c : InvalidCharacters())
        invalid = invalid || name.contains(c);
    if (invalid) {
        newWorkspaceAlert(KrDialogTexts::kWorkspaceInvalid.text(), kKrNewWorkspaceAlertOk);
        return;
    }
    CKrUIWorkspace* existing = nullptr;
    for (CKrUIWorkspace* workspace : newWorkspaceCandidates())
        if (QString(workspace->GetName()) == name) {
            existing = workspace;
            break;
        }
    const QString shown = existing ? QString(existing->GetName()) : name;
    // A workspace of a classic name is never replaced; a new one may take
    // such a name.
    for (const KrDialogText& reserved : {KrDialogTexts::kWorkspaceClassicDefault, KrDialogTexts::kWorkspaceClassic})
        if (existing && shown.compare(reserved.text(), Qt::CaseInsensitive) == 0) {
            newWorkspaceAlert(KrDialogTexts::kWorkspaceReserved.text().arg(shown), kKrNewWorkspaceWarningOk);
            return;
        }
    if (existing && newWorkspaceAlert(KrDialogTexts::kWorkspaceReplace.text().arg(shown),
                                      kKrNewWorkspaceWarningOkCancel) != kKrNewWorkspaceAnswerOk)
        return;
    accept();
}
