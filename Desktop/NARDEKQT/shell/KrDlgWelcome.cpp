/*
 * Shows a modal welcome dialog with a list of page titles on the left and a web view on the right.
 * The run object decides whether the dialog may appear, fetches the messages, turns each into a
 * page and selects the first. Each page's HTML is stored in its list item, and clicks and the
 * Previous and Next buttons all end in the same handler, which loads the page and marks the row. A
 * spinner covers the view while a page loads, and the check box stores whether the dialog may
 * appear at start-up.
 */
#include "KrDlgWelcome.h"
#include "KrHighDPIUtils.h"
#include "KrApplicationImpl.h"
#include "KrAutoUpdate.h"
#include "KrColorTheme.h"
#include "KrEventHelperInfo.h"
#include "KrMainFrame.h"
#include "KrProductStyle.h"
#include "KrProgressorUtils.h"
#include "KrUtils.h"
#include "KrWebView.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

// Key of the stored switch, written by the check box and read by CKrWelcomeRun::Show.
const char* const kKrWelcomeShowDialog = "WelcomeShowDialog";

namespace {

CKrString showDialogSwitch()
{
    return CKrString(QLatin1String(kKrWelcomeShowDialog));
}

// Gives unselected rows an icon of their own, so their titles stay in line with the row that shows
// the arrow.
QIcon transparentIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

QString productName()
{
    return QCoreApplication::applicationName();
}
} // namespace

bool KrOpenExternalLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

CKrDlgWelcome::CKrDlgWelcome(QWidget* parent)
    : CKrDialog(parent, true, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("KrDlgWelcome"));
    resize(886, 500);

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* column = new QVBoxLayout();
    column->setObjectName(QStringLiteral("verticalLayout"));
    m_viewHolder = new QWidget(this);
    m_viewHolder->setObjectName(QStringLiteral("widget"));
    // Stays empty until the web view is created further down, and remains so if no view can be
    // made.
    auto* holderLayout = new QVBoxLayout(m_viewHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    grid->addLayout(column, 0, 0);
    grid->addWidget(m_viewHolder, 0, 1);

    m_label = new QLabel(tr("Welcome onboard"), this);
    m_label->setObjectName(QStringLiteral("label"));
    QFont labelFont = m_label->font();
    labelFont.setPointSize(16);
    labelFont.setWeight(75);
    m_label->setFont(labelFont);
    m_label->setLineWidth(0);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setLayoutDirection(Qt::LeftToRight);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without focus the list takes no arrow keys, so the page changes by click or by the two
    // buttons, which all run onItemClicked.
    m_list->setFocusPolicy(Qt::NoFocus);

    m_showOnStartup = new QCheckBox(tr("&Show on startup"), this);
    m_showOnStartup->setObjectName(QStringLiteral("checkBoxShowOnStartup"));
    m_showOnStartup->setLayoutDirection(Qt::LeftToRight);

    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    auto* buttonBox = new CKrQtDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Close);
    m_previous = new QPushButton(tr("&Previous"), this);
    m_previous->setObjectName(QStringLiteral("pbPrevious"));
    m_next = new QPushButton(tr("&Next"), this);
    m_next->setObjectName(QStringLiteral("pbNext"));
    buttons->addWidget(buttonBox);
    // The expanding spacer keeps Close at the left edge and pushes Previous and Next to the right.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);

    column->addWidget(m_label);
    column->addWidget(m_list);
    column->addWidget(m_showOnStartup);
    column->addLayout(buttons);

    // The size rule is applied once now and again whenever the primary screen's logical resolution
    // changes.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, &CKrDlgWelcome::applySizeRule);
    applySizeRule();

    // Set before stateChanged is connected below, so showing the stored value does not write it
    // back.
    m_showOnStartup->setChecked(CKrUtils::IsDialogEnabled(showDialogSwitch()));

    // The dark style finds the list by its style class; the light look is given here as explicit
    // colours.
    if (KrProductStyle::IsDarkStyleDialogUsed()) {
        m_list->setProperty("styleclass", QStringLiteral("welcomeListWidget"));
    } else {
        m_list->setStyleSheet(QStringLiteral("QListWidget{background-color: #f0f0f0; border: none;}"
                                             "QListWidget::item:selected{color: #1c4de0; background: transparent; border: none;}"
                                             "QListWidget::item:selected:!active,"
                                             "QListWidget::item:hover{background: #f0f0f0;}"));
        m_label->setStyleSheet(QStringLiteral("QLabel{color:#5B5B5B;}"));
    }

    setWindowTitle(tr("%1 - Welcome").arg(productName()));

    CKrWebView::private_setProcessName(QStringLiteral("DlgWelcome"));
    m_webView = CKrWebWidgetManager::GetManager().CreateView(m_viewHolder);
    // Without a view the dialog still works as a list, and the later uses of m_webView test for
    // null.
    if (m_webView) {
        m_webView->widget()->setMinimumSize(540, 480);
        holderLayout->addWidget(m_webView->widget());
        connect(m_webView, &CKrWebView::loadStarted, this, &CKrDlgWelcome::OnLoadStarted);
        connect(m_webView, &CKrWebView::loadFinished, this, &CKrDlgWelcome::OnLoadFinished);
        // Clicked links go through KrOpenExternalLink, so its scheme and host test applies to page
        // content as well.
        connect(m_webView, &CKrWebView::linkClicked, this, [](const QUrl& url) { KrOpenExternalLink(url); });
    }

    m_next->setIcon(themedIcon("next.svg"));
    m_previous->setIcon(themedIcon("previous.svg"));

    connect(m_list, &QListWidget::itemClicked, this, &CKrDlgWelcome::onItemClicked);
    connect(m_previous, &QPushButton::clicked, this, &CKrDlgWelcome::onPreviousClicked);
    connect(m_next, &QPushButton::clicked, this, &CKrDlgWelcome::onNextClicked);
    connect(buttonBox->button(QDialogButtonBox::Close), &QPushButton::clicked, this, &QDialog::accept);
    connect(m_showOnStartup, &QCheckBox::stateChanged, this, &CKrDlgWelcome::onChangeCheckBoxState);
}

