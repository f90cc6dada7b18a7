#include "import/csvcolumnscan.h"

#include "import/csvdirection.h"
#include "import/csvreader.h"

#include <algorithm>

namespace csv {

HeaderWord headerWord(const QString& field)
{
    // Far longer than any header; a text of the statement.
    if (field.size() > 40)
        return NoWord;
    QString words(QLatin1Char(' '));
    for (const QChar c : field) {
        if (c.isLetter())
            words.append(c.toUpper());
        else if (!words.endsWith(QLatin1Char(' ')))
            words.append(QLatin1Char(' '));
    }
    if (!words.endsWith(QLatin1Char(' ')))
        words.append(QLatin1Char(' '));
    const auto any = [&words](std::initializer_list<const char*> list) {
        return std::any_of(list.begin(), list.end(),
                           [&words](const char* w) { return words.contains(QLatin1String(w)); });
    };
    if (any({" BALANCE ", " SALDO "}))
        return BalanceWord;
    const bool debit = any({" DEBIT ", " DEBITS ", " WITHDRAWAL ", " WITHDRAWALS ", " PAYMENT ", " PAYMENTS ",
                            " PAID OUT ", " MONEY OUT "});
    const bool credit = any({" CREDIT ", " CREDITS ", " DEPOSIT ", " DEPOSITS ", " PAID IN ", " MONEY IN "});
    if (debit != credit)
        return debit ? DebitWord : CreditWord;
    if (any({" AMOUNT "}))
        return AmountWord;
    if (debit || words == QLatin1String(" AF BIJ ") || words == QLatin1String(" DR CR ")
        || words == QLatin1String(" D C "))
        return TypeWord;
    if (words == QLatin1String(" DATE ") || words == QLatin1String(" POST "))
        return DateWord;
    if (any({" CARD ", " ACCOUNT ", " ACCT ", " REFERENCE ", " REF ", " ID ", " FITID ", " IBAN ",
             " SORT CODE ", " TRANSACTION NUMBER ", " TRANSACTION NO "}))
        return IdWord;
    if (words == QLatin1String(" PAYABLE TO ") || any({" DESCRIPTION ", " PAYEE "}))
        return PayeeWord;
    if (any({" MEMO ", " MEMOS "}))
        return MemoWord;
    if (any({" NOTE ", " NOTES "}))
        return NoteWord;
    if (any({" CHECK ", " CHEQUE ", " CHQ ", " CHECKNUM ", " CHEQUENUM "})
        || words == QLatin1String(" NUMBER ") || words == QLatin1String(" NO ")
        || words == QLatin1String(" NUM ") || words == QLatin1String(" NR "))
        return CheckWord;
    if (any({" TYPE "}))
        return TypeWord;
    return NoWord;
}

int dateScore(const StatementDate& date, HeaderWord word, int position)
{
    if (date.isDate())
        return 20 - position;
    if (word == DateWord)
        return 100010 - position;
    return 0;
}

int amountScore(QStringView field, HeaderWord word, int position, std::optional<StatementAmount>* read)
{
    if (word == AmountWord)
        return 100010 - position;
    QChar first;
    for (const QChar c : field) {
        if (c.isLetter() || c.isSpace())
            return 0;
        if (first.isNull() && c != u'(' && c != u'+' && c != u'-' && c.category() != QChar::Symbol_Currency)
            first = c;
    }
    if (!first.isDigit())
        return 0;
    const std::optional<StatementAmount> amount = readStatementAmount(field, true);
    if (read)
        *read = amount;
    if (!amount)
        return 0;
    return amount->decimals == 2 ? 40 - position : 20 - position;
}

namespace {

// The column with the highest total for the role among those still free, the leftmost on
// ties; -1 when that total is not above 0.
int bestColumn(const QList<ColumnScore>& scores, const QList<bool>& taken, Role role)
{
    int best = -1;
    for (int i = 0; i < scores.size(); ++i) {
        if (taken.at(i))
            continue;
        if (best < 0 || scores.at(i).total[role] > scores.at(best).total[role])
            best = i;
    }
    if (best >= 0 && scores.at(best).total[role] <= 0)
        return -1;
    return best;
}

int takeBest(const QList<ColumnScore>& scores, QList<bool>& taken, Role role)
{
    const int column = bestColumn(scores, taken, role);
    if (column >= 0)
        taken[column] = true;
    return column;
}

// A header that names both the date and the money: the one a summary above it (the
// account, its balance, the days covered) is read past for.
bool namesDateAndMoney(const QList<HeaderWord>& words)
{
    return words.contains(DateWord)
           && (words.contains(AmountWord) || words.contains(DebitWord) || words.contains(CreditWord));
}

} // namespace

QString columnName(const QStringList& header, int column)
{
    const QString text = header.value(column);
    return text.isEmpty() ? QString::number(column + 1) : QLatin1Char('"') + text + QLatin1Char('"');
}

CsvColumns chooseColumns(const QList<ColumnScore>& scores, const QStringList& header, qint64 datedLines)
{
    CsvColumns c;
    QList<bool> taken(scores.size(), false);
    c.date = takeBest(scores, taken, DateRole);
    bool amountNamed = false;
    for (int i = 0; i < scores.size(); ++i) {
        if (taken.at(i))
            continue;
        taken[i] = scores.at(i).header == BalanceWord;
        amountNamed = amountNamed || (!taken.at(i) && scores.at(i).header == AmountWord);
    }
    if (!amountNamed) {
        // Columns of money out and in hold numbers or nothing: "Payment type" holds words.
        for (int i = 0; i < scores.size(); ++i) {
            if (taken.at(i) || scores.at(i).texts > 0)
                continue;
            if (c.debit < 0 && scores.at(i).header == DebitWord)
                c.debit = i;
            else if (c.credit < 0 && scores.at(i).header == CreditWord)
                c.credit = i;
        }
        if (c.debit < 0 || c.credit < 0)
            c.debit = c.credit = -1;
    }
    if (c.debit >= 0) {
        taken[c.debit] = true;
        taken[c.credit] = true;
        StatementDecimalMarks marks = scores.at(c.debit).marks;
        marks.add(scores.at(c.credit).marks);
        c.commaFile = marks.commaFile();
    } else {
        if (!amountNamed) {
            QStringList candidates;
            for (int i = 0; i < scores.size(); ++i) {
                const ColumnScore& s = scores.at(i);
                if (!taken.at(i) && s.twoDecimalAmounts > 0 && s.twoDecimalAmounts > s.texts)
                    candidates << columnName(header, i);
            }
            if (candidates.size() > 1)
                throw unclearAmountColumnMessage(candidates);
        }
        c.amount = takeBest(scores, taken, AmountRole);
        if (c.amount >= 0)
            c.commaFile = scores.at(c.amount).marks.commaFile();
    }
    if (c.amount >= 0 && scores.at(c.amount).negativeAmounts == 0 && datedLines > 0)
        c.type = signColumn(scores, taken, header, datedLines);
    if (c.type >= 0)
        taken[c.type] = true;
    // A card or account number, a reference, the line's kind and a value the same on every
    // line tell nothing of the payee; a column headed as the payee keeps it all the same.
    QList<bool> notPayee = taken;
    for (int i = 0; i < scores.size(); ++i) {
        const ColumnScore& s = scores.at(i);
        notPayee[i] = notPayee.at(i) || s.header == IdWord || s.header == TypeWord || s.header == CheckWord
                      || (s.header != PayeeWord && (s.directionWords() || s.constant(datedLines)));
    }
    c.payee = bestColumn(scores, notPayee, PayeeRole);
    if (c.payee >= 0)
        taken[c.payee] = true;
    // With a header, only a column headed as a check number gives it; without one, any
    // short column but one of direction words or of a value the same on every line.
    QList<bool> notCode = taken;
    for (int i = 0; i < scores.size(); ++i) {
        const ColumnScore& s = scores.at(i);
        notCode[i] = notCode.at(i) || s.constant(datedLines) || s.directionWords()
                     || (header.isEmpty() ? s.header != NoWord : s.header != CheckWord);
    }
    c.code = bestColumn(scores, notCode, CodeRole);
    if (c.code >= 0)
        taken[c.code] = true;
    // The line's kind is no remark either.
    for (int i = 0; i < scores.size(); ++i) {
        const ColumnScore& s = scores.at(i);
        taken[i] = taken.at(i) || s.header == TypeWord || (s.header != MemoWord && s.directionWords());
    }
    c.memo = takeBest(scores, taken, MemoRole);
    return c;
}

void CsvColumnScan::readAll(CsvRecordReader& reader)
{
    while (!reader.atEnd()) {
        const CsvRecordReader::Place place = reader.place();
        QStringList fields = reader.next();
        if (fields.size() < 3)
            continue;
        const bool fits = width < 0 || (joinSplitThousands(fields, width) && fields.size() >= named);
        if (!cleanFields(fields)) {
            if (!takeHeader())
                kept.append(place);
            continue;
        }
        if (width < 0)
            width = fields.size();
        if (!fits) {
            if (misfits.lines++ == 0) {
                misfits.firstLine = place.line;
                misfits.firstFields = fields.size();
            }
            continue;
        }
        kept.append(place);
        reader.expectWidth(width);
        if (datedLines++ == 0) {
            scores.resize(width);
            nameColumns();
        }
        scoreFields(fields);
    }
}

void CsvColumnScan::nameHeaderOnly()
{
    scores.resize(std::max(width, qsizetype(headerWords.size())));
    nameColumns();
}

bool CsvColumnScan::cleanFields(const QStringList& fields)
{
    cleaned.resize(fields.size());
    fieldDates.resize(fields.size());
    bool dated = false;
    for (qsizetype p = 0; p < fields.size(); ++p) {
        cleaned[p].clear();
        fieldDates[p] = StatementDate();
        if (fields.at(p).isEmpty())
            continue;
        cleaned[p] = csvText(fields.at(p));
        fieldDates[p] = csvDate(cleaned.at(p), dayFirst, &dates);
        dated = dated || fieldDates.at(p).isDate();
    }
    return dated;
}

bool CsvColumnScan::takeHeader()
{
    QList<HeaderWord> words(cleaned.size(), NoWord);
    bool names = false;
    for (qsizetype p = 0; p < cleaned.size(); ++p) {
        words[p] = headerWord(cleaned.at(p));
        names = names || words.at(p) != NoWord;
    }
    // A header repeated further down (a page break) never drops the lines above it.
    const bool pastSummary = datedLines <= 3 && namesDateAndMoney(words) && !namesDateAndMoney(headerWords);
    if (!names || (datedLines != 0 && !pastSummary))
        return false;
    header = QStringList(cleaned.cbegin(), cleaned.cend());
    headerWords = words;
    width = header.size();
    named = width;
    while (named > 0 && header.at(named - 1).isEmpty())
        --named;
    scores.clear();
    kept.clear();
    datedLines = 0;
    misfits = FieldCountMisfits();
    return true;
}

void CsvColumnScan::nameColumns()
{
    for (qsizetype p = 0; p < std::min(headerWords.size(), qsizetype(scores.size())); ++p) {
        ColumnScore& column = scores[p];
        column.header = headerWords.at(p);
        const int position = int(p);
        if (column.header == DateWord)
            column.total[DateRole] += 100010 - position;
        else if (column.header == AmountWord)
            column.total[AmountRole] += 100010 - position;
        else if (column.header == PayeeWord)
            column.total[PayeeRole] += 100000 + 10 - position;
        else if (column.header == MemoWord)
            column.total[MemoRole] += 100000 + 10 - position;
        else if (column.header == CheckWord)
            column.total[CodeRole] += 100010 - position;
    }
}

void CsvColumnScan::scoreFields(const QStringList& fields)
{
    for (qsizetype p = 0; p < std::min(fields.size(), width); ++p) {
        if (fields.at(p).isEmpty())
            continue;
        const QString& field = cleaned.at(p);
        const int position = int(p);
        const int dateValue = dateScore(fieldDates.at(p), NoWord, position);
        std::optional<StatementAmount> amount;
        const int amountValue = amountScore(csvAmountText(fields.at(p)), NoWord, position, &amount);
        ColumnScore& column = scores[p];
        column.total[DateRole] += dateValue;
        column.total[AmountRole] += amountValue;
        if (dateValue == 0 && field.size() < 15)
            column.total[CodeRole] += 20 - position;
        if (dateValue == 0 && amountValue == 0) {
            column.total[PayeeRole] += field.size() + 10 - position;
            column.total[MemoRole] += field.size() + 10 - position;
        }
        if (column.filled++ == 0)
            column.firstValue = field;
        else if (!column.varies && field != column.firstValue)
            column.varies = true;
        const int direction = dateValue == 0 ? directionWordSign(field) : 0;
        if (direction == 0 && column.otherWord.isEmpty())
            column.otherWord = field;
        if (amount) {
            column.marks.note(*amount);
            column.twoDecimalAmounts += amount->decimals == 2;
            column.negativeAmounts += amount->hundredths < 0;
        } else if (dateValue == 0 && !containsDigit(field)) {
            ++column.texts;
            column.typeWords += direction != 0;
            column.outWords += direction < 0;
        }
    }
}

} // namespace csv
