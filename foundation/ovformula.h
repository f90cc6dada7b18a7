#ifndef OVFORMULA_H
#define OVFORMULA_H

#include "foundation/ovmoney.h"

#include <QString>
#include <QVariant>

#include <optional>

// Typed amounts may be formulas with a leading "=", "$" signs and thousands
// separators; these helpers are the only place where such text becomes a number.

// Removes one leading "=" and every "$", and the commas that group a number's thousands
// in threes ("1,234.56"); a comma inside a function's parentheses separates its arguments
// and stays ("max(10,20)"), and so does any other comma, which leaves no valid formula.
// Digits of any script and the locale's own decimal and grouping marks are read first as
// 0 to 9, "." and ",", as the amount reader reads them.
QString cleanFormulaText(const QString& text);

// The value of the formula; a quiet NaN when the text is not a valid formula.
double evaluateFormula(const QString& formula);

// True when the text compiles as a formula; false for the empty text. Callers that must tell
// a zero from text that is no formula ask this, or look for the NaN themselves.
bool isValidFormula(const QString& formula);

// The amount of a typed text that is to be stored, for every field, cell and command that
// stores one, read with every script's digits as 0 to 9 and the locale's own decimal and
// grouping marks as "." and ",": empty text is 0; a number or a formula gives its value through
// toStorableMoney. Anything else gives nothing, with refusal set to the message that says
// why: no number at all (a misplaced comma, an unknown function, letters, a lone sign, a
// not-a-number or an infinity), or an amount beyond what a record may hold.
std::optional<OvMoney> variantToStorableMoney(const QVariant& value, QString* refusal = nullptr);

// The refusals of variantToStorableMoney for text that reads as no amount.
QString notAnAmountMessage(const QString& text);
QString misplacedCommaMessage(const QString& text);
QString unknownFunctionMessage(const QString& text, const QString& name);

// The refusals of variantToStorableMoney for text that could be read more than one way.
QString groupedArgumentMessage(const QString& text);
QString bracketedAmountMessage(const QString& text);
QString misplacedDollarMessage(const QString& text);
QString tooManyDecimalsMessage(const QString& text);

#endif // OVFORMULA_H
