#pragma once
// What the layers above the documents may do with the drawing tab bar: the
// bar (a QTabBar among the MDI area's children) implements this face.
#include <QString>

class CKrDocument;
class QTabBar;

class CKrDrawingTabBar
{
public:
    virtual ~CKrDrawingTabBar() = default;
    virtual QTabBar* GetTabBar() = 0;
    // -42 for the start page tab, else the tab's document number; -1 when
    // the index has no readable data.
    virtual int GetDocumentIdAt(int index) const = 0;
    // The tab of the number; -1 when none.
    virtual int GetTabIndexOf(int id) const = 0;
    virtual void UpdateAllTabTexts() = 0;
    virtual void UpdateTabIcon(CKrDocument* document) = 0;
    virtual bool UpdateTabText(CKrDocument* document, const QString& text) = 0;
};
