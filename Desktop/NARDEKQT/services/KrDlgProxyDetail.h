#pragma once
// The credentials dialog: user name and password for a site, or the proxy
// type, host, port, user name and password for a proxy.
#include "KrDialog.h"
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class CKrDlgProxyDetail : public CKrDialog
{
    Q_OBJECT
public:
    // Answers in place of the dialog (tests); its result is what exec gives.
    using ExecHook = std::function<int(CKrDlgProxyDetail& dialog)>;
    static void SetExecHook(ExecHook hook);
    static ExecHook GetExecHook();

    // siteCredentials: only user name and password are shown.
    CKrDlgProxyDetail(bool siteCredentials, QWidget* parent);

    // 1 when accepted. Without a hook, on the "offscreen" and "minimal"
    // platforms nothing is shown and the answer is 0 (rejected).
    int exec() override;

    void setTitle(const QString& title);
    void setDescription(const QString& description);
    void setHost(const QString& host);
    void setPort(quint16 port);
    void setUsername(const QString& user);
    void setPassword(const QString& password);
    // Type index: 0 none, 1 SOCKS 5, 2 HTTP, 3 HTTP caching, 4 FTP caching.
    void setType(int index);

    bool isSiteCredentials() const { return m_site; }
    QString getTitle() const;
    QString getDescription() const;
    QString getUsername() const;
    QString getPassword() const;
    QString getHost() const;
    quint16 getPort() const;
    int getType() const;

private:
    bool m_site;
    QLabel* m_description;
    QComboBox* m_type;
    QLineEdit* m_host;
    QSpinBox* m_port;
    QLineEdit* m_user;
    QLineEdit* m_password;
};
