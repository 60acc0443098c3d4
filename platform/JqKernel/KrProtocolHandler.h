#pragma once
// The handlers of links handed to the program (a cloud-storage drawing, a
// BIM model): the application registers them, the main window passes a
// second start's link on, and the application's event filter lets them work
// on their pending request (events 1308 and 1320).
#include "KrString.h"

class CKrProtocolHandler
{
public:
    virtual ~CKrProtocolHandler() = default;
    // Takes the link as the pending request.
    virtual void Open(const CKrString& /*url*/) {}
    virtual void ProcessPendingRequest() = 0;
};

// Null while none is registered.
CKrProtocolHandler* GetKrCloudStorageProtocolHandler();
void SetKrCloudStorageProtocolHandler(CKrProtocolHandler* handler);
CKrProtocolHandler* GetKrBIMProtocolHandler();
void SetKrBIMProtocolHandler(CKrProtocolHandler* handler);
