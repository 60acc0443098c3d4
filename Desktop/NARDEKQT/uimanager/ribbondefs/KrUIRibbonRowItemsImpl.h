#pragma once
// The nine kinds of ribbon row item: plain and command buttons, controls,
// galleries, data-bound drop-downs, split buttons, toggle buttons,
// separators and row panels.
#include "KrUIRibbonRowImpl.h"

// What each kind of row item reads and writes: its part of a CUI file, its
// own XML, and the records of what a user changed against the base item.
#define KR_UI_RIBBON_ROW_ITEM_PERSISTENCE                                                   \
    bool ImportCUI(const CKrXmlElement& element, CKrUIGroup* group) override;               \
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge) override;     \
    void WriteXML(CKrXmlElement& parent) const override;                                    \
    void ApplyChanged(const CKrXmlElement& record) override;                                \
    bool WriteChanges(CKrXmlElement& record, const CKrUIRibbonRowItem& base) const override;

// What every row item has: the item base, a UID drawn when made without
// one, text and id, the owner link and the run-time state.
template <class Face>
class CKrUIRibbonRowItemImpl : public CKrUIItemImpl<Face>, public CKrUIRibbonRowItemOps
{
public:
    explicit CKrUIRibbonRowItemImpl(const CKrString& uid) : CKrUIItemImpl<Face>(uid.isEmpty() ? KrUICreateUID() : uid)
    {
    }

    const CKrString& GetText() const override { return m_text; }
    void SetText(const CKrString& text) override { m_text = text; }
    const CKrString& GetId() const override { return m_id; }
    void SetId(const CKrString& id) override { m_id = id; }
    CKrUIRibbonItem* GetOwner() const override { return m_owner; }
    void SetOwner(CKrUIRibbonItem* owner) override { m_owner = owner; }
    bool IsVisible() const override { return m_visible; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsEnabled() const override { return m_enabled; }
    void SetEnabled(bool enabled) override { m_enabled = enabled; }

    void ApplyChanged(const CKrXmlElement&) override {}
    bool WriteChanges(CKrXmlElement&, const CKrUIRibbonRowItem&) const override { return false; }

protected:
    // The buttons' text rule: an empty text changes nothing; "~text" asks
    // the UI manager to disable the item, stores text and clears enabled;
    // any other text re-enables a disabled item and is stored.
    template <class Enable>
    void ApplyTextRule(const CKrString& text, Enable enable)
    {
        if (text.isEmpty())
            return;
        m_textMarked = text.startsWith(QLatin1Char('~'));
        if (m_textMarked) {
            enable(false);
            m_text = CKrString(text.mid(1));
            m_enabled = false;
            return;
        }
        if (!m_enabled) {
            enable(true);
            m_enabled = true;
        }
        m_text = text;
    }
    // The text as the item's element and records hold it: with the "~" in
    // front when the text that was given disabled the item, so that what a
    // file said is what a save writes back (the state that programs set
    // while the program runs is not saved).
    CKrString SavedText() const { return m_textMarked ? CKrString(QLatin1Char('~') + m_text) : m_text; }

    CKrString m_text;
    // The last text given began with "~".
    bool m_textMarked = false;
    CKrString m_id;
    CKrUIRibbonItem* m_owner = nullptr;
    bool m_visible = true;
    bool m_enabled = true;
};

// The tooltip and button style of the buttons and drop-downs.
template <class Face>
class CKrUIRibbonStyledItemImpl : public CKrUIRibbonRowItemImpl<Face>
{
public:
    using CKrUIRibbonRowItemImpl<Face>::CKrUIRibbonRowItemImpl;

