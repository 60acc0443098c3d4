#pragma once
// Design resource data dragged from the design resource browser: it travels
// in formats of the "application/nardek.DR." family; a drag of a resource
// file adds the format kKrDesignResourceFileFormat beside its URLs.
#include "OdRxDynamicLinker.h"

class CKrDocument;
class QMimeData;

constexpr const char* kKrDesignResourceFormatPrefix = "application/nardek.DR.";
constexpr const char* kKrDesignResourceFileFormat = "application/nardek.DR.File";

// Whether the data carries design resource data; false for null.
bool HasDesignResourceData(const QMimeData* mime);

// The design resource module ("KrDesignResources", loaded on demand): it
// takes design resource data dropped on a drawing window of the document.
class CKrDesignResourcesModule : public OdRxModule
{
public:
    virtual void Drop(const QMimeData* data, CKrDocument* document) = 0;
};
