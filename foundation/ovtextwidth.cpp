#include "foundation/ovtextwidth.h"

#include <QDate>
#include <QFontMetrics>
#include <QLineEdit>

int ovLineEditWidthFor(const QLineEdit* edit, const QString& text)
{
    // Measured on a stand-in that holds the text: a clear button takes its room only once
    // there is a text to clear.
    QLineEdit probe(text);
    probe.setFont(edit->font());
    probe.setFrame(edit->hasFrame());
    probe.setTextMargins(edit->textMargins());
    probe.setClearButtonEnabled(edit->isClearButtonEnabled());
    // A line edit's size hint is the room for 17 "x" characters plus everything around
    // its text; trading those characters for the text leaves what the text needs, and a
    // pixel more for the cursor after its last character.
    const QFontMetrics metrics(probe.font());
    return probe.sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'))
           + metrics.horizontalAdvance(text) + 1;
}

int ovLineEditWidthForDates(const QLineEdit* edit, const QString& format)
{
    const QFontMetrics metrics(edit->font());
    QString widest;
    int widestWidth = -1;
    // A week of two-digit days in every month gives every month and weekday name.
    for (int month = 1; month <= 12; ++month) {
        for (int day = 22; day <= 28; ++day) {
            const QString text = QDate(2026, month, day).toString(format);
            const int width = metrics.horizontalAdvance(text);
            if (width > widestWidth) {
                widestWidth = width;
                widest = text;
            }
        }
    }
    return ovLineEditWidthFor(edit, widest);
}
