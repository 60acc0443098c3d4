#pragma once
// Where a command can be started in the running interface: a control of the
// ribbon (a page's button, a quick access entry, an application-menu entry),
// a pull-down menu entry of the menu bar and a button of a shown classic
// toolbar, each as a path of Qt objects from the outermost container to the
// control that runs the command.
#include <QList>
#include <QString>

class QObject;

class CKrCommandLocator
{
public:
    using Path = QList<QObject*>;
    // Empties the result and fills it (the ribbon's paths - pages, quick
    // access bar, application menu - then the menu path, then the toolbar
    // path); true when it holds a path. Nothing without a main window and
    // menu bar.
    bool LocateCommand(const QString& command, QList<Path>& result);
    // The macro runs the command: with its "^C", "+", "-", "_" and "'" read
    // as blanks, the command (taken literally, letter case aside) stands
    // between blanks, other non-word characters or the ends.
    static bool CommandMatchesMacro(const QString& macro, const QString& command);
    // A ","-separated part of the macro that holds the command ends with
    // the command followed by a blank and one word.
    static bool CommandHasArgument(const QString& macro, const QString& command);
};

// The API helper's search: a locator of its own for each call.
bool KrUILocateCommand(const QString& command, QList<CKrCommandLocator::Path>& result);
