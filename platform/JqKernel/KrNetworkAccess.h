#pragma once
// The kernel's face of the application's network access manager: what the
// maker's modules may take from it without the system services' header.
class QNetworkAccessManager;

class CKrQtNetworkAccess
{
public:
    virtual ~CKrQtNetworkAccess() = default;
    // The Qt network access manager the object holds (and owns); null
    // without one.
    virtual QNetworkAccessManager* GetQtNetworkAccessManager() const = 0;
    // Asks the user for the proxy (type, host, port, user name, password)
    // in the proxy dialog: 5100 when accepted, -5002 when cancelled or
    // when the object has no dialog to ask in.
    virtual int EditProxySettings() { return -5002; }
};
