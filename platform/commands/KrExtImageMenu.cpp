// IMAGEMENU shows an image menu of a loaded customization group: its
// entries as a grid of pictures with their labels (an entry whose picture
// cannot be drawn shows its label alone); the entry chosen runs its
// command macro once IMAGEMENU has ended. Menu items reach it through the
// macro "^C^CIMAGEMENU;<group>;<menu>;", as (menucmd "I=*") does.
#include "KrExtCommands.h"
#include "KrExtCommandsSupport.h"
#include "KrImages.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QPixmap>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace KrExt;

QImage KrExtImageMenuPicture(const QString& library, const QString& image)
{
    if (image.isEmpty())
        return QImage();
    // An image of one of the image libraries the C interface keeps, else
    // the image named by its own file.
    QString file = CKrImages::ImageFile(library, image);
    if (file.isEmpty())
        file = image;
    if (!file.startsWith(QLatin1Char(':')) && !QFileInfo(file).isFile())
        return QImage();
    return QImage(file);
}

namespace {

// A group by its name, else by its file's base name (the name the menu
// macros give), ignoring case.
CKrUIGroup* groupNamed(CKrUI* ui, const QString& name)
{
    if (CKrUIGroup* group = ui->GetGroup(CKrString(name)))
        return group;
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> it(ui->GetGroups());
    for (; it && !it->IsDone(); it->Next())
        if (CKrUIGroup* group = it->Current();
            group && QFileInfo(QString(group->GetFileName())).completeBaseName().compare(name, Qt::CaseInsensitive) == 0)
            return group;
    return nullptr;
}

CKrUIImageItem* menuNamed(CKrUIGroup* group, const QString& name)
{
    CKrUIImageItemCollection* menus = group->GetImageMenus();
    for (unsigned i = 0; menus && i < menus->GetCount(); ++i) {
        CKrUIImageItem* menu = menus->GetAt(i);
        if (menu && !menu->IsSeparator() && QString(menu->GetName()).compare(name, Qt::CaseInsensitive) == 0)
            return menu;
    }
    return nullptr;
}

struct Entry
{
    QString label;
    QImage picture; // null when the slide cannot be drawn
    QString definitionId;
};

// The menu's entries that run a command, in order: the label is the
// entry's name, else its image's, else its command's.
std::vector<Entry> entriesOf(CKrUIImageItem* menu)
{
    std::vector<Entry> entries;
    CKrUIImageItemCollection* items = menu->GetItems();
    for (unsigned i = 0; items && i < items->GetCount(); ++i) {
        CKrUIImageItem* item = items->GetAt(i);
        CKrUIItemDefinition* definition = item && !item->IsSeparator() ? item->GetDefinition() : nullptr;
        if (!definition)
            continue;
        Entry entry;
        entry.label = QString(item->GetName());
        if (entry.label.isEmpty())
            entry.label = QString(item->GetImage());
        if (entry.label.isEmpty())
            entry.label = QString(definition->GetName());
        entry.picture = KrExtImageMenuPicture(QString(item->GetImageLibrary()), QString(item->GetImage()));
        entry.definitionId = QString(definition->GetId());
        entries.push_back(entry);
    }
    return entries;
}

// The dialog of the menu: its title, a grid of the menu's columns that
// shows its rows and scrolls beyond them, and Cancel. The index of the
// entry chosen; -1 for none.
int chooseInDialog(QWidget* parent, const QString& title, int columns, int rows, const std::vector<Entry>& entries)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("KrImageMenuDialog"));
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* scroll = new QScrollArea(&dialog);
    scroll->setWidgetResizable(true);
    auto* grid = new QWidget(scroll);
    auto* cells = new QGridLayout(grid);
    columns = qBound(1, columns, 16);
    rows = qBound(1, rows, 16);
    const QSize cell(128, 96);
    int chosen = -1;
    for (int i = 0; i < int(entries.size()); ++i) {
        auto* button = new QToolButton(grid);
        button->setText(entries[size_t(i)].label);
        button->setToolTip(entries[size_t(i)].label);
        button->setFixedSize(cell);
        if (!entries[size_t(i)].picture.isNull()) {
            button->setIcon(QIcon(QPixmap::fromImage(entries[size_t(i)].picture)));
            button->setIconSize(QSize(cell.width() - 16, cell.height() - 36));
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        } else {
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
        QObject::connect(button, &QToolButton::clicked, &dialog, [&dialog, &chosen, i] {
            chosen = i;
            dialog.accept();
        });
        cells->addWidget(button, i / columns, i % columns);
    }
    scroll->setWidget(grid);
    const int spacing = cells->spacing() + 2;
    scroll->setMinimumSize(columns * (cell.width() + spacing) + 40,
                           qMin(rows, (int(entries.size()) + columns - 1) / columns) * (cell.height() + spacing) + 24);
    layout->addWidget(scroll);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog.exec() == QDialog::Accepted ? chosen : -1;
}

