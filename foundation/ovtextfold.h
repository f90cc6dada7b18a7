#ifndef OVTEXTFOLD_H
#define OVTEXTFOLD_H

#include <QString>
#include <QStringView>

// How names and texts are compared, searched and completed: in Unicode normalization form
// C, so that "é" typed as one character and "e" followed by a combining accent (as text
// pasted from other programs often is) are one text; and, where case does not count,
// lower-cased as the user's locale does it, so that in Turkish "İ" goes with "i" and "I"
// with "ı".

// The text in normalization form C: the form names are kept and compared in.
QString ovNameForm(QStringView text);

// The text as a search without regard to case compares it: ovNameForm, lower-cased by the
// default locale.
QString ovSearchForm(QStringView text);

// Whether the text holds the needle, compared as ovSearchForm; the needle is given in that
// form already. Every text holds the empty needle.
bool ovSearchContains(QStringView text, const QString& searchNeedle);

// Whether the two texts are one in ovSearchForm; other is given in that form already.
bool ovSearchEquals(QStringView text, const QString& searchOther);

// Where the needle (in ovSearchForm) first occurs in the text at or after from, compared as
// ovSearchForm: the start in the text's own units, and in *length the length there of the
// part that matched. -1 when it does not occur.
qsizetype ovSearchIndexOf(QStringView text, const QString& searchNeedle, qsizetype from, qsizetype* length);

// The text with every occurrence of find, compared as ovSearchForm, replaced by the
// replacement. The text itself is taken in ovNameForm when find occurs in it.
QString ovSearchReplace(const QString& text, const QString& find, const QString& replacement);

#endif // OVTEXTFOLD_H