    const CKrString& GetTip() const override { return m_tip; }
    void SetTip(const CKrString& tip) override { m_tip = tip; }
    int GetButtonStyle() const override { return m_style; }
    void SetButtonStyle(int style) override { m_style = style; }

protected:
    CKrString m_tip;
    int m_style = 0;
};

class CKrUIRibbonButtonImpl : public CKrUIRibbonStyledItemImpl<CKrUIRibbonButton>
{
public:
    using CKrUIRibbonStyledItemImpl::CKrUIRibbonStyledItemImpl;
    int GetType() const override { return kButton; }
    void SetText(const CKrString& text) override;

    bool ImportCUI(const CKrXmlElement& element, CKrUIGroup* group) override;
    bool ReadXML(const CKrXmlElement& element, CKrUIGroup* group, bool merge) override;
    void WriteXML(CKrXmlElement& parent) const override;
};

class CKrUIRibbonCommandButtonImpl : public CKrHasDefinition<CKrUIRibbonStyledItemImpl<CKrUIRibbonCommandButton>>
{
public:
    using CKrHasDefinition::CKrHasDefinition;
    int GetType() const override { return kCommandButton; }
    void SetText(const CKrString& text) override;
    bool IsHidden() const override { return m_hidden; }
    void SetHidden(bool hidden) override { m_hidden = hidden; }

    // ImportCUI is false without group, and when "MenuMacroID" names no
    // definition of the group (what was read stays); ReadXML is false
    // without group, reading nothing.
    KR_UI_RIBBON_ROW_ITEM_PERSISTENCE

private:
    bool m_hidden = false;
};

class CKrUIRibbonControlImpl : public CKrUIRibbonRowItemImpl<CKrUIRibbonControl>
{
public:
    using CKrUIRibbonRowItemImpl::CKrUIRibbonRowItemImpl;
    int GetType() const override { return kControl; }
    void SetText(const CKrString& text) override;

    KR_UI_RIBBON_ROW_ITEM_PERSISTENCE
};

class CKrUIRibbonGalleryControlImpl : public CKrUIRibbonRowItemImpl<CKrUIRibbonGalleryControl>
{
public:
    using CKrUIRibbonRowItemImpl::CKrUIRibbonRowItemImpl;
    int GetType() const override { return kGallery; }
    const CKrString& GetTip() const override { return m_tip; }
    void SetTip(const CKrString& tip) override { m_tip = tip; }
    int GetDisplayMode() const override { return m_display; }
    void SetDisplayMode(int mode) override { m_display = mode; }

    KR_UI_RIBBON_ROW_ITEM_PERSISTENCE

private:
    CKrString m_tip;
    int m_display = 0;
};

class CKrUIRibbonDataBoundDropDownImpl : public CKrUIRibbonStyledItemImpl<CKrUIRibbonDataBoundDropDown>
{
public:
    using CKrUIRibbonStyledItemImpl::CKrUIRibbonStyledItemImpl;
    int GetType() const override { return kDataBoundDropDown; }
    void SetText(const CKrString& text) override;
    int GetListType() const override { return m_listType; }
    void SetListType(int type) override { m_listType = type; }

    KR_UI_RIBBON_ROW_ITEM_PERSISTENCE

private:
    int m_listType = 0;
};

class CKrUIRibbonSplitButtonImpl : public CKrUIRibbonStyledItemImpl<CKrUIRibbonSplitButton>
{
public:
    using CKrUIRibbonStyledItemImpl::CKrUIRibbonStyledItemImpl;
    int GetType() const override { return kSplitButton; }
    void SetText(const CKrString& text) override;
    const QIcon& GetIcon(int size) const override;
    const QIcon& GetDarkIcon(int size) const override;
    const QIcon& GetLightIcon(int size) const override;
    const CKrString& GetDarkIconName(CKrString& resource) const override;
    void SetDarkIcon(const CKrString& name, const CKrString& resource) override;
    const CKrString& GetLightIconName(CKrString& resource) const override;
    void SetLightIcon(const CKrString& name, const CKrString& resource) override;
    int GetBehavior() const override { return m_behavior; }
    void SetBehavior(int behavior) override { m_behavior = behavior; }
    int GetListType() const override { return m_listType; }
    void SetListType(int type) override { m_listType = type; }
    bool IsAssorting() const override { return m_assorting; }
    void SetAssorting(bool assorting) override { m_assorting = assorting; }
    CKrUIRibbonRowItemCollection* GetItems() override { return &m_entries; }
    // Hands the group to the entries.
    void SetGroup(CKrUIGroup* group) override;