CKrDlgWelcome::~CKrDlgWelcome()
{
    DeleteWebView();
}

// The spinner lies on the view's widget and is therefore deleted first. Both pointers are cleared,
// so the destructor can call this again after Show already has.
void CKrDlgWelcome::DeleteWebView()
{
    delete m_spinner;
    m_spinner = nullptr;
    delete m_webView;
    m_webView = nullptr;
}

void CKrDlgWelcome::applySizeRule()
{
    const double scale = KrHighDPIUtils::GetDPIFactor(this);
    // A factor of 1.25 gives 1105 by 632, the half pixel being cut off. At 1.0 the minimum height
    // of 506 is above the 500 set in the constructor, so the dialog grows to it.
    setMinimumSize(int(scale * 884), int(scale * 506));
}

QIcon CKrDlgWelcome::themedIcon(const char* name) const
{
    // Themes 0 and 1 use the light images, 2 and above the dark ones.
    const QLatin1String variant = KrGetColorTheme() < 2 ? QLatin1String("light") : QLatin1String("dark");
    return QIcon(QStringLiteral(":/images/welcome/%1/%2").arg(variant, QLatin1String(name)));
}

bool CKrDlgWelcome::AddPage(const QString& title, const QString& html)
{
    if (title.isEmpty() || html.isEmpty())
        return false;
    // Constructing the item with the list as parent appends it and gives the list ownership.
    auto* item = new QListWidgetItem(title, m_list);
    // onItemClicked reads the HTML back from this role.
    item->setData(Qt::UserRole, html);
    item->setSizeHint(QSize(m_list->width(), 40));
    item->setIcon(transparentIcon());
    return true;
}

// Does not change the current row itself. The button states come from currentRow, so callers in
// code must set the row before they call this.
void CKrDlgWelcome::onItemClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    if (m_webView)
        m_webView->setHtml(item->data(Qt::UserRole).toString(), QUrl());
    const QIcon none = transparentIcon();
    // Clears the mark from every row, because the row marked before is not remembered anywhere.
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* other = m_list->item(i);
        other->setIcon(none);
        QFont font = m_list->font();
        font.setBold(false);
        other->setFont(font);
    }
    QFont bold = m_list->font();
    bold.setBold(true);
    item->setFont(bold);
    item->setIcon(themedIcon("arrow-select.svg"));
    const int row = m_list->currentRow();
    // With three pages, row 0 disables Previous, row 1 enables both buttons and row 2 disables
    // Next.
    m_next->setEnabled(row < m_list->count() - 1);
    m_previous->setEnabled(row > 0);
}

