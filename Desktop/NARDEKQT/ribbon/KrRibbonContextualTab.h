#pragma once
// The controls of the selection's contextual tabs. The tabs of an image, an
// underlay, a reference, a dimension, a leader, a multileader, a tolerance
// or a text
// are ordinary ribbon tabs whose rows name controls by id; while such a tab
// is built, the row asks the dispatcher for every item it does not make
// itself. The dispatcher chooses the control family by the title of the
// ribbon page that is current at that moment (compared, ignoring case, with
// the family's translated tab titles) and hands the item to that family's
// factories, returning what they make unchanged (or null).
//
// The families fill their factories in KrFillRibbonContextualFamilies
// (KrRibbonContextualFamilies.cpp), which the dispatcher calls once when it
// is first used; tests put in their own through RegisterFamily.
#include "KrString.h"
#include <QString>
#include <functional>
#include <initializer_list>

class QWidget;
class CKrUIGroup;
class CKrUIItemDefinition;
class CKrUIRibbonCommandButton;
class CKrUIRibbonRowItem;
class CKrUIRibbonToggleButton;

// What one control family makes; a factory left empty makes nothing.
// Widgets are made without parent (property controls get the row as their
// parent widget); the row names them, sets their parent and adds them.
struct KrRibbonContextualFamily
{
    // A command-button item that exists and is not hidden.
    std::function<QWidget*(CKrUIRibbonCommandButton* item)> commandButton;
    // A control item of the tab's rows, with the row's widget as parent.
    std::function<QWidget*(CKrUIRibbonRowItem* item, QWidget* parent)> propertyControl;
    // A toggle-button item.
    std::function<QWidget*(CKrUIRibbonToggleButton* item)> toggleButton;
    // A gallery item that the row's own creators left without widget (the
    // image family answers it on every page).
    std::function<QWidget*(const CKrString& controlId, const CKrString& text)> galleryItem;
    // The command definition of a control id (the image family answers it
    // on every page).
    std::function<CKrUIItemDefinition*(CKrUIGroup* group, const CKrString& controlId)> definitionLookup;
};

class CKrRibbonContextualTab
{
public:
    enum Family
    {
        kImage = 0,
        kLeader,
        kTolerance,
        kDimension,
        kDgnUnderlay,
        kMultileader,
        kPdfUnderlay,
        kReference,
        kText,
        kFamilyCount
    };

    // The one dispatcher of the program, made on first use.
    static CKrRibbonContextualTab& Get();
    virtual ~CKrRibbonContextualTab();

    // Puts in the family's factories in place of the ones it had (an empty
    // record takes them out).
    void RegisterFamily(Family family, KrRibbonContextualFamily factories);
    const KrRibbonContextualFamily& GetFamily(Family family) const;

    // By the current page's title; null when no family of the operation
    // matches it, or the family makes nothing.
    // Families asked: image, DGN underlay, PDF underlay, reference; null
    // for a missing or hidden item.
    QWidget* CreateCommandButton(CKrUIRibbonCommandButton* item) const;
    // Image, leader, tolerance, dimension (nine titles), DGN underlay,
    // multileader, PDF underlay, text (single-line and multiline).
    QWidget* CreatePropertyControl(CKrUIRibbonRowItem* item, QWidget* parent) const;
    // Image, DGN underlay, PDF underlay, reference.
    QWidget* CreateToggleButton(CKrUIRibbonToggleButton* item) const;
    // On every page: the image family.
    QWidget* CreateGalleryItem(const CKrString& controlId, const CKrString& text) const;
    CKrUIItemDefinition* FindDefinition(CKrUIGroup* group, const CKrString& controlId) const;

    // The first family of the list one of whose translated tab titles
    // equals the title ignoring case, or -1.
    static int FamilyOfTitle(const QString& title, std::initializer_list<Family> order);
    // The translated tab titles of a family (the dimension family has nine).
    static QStringList FamilyTitles(Family family);
    // The title of the current page of the main window's ribbon bar; empty
    // without main window, ribbon bar or current page.
    static QString CurrentPageTitle();

private:
    CKrRibbonContextualTab();
    KrRibbonContextualFamily m_families[kFamilyCount];
};

// Fills the families' factories; called once by the dispatcher as it is
// made.
void KrFillRibbonContextualFamilies(CKrRibbonContextualTab& tab);