// Without a window to show it in: the entries listed by number, one
// chosen by its number or its label (any letter case).
int chooseOnCommandLine(const Run& run, const std::vector<Entry>& entries)
{
    QStringList lines;
    for (size_t i = 0; i < entries.size(); ++i)
        lines << QStringLiteral("%1. %2").arg(i + 1).arg(entries[i].label);
    run.Say(lines.join(QLatin1Char('\n')));
    for (;;) {
        const QString typed = run.Ask(tr("Enter an entry number or label: "), true);
        if (typed.isEmpty())
            return -1;
        bool number = false;
        const int n = typed.toInt(&number);
        if (number && n >= 1 && n <= int(entries.size()))
            return n - 1;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].label.compare(typed, Qt::CaseInsensitive) == 0)
                return int(i);
        run.Say(tr("No entry \"%1\".").arg(typed));
    }
}

void imageMenuCommand(const Run& run)
{
    CKrUI* ui = run.services->GetUI();
    if (!ui)
        return;
    const QString groupName = run.Ask(tr("Enter menu group name: "));
    if (groupName.isEmpty())
        return;
    const QString menuName = run.Ask(tr("Enter image menu name: "), true);
    if (menuName.isEmpty())
        return;
    CKrUIGroup* group = groupNamed(ui, groupName);
    if (!group) {
        run.Say(tr("Customization group \"%1\" not found.").arg(groupName));
        return;
    }
    CKrUIImageItem* menu = menuNamed(group, menuName);
    if (!menu) {
        run.Say(tr("Image menu \"%1\" not found in customization group \"%2\".").arg(menuName, groupName));
        return;
    }
    const std::vector<Entry> entries = entriesOf(menu);
    if (entries.empty()) {
        run.Say(tr("Image menu \"%1\" has no entries.").arg(menuName));
        return;
    }
    const QString title = QString(menu->GetDialogTitleName()).isEmpty() ? QString(menu->GetName())
                                                                        : QString(menu->GetDialogTitleName());
    QWidget* window = run.services->GetMainWidget();
    const bool dialog = window && qobject_cast<QApplication*>(QCoreApplication::instance())
                        && !(run.document && run.document->IsScriptRunning());
    const int chosen = dialog ? chooseInDialog(window, title, menu->GetColumns(), menu->GetRows(), entries)
                              : chooseOnCommandLine(run, entries);
    if (chosen < 0)
        return;
    // The entry's macro runs as a menu item's does, after IMAGEMENU has
    // ended (its "^C^C" would cancel IMAGEMENU itself), with the definition
    // found again by then.
    const CKrString group_(group->GetName());
    const CKrString id(entries[size_t(chosen)].definitionId);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [group_, id] {
            CKrSystemServices* services = GetKrSystemServices();
            CKrUI* later = services ? services->GetUI() : nullptr;
            CKrUIItemDefinition* definition = later ? later->GetItemDefinition(group_, id) : nullptr;
            if (!definition)
                return;
            if (CKrUIContext* context = definition->GetContext())
                context->Execute(definition);
            else
                services->ExecuteExpression(definition->GetCommand());
        },
        Qt::QueuedConnection);
}

} // namespace

namespace KrExt {
void AddImageMenuCommands(std::vector<OdEdCommandPtr>& commands)
{
    commands.push_back(MakeCommand("IMAGEMENU", imageMenuCommand, OdEdCommand::kNoUndoMarker));
}
} // namespace KrExt
