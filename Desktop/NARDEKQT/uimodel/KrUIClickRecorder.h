#pragma once
// The UI click recorder: every mouse button press is described before
// anything else handles it (the element clicked: toolbar button, auto-hide
// or close button, dock widget, tab, group box ...). Nothing is consumed.
#include <QString>
#include <functional>

class QObject;
class QEvent;

void RecordUIClick(QObject* receiver, QEvent* event);

// Receives each description ("toolbar <name>: <button>", "dock <title>",
// "tab <bar>: <text>", "group box <title>", "button <text>", or the
// widget's class and object name); one receiver at a time, none by default.
using KrUIClickSink = std::function<void(const QString& description)>;
KrUIClickSink SetUIClickSink(KrUIClickSink sink);
// The description of the last press recorded.
QString GetLastUIClick();
