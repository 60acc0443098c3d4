#pragma once
// Menu entries that stand for something other than a command definition:
// a prompt keyword, a palette, the standard toolbars, an open document, a
// recent file, a recent input value; the recent-file context menu of the
// ribbon's document list with its relay object; and the operations that
// open recent files.
#include "KrString.h"
#include <QAction>
#include <QMenu>

class CKrDocument;

// A keyword of the current prompt: the keyword's first occurrence in the
// text becomes the mnemonic (unless the text has one); triggering sends
// the keyword as input.
class CKrKeywordAction : public QAction
{
    Q_OBJECT
public:
    CKrKeywordAction(const CKrString& text, const CKrString& keyword);
    const CKrString& GetKeyword() const { return m_keyword; }

public slots:
    void OnTriggered(bool checked);

private:
    CKrString m_text;
    CKrString m_keyword;
};

// Shows or hides the palette (the main window's dock of that name, ignoring
// case); checked while it is shown. Without such a dock it stays unchecked
// and does nothing.
class CKrPaletteAction : public QAction
{
    Q_OBJECT
public:
    CKrPaletteAction(const CKrString& paletteName, const QString& text, const QString& tip);
    const CKrString& GetPaletteName() const { return m_paletteName; }

public slots:
    void OnTriggered(bool checked);

private:
    CKrString m_paletteName;
};

// Shows or hides every toolbar of the UI manager's runtime group.
class CKrToolbarAction : public QAction
{
    Q_OBJECT
public:
    using QAction::QAction;

public slots:
    void OnTriggered(bool checked);
};

// Makes the document active (nothing for the active one); the document is
// not owned (the list is rebuilt at every opening).
class CKrOpenedDocumentAction : public QAction
{
    Q_OBJECT
public:
    CKrOpenedDocumentAction(const QString& text, QObject* parent, CKrDocument* document);
    CKrDocument* GetDocument() const { return m_document; }

public slots:
    void OnTriggered(bool checked);

private:
    CKrDocument* m_document;
};

// Opens a recent file (the path as the list stores it).
class CKrRecentFileOpenAction : public QAction
{
    Q_OBJECT
public:
    CKrRecentFileOpenAction(const QString& text, QObject* parent, const CKrString& path);
    const CKrString& GetPath() const { return m_path; }

public slots:
    void OnTriggered(bool checked);

private:
    CKrString m_path;
};

// Sends a recent input value as input.
class CKrRecentInputAction : public QAction
{
    Q_OBJECT
public:
    CKrRecentInputAction(const QString& text, QObject* parent, const CKrString& value);
    const CKrString& GetValue() const { return m_value; }

public slots:
    void OnTriggered(bool checked);

private:
    CKrString m_value;
};

// The relay of the recent-file context menus: one per process, made with
// the first menu; its queued connections carry out the menus' requests
// from the event loop, after the triggering slot has returned.
class CKrRecentFileContextMenuDummy : public QObject
{
    Q_OBJECT
public:
    CKrRecentFileContextMenuDummy();
    static CKrRecentFileContextMenuDummy* Instance();

signals:
    void g_OpenRecentFileSignal(int iRecentFile);
    void g_RemoveRecentFileSignal(QString recentFile);
    void g_RemoveAllRecentSignal();
    // The path the opening menu was made for (see the menu's OpenRecentFile).
    void g_OpenRecentFilePathSignal(QString recentFile);

public slots:
    void g_OpenRecentFile(int iRecentFile);
    void g_RemoveRecentFile(QString recentFile);
    void g_RemoveAllRecent();
    void g_OpenRecentFilePath(QString recentFile);
};

// The context menu of one entry of the ribbon's recent documents: "&Open",
// "&Remove from list", "&Remove all".
class CKrRecentFileContextMenu : public QMenu
{
    Q_OBJECT
public:
    CKrRecentFileContextMenu(QWidget* parent, int index, const CKrString& path);
    int GetIndex() const { return m_index; }
    const CKrString& GetPath() const { return m_path; }

signals:
    void g_OpenRecentFile(int iRecentFile);
    void g_RemoveRecentFile(QString recentFile);
    void g_RemoveAllRecent();
    void OpenRecentFileClicked(bool checked);
    void RemoveRecentFileClicked(bool checked);
    void RemoveAllRecentClicked(bool checked);

public slots:
    // Opens the entry from the event loop: the path the menu was made for,
    // so that a change of the list in between opens no other file.
    void OpenRecentFile(bool checked);
    // Removes the path from the list at once.
    void RemoveRecentFile(bool checked);
    void RemoveAllRecent(bool checked);

private:
    CKrString m_path;
    int m_index;
};

// Opens the entry at that position of the recent-file list: a sheet set
// ("dst", ignoring case) through the sheet-set interface, any other path
// with OpenRecentFilePath. Nothing for a position outside the list.
void OpenRecentFileByIndex(int index);
// Opens a path of the recent-file list: a cloud path through the cloud
// browser, any other by posting the open request (custom event 1278 with
// the active document and the path) to the main window.
void OpenRecentFilePath(const CKrString& path);
// Empties the recent-file list.
void RemoveAllRecentFiles();
