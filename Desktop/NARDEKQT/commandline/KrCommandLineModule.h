#pragma once
// What the command-line subsystem offers the rest of the program besides
// the kernel's interfaces: the command context of a new document.
#include "KrCommandToken.h"
#include <memory>

// A document's command context (kept for the document's life; its
// reference count is not used).
std::unique_ptr<CKrCommandContext> CreateKrCommandContext(CKrDocument* document);

class CKrLispHelperUtils;

// The LISP helper utilities, registered with the kernel while they live.
std::unique_ptr<CKrLispHelperUtils> CreateKrLispHelperUtils();
