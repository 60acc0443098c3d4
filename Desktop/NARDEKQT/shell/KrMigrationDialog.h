#pragma once
// "Migration Assistance": the earlier version to take settings from, all
// profiles or the active one, the categories to carry over and, when the
// user asked for the migration, whether the current settings stay for what
// is not carried over. The dialog changes nothing; the start-up reads its
// choices.
#include "KrDialog.h"
#include "KrMigration.h"
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QRadioButton;

class CKrDlgMigration : public CKrDialog
{
    Q_OBJECT
public:
    // The candidates as found (oldest first): the newest is listed first and
    // chosen. keepChoice enables keeping or resetting the current settings.
    CKrDlgMigration(const std::vector<CKrMigrationSource>& candidates, bool keepChoice, QWidget* parent = nullptr);
    ~CKrDlgMigration() override;

    // The choices, also after a cancel.
    CKrMigrationOptions GetOptions() const;
    int GetHelpId() const override { return 3078; }

    // Shows a help file at a help id; by default the file is opened with the
    // desktop's viewer. Tests replace it.
    using HelpViewer = std::function<void(const QString& file, int helpId, QWidget* dialog)>;
    static void SetHelpViewer(HelpViewer viewer);

public slots:
    virtual void Help();
    void onSystemFoldersClicked();

private:
    QComboBox* m_versions = nullptr;
    QRadioButton* m_activeProfile = nullptr;
    QRadioButton* m_allProfiles = nullptr;
    QCheckBox* m_userInterface = nullptr;
    QCheckBox* m_aliases = nullptr;
    QCheckBox* m_fonts = nullptr;
    QCheckBox* m_lineStyles = nullptr;
    QCheckBox* m_drawingSupportFolders = nullptr;
    QCheckBox* m_systemFolders = nullptr;
    QCheckBox* m_printStyles = nullptr;
    QCheckBox* m_printSettings = nullptr;
    QCheckBox* m_preferences = nullptr;
    QCheckBox* m_toolPalettes = nullptr;
    QRadioButton* m_keep = nullptr;
    QRadioButton* m_restore = nullptr;
};

// The offer of the profile start-up: shows the dialog modally when dialogs
// can be shown (otherwise the offer counts as cancelled) and answers whether
// it was accepted, with its options.
bool KrOfferMigration(const std::vector<CKrMigrationSource>& candidates, bool keepChoice, CKrMigrationOptions& options);
