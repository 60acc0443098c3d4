#pragma once
#include <QString>
#include <QSize>
class CKrUIContextMenuExtension;

// The kernel's add-in engine, when a module provides one: it runs the
// commands of compiled add-ins.
class CKrARXEngine
{
public:
    virtual ~CKrARXEngine() = default;
    // Whether an add-in's code runs at the moment.
    virtual bool IsActive() const = 0;
    // May rewrite a command's global name as its add-in shows it (asked
    // only while IsActive answers true).
    virtual void TranslateCommandName(QString& /*name*/) const {}
    // The sizes of the bars that the engine's UI module docks above and
    // below the drawing area (none: 0 x 0).
    virtual QSize GetTopBarSize() const { return QSize(0, 0); }
    virtual QSize GetBottomBarSize() const { return QSize(0, 0); }
    // Whether the context-menu extension is one of the engine's add-ins'
    // (the default: none is).
    virtual bool ClaimsContextMenuExtension(const CKrUIContextMenuExtension* /*extension*/) const { return false; }
    // Told with true before palettes expand from their title strips and
    // with false afterwards, and after a palette's content left its
    // auto-hide panel (the default: nothing to do).
    virtual void NotifyPalettesExpanding(bool /*expanding*/) {}
};

// The registered engine (not owned), or null while no module provides one.
CKrARXEngine* GetKrARXEngine();
void SetKrARXEngine(CKrARXEngine* engine);
