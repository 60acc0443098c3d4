#include "KrRibbonStyle.h"
#include "KrSystemServices.h"
#include <QApplication>
#include <QStyleFactory>

namespace {
QStyle* ribbonStyleBase(QStyle* base)
{
    if (base)
        return base;
    QStyle* current = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
    if (auto* ribbon = qobject_cast<CKrRibbonStyle*>(current)) {
        // That style owns its base: a copy of the same kind.
        QStyle* inner = ribbon->baseStyle();
        QStyle* copy = inner ? QStyleFactory::create(inner->objectName()) : nullptr;
        return copy ? copy : QStyleFactory::create(QStringLiteral("Fusion"));
    }
    return current;
}
} // namespace

CKrRibbonStyle::CKrRibbonStyle(QStyle* base) : QProxyStyle(ribbonStyleBase(base)) {}

int CKrRibbonStyle::CurrentTheme()
{
    CKrSystemServices* services = GetKrSystemServices();
    return ThemeForUIStyle(services ? services->GetColorTheme() : 0);
}

CKrRibbonStyle* CKrRibbonStyle::InstallApplicationStyle()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    auto* style = qobject_cast<CKrRibbonStyle*>(QApplication::style());
    if (!style) {
        // The style in force becomes the new style's base (its child), so
        // the application does not delete it when the new one comes.
        style = new CKrRibbonStyle;
        QApplication::setStyle(style);
    }
    style->SetTheme(CurrentTheme());
    return style;
}
