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

    // The next record.
    QStringList next()
    {
        QStringList fields;
        fields.reserve(m_width);
        QString field;
        const qsizetype n = m_text.size();
        qsizetype run = m_position; // the start of the characters not yet in the field
        while (m_position < n) {
            const QChar c = m_text.at(m_position);
            if (c == u'"' && isBlank(QStringView(m_text).sliced(run, m_position - run)) && isBlank(field)) {
                field.clear();
                readQuoted(field);
                run = m_position;
                continue;
            }
            const bool dollarComma = c == u'$' && m_position + 1 < n && m_text.at(m_position + 1) == u',';
            if (c != u',' && c != u'\n' && c != u'\r' && !dollarComma) {
                ++m_position;
                continue;
            }
            field += QStringView(m_text).sliced(run, m_position - run);
            fields.append(field);
            field.clear();
            if (c == u',') {
                run = ++m_position;
                continue;
            }
            if (dollarComma) {
                ++m_position;
            } else {
                m_position += c == u'\r' && m_position + 1 < n && m_text.at(m_position + 1) == u'\n' ? 2 : 1;
                ++m_line;
            }
            return fields;
        }
        field += QStringView(m_text).sliced(run, n - run);
        fields.append(field);
        m_position = n + 1;
        return fields;
    }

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

// Cleaning of a non-empty field: no double quotation marks, trimmed, no "--", runs of
// spaces made one, entities decoded.
QString cleanCsvField(const QString& raw);

// A field as text: a comma goes when a digit stands before it and becomes a space
// otherwise, line breaks become spaces and every "~" goes; then it is cleaned.
QString csvText(const QString& raw);

// A field as a memo: as csvText, but its commas stay as written ("salary, january").
QString csvMemoText(const QString& raw);

// A field as an amount: its commas kept for the decimal comma, quotation marks and "~"
// gone, a minus sign (U+2212) written "-", trimmed.
QString csvAmountText(const QString& raw);

// The field of a column; the empty text for a column the line does not reach or none (-1).
QString fieldAt(const QStringList& fields, int column);

qint64 magnitude(qint64 amount);

bool containsDigit(const QString& text);

// "d MMM yyyy" or "dd MMM yyyy" in shape: one or two digits, a space, letters, a space and
// four digits.
bool looksLikeNamedMonthDate(const QString& field);

// parseCsvDate both ways round, through a cache when one is given. A time of day after the
// date ("2024-01-05 08:14:02") is passed over. compact: eight digits are a date yyyymmdd,
// as in a column headed as the date; elsewhere they are numbers.
StatementDate csvDate(const QString& field, bool dayFirst, StatementDateCache* cache, bool compact = false);

// A date text of a form the reader knows, whether or not it is a date: digits parted by
// "/", "-" or ".", or a day, a month's name and a year.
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
