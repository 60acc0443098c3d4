#pragma once
// What every ribbon widget's item face does the same way: the id is the
// widget's Qt object name, visibility and enabled state are the widget's,
// the kind is fixed per class, and a widget that takes no click handler
// answers null and ignores one. Widget is the Qt base, Face the kernel
// interface.
#include "KrUI.h"
#include "KrUtils.h"
#include <QWidget>
#include <utility>

template <class Widget, class Face, int Kind>
class CKrRibbonWidget : public Widget, public Face
{
public:
    template <class... Args>
    explicit CKrRibbonWidget(Args&&... args) : Widget(std::forward<Args>(args)...)
    {
    }

    CKrString GetId() const override { return CKrString(QWidget::objectName()); }
    void SetId(const CKrString& id) override { QWidget::setObjectName(id); }
    bool IsVisible() const override { return QWidget::isVisible(); }
    void SetVisible(bool visible) override { QWidget::setVisible(visible); }
    bool IsEnabled() const override { return QWidget::isEnabled(); }
    void SetEnabled(bool enabled) override { QWidget::setEnabled(enabled); }
    int GetKind() const override { return Kind; }
    CKrRibbonClickHandler* GetClickHandler() override { return nullptr; }
    void SetClickHandler(const CKrRibbonClickHandler&) override {}
    void ApplyRibbonStyle() override {}
};

// Runs a Qt callback's body; an exception that would leave it (and end the
// program) goes to the system log instead.
template <class Body>
void KrRibbonGuarded(Body&& body) noexcept
{
    try {
        body();
    } catch (...) {
        CKrUtils::Lippincott();
    }
}
