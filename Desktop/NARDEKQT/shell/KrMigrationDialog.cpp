/*
 * Asks the user which earlier settings to migrate and returns the answer as a CKrMigrationOptions
 * value. KrOfferMigration is the way in: it builds the dialog from the candidate sources, runs it
 * modally and reads the widgets back through GetOptions while the dialog still exists. The widgets
 * are the only store for the choices, so their ticks, and for one option the enabled state, decide
 * the result. Help stands apart from this path and uses a viewer shared by all dialogs, with the
 * desktop's default handler as fallback.
 */
#include "KrMigrationDialog.h"
#include "KrLogger.h"
#include "KrProfilePatch.h"
#include "KrTestUtils.h"
#include "KrUtils.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// The viewer lives in a function-local static, so it is built on first use and SetHelpViewer can
// be called before any dialog exists. Until then it is empty, which Help tests for.
CKrDlgMigration::HelpViewer& helpViewer()
{
    static CKrDlgMigration::HelpViewer viewer;
    return viewer;
}

// The context string and the source text together form the lookup key of a translation. If either
// changes without the catalogue, Qt shows the source text as it is.
QString trDialog(const char* text)
{
    return QCoreApplication::translate("CKrDlgMigrationClass", text);
}

// The box starts ticked, so a user who changes nothing migrates everything. The parent widget owns
// it; the returned pointer is only for later reads.
QCheckBox* addCheckBox(QWidget* parent, QBoxLayout* layout, const char* name, const char* text)
{
    auto* box = new QCheckBox(trDialog(text), parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(true);
    layout->addWidget(box);
    return box;
}

// An indented check box in a row of its own.
QCheckBox* addIndentedCheckBox(QWidget* parent, QBoxLayout* layout, const char* rowName, const char* name,
                               const char* text)
{
    // The row is created without a parent; addLayout below hands it to the outer layout, which
    // then owns it together with the spacer.
    auto* row = new QHBoxLayout();
    row->setObjectName(QLatin1String(rowName));
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto* box = new QCheckBox(trDialog(text), parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(true);
    row->addWidget(box);
    layout->addLayout(row);
    return box;
}
} // namespace

// Candidates are read only here and their texts copied into the combo box, so the vector need not
// outlive the constructor. With keepChoice false the keep/restore pair is shown but locked on
// keep.
CKrDlgMigration::CKrDlgMigration(const std::vector<CKrMigrationSource>& candidates, bool keepChoice, QWidget* parent)
    : CKrDialog(parent, true, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CKrDlgMigrationClass"));
    setWindowTitle(trDialog("Migration Assistance"));
    resize(381, 532);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(3);
    // The layout pins the dialog to its size hint, so the user cannot resize it, and it follows
    // its contents when a box is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("widget"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto* label = new QLabel(trDialog("&Migrate settings from:"), row);
    label->setObjectName(QStringLiteral("label"));
    m_versions = new QComboBox(row);
    m_versions->setObjectName(QStringLiteral("comboBox"));
    label->setBuddy(m_versions);
    rowLayout->addWidget(label);
    rowLayout->addWidget(m_versions);
    layout->addWidget(row);

    auto* profileGroup = new QGroupBox(trDialog("Profile"), this);
    profileGroup->setObjectName(QStringLiteral("groupBox_3"));
    auto* profileLayout = new QVBoxLayout(profileGroup);
    profileLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    profileLayout->setSpacing(6);
    // Radio buttons exclude each other among siblings with the same parent. Each pair therefore
    // has its own group box as parent; with a common parent, choosing a profile scope would clear
    // the keep/restore choice.
    m_activeProfile = new QRadioButton(trDialog("Active &profile"), profileGroup);
    m_activeProfile->setObjectName(QStringLiteral("rbActiveProfile"));
    m_allProfiles = new QRadioButton(trDialog("&All profiles"), profileGroup);
    m_allProfiles->setObjectName(QStringLiteral("rbAllProfiles"));
    m_allProfiles->setChecked(true);
    profileLayout->addWidget(m_activeProfile);
    profileLayout->addWidget(m_allProfiles);
    layout->addWidget(profileGroup);

    auto* settingsGroup = new QGroupBox(trDialog("Profile Settings"), this);
    settingsGroup->setObjectName(QStringLiteral("groupBox_2"));
    auto* settingsLayout = new QVBoxLayout(settingsGroup);
    settingsLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    m_userInterface = addCheckBox(settingsGroup, settingsLayout, "cbUserInterface", "&User interface");
    m_aliases = addCheckBox(settingsGroup, settingsLayout, "cbAliasFileLocation", "Alias&es");
    m_fonts = addCheckBox(settingsGroup, settingsLayout, "cbFonts", "&Fonts");
    m_lineStyles = addCheckBox(settingsGroup, settingsLayout, "cbLineStyles", "&Line styles");
    m_drawingSupportFolders =
        addCheckBox(settingsGroup, settingsLayout, "cbDrawingSupportFolders", "&Drawing support folders");
    m_systemFolders = addCheckBox(settingsGroup, settingsLayout, "cbSystemFolders", "&System folders");
    m_printStyles = addIndentedCheckBox(settingsGroup, settingsLayout, "horizontalLayout", "cbPrintStyles", "P&rint styles");
    m_printSettings =
        addIndentedCheckBox(settingsGroup, settingsLayout, "horizontalLayout_3", "cbPrintSettings", "Print se&ttings");
    m_preferences = addCheckBox(settingsGroup, settingsLayout, "cbPreferences", "Preferences and system &variables");
    m_toolPalettes = addCheckBox(settingsGroup, settingsLayout, "cb_toolsPaletteSettings", "T&ool palettes settings");
    m_toolPalettes->setMinimumSize(335, 20);
    m_toolPalettes->setAcceptDrops(false);
    // The ampersand in the text has already set Alt+O as shortcut. The empty key sequence removes
    // it, so this must come after the text is set.
    m_toolPalettes->setShortcut(QKeySequence());
    layout->addWidget(settingsGroup);

    auto* optionsGroup = new QGroupBox(trDialog("Migration Options"), this);
    optionsGroup->setObjectName(QStringLiteral("groupBox"));
    auto* optionsLayout = new QVBoxLayout(optionsGroup);
    optionsLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    m_keep = new QRadioButton(trDialog("&Keep current settings for unselected profile settings"), optionsGroup);
    m_keep->setObjectName(QStringLiteral("rbKeepCurrentSettings"));
    m_restore = new QRadioButton(trDialog("Restore defau&lt settings for unselected profile settings"), optionsGroup);
    m_restore->setObjectName(QStringLiteral("rbRestoreDefaultSettings"));
    optionsLayout->addWidget(m_keep);
    optionsLayout->addWidget(m_restore);
    layout->addWidget(optionsGroup);
    // The button shown selected is what will happen: the current settings
    // stay unless the user, who asked for the migration, chooses otherwise.
    m_keep->setChecked(true);
    m_keep->setEnabled(keepChoice);
    m_restore->setEnabled(keepChoice);

    auto* buttons = new CKrQtDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setOrientation(Qt::Horizontal);
    buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    layout->addWidget(buttons);

    setTabOrder(m_versions, m_activeProfile);
    setTabOrder(m_activeProfile, m_allProfiles);
    setTabOrder(m_allProfiles, m_userInterface);
    setTabOrder(m_userInterface, m_aliases);
    setTabOrder(m_aliases, m_drawingSupportFolders);
    setTabOrder(m_drawingSupportFolders, m_systemFolders);
    setTabOrder(m_systemFolders, m_printStyles);
    setTabOrder(m_printStyles, m_printSettings);
    setTabOrder(m_printSettings, m_preferences);
    setTabOrder(m_preferences, m_toolPalettes);
    setTabOrder(m_toolPalettes, m_keep);
    setTabOrder(m_keep, m_restore);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (KrPlotSettingsStorageType() == 4)
        m_printSettings->hide(); // it stays ticked

    // The list is filled backwards: candidates A, B, C appear as C, B, A, and C is preselected.
    // The folder is also stored as item data, so GetOptions need not parse it out of the visible
    // text.
    for (auto it = candidates.crbegin(); it != candidates.crend(); ++it)
        m_versions->addItem(QString(it->Label) + QStringLiteral(" (") + QString(it->Folder) + QLatin1Char(')'),
                            QString(it->Folder));
    // With no candidates the index is -1, and GetOptions then returns an empty label and an empty
    // version.
    m_versions->setCurrentIndex(m_versions->count() > 0 ? 0 : -1);

    connect(m_systemFolders, &QCheckBox::clicked, this, &CKrDlgMigration::onSystemFoldersClicked);
    // The Help button exists only once setStandardButtons has run; before that, button() would
    // return null.
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this, &CKrDlgMigration::Help);
}

