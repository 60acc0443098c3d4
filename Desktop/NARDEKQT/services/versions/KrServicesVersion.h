#pragma once
// The product version (four numbers and a dotted text) and the version of
// the installed default files.
#include "KrString.h"
#include <QString>

struct KrProductVersion
{
    int major = 0;
    int minor = 0;
    int build = 0;
    int revision = 0;
    bool valid = false;
};

// A ProductVersion text, cut at its first blank, in four "."-separated
// integer parts; the major number is that of the first part's last two
// characters ("2025.1.0.1234 beta" gives 25, 1, 0, 1234). Anything else is
// not valid and gives zeros.
KrProductVersion KrParseProductVersion(const QString& text);
// "major.minor.build.revision" of valid numbers, else the built-in
// "25.2.2.3403"; a first part longer than two characters keeps its last two.
QString KrMakeProductVersionString(const KrProductVersion& version);

// The program's own version, read once per process from the version the
// build compiled in (the project's four-part version): fills the non-null
// numbers and answers whether it was valid.
bool KrReadProductVersion(int* major, int* minor, int* build, int* revision);
// Its text, made once per process.
CKrString GetKrVersionString();

// "Product/version" of "version.xml" in the folder; empty when the file or
// the key is missing.
CKrString KrReadDefaultFilesVersion(const QString& folder);
// The installation's default files: "<application folder>/../Default Files".
QString KrInstalledDefaultFilesFolder();
