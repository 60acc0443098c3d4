#pragma once
// Small helpers that the documents' sources share.
#include "KrDocumentManager.h"
#include "KrHostAppServices.h"
#include "KrPreferences.h"
#include "KrProfileManager.h"
#include "KrCommandList.h"
#include "KrMainFrame.h"
#include "KrServices.h"
#include "KrSystemServices.h"
#include "OdError.h"
#include "OdResBuf.h"
#include <QColor>
#include <QStringList>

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

// The current profile's preferences, or null.
inline CKrPreferences* KrDocumentsPreferences()
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return nullptr;
    try {
        CKrProfile* profile = services->GetProfileManager().GetCurrentProfile();
        return profile ? &profile->GetPreferences() : nullptr;
    } catch (const OdError&) {
        return nullptr;
    }
}

// The active document, or null.
inline CKrDocument* KrDocumentsActive()
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->GetDocumentManager().GetActiveDocument() : nullptr;
}

// A Windows colour 0x00BBGGRR as an opaque colour, and a colour 0xAARRGGBB
// as a Windows colour.
inline QColor KrColorFromColorRef(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF), 255);
}
inline quint32 KrColorRefFromRgb(quint32 argb)
{
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

// How a chain of strings is posted: after a cancel marker (-5002), with
// flag byte 8 of the parser data set, ended by an end marker (5000).
struct KrPostOptions
{
    bool cancelFirst = false;
    bool flag8 = false;
    bool endMarker = true;
};

// Posts the strings (5005 each) to the document through the system
// services; false without services.
inline bool KrPostCommandStrings(CKrDocument* document, const QStringList& items, const KrPostOptions& options,
                                 const OdResBufPtr& extra = OdResBufPtr())
{
    CKrSystemServices* services = GetKrSystemServices();
    if (!services)
        return false;
    OdResBufPtr head, tail;
    if (options.cancelFirst)
        KrAppendResBuf(head, tail, OdResBuf::newRb(kRtCancel));
    for (const QString& item : items)
        KrAppendResBuf(head, tail, OdResBuf::newRb(kRtString, OdString(item)));
    if (extra)
        KrAppendResBuf(head, tail, extra);
    if (options.endMarker)
        KrAppendResBuf(head, tail, OdResBuf::newRb(kRtNone));
    CKrExpressionParserData data;
    if (options.flag8)
        data.setFlag(8, 1);
    services->SendStringToExecute(document, &data, head);
    return true;
}

// What a close request or an activation click on a document's window
// posts to the active document: "_CLOSE" when the document is the active
// one, else "_SETACTIVEDOCUMENT" "_NU" and its number; a cancel first and
// an end marker last.
inline void KrPostActivateOrClose(CKrDocument* document, bool closeActive, bool flag8)
{
    CKrDocument* active = KrDocumentsActive();
    KrPostOptions options;
    options.cancelFirst = true;
    options.flag8 = flag8;
    if (closeActive && document == active)
        KrPostCommandStrings(active, {QStringLiteral("_CLOSE")}, options);
    else if (document)
        KrPostCommandStrings(active,
                             {QStringLiteral("_SETACTIVEDOCUMENT"), QStringLiteral("_NU"),
                              QString::number(document->GetDocumentId())},
                             options);
}