CKrDlgMigration::~CKrDlgMigration() = default;

void CKrDlgMigration::SetHelpViewer(HelpViewer viewer)
{
    helpViewer() = std::move(viewer);
}

// Print styles and print settings are available only while system folders are ticked. Disabling
// them keeps their ticks, so ticking system folders again brings back the earlier choice, and
// GetOptions still reports them as ticked while SystemFolders is false.
void CKrDlgMigration::onSystemFoldersClicked()
{
    const bool on = m_systemFolders->isChecked();
    m_printStyles->setEnabled(on);
    m_printSettings->setEnabled(on);
}

// Reads the current widget state, whether or not the dialog was accepted. SourceVersion receives
// the candidate's folder, SourceLabel the whole visible line with the folder in brackets.
CKrMigrationOptions CKrDlgMigration::GetOptions() const
{
    CKrMigrationOptions options;
    options.SourceLabel = m_versions->currentText();
    options.SourceVersion = m_versions->currentData().toString();
    options.AllProfiles = m_allProfiles->isChecked();
    options.UserInterface = m_userInterface->isChecked();
    options.Aliases = m_aliases->isChecked();
    options.Fonts = m_fonts->isChecked();
    options.LineStyles = m_lineStyles->isChecked();
    options.DrawingSupportFolders = m_drawingSupportFolders->isChecked();
    options.SystemFolders = m_systemFolders->isChecked();
    options.PrintStyles = m_printStyles->isChecked();
    options.PrintSettings = m_printSettings->isChecked();
    options.PreferencesAndVariables = m_preferences->isChecked();
    // A disabled keep button counts as keep, so a dialog built with keepChoice false can never ask
    // for defaults to be restored.
    options.KeepCurrentSettings = m_keep->isChecked() || !m_keep->isEnabled();
    options.ToolPalettes = m_toolPalettes->isChecked();
    return options;
}

