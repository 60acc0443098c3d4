#pragma once
// The script engine: turns a script file, or pasted command-line text, into
// one queued command expression whose result buffers are the script's
// lines, each ending with a line feed. It also keeps the script-active flag
// and tells its handlers when the queued scripts end or are stopped.
#include "KrCommandExpression.h"
#include "KrInterfaces.h"
#include <QList>
#include <vector>

class QByteArray;

class CKrScriptEngineImpl : public CKrScriptEngine
{
public:
    CKrScriptEngineImpl() = default;
    ~CKrScriptEngineImpl() override = default;
    CKrScriptEngineImpl(const CKrScriptEngineImpl&) = delete;
    CKrScriptEngineImpl& operator=(const CKrScriptEngineImpl&) = delete;

    // Remembers the path, asks the security object, then reads and queues
    // the file. False when refused or unreadable.
    bool RunScript(const CKrString& path) override;
    void Reserved1() override {}
    void Reserved2() override {}
    // True when no script ran yet; otherwise runs the remembered path again.
    bool RerunLastScript() override;
    bool IsScriptActive() const override { return m_active; }
    void SetScriptActive(bool active) override { m_active = active; }
    // Tells every handler, empties the queue and clears the flag.
    void StopScripts() override;
    // Keeps one entry per handler: adding again moves it to the end.
    void AddHandler(CKrScriptEngineReactor* handler) override;
    void RemoveHandler(CKrScriptEngineReactor* handler) override;
    // Queues the text's lines when at least one is kept.
    bool RunScriptText(const CKrString& text) override;
    QList<CKrCommandExpressionPtr>& GetQueue() override { return m_queue; }
    int GetQueueCount() const override { return m_queue.size(); }

    const CKrString& GetLastScript() const { return m_lastScript; }
    const std::vector<CKrScriptEngineReactor*>& GetHandlers() const { return m_handlers; }

    // A script's text: a byte-order mark chooses UTF-8, UTF-16 or UTF-32;
    // otherwise valid UTF-8 is read as UTF-8, anything else in the local
    // 8-bit encoding (Latin-1 where that is UTF-8).
    static QString DecodeScript(const QByteArray& bytes);
    // Reads and parses a file; false when it cannot be opened.
    static bool ReadScriptFile(const CKrString& path, OdResBufPtr& chain);
    // One 1000 buffer per line that is not a comment (first character ";"),
    // the line followed by a line feed, then a 5000 buffer. Answers whether
    // the chain is not empty.
    static bool ParseScriptText(const QString& text, OdResBufPtr& chain);

private:
    void Queue(const OdResBufPtr& chain);

    CKrString m_lastScript;
    bool m_active = false;
    QList<CKrCommandExpressionPtr> m_queue;
    std::vector<CKrScriptEngineReactor*> m_handlers;
};
