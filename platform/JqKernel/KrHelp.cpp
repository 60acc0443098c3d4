/*
 * Turns each help call into a Request, appends it to a list and passes it to the registered
 * opener, if there is one. The Help and OpenHelp calls only fill in fields and leave the rest to
 * record. One mutex guards the web settings, the request list and the opener.
 */
#include "KrHelp.h"
#include <atomic>

bool CKrHelp::IsWebHelpEnable() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_web;
}

void CKrHelp::SetWebHelpEnable(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_web = on;
}

void CKrHelp::Help(const CKrString& file, int topicId, bool web, QWidget* parent, int flags)
{
    Request request;
    request.file = file;
    request.topicId = topicId;
    request.web = web;
    request.flags = flags;
    record(request, parent);
}

void CKrHelp::Help(const CKrString& file, const CKrString& topic, int value, bool web, QWidget* parent, int flags)
{
    Request request;
    request.file = file;
    request.topicName = topic;
    request.value = value;
    request.web = web;
    request.flags = flags;
    record(request, parent);
}

void CKrHelp::OpenHelp(const CKrString& file, bool flag, QWidget* parent, int flags)
{
    Request request;
    request.file = file;
    request.value = flag ? 1 : 0;
    request.flags = flags;
    request.openFile = true;
    record(request, parent);
}

void CKrHelp::GetWebHelpProperties(int& kind, CKrString& first, CKrString& second) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    kind = m_webKind;
    first = m_webFirst;
    second = m_webSecond;
}

void CKrHelp::SetWebHelpProperties(int kind, const CKrString& first, const CKrString& second)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_webKind = kind;
    m_webFirst = first;
    m_webSecond = second;
}

QList<CKrHelp::Request> CKrHelp::GetRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

CKrHelp::Opener CKrHelp::SetOpener(Opener opener)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // After the swap the parameter holds the previous opener, so the caller gets it back and can
    // register it again.
    std::swap(opener, m_opener);
    return opener;
}

void CKrHelp::record(const Request& request, QWidget* parent)
{
    // The opener is copied under the lock but called after its release: one that calls back into
    // this service, say GetRequests, would otherwise lock a non-recursive mutex twice. The request
    // stays listed whatever the opener answers.
    Opener opener;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
        opener = m_opener;
    }
    if (opener)
        opener(request, parent);
}

namespace {
std::atomic<CKrHelp*> g_testHelp{nullptr};
}

CKrHelp* GetKrHelp()
{
    static CKrHelp help;
    CKrHelp* test = g_testHelp.load();
    return test ? test : &help;
}

// Only the pointer is kept, so a test service must outlive its registration.
void SetKrHelpForTests(CKrHelp* help) { g_testHelp = help; }
