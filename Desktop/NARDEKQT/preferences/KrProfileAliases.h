#pragma once
// Command aliases of a profile: the alias files of its alias folder, read
// into a map from alias to command and a map from command to categories
// (both upper case).
#include <QMap>
#include <QString>

struct KrAliasMaps
{
    QMap<QString, QString> aliases;    // alias → command
    QMap<QString, QString> categories; // command → category list
};

struct KrAliasReadOptions
{
    // Categories are read for the mechanical product only.
    bool readCategories = false;
    // Writes the ".bak" and ".original" copies beside a file that parsed,
    // when they are missing (never in an automated-test worker).
    bool writeBackups = true;
};

// Reads one alias file ("record" children of the document element with
// "alias", "command" and "categories") into the maps, later records
// replacing earlier ones. Answers whether the file parsed; a file that does
// not parse adds nothing and gets no copies, so that an empty copy never
// becomes the base of a later merge.
bool ReadAliasFile(const QString& path, KrAliasMaps& maps, const KrAliasReadOptions& options = {});

// Empties the maps and reads every "*.xml" file of the folder, sorted by
// name ignoring case, so that a later file wins.
void LoadAliasFolder(const QString& folder, KrAliasMaps& maps, const KrAliasReadOptions& options = {});

// The command for what the user typed: the text trimmed of spaces, then of
// line feeds, in upper case, followed through the alias chain (a chain that
// comes back to a name it passed ends there and the text is answered
// unchanged). A text that is no alias comes back unchanged, and so does a
// mechanical command while the mechanical feature is off.
QString ResolveAliasText(const KrAliasMaps& maps, const QString& text, bool mechanicalProduct = false,
                         bool mechanicalFeature = false);
