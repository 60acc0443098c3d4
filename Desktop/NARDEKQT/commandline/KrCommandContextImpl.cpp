/*
 * Keeps the stack of command tokens of one document and answers questions about it. Callers push a
 * token when a command begins and pop it at its end; the back of the vector is the innermost
 * command. The queries walk that stack each time, so their answers follow a push or pop at once.
 * Database and user input are fetched through the document.
 */
#include "KrCommandContextImpl.h"
#include "KrCommandLineModule.h"
#include "KrARXEngine.h"
#include "KrDocumentManager.h"

CKrCommandContextImpl::CKrCommandContextImpl(CKrDocument* document) : m_document(document) {}

OdRxObject* CKrCommandContextImpl::baseDatabase()
{
    return m_document ? m_document->GetDatabase().get() : nullptr;
}

CKrUserIO* CKrCommandContextImpl::userIO()
{
    return m_document ? m_document->GetUserIO() : nullptr;
}

CKrDocument* CKrCommandContextImpl::GetDocument()
{
    return m_document;
}

// An index outside the stack gives null. The pointer leads into the vector, so it must not be kept
// across a push or pop.
const CKrCommandToken* CKrCommandContextImpl::GetTokenAt(int index) const
{
    return index >= 0 && index < m_tokens.size() ? &m_tokens.at(index) : nullptr;
}

void CKrCommandContextImpl::PopToken()
{
    if (!m_tokens.isEmpty())
        m_tokens.pop_back();
}

// One LISP token anywhere in the stack is enough; the flag covers LISP that runs without such a
// token.
bool CKrCommandContextImpl::IsLISPActive() const
{
    for (const CKrCommandToken& t : m_tokens)
        if (t.IsLISP())
            return true;
    return m_lispActive;
}

// A transparent command runs inside another one, so a single token can't count, even when it is
// quoted.
bool CKrCommandContextImpl::IsTransparentCommandActive() const
{
    if (m_tokens.size() < 2)
        return false;
    for (const CKrCommandToken& t : m_tokens)
        if (t.IsQuoted())
            return true;
    return false;
}

bool CKrCommandContextImpl::HasSetVarCommand() const
{
    for (const CKrCommandToken& t : m_tokens)
        if (t.IsSetVarCommand())
            return true;
    return false;
}

CKrString CKrCommandContextImpl::GetCommandName() const
{
    return m_tokens.isEmpty() ? CKrString() : m_tokens.back().GetCommandName();
}

CKrString CKrCommandContextImpl::GetCommandNames() const
{
    // Nothing between the names: LINE with a transparent ZOOM is LINE'ZOOM.
    const CKrARXEngine* engine = GetKrARXEngine();
    QString names;
    for (const CKrCommandToken& t : m_tokens) {
        if (t.IsQuoted())
            names += QLatin1Char('\'');
        if (!t.GetCommand() || t.IsLISPRegisteredCommand())
            continue;
        QString global = t.GetCommand()->globalName();
        if (engine && engine->IsActive())
            engine->TranslateCommandName(global);
        // Stripped after the translation, so a translated name loses its underscore too: _LINE is
        // listed as LINE.
        if (global.startsWith(QLatin1Char('_')))
            global.remove(0, 1);
        names += global;
    }
    return CKrString(names);
}

std::unique_ptr<CKrCommandContext> CreateKrCommandContext(CKrDocument* document)
{
    return std::make_unique<OdStaticRxObject<CKrCommandContextImpl>>(document);
}
