#pragma once
// The question whether performance reports may be sent automatically, asked
// once (and again 14 days after "remind me later"). The answer lives in the
// user settings of the sibling product: "1" always, "2" never, "3-<seconds
// of local midnight of the answer's day>" remind later.
#include "KrDialog.h"
#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>

class QRadioButton;
class QPushButton;
class QSettings;

class CQdPerfSettingsDialog : public CKrDialog
{
    Q_OBJECT
public:
    enum Choice { kAlways = 1, kNever = 2, kRemindLater = 3 };

    explicit CQdPerfSettingsDialog(QWidget* parent = nullptr);
    // 1 when "always" is checked, 3 when "remind later", else 2.
    int GetUserChoice() const;

private:
    void setupUi();

    QRadioButton* m_always = nullptr;
    QRadioButton* m_never = nullptr;
    QRadioButton* m_remindLater = nullptr;
    QPushButton* m_ok = nullptr;
};

class CQdPerfSettings
{
public:
    CQdPerfSettings(const QString& organization, const QString& application, const QString& group,
                    const QString& key, const QString& version, int days);

    // Reads the stored answer and asks when needed; true when it asked.
    bool CheckUserChoice();
    // Shows the dialog and stores the answer (2 when it is closed without OK).
    int AskUserChoice();
    void SaveUserChoice(int answer);

    // Whether a stored value calls for asking (today: the current local date).
    static bool NeedsToAsk(const QVariant& stored, const QDate& today, int days);
    // The stored text of an answer given today.
    static QString AnswerText(int answer, const QDate& today);

    // Keeps the answer in this INI file instead of the user's native
    // settings of organisation and application (empty: native).
    void SetSettingsFile(const QString& file) { m_settingsFile = file; }

private:
    std::unique_ptr<QSettings> openSettings() const;

    QString m_organization;
    QString m_application;
    QString m_group;
    QString m_key;
    QString m_version;
    int m_days;
    QString m_settingsFile;
};
