#pragma once
// The ribbon's component-editing tabs while a reference is edited in place,
// and the reference editor's UI reactor (one per process while the system
// services run). The ribbon's trackers call the show and hide operations
// when commands end, documents switch and the workspace changes.

// Shows the main group's tabs "ID_TabEditComponent" (a contextual page of
// kind 2) and "ID_TabEditComponentClose" (its panels on every page) while
// RIBBONSTATE is 1 and REFEDITNAME names an edit other than "EDITPATTERN";
// true when the state changed (or, with force, was set again).
bool ShowEditComponentRibbonTab(bool force);
// Takes the tabs away again once the edit ended or the ribbon is off; true
// when it did.
bool HideEditComponentRibbonTab();
// Whether the component tabs are shown by ShowEditComponentRibbonTab.
bool IsEditComponentRibbonTabShown();

void CreateRefEditUIReactor();
void DestroyRefEditUIReactor();
// The reactor, or null while there is none.
void* GetRefEditUIReactor();
