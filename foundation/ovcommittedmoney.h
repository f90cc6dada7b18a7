#ifndef OVCOMMITTEDMONEY_H
#define OVCOMMITTEDMONEY_H

#include <QString>

#include <optional>

#include "foundation/ovmoney.h"

class QLineEdit;
class QWidget;

// Money typed into a field or a cell, read where the user commits it (OK, Save, Return in
// a cell). The money validator leaves text that reads as no amount, or as one the budget
// cannot hold, as it was typed; here it is refused: a warning box with the given title
// says why, and nothing is answered, so that the caller stores nothing and keeps its
// dialog open.

// The warning alone, for a caller that has found the amount beyond the bound itself.
void ovWarnBeyondBound(QWidget* parent, const QString& title);

// The amount of the text, or the warning and nothing. Empty text is 0.
std::optional<OvMoney> ovCommittedMoney(const QString& text, QWidget* parent, const QString& title);

// The same for a field, which takes the focus back after the warning, to be mended.
std::optional<OvMoney> ovCommittedFieldMoney(QLineEdit* field, const QString& title);

#endif // OVCOMMITTEDMONEY_H
