#pragma once
// What the ribbon definitions' cases share: the customization model's world
// with a UI manager that also makes the ribbon's rows and row items (with
// the definitions' own constructors) and records the enable requests, and
// small helpers to read elements from text and write them back as text.
#include "KrUIModelTestSupport.h"
#include "KrUIRibbonRowItemsImpl.h"
#include "KrUIRibbonGroupLists.h"
#include "KrUIRibbonTabsImpl.h"
#include "KrXmlTree.h"
#include <QByteArray>
#include <QStringList>
#include <doctest/doctest.h>
#include <memory>

class RibbonRecordingUI : public UIModelRecordingUI
{
public:
    CKrUIRibbonRow* CreateRibbonRow(const CKrString& uid) override
    {
        ++rowsMade;
        return NewKrUIRibbonRow(uid);
    }
    CKrUIRibbonRowItem* CreateRibbonRowItem(int kind, const CKrString& uid) override
    {
        CKrUIRibbonRowItem* item = NewKrUIRibbonRowItem(kind, uid);
        if (item)
            ++itemsMade;
        return item;
    }
    void DeleteRibbonRowItem(CKrUIRibbonRowItem* item) override
    {
        if (item)
            ++itemsDeleted;
        delete item;
    }
    CKrUIRibbonPanel* CreateRibbonPanel(const CKrString& uid) override
    {
        ++panelsMade;
        return NewKrUIRibbonPanel(uid.isEmpty() ? CreateUID() : uid);
    }
    CKrUIRibbonTab* CreateRibbonTab(const CKrString& uid) override
    {
        return NewKrUIRibbonTab(uid.isEmpty() ? CreateUID() : uid);
    }
    CKrUIRibbonTabSelector* CreateRibbonTabSelector(const CKrString& uid) override
    {
        return NewKrUIRibbonTabSelector(uid.isEmpty() ? CreateUID() : uid);
    }
    CKrUIRibbonLists* CreateRibbonLists(CKrUIGroup* group) override { return KrUIMakeRibbonGroupLists(group); }
    // A stand-in for the definition's action (the ribbon definitions set
    // its "text" and "enabled" properties).
    QObject* CreateDefinitionAction(CKrUIItemDefinition* definition) override
    {
        auto* action = new QObject;
        action->setObjectName(definition->GetId());
        ++actionsMade;
        return action;
    }
    // As the UI manager: every panel handed over counts; only one placed
    // on a tab goes here (the group's lists free the others themselves).
    void DeleteRibbonPanel(CKrUIRibbonPanel* panel) override
    {
        if (!panel)
            return;
        ++panelsDeleted;
        if (panel->GetTab())
            delete panel;
    }
    void EnableRibbonButton(CKrUIRibbonButton* item, bool enable) override { record("Button", item, enable); }
    void EnableRibbonCommandButton(CKrUIRibbonCommandButton* item, bool enable) override
    {
        record("CommandButton", item, enable);
    }
    void EnableRibbonSplitButton(CKrUIRibbonSplitButton* item, bool enable) override
    {
        record("SplitButton", item, enable);
    }
    void EnableRibbonToggleButton(CKrUIRibbonToggleButton* item, bool enable) override
    {
        record("ToggleButton", item, enable);
    }
    void EnableRibbonDataBoundDropDown(CKrUIRibbonDataBoundDropDown* item, bool enable) override
    {
        record("DataBoundDropDown", item, enable);
    }

    int rowsMade = 0;
    int itemsMade = 0;
    int itemsDeleted = 0;
    int panelsMade = 0;
    int panelsDeleted = 0;
    int actionsMade = 0;
    // "Kind on" / "Kind off" per enable request.
    QStringList enables;

private:
    void record(const char* kind, CKrUIRibbonRowItem* item, bool enable)
    {
        enables << QLatin1String(kind) + (enable ? QStringLiteral(" on") : QStringLiteral(" off"));
        RecordEnabled(item, enable);
    }
};

// The model's world with the ribbon's UI manager in place of its own.
struct RibbonWorld
{
    UIModelWorld model;
    RibbonRecordingUI ui;

    RibbonWorld() { model.services.ui = &ui; }
    // The model's own manager takes over again while this one's groups go.
    ~RibbonWorld() { model.services.ui = &model.ui; }
    RibbonWorld(const RibbonWorld&) = delete;
    RibbonWorld& operator=(const RibbonWorld&) = delete;

    // A group kept by the manager, with command definitions of the ids
    // (each named after its id, in lower case).
    CKrUIGroup* group(const QString& name, const QStringList& definitions = QStringList())
    {
        CKrUIGroup* made = NewKrUIGroup(CKrString(name), CKrString());
        ui.AddGroup(made);
        for (const QString& id : definitions) {
            CKrUIItemDefinition* definition = KrUICreateItemDefinition(CKrString(id));
            definition->SetName(CKrString(id.toLower()));
            made->GetItemDefinitions()->Add(definition);
        }
        return made;
    }
};

// The document element of the text (a failed parse fails the case).
inline std::unique_ptr<CKrXmlElement> ribbonXml(const QString& text)
{
    CKrXmlDocument document;
    CKrXmlError error;
    const bool read = KrReadXml(text.toUtf8(), document, &error);
    INFO(error.message.toStdString());
    REQUIRE(read);
    return std::move(document.root);
}

// The element written as a document of its own, without declaration.
inline QString ribbonText(const CKrXmlElement& element)
{
    CKrXmlDocument document;
    document.root = element.clone();
    QString text = QString::fromUtf8(KrWriteXml(document, 0));
    text.remove(QLatin1Char('\n'));
    const int declarationEnd = text.indexOf(QLatin1String("?>"));
    return declarationEnd < 0 ? text : text.mid(declarationEnd + 2);
}

// The override records below the element as "kind UID index" texts joined
// by "|" (the index of "added", "new_index" of "moved").
inline QString ribbonRecords(const CKrXmlElement& element)
{
    QStringList records;
    for (const CKrXmlElement* record : element.childElements()) {
        QString text = record->tagName() + QLatin1Char(' ') + record->attribute(QStringLiteral("UID"));
        if (record->tagName() == QLatin1String("added"))
            text += QLatin1Char(' ') + record->attribute(QStringLiteral("index"));
        if (record->tagName() == QLatin1String("moved"))
            text += QLatin1Char(' ') + record->attribute(QStringLiteral("new_index"));
        records << text;
    }
    return records.join(QLatin1Char('|'));
}

// The UIDs of a list's items in order, joined by " ".
template <class List>
QString ribbonUids(const List& list)
{
    QStringList uids;
    for (unsigned i = 0; i < list.GetCount(); ++i)
        uids << (list.GetAt(i) ? QString(list.GetAt(i)->GetUID()) : QStringLiteral("null"));
    return uids.join(QLatin1Char(' '));
}
