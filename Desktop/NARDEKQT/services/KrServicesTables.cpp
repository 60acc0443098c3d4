/*
 * Supplies the fixed values from which the file locations start. The folder pairs and the group
 * name are plain constants, while the single-file defaults are worked out per call: three keys
 * have a literal answer and two go through the file search of the current system services. The
 * civil enabler names are put together at the first request and shared by reference from then on.
 */
#include "KrServicesTables.h"
#include "KrServices.h"
#include "KrSystemServices.h"

// Built during static initialisation, so static objects in other files must not rely on it in
// their constructors.
const CKrString kKrFilesGroup(QStringLiteral("files"));

// The array size comes from the header: one pair too many does not compile, one too few leaves a
// pair of null pointers. The last two rows reuse the sources of the two before them, so one
// program folder can seed two user folders.
const KrDefaultFolderPair kKrDefaultFolderPairs[kKrDefaultFolderPairCount] = {
    {u"Support/", u"Support/"},
    {u"UI/", u"UI/"},
    {u"../Fonts/", u"Fonts/"},
    {u"Print Styles/", u"Print Styles/"},
    {u"RichLine Styles/", u"RichLine Styles/"},
    {u"Linestyles/", u"Linestyles/"},
    {u"../Help/", u""},
    {u"Nardek_Temp/", u""},
    {u"Nardek_autosave/", u""},
    {u"Alias/", u"Alias/"},
    {u"Workspace/", u"Workspace/"},
    {u"Template/", u"Template/"},
    {u"Print Settings/", u"Print Settings/"},
    {u"Tools Palette/", u"Tools Palette/"},
    {u"Drawing Components/Frames/", u"Drawing Components/Frames/"},
    {u"Drawing Components/Title Blocks/", u"Drawing Components/Title Blocks/"},
    {u"Drawing Components/Frames/", u"Drawing Components/Mechanical/Frames/"},
    {u"Drawing Components/Title Blocks/", u"Drawing Components/Mechanical/Title Blocks/"},
};

namespace {
// The hint is passed through to FindFile unchanged. Without services the result is empty, so the
// function may be called early.
CKrString findSupportFile(const char* name, int hint)
{
    CKrSystemServices* services = GetKrSystemServices();
    return services ? services->FindFile(CKrString(QLatin1String(name)), false, nullptr, hint) : CKrString();
}
} // namespace

CKrString KrDefaultSingleFileLocation(const QString& key)
{
    // Keys are compared exactly, including case.
    if (key == QLatin1String("text_editor"))
        return CKrString(QStringLiteral("Internal"));
    if (key == QLatin1String("main_dictionary"))
        return CKrString(QStringLiteral("enu"));
    if (key == QLatin1String("custom_dictionary"))
        return findSupportFile("sample.cus", 0);
    if (key == QLatin1String("alt_font_file"))
        return CKrString(QStringLiteral("vesimp.shx"));
    if (key == QLatin1String("font_file_map"))
        return findSupportFile("fonts.fmp", 8);
    return CKrString();
}

const QList<CKrString>& KrCivilEnablerModules()
{
    // Initialised once, at the first call, and safely so when several threads arrive together. The
    // returned reference stays valid until the program ends.
    static const QList<CKrString> names = [] {
        static const char* const families[] = {"AecCivilBase",   "AeccLand",     "AeccNetwork", "AeccPlanProd",
                                               "AeccPointCloud", "AeccPressurePipes", "AeccRoadway", "AeccSurvey",
                                               "AeccUiLand",     "AeccvBase",    "AeccHydrology", "AeccBuildingSite"};
        static const char* const suffixes[] = {"10", "100", "110", "120", "130", "20", "30",
                                               "40", "50",  "60",  "70",  "80",  "90"};
        QList<CKrString> list;
        for (const char* family : families) {
            list << CKrString(QLatin1String(family));
            // This family enters by its bare name only. The other eleven give 14 names each, so
            // the total is 11 * 14 + 1 = 155.
            if (qstrcmp(family, "AeccUiLand") == 0)
                continue;
            for (const char* suffix : suffixes)
                list << CKrString(QLatin1String(family) + QLatin1String(suffix));
        }
        return list;
    }();
    return names;
}
