/*
 * Asks whether performance reports may be sent and keeps the answer as a short text in a settings
 * store. CheckUserChoice reads the stored value and lets NeedsToAsk judge it; if needed,
 * AskUserChoice shows the dialog and passes the number to SaveUserChoice, which writes what
 * AnswerText builds. AnswerText and NeedsToAsk are the two halves of one text format and must
 * change together. The store is opened anew for each read and write; if that fails, a read counts
 * as no answer and a write is dropped.
 */
#include "KrPerfSettings.h"
#include "KrIniFile.h"
#include "KrApplicationImpl.h"
#include "KrMainFrame.h"
#include <QApplication>
#include <QButtonGroup>
#include <QDateTime>
#include <QDesktopWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpacerItem>
#include <QVBoxLayout>

CQdPerfSettingsDialog::CQdPerfSettingsDialog(QWidget* parent)
    : CKrDialog(parent, true, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setupUi();
}

void CQdPerfSettingsDialog::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Dialog"));
    resize(421, 243);
    setWindowTitle(tr("Moltrane"));

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* outer = new QVBoxLayout();
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    grid->addLayout(outer, 0, 0);

    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("joinPerflabel"));
    label->setMinimumSize(401, 51);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setScaledContents(true);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setText(tr("<p align=\"center\">May Moltrane send performance reports automatically to Fenwald?</p>"
                      "<p align=\"center\">You can change your choice in: Options &gt; System Options &gt; General</p>"));
    outer->addWidget(label);

    auto* middle = new QHBoxLayout();
    middle->setObjectName(QStringLiteral("horizontalLayout"));
    outer->addLayout(middle);
    middle->addItem(new QSpacerItem(13, 164, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* choices = new QVBoxLayout();
    choices->setObjectName(QStringLiteral("verticalLayout_2"));
    middle->addLayout(choices);
    middle->addItem(new QSpacerItem(13, 164, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* radios = new QVBoxLayout();
    radios->setObjectName(QStringLiteral("verticalLayout"));
    choices->addLayout(radios);
    radios->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    // The radio buttons share this dialog as parent, which makes them exclude each other without a
    // button group.
    auto makeRadio = [this, radios](const char* name, const QString& text) {
        auto* radio = new QRadioButton(text, this);
        radio->setObjectName(QLatin1String(name));
        radio->setMinimumSize(189, 20);
        radios->addWidget(radio);
        return radio;
    };
    // No answer is preselected: OK is enabled once the user has chosen.
    m_always = makeRadio("alwaysradioButton", tr("Yes, I agree to send performance reports (Recommended)"));
    m_never = makeRadio("nothanksradioButton", tr("No, I don't want to send any reports"));
    m_remindLater = makeRadio("remindLaterradioButton", tr("Remind me later"));

    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(6);
    choices->addLayout(buttons);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setEnabled(false);
    buttons->addWidget(m_ok);
    buttons->addItem(new QSpacerItem(28, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));

    for (QRadioButton* radio : {m_always, m_never, m_remindLater})
        connect(radio, &QRadioButton::toggled, m_ok, [this] {
            // toggled also fires for the button that loses its mark, so the state is worked out
            // from all three buttons and not from the signal's argument.
            m_ok->setEnabled(m_always->isChecked() || m_never->isChecked() || m_remindLater->isChecked());
        });
    connect(m_ok, SIGNAL(clicked()), this, SLOT(accept()));
}

int CQdPerfSettingsDialog::GetUserChoice() const
{
    if (m_always->isChecked())
        return kAlways;
    if (m_remindLater->isChecked())
        return kRemindLater;
    // Also the result when nothing is checked, so a missing answer never counts as consent.
    return kNever;
}

CQdPerfSettings::CQdPerfSettings(const QString& organization, const QString& application, const QString& group,
                                 const QString& key, const QString& version, int days)
    : m_organization(organization), m_application(application), m_group(group), m_key(key), m_version(version),
      m_days(days)
{
}

std::unique_ptr<QSettings> CQdPerfSettings::openSettings() const
{
    // Null when the file is damaged and cannot be moved aside.
    if (!m_settingsFile.isEmpty())
        return KrWin::OpenIniFile(m_settingsFile, "performance report consent");
    return KrWin::OpenNativeSettings(QSettings::UserScope, m_organization, m_application, "application settings");
}

bool CQdPerfSettings::NeedsToAsk(const QVariant& stored, const QDate& today, int days)
{
    if (!stored.isValid())
        return true;
    const QString text = stored.toString();
    if (text.trimmed().isEmpty())
        return true;
    // Taken from the untrimmed text, which holds at least one character here. A leading blank
    // therefore makes the value unknown, and the question is asked again.
    const QChar first = text.at(0);
    // Only the bare digit is a settled answer: "1" does not ask, "1-5" or "12" does.
    if (first == QLatin1Char('1') || first == QLatin1Char('2'))
        return text.size() > 1;
    if (first != QLatin1Char('3'))
        return true;
    const QStringList parts = text.split(QLatin1Char('-'));
    // Stays 0 when the time is missing or unreadable, as in "3" or "3-x". That is the start of
    // 1970, long enough ago to ask again with any usual number of days.
    qint64 seconds = 0;
    if (parts.size() == 2) {
        bool ok = false;
        const qulonglong value = parts.at(1).trimmed().toULongLong(&ok);
        seconds = ok ? qint64(value) : 0;
    }
    const QDate day = QDateTime::fromSecsSinceEpoch(seconds).date();
    // Counts calendar days, not hours. With 14 days and an answer on 1 March, 14 March gives 13
    // and stays quiet, 15 March gives 14 and asks. A stored day in the future gives a negative
    // count and does not ask.
    return day.daysTo(today) >= days;
}

QString CQdPerfSettings::AnswerText(int answer, const QDate& today)
{
    QString text = QString::number(answer);
    // Only this answer carries a day. In a UTC zone, 1 March 2024 gives "3-1709251200". NeedsToAsk
    // turns the seconds back into a local date, so reading them in a zone further west yields the
    // day before and asks one day earlier.
    if (answer == CQdPerfSettingsDialog::kRemindLater)
        text += QLatin1Char('-') + QString::number(QDateTime(today, QTime(0, 0)).toSecsSinceEpoch());
    return text.trimmed();
}

bool CQdPerfSettings::CheckUserChoice()
{
    QVariant stored;
    {
        // The settings object ends with this block, before SaveUserChoice opens the same store for
        // writing.
        if (std::unique_ptr<QSettings> settings = openSettings()) {
            settings->beginGroup(m_group);
            stored = settings->value(m_key);
        }
    }
    if (!NeedsToAsk(stored, QDate::currentDate(), m_days))
        return false;
    AskUserChoice();
    return true;
}

int CQdPerfSettings::AskUserChoice()
{
    QWidget* parent = nullptr;
    if (CKrApplication* app = GetKrApplication())
        if (CKrMainFrame* frame = app->GetMainFrame())
            parent = frame->GetWidget();
    // Without a main frame, as early in the start-up, the desktop widget serves as parent.
    if (!parent)
        parent = QApplication::desktop();
    CQdPerfSettingsDialog dialog(parent);
    // Closing the dialog is stored as a refusal too, so the question does not come back at the
    // next check.
    const int answer = dialog.exec() == QDialog::Accepted ? dialog.GetUserChoice() : int(CQdPerfSettingsDialog::kNever);
    SaveUserChoice(answer);
    return answer;
}

void CQdPerfSettings::SaveUserChoice(int answer)
{
    std::unique_ptr<QSettings> settings = openSettings();
    // The answer is lost here, though AskUserChoice still returns it to its caller.
    if (!settings)
        return;
    settings->beginGroup(m_group);
    settings->setValue(m_key, AnswerText(answer, QDate::currentDate()));
    settings->endGroup();
    settings->sync();
}
