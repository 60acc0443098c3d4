// What the start of the drawing kit sets up for the program's lifetime and
// its stop takes down again: the system-variable validator and the raster
// image overrule; and the product palette behind the preferences' colours.
#include "KrColorTheme.h"
#include "KrPreferencesHost.h"
#include "KrProductStyle.h"
#include "KrServicesTestKit.h"
#include "KrSetVarValidator.h"
#include "OdDbEntities.h"
#include "OdRxOverrule.h"
#include <doctest/doctest.h>

namespace {
struct EarlierOverrule : OdDbTransformOverrule
{
};
} // namespace

TEST_CASE("the validator lives from the kit's start to its stop; the raster overrule comes after earlier ones" *
          kOwnKit)
{
    ServicesKitRun run;
    REQUIRE_FALSE(run.skipped());
    CKrSetVarValidator::DestroyValidator(); // none left by another case
    OdStaticRxObject<EarlierOverrule> earlier;
    OdRxOverrule::addOverrule(OdDbRasterImage::desc(), &earlier);

    run.start();
    const std::shared_ptr<CKrSetVarValidator> validator = CKrSetVarValidator::GetValidator();
    REQUIRE(static_cast<bool>(validator));
    CHECK(validator->GetRangeInt(CKrString("3DMSENSITIVITY")).has_value()); // the variables' ranges are known
    const OdArray<OdRxOverrule*> overrules = OdRxOverrule::overrules(OdDbRasterImage::desc());
    REQUIRE(overrules.size() == 2);
    CHECK(overrules[0] == &earlier);

    run.stop();
    CHECK_FALSE(static_cast<bool>(CKrSetVarValidator::GetValidator()));
    CHECK(validator->GetRangeInt(CKrString("3DMSENSITIVITY")).has_value()); // a holder keeps its own alive
    const OdArray<OdRxOverrule*> left = OdRxOverrule::overrules(OdDbRasterImage::desc());
    CHECK(left.size() == 1);
    OdRxOverrule::removeOverrule(OdDbRasterImage::desc(), &earlier);
}

TEST_CASE("the preferences' theme colours are the product palette's, packed as red, green and blue bytes")
{
    const auto previous = KrPreferencesHost::SetThemeColorSource({});
    KrRegisterProductPalette();
    for (const int role : {0, 2, 3, 7, 8, 42}) {
        CAPTURE(role);
        const QColor colour = KrProductStyle::GetQuorelColor(role);
        const OdUInt32 packed = KrPreferencesHost::ThemeColor(role);
        CHECK(int(packed & 0xFF) == colour.red());
        CHECK(int(packed >> 8 & 0xFF) == colour.green());
        CHECK(int(packed >> 16) == colour.blue());
    }
    CHECK(KrPreferencesHost::ThemeColor(7) != KrPreferencesHost::ThemeColor(8)); // dark and light text differ
    KrPreferencesHost::SetThemeColorSource(previous);
}
