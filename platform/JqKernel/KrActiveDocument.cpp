/*
 * Answers three questions for callers that hold no services pointer: which document is active,
 * what number a system variable has, and which objects are selected. Each answer falls back step
 * by step, to null, to the caller's fallback or to an empty list. The selection can be redirected
 * to a registered source, which then replaces the document's own set.
 */
#include "KrActiveDocument.h"
#include "KrHostAppServices.h"
#include "OdError.h"
#include "OdSysVarDict.h"
#include "KrDocumentSelection.h"
#include "KrDocumentManager.h"
#include "KrSelectionSet.h"
#include "KrServices.h"
#include "KrSystemServices.h"

CKrDocument* ACTIVE_DOCUMENT()
{
    // Only missing services give null here; an OdError from GetDocumentManager passes through to
    // the caller, which is why KrReadVariableNumber wraps this call.
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

qint32 KrReadVariableNumber(const char* name, qint32 fallback)
{
    const OdString key = OdString(QString::fromLatin1(name));
    try {
        // A variable found in the dictionary is settled here: when its value is null the fallback
        // is returned and the host services are not asked.
        if (OdSysVarInfoPtr info = odSysVarDictionary()->getInfo(key)) {
            // Services without a document manager (a bare stand-in) read
            // the variable without a drawing.
            CKrDocument* active = nullptr;
            try {
                active = ACTIVE_DOCUMENT();
            } catch (const OdError&) {
            }
            const OdResBufPtr value = info->getValue(active ? active->GetDatabase().get() : nullptr);
            return value ? value->getInt32() : fallback;
        }
        CKrSystemServices* services = GetKrSystemServices();
        const CKrHostAppServices* host = services ? services->GetHostAppServices() : nullptr;
        // HasVariable is asked first, so an unknown name ends at the fallback without a
        // GetVariable call.
        if (host && host->HasVariable(key)) {
            const OdResBufPtr value = host->GetVariable(key);
            return value ? value->getInt32() : fallback;
        }
    } catch (const OdError&) {
    }
    // Reached when neither place knows the name or when reading threw an OdError; other exception
    // types are not caught.
    return fallback;
}

namespace {
// A plain pointer that is not owned, so whoever sets it must reset it to null before the source is
// destroyed.
CKrSelectionSource* g_selectionSource = nullptr;
} // namespace

void SetKrSelectionSource(CKrSelectionSource* source)
{
    g_selectionSource = source;
}

CKrSelectionSource* GetKrSelectionSource()
{
    return g_selectionSource;
}

std::vector<OdDbObjectId> KrSelectedObjects(CKrDocument* document)
{
    std::vector<OdDbObjectId> ids;
    if (!document)
        return ids;
    // The source's answer is final: an empty list from it does not lead on to the pickfirst set.
    if (g_selectionSource)
        return g_selectionSource->GetSelectedObjects(document);
    if (const CKrSelectionSet* pickfirst = document->GetSelectionSet())
        for (int i = 0; i < pickfirst->GetCount(); ++i)
            ids.push_back(pickfirst->GetAt(i));
    return ids;
}