void CKrDlgMigration::Help()
{
    // cleanPath resolves the ".." as text and drops the last slash: "/opt/app/bin" gives
    // "/opt/app/Help". It does not check that the folder exists.
    const QString folder = QDir::cleanPath(CKrUtils::applicationDirPath() + QStringLiteral("/../Help/"));
    QString file;
    if (const auto find = KrGetMigrationHooks().findHelpFile) {
        // The order is the priority: the first language value that yields a file ends the search.
        // Without a hook, or when all three fail, file stays empty.
        for (int language : {0, 2, -1}) {
            file = find(folder, language);
            if (!file.isEmpty())
                break;
        }
    }
    // An installed viewer takes precedence and is called even with an empty file name, so it must
    // cope with that. It also gets the help id, which the desktop fallback cannot use.
    if (helpViewer()) {
        helpViewer()(file, GetHelpId(), this);
    } else if (!file.isEmpty()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    } else {
        KR_LOG("vc-system-logfile", "vc_system_logfile.log", "CKrDlgMigration::Help", 0, 0,
               QStringLiteral("No help file in \"%1\" for help id %2").arg(folder).arg(GetHelpId()));
    }
}

// The options are overwritten even when the result is false, so callers must check the return
// value before acting on them.
bool KrOfferMigration(const std::vector<CKrMigrationSource>& candidates, bool keepChoice, CKrMigrationOptions& options)
{
    CKrDlgMigration dialog(candidates, keepChoice);
    // Without a screen nobody can answer: the offer counts as cancelled and
    // comes again at the next start.
    const bool accepted = CKrTestUtils::CanShowDialogs() && dialog.exec() == QDialog::Accepted;
    // This also runs when exec was skipped; the options then hold the constructor's initial
    // choices, with the last candidate as source.
    options = dialog.GetOptions();
    return accepted;
}
