// The colour picker dialog and the access through which code without
// widgets makes and reads it.
#include "KrColorPickerAccess.h"
#include "KrQtColorPicker.h"
#include "OdGi.h"
#include <QLineEdit>
#include <memory>
#include <doctest/doctest.h>

TEST_CASE("colour picker: made through the access, it shows and answers its colour as text")
{
    // The access is registered program-wide, so the one already in place is remembered here and
    // registered again by the last statement, for the cases that run later.
    CKrColorPickerAccess* before = CKrColorPickerAccess::Get();
    CKrQtColorPicker::RegisterAccess();
    CKrColorPickerAccess* access = CKrColorPickerAccess::Get();
    REQUIRE(access);

    // The caller owns the dialog it gets, hence the unique_ptr. The two flags differ so that a
    // swap between GetFirstOption and GetSecondOption would show.
    std::unique_ptr<CKrDialog> dialog(access->CreatePicker(nullptr, true, false));
    auto* picker = qobject_cast<CKrQtColorPicker*>(dialog.get());
    REQUIRE(picker);
    CHECK(picker->GetFirstOption());
    CHECK_FALSE(picker->GetSecondOption());
    QString text;
    REQUIRE(access->GetColorText(dialog.get(), text));
    CHECK(text == QStringLiteral("0,0,0")); // starts at black

    CHECK(access->SetColor(dialog.get(), OdCmEntityColor::byACI(12)));
    CHECK(picker->getColor() == QStringLiteral("12"));
    // Typing into the edit goes around SetColor, so the next read proves that GetColorText follows
    // the field itself.
    picker->GetColorEdit()->setText(QStringLiteral("ByBlock"));
    REQUIRE(access->GetColorText(dialog.get(), text));
    CHECK(text == QStringLiteral("ByBlock"));

    // Another dialog is no picker: nothing read, nothing set.
    CKrDialog other;
    // A marked text shows that a refused read leaves the caller's string alone.
    text = QStringLiteral("kept");
    CHECK_FALSE(access->GetColorText(&other, text));
    CHECK(text == QStringLiteral("kept"));
    CHECK_FALSE(access->SetColor(&other, OdCmEntityColor::byACI(1)));
    CHECK_FALSE(access->GetColorText(nullptr, text));
    CKrColorPickerAccess::Register(before);
}
