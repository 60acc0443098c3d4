#pragma once
// Hands queued input to a document: the core of the services' command
// posting.
#include "KrCommandExpression.h"

class CKrDocument;
class CKrSystemServices;

// Queues the expression on the active document (its pause list when on
// pause; the application's list without a document), marked with the
// target document when that is not the active one, then hands it to a
// waiting prompt (event 1264), resumes the waiting execution context, or
// runs the queue. Answers the command processor's result; 5000 when
// nothing came back (a null chain queues nothing).
OdResBufPtr SubmitCommandExpression(CKrDocument* document, const CKrExpressionParserData* data,
                                    const OdResBufPtr& chain, bool onPause);
// The same through the given services (their documents, application and
// command execution context).
OdResBufPtr SubmitCommandExpression(CKrSystemServices& services, CKrDocument* document,
                                    const CKrExpressionParserData* data, const OdResBufPtr& chain, bool onPause);
