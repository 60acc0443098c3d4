#pragma once
// The help service. There is no system help viewer here: the service keeps
// each request it is given (file, topic, the web-help choice and flags),
// and hands it to the opener that a GUI run registers, which shows a local
// file in the desktop's viewer. Web help is off until it is switched on.
#include "KrString.h"
#include <QList>
#include <functional>
#include <mutex>

class QWidget;

class CKrHelp
{
public:
    struct Request
    {
        CKrString file;
        // A numbered topic (-1 for none) or a named one.
        int topicId = -1;
        CKrString topicName;
        int value = 0;
        bool web = false;
        int flags = 0;
        // OpenHelp: the file itself is opened.
        bool openFile = false;
    };
    // Shows a request; false when it could not be shown.
    using Opener = std::function<bool(const Request& request, QWidget* parent)>;

    virtual ~CKrHelp() = default;

    virtual bool IsWebHelpEnable() const;
    void SetWebHelpEnable(bool on);
    // The numbered topic of the file.
    virtual void Help(const CKrString& file, int topicId, bool web, QWidget* parent, int flags);
    // The named topic of the file with a value.
    virtual void Help(const CKrString& file, const CKrString& topic, int value, bool web, QWidget* parent, int flags);
    // The file itself (flag: shown at once).
    virtual void OpenHelp(const CKrString& file, bool flag, QWidget* parent, int flags);
    // The web help's kind and its two texts (address and caption).
    virtual void GetWebHelpProperties(int& kind, CKrString& first, CKrString& second) const;
    void SetWebHelpProperties(int kind, const CKrString& first, const CKrString& second);

    // The requests so far, oldest first.
    QList<Request> GetRequests() const;
    // Registers the opener (empty: none); answers the one it replaces. A
    // run with a window registers one that hands the file to the desktop.
    Opener SetOpener(Opener opener);

private:
    void record(const Request& request, QWidget* parent);

    mutable std::mutex m_mutex;
    bool m_web = false;
    int m_webKind = 0;
    CKrString m_webFirst;
    CKrString m_webSecond;
    QList<Request> m_requests;
    Opener m_opener;
};

// The process-wide service (never null), or the one a test registered.
CKrHelp* GetKrHelp();
// Test hook: another service answers GetKrHelp; null restores the process's.
void SetKrHelpForTests(CKrHelp* help);
