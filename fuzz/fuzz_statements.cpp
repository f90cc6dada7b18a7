// Feeds arbitrary bytes to the three statement readers: every input must either give a
// list of records or be refused with one of the reader's own messages, never crash, hang
// or throw anything else. Every record handed on must be one the import can take: cleared,
// dated from 1950 to a year after today, with an amount a record may hold. Seeds are in
// corpus/statements, for example:
//   fuzz_statements -max_total_time=600 new-corpus ../fuzz/corpus/statements

#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <cstdlib>

#include "foundation/ovdate.h"
#include "foundation/ovmoney.h"
#include "import/csvreader.h"
#include "import/ofxreader.h"
#include "import/qifreader.h"

namespace {

const QDate kToday(2024, 6, 15);

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkRecords(const XImportList& items, const StatementSkips& skips,
                  const StatementOutline& outline = StatementOutline())
{
    check(skips.noDate >= 0 && skips.outlyingDate >= 0 && skips.badAmount >= 0 && skips.otherDateOrder >= 0
          && skips.askedDateOrderOnly >= 0);
    // A period is given whole, in order, or not at all; a file without records names no
    // account.
    const StatementPeriod& period = outline.period;
    check(period.start.isValid() == period.end.isValid());
    check(!period.start.isValid() || period.start <= period.end);
    check(!items.isEmpty() || skips.total() > 0 || outline.accounts.isEmpty());
    for (const XImportItem& item : items) {
        check(item.cleared);
        check(item.date >= QDate(1950, 1, 1) && item.date <= kToday.addYears(1));
        check(isStorableHundredths(item.amount));
    }
}

// The messages a reader may throw: its own for a malformed file (the CSV reader's with the
// reason behind it), the one for an amount that no record may hold, the one for unsigned
// amounts beside a type that tells neither way, and the CSV reader's for columns of amounts
// it cannot tell apart, for other separators and for dates of an unknown form.
void checkMessage(const QString& message, const QString& malformed)
{
    static const QRegularExpression tooLarge(
        QStringLiteral("^Line [1-9][0-9]* of the statement holds the amount .*Nothing was imported\\.$"),
        QRegularExpression::DotMatchesEverythingOption);
    const bool csv = malformed == malformedCsvMessage();
    const bool csvRefusal =
        csv
        && (message.startsWith(malformed + QLatin1Char(' '))
            || message.startsWith(
                QLatin1String("The statement cannot be imported: Velmora cannot tell which of its columns"))
            || message.startsWith(QLatin1String("The columns of this statement are separated by"))
            || message.startsWith(QLatin1String("The dates of this statement's column")));
    const bool unsigned_ =
        (csv || malformed == malformedOfxMessage())
        && message.startsWith(QLatin1String("The statement cannot be imported: its amounts "
                                            "carry no sign"));
    check(message == malformed || tooLarge.match(message).hasMatch() || csvRefusal || unsigned_);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The inferred year of "M/d" dates and the latest date a line may carry stay the same
    // for the whole run.
    setOvToday(kToday);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool dayFirst = size % 2 == 1;
    try {
        StatementSkips skips;
        checkRecords(readCsvData(bytes, dayFirst, &skips), skips);
    } catch (const QString& message) {
        checkMessage(message, malformedCsvMessage());
    }
    try {
        StatementSkips skips;
        StatementOutline outline;
        const XImportList items = readOfxData(bytes, &skips, &outline);
        checkRecords(items, skips, outline);
    } catch (const QString& message) {
        checkMessage(message, malformedOfxMessage());
    }
    try {
        StatementSkips skips;
        StatementOutline outline;
        const XImportList items = readQifData(bytes, dayFirst, &skips, &outline);
        checkRecords(items, skips, outline);
    } catch (const QString& message) {
        checkMessage(message, QString());
    }
    return 0;
}
