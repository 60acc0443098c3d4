/*
 * Checks the list of file formats offered for saving and the conversions around it. A list is
 * built from a mask and, if wanted, one file type; its entries are reached by index, and each can
 * be turned into a save code, into file data and back. The tests follow these routes in both
 * directions and check that failed lookups change nothing. The last case swaps the global
 * resources to show that the mechanical format depends on the edition.
 */
#include "KrResources.h"
#include "KrSaveFormats.h"
#include "KrServices.h"
#include <doctest/doctest.h>

namespace {
// Walks the indexes from 0 until GetSaveFileFormat refuses one, so it needs no count and ends at
// once on an empty list.
bool listsFileType(const CKrSaveFormats& formats, OdInt32 fileType)
{
    CKrSaveFileFormat format;
    for (int i = 0; formats.GetSaveFileFormat(i, format); ++i)
        if (format.fileType == fileType)
            return true;
    return false;
}
} // namespace

TEST_CASE("save formats: the list, its codes and the places of formats")
{
    const CKrSaveFormats all(CKrSaveFormats::kAll);
    REQUIRE(all.GetCount() > 1);

    SUBCASE("the default is the DXF format of the current version")
    {
        auto data = CKrFileData::Create();
        // Index 0 is the default entry, so the order of the list matters and not just its content.
        REQUIRE(all.GetFileData(0, *data));
        CHECK(data->GetFileType() == CKrFileData::kDxf);
        CHECK(data->GetFileVersion() == 33);
        CHECK(CKrSaveFormats::Convert(CKrSaveFileFormat{data->GetFileType(), data->GetFileVersion()}) ==
              kKrSaveDxf2018);
    }
    SUBCASE("every listed format has a code that leads back to it and to its place")
    {
        for (int i = 0; i < all.GetCount(); ++i) {
            CAPTURE(i);
            CKrSaveFileFormat format;
            REQUIRE(all.GetSaveFileFormat(i, format));
            const KrAcSaveFormat code = CKrSaveFormats::Convert(format);
            REQUIRE(code != kKrSaveUnknown);
            // Convert from a code gives an optional; it is required to hold a value before the
            // next line dereferences it.
            REQUIRE(CKrSaveFormats::Convert(code).has_value());
            CHECK(*CKrSaveFormats::Convert(code) == format);
            auto data = CKrFileData::Create();
            REQUIRE(all.GetFileData(i, *data));
            int index = -1;
            // Closes the second round trip: index to file data and back to the same index. Two
            // entries with equal data would fail here, as the later one would be found at the
            // earlier place or the reverse.
            CHECK(all.GetIndexFromFormat(*data, index));
            CHECK(index == i);
        }
    }
    SUBCASE("outside the list nothing is answered or changed")
    {
        auto data = CKrFileData::Create();
        // A type and version that no entry has, so any write by the refused calls below would
        // show.
        data->SetFileType(CKrFileData::kShp);
        data->SetFileVersion(5);
        CHECK_FALSE(all.GetFileData(-1, *data));
        CHECK_FALSE(all.GetFileData(all.GetCount(), *data));
        CHECK(data->GetFileType() == CKrFileData::kShp);
        int index = 7;
        CHECK_FALSE(all.GetIndexFromFormat(*data, index));
        CHECK(index == 7);
        CHECK(CKrSaveFormats::Convert(CKrSaveFileFormat{CKrFileData::kShp, 5}) == kKrSaveUnknown);
        CHECK_FALSE(CKrSaveFormats::Convert(KrAcSaveFormat(999)).has_value());
    }
    SUBCASE("the mask and the file type select formats")
    {
        const CKrSaveFormats dwg(CKrSaveFormats::kDwg);
        CHECK(dwg.GetCount() == 6);
        CHECK_FALSE(listsFileType(dwg, CKrFileData::kDxf));
        // The mask lets everything through here and the second argument alone narrows the list to
        // DXF.
        const CKrSaveFormats dxf(CKrSaveFormats::kAll, OdInt32(CKrFileData::kDxf));
        CHECK(dxf.GetCount() == 7);
        CHECK_FALSE(listsFileType(dxf, CKrFileData::kDwg));
        CHECK(CKrSaveFormats(0).GetCount() == 0);
    }
}

TEST_CASE("save formats: the mechanical format belongs to the mechanical edition")
{
    CHECK(CKrSaveFormats::IsMechanicalFileType(CKrFileData::kMechanicalDwg));
    CHECK_FALSE(CKrSaveFormats::IsMechanicalFileType(CKrFileData::kDwg));

    CKrResources* const previous = GetKrResources();
    CKrResourcesImpl plain(CKrString(), false);
    CKrResourcesImpl mechanical(CKrString(), true);
    // The global keeps the address of a local object, so the former resources must be set again
    // before this case returns. A new list is made after each switch, so the result does not
    // depend on when a list reads the edition.
    SetKrResources(&plain);
    CHECK_FALSE(listsFileType(CKrSaveFormats(CKrSaveFormats::kAll), CKrFileData::kMechanicalDwg));
    SetKrResources(&mechanical);
    CHECK(listsFileType(CKrSaveFormats(CKrSaveFormats::kAll), CKrFileData::kMechanicalDwg));
    SetKrResources(previous);
}
