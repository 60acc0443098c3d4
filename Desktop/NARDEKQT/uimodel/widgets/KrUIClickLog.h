#pragma once
// The click log: every left press on an enabled widget is written as one
// line into the session's command history, naming the widget, its text,
// the cell of a data view and the containers around it:
//
//   ClickEvent: [QToolButton] (lineButton) "Line" <> {Toolbar < DockWidget: tools} @<time stamp>
//
// Cells of data views are named by row and column numbers only: their
// texts and headers may hold file names or other data of the user.
class QObject;
class QMouseEvent;
class QString;

void LogClickEvent(QObject* object, QMouseEvent* event);
// The line LogClickEvent writes for the press; empty when it writes none.
QString DescribeClickEvent(QObject* object, QMouseEvent* event);
