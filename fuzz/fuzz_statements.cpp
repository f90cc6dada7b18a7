// Feeds arbitrary bytes to the three statement readers: every input must either give a
// list of records or be refused with a message, never crash, hang or throw anything else.
// Every record handed on must be one the import can take: cleared, dated from 1950 to a
// year after today, with an amount a record may hold. Seeds are in corpus/statements, for
// example:
//   fuzz_statements -max_total_time=600 new-corpus ../fuzz/corpus/statements

#include <QString>

#include <cstdint>
#include <cstdlib>

#include "foundation/ovdate.h"
#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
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

// A reader refuses a file by throwing an OvRefusal with its message, built by its own message
// functions, whatever the reason; any such refusal is a sound end, so the target does not
// keep a list of the texts, which would go stale with every new refusal. What is not sound:
// an empty message, which the user would see as an empty box, or anything else thrown.
void checkRefusal(const QString& message)
{
    check(!message.trimmed().isEmpty());
}

// Runs one reader; a refusal passes the check above, any other exception ends the run.
template <typename Read>
void readOrRefuse(Read read)
{
    try {
        read();
    } catch (const OvRefusal& refusal) {
        checkRefusal(refusal.text);
    } catch (...) {
        std::abort();
    }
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
    readOrRefuse([&] {
        StatementSkips skips;
        checkRecords(readCsvData(bytes, dayFirst, &skips), skips);
    });
    readOrRefuse([&] {
        StatementSkips skips;
        StatementOutline outline;
        const XImportList items = readOfxData(bytes, &skips, &outline);
        checkRecords(items, skips, outline);
    });
    readOrRefuse([&] {
        StatementSkips skips;
        StatementOutline outline;
        const XImportList items = readQifData(bytes, dayFirst, &skips, &outline);
        checkRecords(items, skips, outline);
    });
    return 0;
}
