#ifndef OVTEXTFOLD_H
#define OVTEXTFOLD_H

#include <QLocale>
#include <QString>
#include <QStringView>

// How names and texts are compared, searched and completed: in Unicode normalization form
// C, so that "é" typed as one character and "e" followed by a combining accent (as text
// pasted from other programs often is) are one text; and, where case does not count,
// lower-cased as the user's locale does it, so that in Turkish "İ" goes with "i" and "I"
// with "ı". The Greek final sigma is searched as the sigma it is a form of: which of the two
// a capital lowers to depends on the letters around it, which a part of a text does not know.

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

// Where the needle (in ovSearchForm) first occurs in the text (in ovNameForm) at or after
// from, compared as ovSearchForm: the start in the text's own units, and in *length the length
// there of the part that matched. A match begins and ends between whole characters (a letter
// with the marks that follow it). -1 when it does not occur.
qsizetype ovSearchIndexOf(QStringView text, const QString& searchNeedle, qsizetype from, qsizetype* length);

// The text with every occurrence of find, compared as ovSearchForm, replaced by the
// replacement. The text itself is taken in ovNameForm when find occurs in it.
QString ovSearchReplace(const QString& text, const QString& find, const QString& replacement);

// A search text made ready once for the many texts a search reads: its ovSearchForm under the
// default locale of the moment it is made, and how that locale lowers plain ASCII. A text of
// ASCII alone, as most payees, memos and codes are, is lowered as it is read, without a copy;
// any other is folded once, whatever the length of the needle.
class OvSearchNeedle
{
public:
    OvSearchNeedle();
    // The needle as typed: it is taken in ovSearchForm here.
    explicit OvSearchNeedle(QStringView typed);

    const QString& form() const { return searchForm; }
    bool isEmpty() const { return searchForm.isEmpty(); }

    // As ovSearchContains, ovSearchEquals, ovSearchIndexOf and ovSearchReplace.
    bool isIn(QStringView text) const;
    bool isWhole(QStringView text) const;
    qsizetype indexIn(QStringView text, qsizetype from, qsizetype* length) const;
    // The text itself (shared, not copied) where the needle does not occur in it.
    QString replacedIn(const QString& text, const QString& replacement) const;

private:
    QString searchForm;
    QLocale locale;
    bool dotlessI = false; // the locale lowers "I" to "ı"
};

#endif // OVTEXTFOLD_H
