#pragma once
// Design resource data dragged from the design resource browser: it travels
// in formats of the "application/nardek.DR." family; a drag of a resource
// file adds the format kKrDesignResourceFileFormat beside its URLs.
class QMimeData;

constexpr const char* kKrDesignResourceFormatPrefix = "application/nardek.DR.";
constexpr const char* kKrDesignResourceFileFormat = "application/nardek.DR.File";

// Whether the data carries design resource data; false for null.
bool HasDesignResourceData(const QMimeData* mime);
