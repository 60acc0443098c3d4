/*
 * Builds and runs the credentials dialog in one of two shapes, chosen once in the constructor by
 * m_site. Callers fill it through the setters, call exec and read the getters after acceptance;
 * the widgets themselves hold the values. All input widgets exist in both shapes, so no setter or
 * getter needs to ask which shape it serves. A hook shared by the whole process can answer in
 * place of the user.
 */
#include "KrDlgProxyDetail.h"
#include "KrTestUtils.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
CKrDlgProxyDetail::ExecHook& execHook()
{
    // Constructed on first use, so a hook can be set whatever the order of static initialisation.
    static CKrDlgProxyDetail::ExecHook hook;
    return hook;
}
} // namespace

void CKrDlgProxyDetail::SetExecHook(ExecHook hook) { execHook() = std::move(hook); }
CKrDlgProxyDetail::ExecHook CKrDlgProxyDetail::GetExecHook() { return execHook(); }

CKrDlgProxyDetail::CKrDlgProxyDetail(bool siteCredentials, QWidget* parent)
    : CKrDialog(parent), m_site(siteCredentials), m_description(new QLabel(this)), m_type(new QComboBox(this)),
      m_host(new QLineEdit(this)), m_port(new QSpinBox(this)), m_user(new QLineEdit(this)),
      m_password(new QLineEdit(this))
{
    m_description->setWordWrap(true);
    m_description->setTextFormat(Qt::RichText);
    m_type->addItems({tr("No proxy"), tr("SOCKS 5"), tr("HTTP"), tr("HTTP caching"), tr("FTP caching")});
    // A spin box stops at 99 by default, which would turn 8080 into 99. This range is exactly that
    // of quint16, so the cast in getPort loses nothing.
    m_port->setRange(0, 65535);
    m_password->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    if (!m_site) {
        form->addRow(tr("Type:"), m_type);
        form->addRow(tr("Host:"), m_host);
        form->addRow(tr("Port:"), m_port);
    } else {
        // These have the dialog as parent but no place in the form; unless hidden they would be
        // drawn over its top left corner.
        m_type->hide();
        m_host->hide();
        m_port->hide();
    }
    form->addRow(tr("User name:"), m_user);
    form->addRow(tr("Password:"), m_password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_description);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

int CKrDlgProxyDetail::exec()
{
    // The hook comes before the platform check, so it also answers where no dialog can be shown.
    // setResult keeps result() in step with the returned value.
    if (const ExecHook& hook = execHook()) {
        const int result = hook(*this);
        setResult(result);
        return result;
    }
    if (!CKrTestUtils::CanShowDialogs()) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void CKrDlgProxyDetail::setTitle(const QString& title) { setWindowTitle(title); }
void CKrDlgProxyDetail::setDescription(const QString& description) { m_description->setText(description); }
void CKrDlgProxyDetail::setHost(const QString& host) { m_host->setText(host); }
void CKrDlgProxyDetail::setPort(quint16 port) { m_port->setValue(port); }
void CKrDlgProxyDetail::setUsername(const QString& user) { m_user->setText(user); }
void CKrDlgProxyDetail::setPassword(const QString& password) { m_password->setText(password); }
void CKrDlgProxyDetail::setType(int index)
{
    // With the five types above, 0 to 4 are taken and anything else leaves the choice as it was;
    // -1 would otherwise clear the selection.
    if (index >= 0 && index < m_type->count())
        m_type->setCurrentIndex(index);
}

QString CKrDlgProxyDetail::getTitle() const { return windowTitle(); }
QString CKrDlgProxyDetail::getDescription() const { return m_description->text(); }
QString CKrDlgProxyDetail::getUsername() const { return m_user->text(); }
QString CKrDlgProxyDetail::getPassword() const { return m_password->text(); }
QString CKrDlgProxyDetail::getHost() const { return m_host->text(); }
quint16 CKrDlgProxyDetail::getPort() const { return quint16(m_port->value()); }
int CKrDlgProxyDetail::getType() const { return m_type->currentIndex(); }
