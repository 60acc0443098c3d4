#pragma once
// The ribbon definitions as the UI manager makes them: each kind's own
// constructor, a new group's lists, and the built-in application menu.
#include "KrUIRibbonItems.h"
#include "KrUIRibbonLists.h"

class CKrXmlElement;

// The definitions' own constructors (the factory's work).
CKrUIRibbonRow* NewKrUIRibbonRow(const CKrString& uid);
CKrUIRibbonRowItem* NewKrUIRibbonRowItem(int kind, const CKrString& uid);
CKrUIRibbonPanel* NewKrUIRibbonPanel(const CKrString& uid);
CKrUIRibbonTab* NewKrUIRibbonTab(const CKrString& uid);
CKrUIRibbonTabSelector* NewKrUIRibbonTabSelector(const CKrString& uid);
CKrUIRibbonQuickAccessBar* NewKrUIRibbonQuickAccessBar(const CKrString& uid);
CKrUIRibbonQuickAccessBarItem* NewKrUIRibbonQuickAccessBarItem(const CKrString& uid);
CKrUIRibbonSystemMenuItem* NewKrUIRibbonSystemMenuItem(const CKrString& uid);

// The lists of a new group (the UI manager's CreateRibbonLists).
CKrUIRibbonLists* KrUIMakeRibbonGroupLists(CKrUIGroup* group);

// Reads the application menu element into the group's application-menu
// items, unless they hold the item "RSM" already (a group's own menu
// stays); nothing for a group whose lists the UI manager did not make.
void KrUIReadDefaultSystemMenu(CKrUIGroup* group, const CKrXmlElement& menu);
