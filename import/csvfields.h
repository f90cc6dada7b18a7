#ifndef CSVFIELDS_H
#define CSVFIELDS_H

#include "import/statementdate.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The lines and fields of a comma-separated statement, and each field read as a text, an
// amount or a date, for the CSV reader.
namespace csv {

// The records of a comma-separated text, one at a time, with quoted fields as RFC 4180
// has them: a field that begins with a double quotation mark (after spaces) runs to the
// next one that is not doubled, over commas and line breaks, and a doubled one stands for
// one; a quotation mark elsewhere is a character. Outside quotes a comma ends a field, a
// line break (CR LF, CR or LF) ends the record, and so does a "$" before a comma (the comma
// then begins the next record). The fields come as written, without their quotes: every
// comma in them was inside quotes. A quoted field never closed throws "Malformed CSV File.".
class CsvRecordReader
{
public:
    explicit CsvRecordReader(const QString& text)
        : m_text(text)
    {}

    bool atEnd() const { return m_position > m_text.size(); }

    // Where the next record begins, in the text and as a line number of the file.
    struct Place
    {
        qsizetype position = 0;
        qint64 line = 1;
    };
    Place place() const { return {m_position, m_line}; }
    // Reads on from a place that place() gave.
    void seek(const Place& place)
    {
        m_position = place.position;
        m_line = place.line;
    }

    // The next record. A field written without quotation marks is a view of the text, not
    // a copy: it stays valid while the text lives, and ownedText copies what outlives it.
    QStringList next();

    // How many fields to make room for in each record.
    void expectWidth(qsizetype width) { m_width = width; }

private:
    static bool isBlank(QStringView text)
    {
        for (const QChar c : text) {
            if (c != u' ' && c != u'\t')
                return false;
        }
        return true;
    }

    // From an opening quotation mark to just behind its closing one; the text between,
    // with doubled marks made single, is appended to the field.
    void readQuoted(QString& field);

    // The field that ends at end: the quoted part read into field, then the characters
    // from run.
    QString takeField(QString& field, qsizetype run, qsizetype end) const;

    void countLines(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == u'\n'
                || (text.at(i) == u'\r' && (i + 1 >= text.size() || text.at(i + 1) != u'\n')))
                ++m_line;
        }
    }

    const QString& m_text;
    qsizetype m_position = 0;
    qint64 m_line = 1;
    qsizetype m_width = 4;
};

// The lines the first pass keeps for the second: where each begins, and the fields it read
// there (views of the text, mostly) while all that are kept take no more than twice the
// room of the text itself; the lines beyond are read again. A file of many tiny fields so
// never takes many times its size, and a statement is split into its fields once.
class CsvKeptLines
{
public:
    explicit CsvKeptLines(const QString& text)
        : m_room(2 * text.size() * qsizetype(sizeof(QChar)))
    {}

    // What the first pass found of a line's fields as read, so that the second need not
    // find it again.
    struct Noted
    {
        quint64 clean = 0; // the fields, by their columns below 64, that csvText gives as they are
        // The first column whose field reads as a date, and its date as csvDate read it with
        // the compact flag given.
        int dateColumn = -1;
        bool compactDate = false;
        StatementDate date;
    };

    void append(const CsvRecordReader::Place& place, const QStringList& fields, const Noted& noted);
    void clear();
    qsizetype size() const { return m_places.size(); }
    bool isEmpty() const { return m_places.isEmpty(); }
    const CsvRecordReader::Place& place(qsizetype k) const { return m_places.at(k); }

    // The fields of the kept line k, as CsvRecordReader::next read them; taken, they are
    // not kept any longer, and noted is what append was told of them (nothing for a line
    // read again).
    QStringList fields(qsizetype k, CsvRecordReader& reader) const;
    QStringList takeFields(qsizetype k, CsvRecordReader& reader, Noted* noted);

private:
    QList<CsvRecordReader::Place> m_places;
    QList<QStringList> m_fields; // of the first lines
    QList<Noted> m_noted;
    qsizetype m_room;
    qsizetype m_used = 0;
};

// The text as a string of its own: a field of CsvRecordReader::next that views the
// statement's text is copied, so that what the reader hands on outlives that text.
QString ownedText(const QString& text);

// Cleaning of a non-empty field: no double quotation marks, trimmed, no "--", runs of
// spaces made one, entities decoded.
QString cleanCsvField(const QString& raw);

// A field as text: a comma goes when a digit stands before it and becomes a space
// otherwise, line breaks become spaces and every "~" goes; then it is cleaned.
QString csvText(const QString& raw);

// A field as a memo: as csvText, but its commas stay as written ("salary, january").
QString csvMemoText(const QString& raw);

// A field as an amount: its commas kept for the decimal comma, quotation marks and "~"
// gone, a minus sign (U+2212) written "-", trimmed, without a spreadsheet's apostrophe
// before it ("'-12.50").
QString csvAmountText(const QString& raw);

// What one pass over a field of ASCII alone tells of it, for the first pass, which asks the
// helpers above and below about every field of every line: their answers where these
// settle them. Nothing but ascii is known of a field with other units.
struct CsvFieldLook
{
    bool ascii = false;
    bool clean = false;    // csvText gives the field as it is
    bool letter = false;   // so csvAmountScore counts no number in it
    bool noAmount = false; // a unit that no amount holds, nor csvAmountText takes out or trims
    bool digit = false;
    // No date for csvDate, when clean: not numeric, no digit first (after a spreadsheet's
    // apostrophe), no colon of a time, no letter first of a short text that ends in a digit.
    bool noDate = false;
};
CsvFieldLook lookAtField(const QString& raw);

// The field of a column; the empty text for a column the line does not reach or none (-1).
QString fieldAt(const QStringList& fields, int column);

qint64 magnitude(qint64 amount);

bool containsDigit(const QString& text);

// "d MMM yyyy" or "dd MMM yyyy" in shape: one or two digits, a space, letters, a space and
// four digits.
bool looksLikeNamedMonthDate(const QString& field);

// parseCsvDate both ways round, through a cache when one is given. A time of day after the
// date ("2024-01-05 08:14:02", "3/1/2024 12:00:00 AM", "2024-03-01 14:22:11 EST") is passed
// over, and so is a spreadsheet's apostrophe before it ("'3/4/2024"); an English month's
// name is read in "04-Mar-24", "4 Mar 24" and "Mar 4, 2024" too. compact: eight digits are a date yyyymmdd,
// as in a column headed as the date; elsewhere they are numbers.
StatementDate csvDate(const QString& field, bool dayFirst, StatementDateCache* cache, bool compact = false);

// A date text of a form the reader knows, whether or not it is a date: digits parted by
// "/", "-" or ".", or a day, a month's name and a year in either order, with a time or not.
bool hasDateForm(const QString& text);

// An amount such as -1,200.00 written without quotation marks splits at its commas into
// more fields than the header names. Such groups are joined again, from the left, until
// the line has the width; without such groups, a line fits when only empty fields stand
// beyond its width (a comma at its end). False, and the line as it was, for one that does
// not fit.
bool joinSplitThousands(QStringList& fields, qsizetype width);

// The same, after an amount written with the decimal comma and without quotation marks
// ("-12,50" split into "-12" and "50") has been joined again at each of the columns given
// (of money, in a file whose header is in a language of the decimal comma), from the left,
// while the line has more fields than the width.
bool joinSplitAmounts(QStringList& fields, qsizetype width, const QList<int>& decimalColumns);

} // namespace csv

#endif // CSVFIELDS_H
