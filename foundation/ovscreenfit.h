#ifndef OVSCREENFIT_H
#define OVSCREENFIT_H

#include <QRect>

class QDialog;
class QWidget;

// The area a top-level window may cover on the screen it opens on: the screen's available
// area less the frame the window manager puts around a window (the frame of the window's
// parent when the window has none yet, else a title bar of the style's height).
QRect ovScreenRoom(const QWidget* window);

// Moves the window back onto its screen whenever it is shown or grows past the screen's edge
// (a ledger that needs more room than the window had widens it).
void ovKeepOnScreen(QWidget* window);

// Keeps a dialog within the screen it opens on, at every font size: what its top layout
// holds above the button box moves into a scroll area without a frame, which asks for the
// whole room of its contents while the screen has that room and scrolls the rest; the
// buttons stay below it, always in sight. A dialog that grows while shown (another kind of
// transaction, another account) is moved back onto the screen. The dialog's layout must be
// a box layout holding buttons.
void ovFitDialogToScreen(QDialog* dialog, QWidget* buttons);

// Gives a shown dialog the size of what it shows now, within its screen: after it shows
// other fields (another kind of transaction), or, with growOnly, only the room it lacks
// (lines added to a split), keeping a size the user gave it.
void ovFitDialogToContents(QWidget* dialog, bool growOnly = false);

#endif // OVSCREENFIT_H
