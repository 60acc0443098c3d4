/*
 * Fills a tree with the toolbars on offer, applies each tick at once to the CKrToolBars it was
 * given, and runs that dialog modally from a command. Fill reads names and visibility once, during
 * construction, and leaves the item pointer in each toolbar row; OnItemChanged takes it back from
 * there and corrects the mark afterwards. The command object sits in a file-level pointer with a
 * use count, so register and unregister calls have to be paired.
 */
#include "KrToolBarsDialog.h"
#include "KrCommandToken.h"
#include "KrUserIO.h"
#include "KrKernelFeatures.h"
#include "KrMainFrame.h"
#include "KrSystemServices.h"
#include "KrToolBars.h"
#include "KrUI.h"
#include "KrUIItems.h"
#include "OdEdCommandStack.h"
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

// Lets a QVariant carry the raw pointer from Fill to OnItemChanged. The variant holds just the
// address, so the items must outlive the rows.
Q_DECLARE_METATYPE(CKrUIToolbarItem*)

namespace {
// The toolbars a group offers, by display name (a later one of the same
// name replaces the earlier): obsolete ones never, the macro toolbar only
// where the edition has the macro host and the host callback answers one.
QMap<QString, CKrUIToolbarItem*> offeredToolBars(CKrUIGroup* group, CKrSystemServices* services)
{
    QMap<QString, CKrUIToolbarItem*> offered;
    CKrUIToolbarItemCollection* toolBars = group ? group->GetToolbars() : nullptr;
    for (unsigned i = 0; toolBars && i < toolBars->GetCount(); ++i) {
        CKrUIToolbarItem* item = toolBars->GetAt(i);
        if (!item || item->IsObsolete())
            continue;
        // The order of the tests matters: the host callback is invoked for this one UID alone, and
        // after the edition and services tests have passed.
        if (QString(item->GetUID()) == QLatin1String("ID_TbVSTA") &&
            !(KrResourcesApiVsta() && services && services->InvokeHostCallback()))
            continue;
        // The map sorts by key, so Fill lists the toolbars by name. Two toolbars both named "Draw"
        // end up as one row that controls the later one.
        offered.insert(QString(item->GetName()), item);
    }
    return offered;
}
} // namespace

