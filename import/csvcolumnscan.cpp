#include "import/csvcolumnscan.h"

#include "foundation/ovrefusal.h"
#include "import/csvdirection.h"
#include "import/csvreader.h"

#include <algorithm>

namespace csv {

namespace {

// The words of a header field in capitals without their accents, each between spaces
// (" DEBIT EUROS " for "Débit euros"); the empty text for a field far longer than any
// header, which is a text of the statement.
QString foldedWords(const QString& field)
{
    if (field.size() > 40)
        return QString();
    QString words(QLatin1Char(' '));
    for (const QChar c : field.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.isLetter())
            words.append(c.toUpper());
        else if (!words.endsWith(QLatin1Char(' ')))
            words.append(QLatin1Char(' '));
    }
    if (!words.endsWith(QLatin1Char(' ')))
        words.append(QLatin1Char(' '));
    return words;
}

// Each entry one or more words between spaces, matched against the folded words.
bool containsAny(const QString& words, std::initializer_list<const char*> list)
{
    return std::any_of(list.begin(), list.end(),
                       [&words](const char* w) { return words.contains(QLatin1String(w)); });
}

bool isOneOf(const QString& words, std::initializer_list<const char*> list)
{
    return std::any_of(list.begin(), list.end(),
                       [&words](const char* w) { return words == QLatin1String(w); });
}

} // namespace

namespace {

// How a row of the header table matches the folded words of a header field.
enum class Match {
    Contains, // the field holds one of the words
    Whole,    // the field is one of the words and nothing else
    OutOrIn,  // words of money out (the row's word) or in (CreditWord), not both
    OutAndIn, // words of money out and of money in both: the line's direction
};

struct HeaderRow
{
    HeaderWord word;
    Match match;
    std::initializer_list<const char*> words;
};

const std::initializer_list<const char*> kMoneyOut = {
    " DEBIT ",     " DEBITS ", " WITHDRAWAL ", " WITHDRAWALS ", " PAYMENT ", " PAYMENTS ", " PAID OUT ",
    " MONEY OUT ", " SOLL ",   " CARGO ",      " CARGOS ",      " DEBE ",    " DEBET ",    " AUSGANG "};
const std::initializer_list<const char*> kMoneyIn = {
    " CREDIT ", " CREDITS ", " DEPOSIT ", " DEPOSITS ", " PAID IN ",  " MONEY IN ", " HABEN ",
    " ABONO ",  " ABONOS ",  " HABER ",   " INGRESO ",  " INGRESOS ", " EINGANG "};

// The header words of the roles, in English, German, French, Spanish and Dutch, in the order
// they are tried: the first row that matches names the column. A balance is named first,
// then money out or in (not both), then a fee beside the amount, then the amount.
const HeaderRow kHeaderWords[] = {
    {BalanceWord,
     Match::Contains,
     {" BALANCE ", " BAL ", " SALDO ", " SOLDE ", " KONTOSTAND ", " BEGINSALDO ", " EINDSALDO "}},
    {DebitWord, Match::OutOrIn, {}},
    {FeeWord,
     Match::Contains,
     {" FEE ", " FEES ", " COMMISSION ", " GEBUHR ", " GEBUHREN ", " ENTGELT ", " FRAIS ", " COMISION ",
      " COMISIONES "}},
    {AmountWord,
     Match::Contains,
     {" AMOUNT ", " BETRAG ", " UMSATZ ", " MONTANT ", " IMPORTE ", " BEDRAG ", " TRANSACTIEBEDRAG "}},
    {TypeWord, Match::OutAndIn, {}},
    {TypeWord, Match::Whole, {" AF BIJ ", " DR CR ", " D C ", " BIJ AF "}},
    {DateWord,
     Match::Whole,
     {" DATE ", " POST ", " DATUM ", " FECHA ", " BUCHUNGSTAG ", " BUCHUNGSDATUM ", " BOEKDATUM ",
      " TRANSACTIEDATUM ", " TRANSACTION DATE ", " POSTING DATE ", " POSTED DATE ", " POST DATE ",
      " BOOKING DATE ", " DATE OPERATION ", " DATE DE L OPERATION ", " DATE D OPERATION ",
      " FECHA OPERACION ", " FECHA DE OPERACION ", " FECHA CONTABLE "}},
    {IdWord,
     Match::Contains,
     {" CARD ",
      " ACCOUNT ",
      " ACCT ",
      " REFERENCE ",
      " REF ",
      " ID ",
      " FITID ",
      " IBAN ",
      " BIC ",
      " SORT CODE ",
      " TRANSACTION NUMBER ",
      " TRANSACTION NO ",
      " KONTO ",
      " KONTONUMMER ",
      " GEGENKONTO ",
      " KARTE ",
      " KARTENNUMMER ",
      " REFERENZ ",
      " MANDATSREFERENZ ",
      " KUNDENREFERENZ ",
      " GLAUBIGER ",
      " COMPTE ",
      " CARTE ",
      " CUENTA ",
      " REFERENCIA ",
      " TARJETA ",
      " REKENING ",
      " TEGENREKENING ",
      " REKENINGNUMMER ",
      " KENMERK ",
      " PASNUMMER "}},
    {PayeeWord, Match::Whole, {" PAYABLE TO "}},
    {PayeeWord,
     Match::Contains,
     {" DESCRIPTION ", " PAYEE ", " EMPFANGER ", " ZAHLUNGSEMPFANGER ", " AUFTRAGGEBER ", " BEGUNSTIGTER ",
      " BESCHREIBUNG ", " LIBELLE ", " BENEFICIAIRE ", " TIERS ", " CONCEPTO ", " DESCRIPCION ",
      " BENEFICIARIO ", " ORDENANTE ", " OMSCHRIJVING ", " NAAM ", " BEGUNSTIGDE ", " TEGENPARTIJ "}},
    {MemoWord,
     Match::Contains,
     {" MEMO ", " MEMOS ", " VERWENDUNGSZWECK ", " MEDEDELINGEN ", " OBSERVACIONES ", " COMMUNICATION "}},
    {NoteWord, Match::Contains, {" NOTE ", " NOTES ", " NOTIZ ", " COMMENTAIRE ", " NOTAS "}},
    {CheckWord,
     Match::Contains,
     {" CHECK ", " CHEQUE ", " CHQ ", " CHECKNUM ", " CHEQUENUM ", " SCHECK ", " SCHECKNUMMER ",
      " CHEQUENUMMER "}},
    {CheckWord, Match::Whole, {" NUMBER ", " NO ", " NUM ", " NR "}},
    {TypeWord,
     Match::Contains,
     {" TYPE ", " TIPO ", " MUTATIESOORT ", " BUCHUNGSART ", " UMSATZART ", " BUCHUNGSTEXT "}},
};

} // namespace

