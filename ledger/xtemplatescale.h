#ifndef XTEMPLATESCALE_H
#define XTEMPLATESCALE_H

#include <QString>
#include <QtGlobal>

class XTemplate;

// Fits a template picked for auto-fill to the amount of the transaction it fills, the same
// way for a ledger row and for the editor. With amount 0 the picked amounts stay as they
// are. Otherwise the template takes the amount and every split line is scaled by
// amount / picked amount (0 when the picked amount is 0), each rounded to hundredths; what
// the rounding leaves over goes to the first line, so the lines still add up to the amount.
// A template built from a stored transaction has lines in one list only; should both hold
// lines, the sum runs over both and the first non-empty list takes the remainder.
// Where a line scaled so would go beyond what a record may hold, the template is left as it
// was and scaledPastTheBoundMessage(amount) is thrown.
void scaleTemplateToAmount(XTemplate& tmpl, qint64 amount);

// The refusal of a fill whose scaled lines could not be stored.
QString scaledPastTheBoundMessage(qint64 amount);

#endif // XTEMPLATESCALE_H
