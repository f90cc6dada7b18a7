#ifndef STATEMENTTEXT_H
#define STATEMENTTEXT_H

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <QStringView>
#include <QList>
#include <QStringList>

// Text of a statement file as the readers see it: a byte-order mark names its Unicode
// encoding (UTF-8, UTF-16 or UTF-32, either byte order) and is dropped; without one the
// bytes are UTF-8 when they are valid UTF-8 and Windows-1252 otherwise.
QString decodeStatementText(const QByteArray& bytes);

// The bytes of Windows-1252 text as Unicode (the five unassigned bytes map to the C1
// controls of the same number, as web browsers read them).
QString decodeWindows1252(const QByteArray& bytes);

// The text with "&amp;" decoded first, then "&apos;", "&quot;", "&lt;", "&gt;" and the
// numeric references ("&#39;", "&#xE9;"), case-sensitively (so "&amp;lt;" ends as "<"). A
// reference to a control character gives a space; one to no character (0, a surrogate,
// beyond U+10FFFF, more than eight digits) stays as written.
QString decodeEntities(const QString& text);

// The largest statement file the readers take: 64 MiB, hundreds of times a busy account's
// statement of many years.
constexpr qint64 maxStatementBytes = qint64(64) * 1024 * 1024;

// All bytes of the file; false when there is no such file or it may not be read, which
// the readers take as a statement without records. A path that leads (through any links)
// to anything but a regular file (a folder, a device, a pipe) throws
// statementNotAFileMessage, and a file larger than maxStatementBytes throws
// statementTooLargeMessage (each as an OvRefusal). A pipe is never waited on.
bool readStatementBytes(const QString& path, QByteArray* bytes);

// True when every unit of the text is an ASCII digit (also for empty text).
bool isAsciiDigits(QStringView text);

// True when the text holds one of the words (each in lower-case ASCII) in any case, as a
// case-insensitive search finds it, without folding a copy of the text: it runs on every
// field of a statement.
bool containsFoldedWord(QStringView text, std::initializer_list<QStringView> words);

// The same search made once, for words looked for on every line: the words must outlive it
// (string literals). Most places of a text begin no word: the ASCII units that fold to a
// first letter, in either case, are marked, and so are those that fold to a second letter
// (all, when a word has no second letter of ASCII), so that the other places are passed
// over on a test or two.
class FoldedWordSearch
{
public:
    explicit FoldedWordSearch(std::initializer_list<QStringView> words);

    bool foundIn(QStringView text) const;

private:
    // Whether a word stands folded at s, with n units to the end of the text; apart from
    // the loop over the places, which so keeps what it needs at hand.
    Q_NEVER_INLINE bool foundAt(const char16_t* s, qsizetype n) const;

    QList<QStringView> m_words;
    quint64 m_firsts[2] = {0, 0}; // the first letters as written
    quint64 m_either[2] = {0, 0};
    quint64 m_seconds[2] = {0, 0};
};

// True when the text names a check: "check", "cheque" or "chq", in any case.
bool mentionsCheck(QStringView text);

// The number of the cheque a payee or memo names: a cheque word of its own ("check",
// "cheque", "chèque", "chq", "chk", "scheck", in any case) that opens the text (after spaces
// and marks), directly followed by the number, with at most "#", "no", "no.", "nr", "number"
// or ":" between ("CHECK 1042", "Chq #0042", "cheque no. 17" give 1042, 42 and 17), written
// without leading zeros. The null text when the text names none: a cheque word further on
// ("TRANSFER FROM CHK 1234" names an account, "RETURNED CHECK FEE, CHECK # 319" a fee), a
// word that only begins like one ("CHECKCARD 0503", "CHECKING"), a word between ("CHECK
// CARD 0503"), a number that goes on as a date or an amount ("CHECK 12/05", "CHECK 45.00"),
// 0 or more than ten digits.
QString chequeNumberIn(QStringView text);

// True when the text, its letters and digits alone and in any case, is the account the
// statement names as its own (its number, or an IBAN that ends in that number): such a
// memo or payee tells nothing about the transaction. False for an account of fewer than
// four letters and digits.
bool isOwnAccountText(QStringView text, QStringView ownAccount);

// The message a reader throws for a statement of an investment account.
QString investmentStatementMessage();

// The texts as a list in words: "a", "a and b", "a, b and c".
QString listInWords(const QStringList& texts);

// The messages that readStatementBytes throws, for the path as given.
QString statementNotAFileMessage(const QString& path);
QString statementTooLargeMessage(const QString& path);

#endif // STATEMENTTEXT_H
