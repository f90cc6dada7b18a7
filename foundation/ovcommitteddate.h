#ifndef OVCOMMITTEDDATE_H
#define OVCOMMITTEDDATE_H

#include <QDate>
#include <QString>

#include <optional>

class QLineEdit;

// A date typed into a field, read where the user commits it. The date validator leaves
// text that reads as no date as it was typed; here it is refused: a warning box with the
// given title says why, the field takes the focus back with its text, and nothing is
// answered, so that the caller stores nothing and keeps its dialog open. Empty text is a
// null date, which the caller refuses with emptyRefusal when it is not empty itself.
std::optional<QDate> ovCommittedFieldDate(QLineEdit* field, const QString& title,
                                          const QString& emptyRefusal = QString());

#endif // OVCOMMITTEDDATE_H