HeaderWord headerWord(const QString& field)
{
    const QString words = foldedWords(field);
    if (words.isEmpty())
        return NoWord;
    const bool out = containsAny(words, kMoneyOut);
    const bool in = containsAny(words, kMoneyIn);
    for (const HeaderRow& row : kHeaderWords) {
        switch (row.match) {
        case Match::Contains:
            if (containsAny(words, row.words))
                return row.word;
            break;
        case Match::Whole:
            if (isOneOf(words, row.words))
                return row.word;
            break;
        case Match::OutOrIn:
            if (out != in)
                return out ? DebitWord : CreditWord;
            break;
        case Match::OutAndIn:
            if (out && in)
                return row.word;
            break;
        }
    }
    return NoWord;
}

bool looksLikeAccountNumber(const QString& field)
{
    // An IBAN: two letters, two check digits, then ten to thirty letters and digits.
    const qsizetype n = field.size();
    if (n >= 14 && n <= 34 && field.at(0).isUpper() && field.at(1).isUpper() && field.at(2).isDigit()
        && field.at(3).isDigit()) {
        bool iban = true;
        for (qsizetype i = 4; i < n && iban; ++i)
            iban =
                (field.at(i) >= u'0' && field.at(i) <= u'9') || (field.at(i) >= u'A' && field.at(i) <= u'Z');
        if (iban)
            return true;
    }
    // A number of more digits than an amount or a date has, perhaps grouped by hyphens,
    // spaces or slashes ("01234-5678901").
    qsizetype digits = 0;
    for (const QChar c : field) {
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c != u'-' && c != u' ' && c != u'/')
            return false;
    }
    return digits > 8;
}

