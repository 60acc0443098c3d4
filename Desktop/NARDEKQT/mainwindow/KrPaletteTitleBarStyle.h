#pragma once
// The look shared by the vertical title bars of both palette generations
// ("CKrPaletteTitleBarWidget" frames with a pin and a close button): the
// style sheets by colour scheme and the frame's paint.
class QFrame;
class QPushButton;

// The colour scheme the title bars follow: the system services' colour
// theme (0 plain, 1 light, 2 and above dark); 0 without services.
int KrPaletteColorScheme();

// Box frame, style sheets of frame and pin button by scheme, and the
// close button's standard icon. Run by the title bar's showEvent.
void KrApplyPaletteTitleBarStyle(QFrame* frame, QPushButton* pinButton, QPushButton* closeButton);

// The frame's paint in schemes above 0: filled with colour role 1 (short
// of 3 pixels on the right and 1 at the bottom) and framed. False in the
// plain scheme 0, which paints as a plain QFrame (the caller's base paint).
bool KrPaintPaletteTitleBar(QFrame* frame);

class QIcon;
class QMenu;
class QPoint;
// The pin button's icon for the auto-hide state: the dark SVG (pin, or
// un_pin while auto-hide is on) in the dark scheme, else the same picture
// rendered at 20 scaled pixels with its colours inverted.
QIcon KrPalettePinIcon(bool on);

// Runs a title strip's pin menu at the global point: QMenu::exec, unless a
// test installed a runner that looks at the menu instead.
using KrPaletteMenuRunner = void (*)(QMenu* menu, const QPoint& globalPos);
void KrSetPaletteMenuRunner(KrPaletteMenuRunner runner);
void KrRunPaletteMenu(QMenu* menu, const QPoint& globalPos);

class QDockWidget;
class QWidget;
// Qt puts a vertical title bar on the left only: a strip on the right sits
// inside the dock's widget as [inner | strip] under an empty title bar.
// The body and the empty title are made on first use as the dock's
// children; the inner widget (may be null) is shown when innerVisible.
void KrPlaceStripOnRight(QDockWidget* dock, QWidget*& body, QWidget*& emptyTitle, QWidget* inner, bool innerVisible,
                         QWidget* strip);
// Takes the [inner | strip] body out of the dock again, when it is the
// dock's widget.
void KrTakeStripBody(QDockWidget* dock, QWidget* body);

class QPoint;
// Starts the dock's own drag from a strip on its right edge, which lies out
// of reach of Qt's title area (the left edge): for the moment of one press
// the empty title bar is a pixel wide and takes the press, then the move to
// nowGlobal starts the drag. While the drag lasts the dock stays under the
// pointer at the place the strip was grabbed (pressGlobal). False when the
// dock cannot be moved or no drag started.
bool KrStartRightStripDrag(QDockWidget* dock, QWidget* emptyTitle, const QPoint& pressGlobal, const QPoint& nowGlobal);

// A floating dock keeps on its screen: once no mouse button is held (a drag
// has ended), the whole dock, its title buttons with it, is moved onto the
// screen's free area. narrow (the user just floated it): a dock wider than
// half that area (a command window docked across the whole window) takes
// half its width first.
void KrFitFloatingDockOnScreen(QDockWidget* dock, bool narrow);
