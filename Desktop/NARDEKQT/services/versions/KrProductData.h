#pragma once
// Product data that the file locations, dialog folders and versions need
// beyond what the kernel resources answer. Each value comes from the
// registered resources where they carry it.
#include "KrString.h"

// The resources' program name (the built-in product data without resources).
CKrString KrProgramName();
CKrString KrManufacturer();
// Program name and major version, e.g. "velmc 25".
CKrString KrProgramNameAndVersion();
// The help file looked for first in a help folder; empty: none.
CKrString KrDefaultHelpFile();
// File name of the main customization file in the UI folders.
CKrString KrMainUiFileName();
// Host id of the macro IDE.
CKrString KrVstaHostId();
// The legacy drawing format of the open dialog's filter 6.
bool KrLegacyFormatEnabled();
CKrString KrLegacyFormatExtension();
bool KrFeatureMechanical();
