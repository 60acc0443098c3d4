#pragma once
// Fills a classic toolbar from the children of its toolbar item.
class CKrUIToolbarItem;
class QToolBar;

// Separators, command buttons and flyout buttons in the children's order
// (a flyout whose target is missing is left out); the toolbar is then
// resized to its size hint. True.
bool KrFillToolBar(QToolBar* toolBar, CKrUIToolbarItem* item);
