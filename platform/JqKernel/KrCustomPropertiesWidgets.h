#pragma once
// Widgets of other modules that show inside the properties window: the main
// window registers the manager that places them there.
class QWidget;

class CKrCustomPropertiesWidgetManager
{
public:
    virtual ~CKrCustomPropertiesWidgetManager() = default;
    // The widget shows in the properties window (once; null is ignored).
    virtual void AddCustomWidget(QWidget* widget) = 0;
    // The widget leaves the properties window; it is not deleted.
    virtual void RemoveCustomWidget(QWidget* widget) = 0;
};

// The registered manager, or null. The registration does not own it.
CKrCustomPropertiesWidgetManager* GetCustomPropertiesWidgetManager();
void SetCustomPropertiesWidgetManager(CKrCustomPropertiesWidgetManager* manager);
