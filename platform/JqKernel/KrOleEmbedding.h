#pragma once
// What the OLE server tells the rest of the program of the embedded drawings
// it serves: the embedding object that serves a document, with the file
// name the embedding container knows it by.
#include "KrString.h"

class CKrDocument;

class CKrOleEmbeddingObject
{
public:
    virtual ~CKrOleEmbeddingObject() = default;
    virtual CKrString GetFileName() const = 0;
};

class CKrOleEmbeddingFinder
{
public:
    virtual ~CKrOleEmbeddingFinder() = default;
    // The embedding object that serves the document (an action of the
    // document reaches its container through it), or null.
    virtual CKrOleEmbeddingObject* FindObjectForAction(const CKrDocument* document) = 0;
};

// Null while no OLE server runs. No OLE server runs on this system (no
// program here embeds a drawing), so the running program never sets a
// finder and no drawing counts as embedded; tests set one.
CKrOleEmbeddingFinder* GetKrOleEmbeddingFinder();
void SetKrOleEmbeddingFinder(CKrOleEmbeddingFinder* finder);
