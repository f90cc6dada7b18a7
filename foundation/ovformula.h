#ifndef OVFORMULA_H
#define OVFORMULA_H

#include "foundation/ovmoney.h"

#include <QString>
#include <QVariant>

#include <optional>

// Typed amounts may be formulas with a leading "=", "$" signs and thousands
// separators; these helpers are the only place where such text becomes a number.

// Removes one leading "=" and every "," and "$".
QString cleanFormulaText(const QString& text);

// The value of the formula; a quiet NaN when the text is not a valid formula.
double evaluateFormula(const QString& formula);

// True when the formula can be evaluated.
bool isValidFormula(const QString& formula);

// The variant's text, cleaned and evaluated, rounded with toMoney; 0 when invalid.
OvMoney variantToMoney(const QVariant& value);

// The amount of a formula that is to be stored, for every field, cell and command that
// stores one: its value through toStorableMoney, so nothing where the rounding would
// silently give 0; text that is no valid formula still gives 0.
std::optional<OvMoney> variantToStorableMoney(const QVariant& value);

#endif // OVFORMULA_H
