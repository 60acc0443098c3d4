#pragma once
// The ribbon kit's application menu: a pop-up menu whose entries stand on
// the left, with an optional page of recent files on the right and a row
// of buttons along the bottom.
#include <QMap>
#include <QMenu>
#include <QStringList>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace Qtitan {

// A pop-up menu of the kit (a type of its own for casts and styles).
class OfficePopupMenu : public QMenu
{
    Q_OBJECT
public:
    explicit OfficePopupMenu(QWidget* parent = nullptr);
};

// The recent files: numbered entries, the pinned ones first, each with a
// pin button; a click opens the file.
class RibbonPageSystemRecentFileList : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonPageSystemRecentFileList(const QString& caption, QWidget* parent = nullptr);

    QString caption() const;
    // How many entries show at most (9 at first).
    void setSize(int size);
    int getSize() const { return m_size; }
    QList<QAction*> getRecentFileActions() const { return m_actions; }
    // The entry the mouse was last over, or null.
    QAction* getCurrentAction() const { return m_current; }
    // Path → pinned; a pinned path stays at the top.
    QMap<QString, bool> GetPinnedLists() const { return m_pinned; }
    void SetPinnedLists(const QMap<QString, bool>& pinned);
    void showCloudSection(bool show);
    bool isCloudSectionShown() const { return m_cloud; }
    void setDarkStyleEnable(bool dark) { m_dark = dark; }
    bool isDarkStyleEnabled() const { return m_dark; }
    void setPinIconPath(const QString& path) { m_pinIcon = path; }
    void setUnPinIconPath(const QString& path) { m_unpinIcon = path; }
    void setCloudFileIconPath(const QString& path) { m_cloudIcon = path; }
    void setLocalFileIconPath(const QString& path) { m_localIcon = path; }
    // The path an entry opens.
    static QString pathOf(const QAction* action);

public slots:
    void updateRecentFileActions(const QStringList& files);

signals:
    void openRecentFile(const QString& file);
    void updatePinnedList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    QLabel* m_caption;
    QVBoxLayout* m_entries;
    QStringList m_files;
    QList<QAction*> m_actions;
    QAction* m_current = nullptr;
    QMap<QString, bool> m_pinned;
    int m_size = 9;
    bool m_cloud = false;
    bool m_dark = false;
    QString m_pinIcon, m_unpinIcon, m_cloudIcon, m_localIcon;
};

class RibbonSystemPopupBar : public OfficePopupMenu
{
    Q_OBJECT
public:
    explicit RibbonSystemPopupBar(QWidget* parent = nullptr);

    // The page of recent files on the right (made once; the title is its
    // caption).
    RibbonPageSystemRecentFileList* addPageRecentFile(const QString& title);
    RibbonPageSystemRecentFileList* recentFilePage() const { return m_recent; }
    // A pop-up page of the entry: the action's menu (made when it has
    // none), titled; with `split` the entry runs itself when clicked and
    // opens its page from its arrow.
    OfficePopupMenu* addPageSystemPopup(const QString& title, QAction* action, bool split);
    // A button on the bottom row; its action is returned.
    QAction* addPopupBarAction(const QString& text);
    QList<QAction*> popupBarActions() const;
    // Removes every bottom button with its action; the row goes with the
    // last one.
    void removePopupBarActions();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class RibbonPageSystemRecentFileList;
    void placeParts();
    RibbonPageSystemRecentFileList* m_recent = nullptr;
    QWidget* m_bottom = nullptr;
    std::vector<std::pair<QAction*, QToolButton*>> m_bottomButtons;
};
} // namespace Qtitan
