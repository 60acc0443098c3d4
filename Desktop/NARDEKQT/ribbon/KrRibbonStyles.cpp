#include "KrRibbonStyles.h"
#include <QStyleFactory>
#include <memory>

namespace {
// Each shared style has a base of its own (a style serves one owner).
QStyle* sharedStyleBase()
{
    QStyle* base = QStyleFactory::create(QStringLiteral("Fusion"));
    return base ? base : QStyleFactory::create(QStyleFactory::keys().value(0));
}

std::unique_ptr<CKrRibbonButtonStyle>& buttonStyle()
{
    static std::unique_ptr<CKrRibbonButtonStyle> style;
    return style;
}

std::unique_ptr<CKrRibbonLargeIconMenuStyle>& menuStyle()
{
    static std::unique_ptr<CKrRibbonLargeIconMenuStyle> style;
    return style;
}
} // namespace

CKrRibbonButtonStyle::CKrRibbonButtonStyle() : CKrRibbonStyle(sharedStyleBase()) {}
CKrRibbonButtonStyle::~CKrRibbonButtonStyle() = default;
CKrRibbonLargeIconMenuStyle::CKrRibbonLargeIconMenuStyle() : CKrRibbonStyle(sharedStyleBase()) {}
CKrRibbonLargeIconMenuStyle::~CKrRibbonLargeIconMenuStyle() = default;

void InitRibbonButtonStyle()
{
    if (buttonStyle())
        return;
    buttonStyle() = std::make_unique<CKrRibbonButtonStyle>();
    buttonStyle()->SetTheme(CKrRibbonStyle::CurrentTheme());
}

CKrRibbonButtonStyle* GetRibbonButtonStyle()
{
    InitRibbonButtonStyle();
    return buttonStyle().get();
}

void InitRibbonLargeIconMenuStyle()
{
    if (menuStyle())
        return;
    menuStyle() = std::make_unique<CKrRibbonLargeIconMenuStyle>();
    menuStyle()->SetTheme(CKrRibbonStyle::CurrentTheme());
}

CKrRibbonLargeIconMenuStyle* GetRibbonLargeIconMenuStyle()
{
    InitRibbonLargeIconMenuStyle();
    return menuStyle().get();
}

bool HasRibbonButtonStyle() { return bool(buttonStyle()); }
bool HasRibbonLargeIconMenuStyle() { return bool(menuStyle()); }
