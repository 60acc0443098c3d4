#pragma once
// The start page library: a page shown as one more window of the MDI area
// when it is enabled. Disabled unless a caller enables it; without a
// registered manager no page is made.
#include "KrString.h"
#include <functional>

class QObject;
class QWidget;

namespace KrStartPage {
bool IsEnabled();
void SetEnabled(bool enabled);

class CKrStartPageManager
{
public:
    virtual ~CKrStartPageManager() = default;
    // The page's widget with the parent; findDockWidget answers the main
    // window's dock widget of an id (null when there is none).
    virtual QWidget* CreateStartPage(QWidget* parent,
                                     const std::function<QObject*(const CKrString& id)>& findDockWidget) = 0;
    // The document number that stands for the start page (the drawing tab
    // bar tells it when it adds the start page tab).
    virtual void SetStartPageId(int id) { m_startPageId = id; }
    int GetStartPageId() const { return m_startPageId; }

private:
    int m_startPageId = 0;
};
// The registered manager (not owned), or null.
CKrStartPageManager* GetKrStartPageManager();
void SetKrStartPageManager(CKrStartPageManager* manager);
} // namespace KrStartPage
