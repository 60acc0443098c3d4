#pragma once
// Small helpers that the documents' sources share.
#include "KrHostAppServices.h"
#include "KrMainFrame.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdResBuf.h"

// The registered host services, or null.
inline CKrHostAppServices* KrDocumentsHost()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetHostAppServices() : nullptr;
}

// SDI and FILETABSTATE of the host services (off without them).
inline bool KrDocumentsSdiMode()
{
    CKrHostAppServices* host = KrDocumentsHost();
    return host && host->getSDI();
}

inline int KrDocumentsFileTabState()
{
    CKrHostAppServices* host = KrDocumentsHost();
    return host ? host->getFILETABSTATE() : 0;
}

// The main window's frame, or null.
inline CKrMainFrame* KrDocumentsMainFrame()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetMainFrame() : nullptr;
}

// Appends the buffer to the chain of head and tail.
inline void KrAppendResBuf(OdResBufPtr& head, OdResBufPtr& tail, const OdResBufPtr& next)
{
    if (!head)
        head = next;
    else
        tail->setNext(next);
    tail = next;
}
