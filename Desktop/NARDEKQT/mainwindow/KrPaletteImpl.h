#pragma once
// One palette: a web view page or a hosted native window, shown as one tab
// of a palette set. The palette owns its content.
#include "KrDockableItems.h"
#include "KrWebView.h"
#include <QPointer>
#include <QWidget>
#include <memory>

class CKrPaletteSetImpl;

class CKrPaletteImpl : public CKrPalette
{
public:
    CKrPaletteImpl() = default;
    ~CKrPaletteImpl() override;

    bool CreateWebPalette(const CKrString& name, const CKrString& page) override;
    bool CreateHostedPalette(const CKrString& name, KrNativeWindowId window, int unused1, int unused2,
                             CKrPaletteSet* set) override;
    QWidget* GetContentWidget() const override { return m_content; }
    void SetName(const CKrString& name) override;
    CKrString GetName() const override { return m_name; }

    CKrPaletteSetImpl* GetOwner() const { return m_owner; }
    void SetOwner(CKrPaletteSetImpl* owner) { m_owner = owner; }

private:
    void DropContent();

    QPointer<QWidget> m_content;
    std::unique_ptr<CKrWebView> m_webView;
    CKrString m_name;
    CKrPaletteSetImpl* m_owner = nullptr;
};
