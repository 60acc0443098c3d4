// An add-in of the screen cases that puts a palette set of its own into the
// main window through the kernel's dockable items (KrDockableItems.h):
// KRPALSET makes the set "Add-in Palettes" on the left with the web palettes
// "First" and "Second" and shows it; KRPALINFO prints its state; KRPALNEXT
// makes "Second" the active palette by code; KRPALHALF makes the dock half
// transparent; KRPALBOTTOM docks it at the bottom; KRPALOFF deletes it. The
// set's listener prints what it hears ("KRPALEVENT ...").
#include "KrAddin.h"
#include "KrDockableItems.h"
#include <QDockWidget>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>

KRX_API_VERSION("2025_20");

namespace {
void print(const QString& text)
{
    if (CKrAPI2* api = KRAPI())
        api->PrintFormattedA("\n%s\n", text.toUtf8().constData());
}

QString nameOf(CKrPalette* palette) { return palette ? QString(palette->GetName()) : QStringLiteral("-"); }

class Listener : public CKrPaletteSetListener
{
public:
    void OnHidden(bool hidden) override { print(QStringLiteral("KRPALEVENT hidden %1").arg(int(hidden))); }
    void OnActivePaletteChanged(CKrPalette* previous, CKrPalette* current) override
    {
        print(QStringLiteral("KRPALEVENT active %1 %2").arg(nameOf(previous), nameOf(current)));
    }
    void OnTabClicked(int index) override { print(QStringLiteral("KRPALEVENT tab %1").arg(index)); }
};

CKrPaletteSet* g_set = nullptr;
CKrPalette* g_palettes[2] = {nullptr, nullptr};
Listener g_listener;

QTabWidget* tabs() { return g_set ? qobject_cast<QTabWidget*>(g_set->GetContentWidget()) : nullptr; }

int info()
{
    if (!g_set) {
        print(QStringLiteral("KRPAL none"));
        return 5100;
    }
    QWidget* dock = g_set->GetDockWidget();
    QTabWidget* tabWidget = tabs();
    // The second tab's middle on the screen, for a click there.
    QPoint second(-1, -1);
    if (tabWidget && tabWidget->count() > 1 && tabWidget->isVisible())
        second = tabWidget->tabBar()->mapToGlobal(tabWidget->tabBar()->tabRect(1).center());
    print(QStringLiteral("KRPAL name=%1 count=%2 active=%3 area=%4 floating=%5 tabs=%6 visible=%7 opacity=%8 "
                         "second=%9,%10 width=%11 content=%12 autohide=%13 collapsed=%14")
              .arg(QString(g_set->GetName()))
              .arg(g_set->GetPaletteCount())
              .arg(nameOf(g_set->GetActivePalette()))
              .arg(g_set->GetDockArea())
              .arg(int(g_set->IsFloating()))
              .arg(tabWidget ? int(tabWidget->tabPosition()) : -1)
              .arg(int(dock && dock->isVisible()))
              .arg(g_set->GetOpacity())
              .arg(second.x())
              .arg(second.y())
              .arg(dock ? dock->width() : -1)
              .arg(tabWidget && tabWidget->isVisible() ? tabWidget->width() : -1)
              .arg(int(g_set->IsAutohideOn()))
              .arg(int(g_set->IsCollapsed())));
    return 5100;
}

int create()
{
    if (g_set)
        return -5001;
    g_set = CKrDockableItems::CreatePaletteSet();
    if (!g_set) {
        print(QStringLiteral("KRPAL no creator"));
        return -5001;
    }
    // Left, any area allowed.
    const bool made = g_set->Create(CKrString(QStringLiteral("Add-in Palettes")), 1, 15, 260, 300);
    const char* const names[2] = {"First", "Second"};
    for (int i = 0; i < 2; ++i) {
        g_palettes[i] = CKrDockableItems::CreatePalette();
        g_palettes[i]->CreateWebPalette(CKrString(QString::fromLatin1(names[i])),
                                        CKrString(QStringLiteral("<p>%1 page</p>").arg(QLatin1String(names[i]))));
        g_set->AddPalette(g_palettes[i]);
    }
    g_set->AddListener(&g_listener);
    if (QWidget* dock = g_set->GetDockWidget())
        dock->show();
    print(QStringLiteral("KRPAL created %1").arg(int(made)));
    return made ? 5100 : -5001;
}

int next()
{
    if (!g_set)
        return -5001;
    g_set->SetActivePalette(g_palettes[1]);
    return 5100;
}

int half()
{
    if (!g_set)
        return -5001;
    g_set->SetOpacity(50);
    return 5100;
}

int bottom()
{
    auto* dock = g_set ? qobject_cast<QDockWidget*>(g_set->GetDockWidget()) : nullptr;
    auto* window = dock ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    if (!window)
        return -5001;
    // As a person's drag into the bottom area ends.
    window->addDockWidget(Qt::BottomDockWidgetArea, dock);
    return 5100;
}

int off()
{
    if (!g_set)
        return -5001;
    delete g_set;
    g_set = nullptr;
    for (CKrPalette*& palette : g_palettes) {
        delete palette;
        palette = nullptr;
    }
    print(QStringLiteral("KRPAL deleted"));
    return 5100;
}
} // namespace

KR_ADDIN_EXPORT int KrxEntryPoint(int message, void* host)
{
    if (message < kKrxInitialize || message > kKrxUnload)
        return -5001;
    if (message == kKrxInitialize && host) {
        auto* commands = static_cast<CKrxHost*>(host);
        commands->AddCommand("KRPAL", "KRPALSET", &create);
        commands->AddCommand("KRPAL", "KRPALINFO", &info);
        commands->AddCommand("KRPAL", "KRPALNEXT", &next);
        commands->AddCommand("KRPAL", "KRPALHALF", &half);
        commands->AddCommand("KRPAL", "KRPALBOTTOM", &bottom);
        commands->AddCommand("KRPAL", "KRPALOFF", &off);
    }
    if (message == kKrxUnload)
        off();
    return 5100;
}
