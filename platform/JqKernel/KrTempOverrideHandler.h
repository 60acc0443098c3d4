#pragma once
// The drawing kernel's handler of temporary override keys: whether a key
// press of a document acts as a temporary override, and the notice after a
// key's down macro went to the document. Running the up macro when the key
// is released is the handler's business. There is none until one is
// installed.
class CKrDocument;
class QKeySequence;



class CKrTempOverrideHandler
{
public:
    virtual ~CKrTempOverrideHandler() = default;
    // The installed handler, or null.
    static CKrTempOverrideHandler* Get();
    // Installs a handler (not owned; null removes it) and answers the one
    // it replaces.
    static CKrTempOverrideHandler* Set(CKrTempOverrideHandler* handler);

    // False: the key is typed rather than run as a temporary override.
    virtual bool AcceptKey(CKrDocument* document, const QKeySequence& key) = 0;
    virtual void MacroSubmitted(CKrDocument* document) = 0;
};
