/*
 * Turns script files and command-line text into queued command expressions. File bytes are
 * decoded, split into lines and linked into one chain of result buffers, and each chain becomes
 * one queue entry. A file must pass the security object, when there is one, before it is read;
 * direct text goes straight to the parser. Running a script only appends to the queue, while
 * stopping tells the handlers first and then drops the queue and the active flag.
 */
#include "KrScriptEngineImpl.h"
#include "KrServices.h"
#include "OdFileKind.h"
#include <QFile>
#include <QTextCodec>
#include <algorithm>

namespace {
// The encoding a byte-order mark names, with the mark's length; null
// without a mark.
QTextCodec* codecForMark(const QByteArray& bytes, int& markLength)
{
    // The order matters: the UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so the
    // longer one must be tried first. The explicit lengths keep the zero bytes, which would
    // otherwise end the literal.
    static const struct
    {
        QByteArray mark;
        const char* codec;
    } marks[] = {
        {QByteArray("\xEF\xBB\xBF", 3), "UTF-8"},       {QByteArray("\xFF\xFE\x00\x00", 4), "UTF-32LE"},
        {QByteArray("\x00\x00\xFE\xFF", 4), "UTF-32BE"}, {QByteArray("\xFF\xFE", 2), "UTF-16LE"},
        {QByteArray("\xFE\xFF", 2), "UTF-16BE"},
    };
    for (const auto& m : marks) {
        if (bytes.startsWith(m.mark)) {
            markLength = m.mark.size();
            return QTextCodec::codecForName(m.codec);
        }
    }
    return nullptr;
}
} // namespace

QString CKrScriptEngineImpl::DecodeScript(const QByteArray& bytes)
{
    int markLength = 0;
    if (QTextCodec* codec = codecForMark(bytes, markLength))
        return codec->toUnicode(bytes.mid(markLength));
    // The state counts invalid bytes and also a sequence cut off at the end. A final lone byte E9,
    // for instance, leaves a remainder, so the text is not taken as UTF-8.
    QTextCodec::ConverterState state;
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return utf8;
    QTextCodec* local = QTextCodec::codecForLocale();
    // UTF-8 (106) cannot be the fallback, nor plain ASCII (3).
    if (!local || local->mibEnum() == 106 || local->mibEnum() == 3)
        local = QTextCodec::codecForName("ISO-8859-1");
    return local->toUnicode(bytes);
}

bool CKrScriptEngineImpl::ParseScriptText(const QString& text, OdResBufPtr& chain)
{
    QString normalized = text;
    // Pairs go first: replacing the lone CR earlier would turn one CR LF into two line ends and
    // add an empty line. "A\r\nB\n" becomes "A\nB\n" and splits into "A", "B" and a last empty
    // piece, which is dropped.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    // A final terminator ends the last line; it starts no empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    chain = OdResBufPtr();
    OdResBufPtr last;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char(';')))
            continue;
        OdResBufPtr rb = OdResBuf::newRb(kDxfText, OdString(line + QLatin1Char('\n')));
        last = last ? last->setNext(rb) : (chain = rb);
    }
    // Empty text or comments alone leave no buffer, and then no end buffer is added either.
    if (!chain)
        return false;
    last->setNext(OdResBuf::newRb(kRtNone));
    return true;
}

bool CKrScriptEngineImpl::ReadScriptFile(const CKrString& path, OdResBufPtr& chain)
{
    chain = OdResBufPtr();
    // Never a named pipe or a device: its reads would wait for its other
    // end.
    QFile file;
    if (!odOpenRegularFile(file, path, QIODevice::ReadOnly))
        return false;
    // The parser's answer is not passed on: a file that opens but holds only comments still counts
    // as read, with a null chain.
    ParseScriptText(DecodeScript(file.readAll()), chain);
    return true;
}

void CKrScriptEngineImpl::Queue(const OdResBufPtr& chain)
{
    CKrExpressionParserData data;
    data.setOption(ScriptOption, 1);
    m_queue.append(std::make_shared<CKrCommandExpression>(chain, data));
}

bool CKrScriptEngineImpl::RunScript(const CKrString& path)
{
    // Stored before the checks, so a rerun also retries a script that was refused or could not be
    // read.
    m_lastScript = path;
    if (CKrSecurity* security = GetKrSecurity())
        if (!security->CanLoad(path))
            return false;
    OdResBufPtr chain;
    if (!ReadScriptFile(path, chain))
        return false;
    Queue(chain);
    return true;
}

bool CKrScriptEngineImpl::RerunLastScript()
{
    if (m_lastScript.isEmpty())
        return true;
    // The argument is m_lastScript itself, so RunScript assigns it to itself; the security check
    // and the reading are done afresh.
    return RunScript(m_lastScript);
}

bool CKrScriptEngineImpl::RunScriptText(const CKrString& text)
{
    OdResBufPtr chain;
    if (!ParseScriptText(text, chain))
        return false;
    Queue(chain);
    return true;
}

void CKrScriptEngineImpl::StopScripts()
{
    // A handler may remove (and delete) itself or others meanwhile: only
    // handlers still registered are told.
    const std::vector<CKrScriptEngineReactor*> handlers = m_handlers;
    for (CKrScriptEngineReactor* handler : handlers)
        if (std::find(m_handlers.begin(), m_handlers.end(), handler) != m_handlers.end())
            handler->OnScriptsStopped();
    // Cleared after the calls, so handlers still see the old queue and flag, and whatever they
    // queue meanwhile is dropped too.
    m_queue.clear();
    m_active = false;
}

void CKrScriptEngineImpl::AddHandler(CKrScriptEngineReactor* handler)
{
    if (!handler)
        return;
    // With no duplicates, one removal is enough to make sure a handler is not called again.
    RemoveHandler(handler);
    m_handlers.push_back(handler);
}

void CKrScriptEngineImpl::RemoveHandler(CKrScriptEngineReactor* handler)
{
    const auto it = std::find(m_handlers.begin(), m_handlers.end(), handler);
    if (it != m_handlers.end())
        m_handlers.erase(it);
}