void CKrDlgWelcome::onNextClicked()
{
    const int row = m_list->currentRow();
    // An empty list has row -1 and last index -1, so nothing happens. With pages but no current
    // row, the step goes from -1 to row 0.
    if (row >= m_list->count() - 1)
        return;
    m_list->setCurrentRow(row + 1);
    m_list->item(row + 1)->setSelected(true);
    onItemClicked(m_list->item(row + 1));
}

void CKrDlgWelcome::onPreviousClicked()
{
    const int row = m_list->currentRow();
    // Covers both the first page and the case of no current row, which is -1.
    if (row <= 0)
        return;
    m_list->setCurrentRow(row - 1);
    m_list->item(row - 1)->setSelected(true);
    onItemClicked(m_list->item(row - 1));
}

void CKrDlgWelcome::onChangeCheckBoxState(int state)
{
    CKrUtils::SetDialogEnabled(showDialogSwitch(), state != Qt::Unchecked);
}

void CKrDlgWelcome::OnLoadStarted()
{
    if (!m_webView)
        return;
    QWidget* view = m_webView->widget();
    // Disabled until OnLoadFinished, so the page takes no clicks while it loads.
    view->setEnabled(false);
    view->repaint();
    // A new load can begin before the last one reported its end, so an earlier spinner may still
    // exist.
    delete m_spinner;
    m_spinner = KrProgressorUtils::SpinnerWidget::Create(view, tr("Loading..."), KrGetColorTheme() >= 2);
    if (m_spinner) {
        m_spinner->show();
        m_spinner->raise();
    }
}

// The result is ignored: the spinner goes and the view is enabled again after a failed load too.
void CKrDlgWelcome::OnLoadFinished(bool)
{
    if (!m_webView)
        return;
    delete m_spinner;
    m_spinner = nullptr;
    QWidget* view = m_webView->widget();
    view->setEnabled(true);
    view->repaint();
}

CKrWelcomeRun& KrWelcomeRun()
{
    // One object for the whole run, created at the first call, so its first-request flag lasts
    // from one Show to the next.
    static CKrWelcomeRun run;
    return run;
}

// Returns true only after the dialog was shown and closed; each refusal returns false.
bool CKrWelcomeRun::Show(bool explicitRequest)
{
    if (CKrApplication* app = GetKrApplication()) {
        if (app->GetStartupSwitches().IsHeadless() || app->IsEmbedding())
            return false;
    }
    if (CKrEventHelperInfo::Get().IsInsideCOM())
        return false;
    // Once the first request is used up, only an explicit one gets further.
    if (!explicitRequest && !m_firstRequest)
        return false;

    // The stored switch is read only while the first request is pending. A refusal here uses that
    // request up.
    if (m_firstRequest && !CKrUtils::IsDialogEnabled(showDialogSwitch())) {
        m_firstRequest = false;
        return false;
    }

    const std::vector<QVariantMap> messages = GetKrAutoUpdateManager()->GetMessagesOnboard();
    // Leaves the first-request flag alone, so a later request can still count as the first once
    // messages exist.
    if (messages.empty())
        return false;

    QWidget* parent = nullptr;
    if (CKrApplication* app = GetKrApplication())
        if (CKrMainFrame* frame = app->GetMainFrame())
            parent = frame->GetWidget();
    auto* dialog = new CKrDlgWelcome(parent);
    m_firstRequest = false;
    dialog->GetListWidget()->clear();
    // A missing title or message reads as an empty string and AddPage drops it, so the list can be
    // empty although messages were found.
    for (const QVariantMap& message : messages)
        dialog->AddPage(message.value(QStringLiteral("title")).toString(),
                        message.value(QStringLiteral("message")).toString());

    QListWidget* list = dialog->GetListWidget();
    if (list->count() > 0) {
        QListWidgetItem* first = list->item(0);
        first->setSelected(true);
        // Must come before onItemClicked, which takes the state of Previous and Next from the
        // current row.
        list->setCurrentRow(0);
        dialog->onItemClicked(first);
    }

    // Blocks until the user closes the dialog; the view and the dialog are deleted only
    // afterwards.
    dialog->exec();
    dialog->DeleteWebView();
    delete dialog;
    return true;
}
