#pragma once
// The ribbon's shared styles: one for its buttons and one for the menus of
// its split buttons with large icons. Each is made once per process, with
// the ribbon theme of the UI style of that moment, and lives until the
// program ends; making it again changes nothing, so a later change of the
// colour scheme does not re-theme them.
#include "KrRibbonStyle.h"

class CKrRibbonButtonStyle : public CKrRibbonStyle
{
    Q_OBJECT
public:
    CKrRibbonButtonStyle();
    ~CKrRibbonButtonStyle() override;
};

// Draws and sizes the entries of split-button menus by the menu's list
// style (1 large icons only, 3 bold text without icons); everything else is
// the ribbon style's.
class CKrRibbonLargeIconMenuStyle : public CKrRibbonStyle
{
    Q_OBJECT
public:
    CKrRibbonLargeIconMenuStyle();
    ~CKrRibbonLargeIconMenuStyle() override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
};

void InitRibbonButtonStyle();
// The shared button style, made first when missing.
CKrRibbonButtonStyle* GetRibbonButtonStyle();
void InitRibbonLargeIconMenuStyle();
CKrRibbonLargeIconMenuStyle* GetRibbonLargeIconMenuStyle();
// Whether each exists yet (tests).
bool HasRibbonButtonStyle();
bool HasRibbonLargeIconMenuStyle();
