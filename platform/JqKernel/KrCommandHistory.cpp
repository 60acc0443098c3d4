/*
 * Passes each text to CmdHistory of the session krSession answers.
 */
#include "KrCommandHistory.h"
#include "KrServices.h"
#include "KrSession.h"

void CKrCommandHistory::LogString(const CKrString& text)
{
    if (CKrSession* session = krSession())
        session->CmdHistory(text);
}
