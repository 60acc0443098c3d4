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

class CKrRibbonLargeIconMenuStyle : public CKrRibbonStyle
{
    Q_OBJECT
public:
    CKrRibbonLargeIconMenuStyle();
    ~CKrRibbonLargeIconMenuStyle() override;
};

void InitRibbonButtonStyle();
// The shared button style, made first when missing.
CKrRibbonButtonStyle* GetRibbonButtonStyle();
void InitRibbonLargeIconMenuStyle();
CKrRibbonLargeIconMenuStyle* GetRibbonLargeIconMenuStyle();
// Whether each exists yet (tests).
bool HasRibbonButtonStyle();
bool HasRibbonLargeIconMenuStyle();
