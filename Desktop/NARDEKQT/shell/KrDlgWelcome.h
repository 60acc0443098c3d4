#pragma once
// The onboarding dialog: page titles on one side, the page shown as HTML on
// the other, with Previous, Next, "Show on startup" and Close.
#include "KrDialog.h"
#include <QUrl>

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class CKrWebView;
namespace KrProgressorUtils { class SpinnerWidget; }

// Dialog switch bound to "Show on startup".
extern const char* const kKrWelcomeShowDialog; // "WelcomeShowDialog"

class CKrDlgWelcome : public CKrDialog
{
    Q_OBJECT
public:
    explicit CKrDlgWelcome(QWidget* parent = nullptr);
    ~CKrDlgWelcome() override;

    QListWidget* GetListWidget() const { return m_list; }
    CKrWebView* GetWebView() const { return m_webView; }
    // Appends a page when title and HTML text are both non-empty.
    bool AddPage(const QString& title, const QString& html);
    // Deletes the web view (before the dialog goes).
    void DeleteWebView();

public slots:
    void onItemClicked(QListWidgetItem* item);
    void onPreviousClicked();
    void onNextClicked();
    void onChangeCheckBoxState(int state);
    void OnLoadStarted();
    void OnLoadFinished(bool ok);

private:
    void applySizeRule();
    QIcon themedIcon(const char* name) const;

    QLabel* m_label;
    QListWidget* m_list;
    QCheckBox* m_showOnStartup;
    QPushButton* m_previous;
    QPushButton* m_next;
    QWidget* m_viewHolder;
    CKrWebView* m_webView = nullptr;
    KrProgressorUtils::SpinnerWidget* m_spinner = nullptr;
};

// Opens a link followed from a page with the desktop, only when it is an
// http or https address; false (nothing opened) otherwise.
bool KrOpenExternalLink(const QUrl& url);

// The welcome requests of one run of the program. A run starts with its
// first request still to come; the program's own run is KrWelcomeRun().
class CKrWelcomeRun
{
public:
    // Shows the dialog modally over the main window: at most once
    // automatically per run (explicitRequest false), and on every explicit
    // request that the setting allows or that follows the first request.
    // Never when headless, as an automation server, inside a call from an
    // automation client, or without onboarding messages. True when the
    // dialog was shown (it has closed again).
    bool Show(bool explicitRequest);
    // Whether no request has yet passed the start conditions in this run.
    bool IsFirstRequest() const { return m_firstRequest; }

private:
    bool m_firstRequest = true;
};

// The program's run.
CKrWelcomeRun& KrWelcomeRun();
// A request of the program's run.
inline bool ShowWelcomeDialog(bool explicitRequest) { return KrWelcomeRun().Show(explicitRequest); }