CKrToolBarsDialog::CKrToolBarsDialog(CKrToolBars* toolBars, QWidget* parent)
    : QDialog(parent), m_toolBars(toolBars), m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("KrToolBarsDialog"));
    setWindowTitle(tr("Toolbars"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("&Toolbars shown:"), this);
    label->setBuddy(m_list);
    layout->addWidget(label);
    m_list->setObjectName(QStringLiteral("toolbars"));
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setMinimumSize(280, 320);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Filled before the signal is connected: setting data and check states emits itemChanged,
    // which would otherwise send every row through OnItemChanged while the list is being built.
    Fill();
    connect(m_list, &QTreeWidget::itemChanged, this, &CKrToolBarsDialog::OnItemChanged);
    m_list->setFocus();
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void CKrToolBarsDialog::Fill()
{
    CKrSystemServices* services = GetKrSystemServices();
    CKrUI* ui = services ? services->GetUI() : nullptr;
    // The iterator is owned here and deleted on return; without services or a UI it is null and
    // the list stays empty.
    std::unique_ptr<CKrUIIterator<CKrUIGroup>> groups(ui ? ui->GetGroups() : nullptr);
    // Collected before any row is made, because the number of groups with something to offer
    // decides the shape of the tree: two groups of which one is empty still give a flat list.
    QList<QPair<QString, QMap<QString, CKrUIToolbarItem*>>> offered;
    for (; groups && !groups->IsDone(); groups->Next()) {
        CKrUIGroup* group = groups->Current();
        const QMap<QString, CKrUIToolbarItem*> toolBars = offeredToolBars(group, services);
        if (!toolBars.isEmpty())
            offered.append({QString(group->GetName()), toolBars});
    }
    // The group's name heads its toolbars only when there is more than one
    // group.
    const bool headed = offered.size() > 1;
    m_list->setRootIsDecorated(headed);
    for (const auto& group : offered) {
        QTreeWidgetItem* parent = nullptr;
        if (headed) {
            parent = new QTreeWidgetItem(m_list, {group.first});
            // Enabled but neither selectable nor checkable, and without an item pointer, so
            // OnItemChanged ignores a heading.
            parent->setFlags(Qt::ItemIsEnabled);
        }
        for (auto it = group.second.cbegin(); it != group.second.cend(); ++it) {
            auto* entry = parent ? new QTreeWidgetItem(parent, {it.key()}) : new QTreeWidgetItem(m_list, {it.key()});
            entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            entry->setData(0, Qt::UserRole, QVariant::fromValue(it.value()));
            entry->setCheckState(0, m_toolBars && m_toolBars->IsToolBarVisible(it.value()) ? Qt::Checked
                                                                                           : Qt::Unchecked);
        }
    }
    m_list->expandAll();
}

void CKrToolBarsDialog::OnItemChanged(QTreeWidgetItem* entry, int column)
{
    auto* item = entry ? entry->data(column, Qt::UserRole).value<CKrUIToolbarItem*>() : nullptr;
    if (!item || !m_toolBars)
        return;
    m_toolBars->SetToolBarVisible(item, entry->checkState(column) == Qt::Checked);
    // The mark follows what the window shows (a toolbar may refuse to show).
    const QSignalBlocker blocker(m_list);
    // The blocker keeps this write from emitting itemChanged and entering the slot again. If a
    // ticked toolbar still reports false here, its row goes back to unticked.
    entry->setCheckState(column, m_toolBars->IsToolBarVisible(item) ? Qt::Checked : Qt::Unchecked);
}

namespace {
class CKrToolBarsCommand : public OdEdCommand
{
public:
    const OdString groupName() const override { return OdString("NARDEKQT_MAINWINDOW"); }
    const OdString globalName() const override { return OdString("TOOLBARS"); }
    // Showing and hiding toolbars changes nothing in the drawing.
    OdInt32 flags() const override { return kNoUndoMarker | kKeepPickset; }
    void execute(OdEdCommandContext* ctx) override
    {
        // The frame and its toolbars are looked up on each run, so the registered command holds no
        // pointer to a window that may be gone.
        CKrSystemServices* services = GetKrSystemServices();
        CKrMainFrame* frame = services ? services->GetMainFrame() : nullptr;
        CKrToolBars* toolBars = frame ? frame->GetToolBars() : nullptr;
        if (!toolBars) {
            if (auto* context = dynamic_cast<CKrCommandContext*>(ctx))
                if (CKrUserIO* io = context->userIO())
                    io->Write(CKrString(CKrToolBarsDialog::tr("\nThere is no main window whose toolbars could be "
                                                              "shown or hidden.")));
            return;
        }
        // exec() returns when the dialog closes; toolBars has to stay alive until then.
        CKrToolBarsDialog dialog(toolBars, frame->GetWidget());
        dialog.exec();
    }
};

OdEdCommandPtr g_toolBarsCommand;
int g_toolBarsCommandUsers = 0;
} // namespace

void KrRegisterToolBarsCommand()
{
    // The first caller sees 0 and goes on to add the command; a second sees 1 and is merely
    // counted.
    if (g_toolBarsCommandUsers++ > 0)
        return;
    OdEdCommandStackPtr stack = odedRegCmds();
    if (!stack)
        return;
    g_toolBarsCommand = OdRxObjectImpl<CKrToolBarsCommand>::createObject();
    stack->addCommand(g_toolBarsCommand.get());
}

void KrUnregisterToolBarsCommand()
{
    // With two users the first call takes the count from 2 to 1 and returns, the second reaches 0
    // and removes the command. A call at 0 changes nothing.
    if (g_toolBarsCommandUsers == 0 || --g_toolBarsCommandUsers > 0)
        return;
    if (g_toolBarsCommand)
        if (OdEdCommandStackPtr stack = odedRegCmds())
            stack->removeCmd(g_toolBarsCommand.get());
    // On the kit's smart pointer release() drops the reference and clears the pointer, unlike the
    // method of that name on std::unique_ptr.
    g_toolBarsCommand.release();
}
