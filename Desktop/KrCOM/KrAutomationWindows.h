#pragma once
// What the automation objects read and change of the program's windows
// (the main window, a drawing window), and a few small conversions they
// share.
//
// A window's rectangle is its frame in global (screen) coordinates for a
// top-level window and in its parent's coordinates for a child window, so
// that moving a child keeps it where it lies in its parent. Show states: 1
// normal, 2 minimised (also hidden), 3 maximised.
#include "KrComTypes.h"
#include <QLocale>
#include <QRect>
#include <QStringList>

class QWidget;

// Window texts are handed out with at most this many characters.
constexpr int kKrWindowTextLimit = 1022;

// The window's title as the user sees it (the "[*]" mark of a modified
// window resolved), at most kKrWindowTextLimit characters.
QString KrWindowText(const QWidget* window);

QRect KrWindowRect(const QWidget* window);
// Moves and resizes the window to the rectangle (as KrWindowRect gives it).
void KrMoveWindow(QWidget* window, const QRect& rect);
LONG KrWindowShowState(const QWidget* window);
// Shows the window normally (1), minimised (2) or maximised (3); false for
// any other state (nothing changes).
bool KrShowWindow(QWidget* window, LONG state);
// The 32-bit handle of the window (its native id cut to 32 bits).
LONG KrWindowHandle(QWidget* window);

// The Windows locale id of the locale (en-US 0x0409 when unknown).
quint32 KrLocaleId(const QLocale& locale);

// A VT_ARRAY|VT_BSTR vector of the texts (lower bound 0); E_FAIL when the
// array cannot be made.
HRESULT KrTextArrayVariant(const QStringList& texts, VARIANT& result);
