#ifndef OVTEXTWIDTH_H
#define OVTEXTWIDTH_H

#include <QString>

class QLineEdit;

// The width a line edit needs to show text whole, without scrolling it or cutting it off,
// at the edit's own font, frame and margins, with its clear button beside the text when it
// has one. Room enough for a text is room enough for a placeholder of the same text.
int ovLineEditWidthFor(const QLineEdit* edit, const QString& text);

// The width a line edit needs to show any date of the year written in format whole: the
// longest month and weekday names with two-digit days, at the edit's own font.
int ovLineEditWidthForDates(const QLineEdit* edit, const QString& format);

#endif // OVTEXTWIDTH_H
