#pragma once
// Stand-in for the dialog library of the C interface: the dialog host that
// a C interface object makes when it is attached to a document and
// destroys when it is detached. Its first operations receive what the
// host works with, in this order of the table: the document, the value
// that the document's LISP engine offers for dialogs (0 without an
// engine), the interface object and its image libraries.
#include <cstdint>
#include <string>
#include <vector>

class CKrAPI2;
class CKrDocument;
class CKrImages;

class CHvtDialogs
{
public:
    virtual ~CHvtDialogs() = default;
    virtual void SetDocument(CKrDocument* document) = 0;
    virtual void SetEngineValue(std::intptr_t value) = 0;
    virtual void SetAPI(CKrAPI2* api) = 0;
    virtual void SetImageLibraries(CKrImages* images) = 0;
    // TODO(KrDLG): the host's dialog operations (dialog files, dialogs,
    // tiles, lists and images) that the interface's host operations
    // forward to.
};

// A new host, or null when none can be made; DeleteHvtDialogs destroys it
// (null is nothing).
CHvtDialogs* CreateHvtDialogs();
void DeleteHvtDialogs(CHvtDialogs* dialogs);

// The stand-in's host: it keeps what it was handed and a log of the calls
// ("document", "engine <value>", "api", "images"; each handing over null
// is logged with " null"), and a serial number per host made in the run.
class CHvtDialogsRecorder : public CHvtDialogs
{
public:
    CHvtDialogsRecorder();
    void SetDocument(CKrDocument* document) override;
    void SetEngineValue(std::intptr_t value) override;
    void SetAPI(CKrAPI2* api) override;
    void SetImageLibraries(CKrImages* images) override;

    CKrDocument* document = nullptr;
    std::intptr_t engineValue = 0;
    CKrAPI2* api = nullptr;
    CKrImages* images = nullptr;
    std::vector<std::string> calls;
    const int serial;
};
