#include "KrDlgPassword.h"
#include "KrDialogTexts.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
constexpr Qt::WindowFlags kKrDlgSmallFlags = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

CKrDlgPassword::CKrDlgPassword(const CKrString& drawingName, QWidget* parent)
    : CKrDialog(parent, true, kKrDlgSmallFlags), m_password(new QLineEdit(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CKrDlgPasswordClass"));
    resize(285, 109);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);

    auto* label = new QLabel(KrDialogTexts::kPasswordLabel.text(), this);
    label->setObjectName(QStringLiteral("label"));
    grid->addWidget(label, 0, 0);

    auto* name = new QLabel(QStringLiteral("drawingname"), this);
    name->setObjectName(QStringLiteral("label_drawingName"));
    name->setWordWrap(true);
    name->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    name->setText(drawingName);
    grid->addWidget(name, 1, 0);

    m_password->setObjectName(QStringLiteral("lePassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMask(QString());
    grid->addWidget(m_password, 2, 0);

    auto* buttons = new CKrQtDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 3, 0);

    setWindowTitle(KrDialogTexts::kPasswordTitle.text());
    m_password->setFocus();
}

QString CKrDlgPassword::GetPassword() const
{
    return m_password->text().toUpper();
}

CKrDlgProxyInfo::CKrDlgProxyInfo(QWidget* parent, int mode) : CKrDialog(parent, true, kKrDlgSmallFlags)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CKrDlgProxyInfo"));
    resize(361, 229);
    setMinimumSize(343, 229);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    auto* message = new QTextEdit(this);
    message->setObjectName(QStringLiteral("textEdit"));
    message->setReadOnly(true);
    message->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont font = message->font();
    font.setPointSize(8);
    message->setFont(font);
    message->setHtml(KrDialogTexts::kProxyMessage.text().toHtmlEscaped());
    grid->addWidget(message, 0, 0);

    auto* group = new QGroupBox(KrDialogTexts::kProxyGroup.text(), this);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setMinimumHeight(100);
    auto* groupLayout = new QVBoxLayout(group);
    auto* holder = new QWidget(group);
    holder->setObjectName(QStringLiteral("verticalWidget"));
    groupLayout->addWidget(holder);
    auto* column = new QVBoxLayout(holder);
    column->setObjectName(QStringLiteral("verticalLayout"));
    auto radio = [&](const char* name, const KrDialogText& text) {
        auto* button = new QRadioButton(text.text(), holder);
        button->setObjectName(QLatin1String(name));
        column->addWidget(button);
        return button;
    };
    m_notShow = radio("radioButton_NotShow", KrDialogTexts::kProxyNotShow);
    m_show = radio("radioButton_Show", KrDialogTexts::kProxyShow);
    m_showBounding = radio("radioButton_ShowBounding", KrDialogTexts::kProxyShowBounding);
    grid->addWidget(group, 1, 0);

    auto* buttons = new CKrQtDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setStandardButtons(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (QAbstractButton* ok = buttons->button(QDialogButtonBox::Ok))
        connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    grid->addWidget(buttons, 2, 0);

    setWindowTitle(KrDialogTexts::kProxyTitle.text());
    switch (mode) {
    case 0: m_notShow->setChecked(true); break;
    case 1: m_show->setChecked(true); break;
    case 2: m_showBounding->setChecked(true); break;
    default: break;
    }
}

bool CKrDlgProxyInfo::GetProxyGraphicsMode(int& mode) const
{
    if (m_show->isChecked())
        mode = 1;
    else if (m_notShow->isChecked())
        mode = 0;
    else if (m_showBounding->isChecked())
        mode = 2;
    else
        return false;
    return true;
}