    CKrUIRibbonSplitButtonItemCollectionImpl& Entries() { return m_entries; }
    const CKrUIRibbonSplitButtonItemCollectionImpl& Entries() const { return m_entries; }

    KR_UI_RIBBON_ROW_ITEM_PERSISTENCE

private:
    CKrString m_iconResource;
    CKrString m_darkIconName;
    CKrString m_lightIconName;
    int m_behavior = 0;
    int m_listType = 0;
    bool m_assorting = false;
    CKrUIRibbonSplitButtonItemCollectionImpl m_entries{this};
};

class CKrUIRibbonToggleButtonImpl : public CKrUIRibbonStyledItemImpl<CKrUIRibbonToggleButton>
{
public:
    using CKrUIRibbonStyledItemImpl::CKrUIRibbonStyledItemImpl;
    int GetType() const override { return kToggleButton; }
    void SetText(const CKrString& text) override;
    const CKrString& GetDefinitionRef() const override { return m_definitionRef; }

    // ImportCUI is the plain button's import (the reference stays empty).
    KR_UI_RIBBON_ROW_ITEM_PERSISTENCE

private:
    CKrString m_definitionRef;
};

class CKrUIRibbonSeparatorImpl : public CKrUIRibbonRowItemImpl<CKrUIRibbonSeparator>
{
public:
    using CKrUIRibbonRowItemImpl::CKrUIRibbonRowItemImpl;
    int GetType() const override { return kSeparator; }
    void SetSeparatorStyle(int style) override { m_style = style; }
    int GetSeparatorStyle() const override { return m_style; }
    // Always shown and enabled.
    void SetVisible(bool) override {}
    void SetEnabled(bool) override {}
    // Null clears the link; only a row or a split button becomes the owner.
    void SetOwner(CKrUIRibbonItem* owner) override;

    KR_UI_RIBBON_ROW_ITEM_PERSISTENCE

private:
    int m_style = 0;
};

class CKrUIRibbonRowPanelImpl : public CKrUIRibbonRowItemImpl<CKrUIRibbonRowPanel>
{
public:
    using CKrUIRibbonRowItemImpl::CKrUIRibbonRowItemImpl;
    int GetType() const override { return kRowPanel; }
    // Kept for the overlays only: the getters answer empty texts.
    const CKrString& GetText() const override { return m_empty; }
    const CKrString& GetId() const override { return m_empty; }
    const CKrString& GetResizeType() const override { return m_resizeType; }
    void SetResizeType(const CKrString& type) override { m_resizeType = type; }
    int GetPriority() const override { return m_priority; }
    void SetPriority(int priority) override { m_priority = priority; }
    const bool& GetTop() const override { return m_top; }
    void SetTop(const bool& top) override { m_top = top; }
    CKrUIRibbonRowCollection* GetRows() override { return &m_rows; }
    // Hands the group to the rows.
    void SetGroup(CKrUIGroup* group) override;

    CKrUIRibbonRowCollectionImpl& Rows() { return m_rows; }
    const CKrUIRibbonRowCollectionImpl& Rows() const { return m_rows; }

    KR_UI_RIBBON_ROW_ITEM_PERSISTENCE
    // The "RibbonRow" children of a CUI element.
    void ImportCUIRows(const CKrXmlElement& element, CKrUIGroup* group);

private:
    CKrString m_empty;
    CKrString m_resizeType;
    int m_priority = 100;
    bool m_top = false;
    CKrUIRibbonRowCollectionImpl m_rows{this};
};