bool namesCommaLanguage(const QString& field)
{
    const QString words = foldedWords(field);
    return !words.isEmpty()
           && containsAny(words, {" DATUM ",
                                  " FECHA ",
                                  " BUCHUNGSTAG ",
                                  " BUCHUNGSDATUM ",
                                  " BOEKDATUM ",
                                  " TRANSACTIEDATUM ",
                                  " OPERATION ",
                                  " OPERACION ",
                                  " BETRAG ",
                                  " UMSATZ ",
                                  " MONTANT ",
                                  " IMPORTE ",
                                  " BEDRAG ",
                                  " TRANSACTIEBEDRAG ",
                                  " SOLL ",
                                  " HABEN ",
                                  " CARGO ",
                                  " ABONO ",
                                  " DEBE ",
                                  " HABER ",
                                  " DEBET ",
                                  " SOLDE ",
                                  " KONTOSTAND ",
                                  " EUROS ",
                                  " EMPFANGER ",
                                  " AUFTRAGGEBER ",
                                  " VERWENDUNGSZWECK ",
                                  " LIBELLE ",
                                  " CONCEPTO ",
                                  " OMSCHRIJVING ",
                                  " MEDEDELINGEN ",
                                  " NAAM ",
                                  " AF BIJ "});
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
        if (first.isNull() && c != u'(' && c != u'+' && c != u'-' && !isCurrencySign(c))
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

namespace {

// A header word picks a column only when its values fit the role: a column headed as the
// date whose values hold no date, or as the amount whose values hold no amount, gives up
// its header where another column holds what it lacks, as a bank heads an empty column.
QList<ColumnScore> fitHeaders(QList<ColumnScore> scores)
{
    const auto anyOther = [&scores](int except, qint64 ColumnScore::*count) {
        for (int i = 0; i < scores.size(); ++i) {
            if (i != except && scores.at(i).*count > 0)
                return true;
        }
        return false;
    };
    for (int i = 0; i < scores.size(); ++i) {
        ColumnScore& s = scores[i];
        if (s.header == DateWord && s.dates == 0 && anyOther(i, &ColumnScore::dates)) {
            s.total[DateRole] -= 100010 - i;
            s.header = NoWord;
        } else if (s.header == AmountWord && s.amounts == 0 && anyOther(i, &ColumnScore::twoDecimalAmounts)) {
            s.total[AmountRole] -= 100010 - i;
            s.header = NoWord;
        }
    }
    return scores;
}

// Whether the amounts' commas before three digits may mark decimals or thousands: no amount,
// nor the running balance, shows which.
bool commasUnclear(const StatementDecimalMarks& amounts, const QList<ColumnScore>& scores, int balance)
{
    StatementDecimalMarks marks = amounts;
    if (balance >= 0)
        marks.add(scores.at(balance).marks);
    return amounts.commasBeforeThree.count > 0 && marks.commasUnclear();
}

} // namespace

CsvColumns chooseColumns(const QList<ColumnScore>& given, const QStringList& header, qint64 datedLines,
                         bool commaLanguage)
{
    const QList<ColumnScore> scores = datedLines > 0 ? fitHeaders(given) : given;
    CsvColumns c;
    QList<bool> taken(scores.size(), false);
    c.date = takeBest(scores, taken, DateRole);
    bool amountNamed = false;
    for (int i = 0; i < scores.size(); ++i) {
        if (taken.at(i))
            continue;
        taken[i] = scores.at(i).header == BalanceWord;
        if (taken.at(i) && c.balance < 0)
            c.balance = i;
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
        c.commaFile = marks.commaFile() || (commaLanguage && marks.points == 0);
        c.pointsUnclear = !c.commaFile && marks.pointsUnclear();
        c.commasUnclear = !c.commaFile && commasUnclear(marks, scores, c.balance);
    } else {
        if (!amountNamed) {
            QStringList candidates;
            for (int i = 0; i < scores.size(); ++i) {
                const ColumnScore& s = scores.at(i);
                if (!taken.at(i) && s.twoDecimalAmounts > 0 && s.twoDecimalAmounts > s.texts)
                    candidates << columnName(header, i);
            }
            if (candidates.size() > 1)
                throw ovRefused(unclearAmountColumnMessage(candidates));
        }
        c.amount = takeBest(scores, taken, AmountRole);
        if (c.amount >= 0) {
            const StatementDecimalMarks& marks = scores.at(c.amount).marks;
            c.commaFile = marks.commaFile() || (commaLanguage && marks.points == 0);
            c.pointsUnclear = !c.commaFile && marks.pointsUnclear();
            c.commasUnclear = !c.commaFile && commasUnclear(marks, scores, c.balance);
        }
    }
    // Money the statement writes beside the amount belongs to the line: it is booked with it.
    for (int i = 0; i < scores.size() && c.fee < 0; ++i) {
        if (!taken.at(i) && scores.at(i).header == FeeWord && (c.amount >= 0 || c.debit >= 0)) {
            c.fee = i;
            c.feeName = columnName(header, i);
            taken[i] = true;
        }
    }
    c.unsignedAmounts = c.amount >= 0 && scores.at(c.amount).negativeAmounts == 0 && datedLines > 0;
    if (c.unsignedAmounts)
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
    // The line's kind is no remark either, nor is a column of account numbers (the account's
    // own, or the other party's).
    for (int i = 0; i < scores.size(); ++i) {
        const ColumnScore& s = scores.at(i);
        taken[i] = taken.at(i) || s.header == TypeWord || (s.filled > 0 && s.accountNumbers == s.filled)
                   || (s.header != MemoWord && s.directionWords());
    }
    c.memo = takeBest(scores, taken, MemoRole);
    c.compactDates = c.date >= 0 && scores.at(c.date).header == DateWord;
    c.balanceOwed = c.balance >= 0
                    && containsAny(foldedWords(header.value(c.balance)),
                                   {" OWED ", " OUTSTANDING ", " DUE ", " AMOUNT DUE ", " OWING "});
    return c;
}

void CsvColumnScan::readAll(CsvRecordReader& reader)
{
    while (!reader.atEnd()) {
        const CsvRecordReader::Place place = reader.place();
        QStringList fields = reader.next();
        if (fields.size() < 3)
            continue;
        // As read: the second pass joins split amounts itself, by the width it ends with.
        const QStringList read = fields;
        const bool fits =
            width < 0 || (joinSplitAmounts(fields, width, decimalSplits) && fields.size() >= named);
        if (!cleanFields(fields)) {
            if (takeHeader())
                continue;
            if (repeatsHeader())
                statementStarts.append(kept.size());
            kept.append(place, read, noteLine(fields, read));
            continue;
        }
        if (width < 0)
            width = fields.size();
        if (!fits) {
            if (misfits.lines++ == 0) {
                misfits.firstLine = place.line;
                misfits.firstFields = fields.size();
            }
            if (misfits.named.size() < namedMisfitsMax)
                misfits.named.append(place.line);
            continue;
        }
        kept.append(place, read, noteLine(fields, read));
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
    looks.resize(fields.size());
    // Each list made its own once, not at every field.
    QString* const texts = cleaned.data();
    StatementDate* const readDates = fieldDates.data();
    CsvFieldLook* const fieldLooks = looks.data();
    bool dated = false;
    for (qsizetype p = 0; p < fields.size(); ++p) {
        QString& text = texts[p];
        StatementDate& date = readDates[p];
        CsvFieldLook& look = fieldLooks[p];
        date = StatementDate();
        look = CsvFieldLook();
        const QString& field = fields.at(p);
        if (field.isEmpty()) {
            text.clear();
            continue;
        }
        look = lookAtField(field);
        text = look.clean ? field : csvText(field);
        if (!(look.clean && look.noDate))
            date = csvDate(text, dayFirst, &dates, headerWords.value(p) == DateWord);
        dated = dated || date.isDate();
    }
    return dated;
}

CsvKeptLines::Noted CsvColumnScan::noteLine(const QStringList& fields, const QStringList& read) const
{
    // Of the fields as read only: those the second pass starts from.
    CsvKeptLines::Noted noted;
    if (!fields.isSharedWith(read))
        return noted;
    for (qsizetype p = 0; p < std::min(looks.size(), qsizetype(64)); ++p)
        noted.clean |= quint64(looks.at(p).clean) << p;
    for (qsizetype p = 0; p < fieldDates.size() && noted.dateColumn < 0; ++p) {
        if (fieldDates.at(p).isDate()) {
            noted.dateColumn = int(p);
            noted.compactDate = headerWords.value(p) == DateWord;
            noted.date = fieldDates.at(p);
        }
    }
    return noted;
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
    commaLanguage = std::any_of(header.cbegin(), header.cend(), namesCommaLanguage);
    decimalSplits.clear();
    for (qsizetype p = 0; commaLanguage && p < words.size(); ++p) {
        const HeaderWord w = words.at(p);
        if (w == AmountWord || w == DebitWord || w == CreditWord || w == BalanceWord)
            decimalSplits.append(int(p));
    }
    width = header.size();
    named = width;
    while (named > 0 && header.at(named - 1).isEmpty())
        --named;
    scores.clear();
    kept.clear();
    statementStarts.clear();
    datedLines = 0;
    misfits = FieldCountMisfits();
    return true;
}

bool CsvColumnScan::repeatsHeader() const
{
    if (header.isEmpty() || datedLines == 0 || cleaned.size() < header.size())
        return false;
    for (qsizetype p = 0; p < cleaned.size(); ++p) {
        if (cleaned.at(p) != header.value(p))
            return false;
    }
    return true;
}

namespace {

// The values of a file's columns of numbers, line by line: none for an empty field or one
// that holds no amount.
using MoneyRows = QList<QList<std::optional<qint64>>>;

// What the columns but the balance moved a line by: the one value given, or the difference
// of two given (money out and in on one line); none where that cannot be told.
std::optional<qint64> lineMagnitude(const QList<std::optional<qint64>>& row, int balance)
{
    qint64 sum = 0;
    int given = 0;
    for (int c = 0; c < row.size(); ++c) {
        if (c == balance || !row.at(c))
            continue;
        const qint64 v = *row.at(c) < 0 ? -*row.at(c) : *row.at(c);
        sum = given == 0 ? v : sum - v;
        ++given;
    }
    if (given > 2)
        return std::nullopt;
    return sum < 0 ? -sum : sum;
}

// How the column moves by the others' values: 1 with every line in the order of the file
// (oldest first), -1 in the other order (newest first), 0 where it does not, in either.
int movesAsBalance(const MoneyRows& rows, int balance)
{
    bool oldestFirst = true;
    bool newestFirst = true;
    qsizetype pairs = 0;
    qsizetype before = -1;
    for (qsizetype k = 0; k < rows.size(); ++k) {
        if (!rows.at(k).at(balance))
            continue;
        if (before >= 0) {
            const qint64 move = *rows.at(k).at(balance) - *rows.at(before).at(balance);
            const qint64 magnitude = move < 0 ? -move : move;
            oldestFirst = oldestFirst && lineMagnitude(rows.at(k), balance) == magnitude;
            newestFirst = newestFirst && lineMagnitude(rows.at(before), balance) == magnitude;
            ++pairs;
        }
        before = k;
    }
    if (pairs == 0)
        return 0;
    return oldestFirst ? 1 : newestFirst ? -1 : 0;
}

// The column of money out among the two beside the balance (by their place in the rows):
// the one the balance falls by, or for a balance owed the one it rises by, or the one beside
// that of money in; -1 where the moves do not tell them apart.
int moneyOutColumn(const MoneyRows& rows, int balance, int order, bool owed)
{
    QList<qint64> falls(rows.isEmpty() ? 0 : rows.first().size(), 0);
    QList<qint64> rises = falls;
    qsizetype before = -1;
    for (qsizetype k = 0; k < rows.size(); ++k) {
        if (!rows.at(k).at(balance))
            continue;
        if (before >= 0) {
            const qsizetype mover = order > 0 ? k : before;
            const qint64 move = (*rows.at(k).at(balance) - *rows.at(before).at(balance)) * order;
            for (int c = 0; c < rows.at(mover).size(); ++c) {
                if (c != balance && rows.at(mover).at(c) && move != 0)
                    ++(move < 0 ? falls : rises)[c];
            }
        }
        before = k;
    }
    // A column that moves it both ways is no column of one kind; where only one of the two
    // moved it (the other's lines standing first, with no balance before them), the other
    // is of the other kind.
    int out = -1;
    int in = -1;
    for (int c = 0; c < falls.size(); ++c) {
        if (c == balance)
            continue;
        if (falls.at(c) > 0 && rises.at(c) > 0)
            return -1;
        const qint64 outMoves = owed ? rises.at(c) : falls.at(c);
        const qint64 inMoves = owed ? falls.at(c) : rises.at(c);
        if ((outMoves > 0 && out >= 0) || (inMoves > 0 && in >= 0))
            return -1;
        if (outMoves > 0)
            out = c;
        if (inMoves > 0)
            in = c;
    }
    if (out < 0 && in >= 0) {
        for (int c = 0; c < falls.size(); ++c) {
            if (c != balance && c != in)
                out = c;
        }
    }
    return out;
}

} // namespace

void CsvColumnScan::nameRunningBalance(CsvRecordReader& reader, bool cardAccount)
{
    if (!header.isEmpty() || datedLines < 2)
        return;
    QList<int> money;
    for (int i = 0; i < scores.size(); ++i) {
        if (scores.at(i).twoDecimalAmounts > 0 && scores.at(i).twoDecimalAmounts > scores.at(i).texts)
            money.append(i);
    }
    if (money.size() < 2 || money.size() > 3)
        return;
    MoneyRows rows;
    rows.reserve(kept.size());
    for (qsizetype k = 0; k < kept.size(); ++k) {
        const QStringList fields = kept.fields(k, reader);
        QList<std::optional<qint64>> row;
        for (const int column : money) {
            const std::optional<StatementAmount> a =
                readStatementAmount(csvAmountText(fieldAt(fields, column)), true);
            row.append(a ? std::optional<qint64>(a->hundredths) : std::nullopt);
        }
        rows.append(row);
    }
    int balance = -1;
    int order = 0;
    for (int b = 0; b < money.size(); ++b) {
        const int moves = movesAsBalance(rows, b);
        if (moves == 0)
            continue;
        if (balance >= 0)
            return;
        balance = b;
        order = moves;
    }
    if (balance < 0)
        return;
    // A card's balance is what is owed, unless it is written below zero, as money held.
    bool aboveZero = false;
    bool belowZero = false;
    for (const QList<std::optional<qint64>>& row : rows) {
        aboveZero = aboveZero || (row.at(balance) && *row.at(balance) > 0);
        belowZero = belowZero || (row.at(balance) && *row.at(balance) < 0);
    }
    const bool owed = cardAccount && !(belowZero && !aboveZero);
    const int out = money.size() == 3 ? moneyOutColumn(rows, balance, order, owed) : -1;
    if (money.size() == 3 && out < 0)
        return;
    scores[money.at(balance)].header = BalanceWord;
    for (int c = 0; c < money.size() && out >= 0; ++c) {
        if (c != balance)
            scores[money.at(c)].header = c == out ? DebitWord : CreditWord;
    }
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
        // A field with a letter, or a unit that no amount holds, counts no number.
        const CsvFieldLook& look = looks.at(p);
        std::optional<StatementAmount> amount;
        const int amountValue = look.ascii && (look.letter || look.noAmount)
                                    ? 0
                                    : amountScore(csvAmountText(fields.at(p)), NoWord, position, &amount);
        ColumnScore& column = scores[p];
        column.total[DateRole] += dateValue;
        column.total[AmountRole] += amountValue;
        if (dateValue == 0 && field.size() < 15)
            column.total[CodeRole] += 20 - position;
        if (dateValue == 0 && amountValue == 0) {
            column.total[PayeeRole] += field.size() + 10 - position;
            column.total[MemoRole] += field.size() + 10 - position;
        }
        column.accountNumbers += looksLikeAccountNumber(field);
        column.dates += fieldDates.at(p).isDate();
        if (column.header == AmountWord)
            column.amounts +=
                amount.has_value() || readStatementAmount(csvAmountText(fields.at(p)), true).has_value();
        if (column.filled++ == 0)
            column.firstValue = field;
        else if (!column.varies && field != column.firstValue)
            column.varies = true;
        const int direction = dateValue == 0 && field.size() < 16 ? csvDirectionWord(field) : 0;
        if (direction == 0 && column.otherWord.isEmpty())
            column.otherWord = field;
        if (amount) {
            column.marks.note(*amount);
            column.twoDecimalAmounts += amount->decimals == 2;
            column.negativeAmounts += amount->hundredths < 0;
        } else if (dateValue == 0 && !(look.clean ? look.digit : containsDigit(field))) {
            ++column.texts;
            column.typeWords += direction != 0;
            column.outWords += direction < 0;
        }
    }
}

} // namespace csv
