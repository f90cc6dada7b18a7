// Feeds arbitrary bytes to the three statement readers: every input must either give a
// list of records or be refused with the reader's own message, never crash, hang or throw
// anything else.

#include <QString>

#include <cstdint>
#include <cstdlib>

#include "foundation/ovdate.h"
#include "import/csvreader.h"
#include "import/ofxreader.h"
#include "import/qifreader.h"

namespace {

void checkRecords(const XImportList& items)
{
    for (const XImportItem& item : items) {
        if (!item.cleared)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The inferred year of "M/d" dates stays the same for the whole run.
    setOvToday(QDate(2024, 6, 15));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool dayFirst = size % 2 == 1;
    try {
        checkRecords(readCsvData(bytes, dayFirst));
    } catch (const QString& message) {
        if (message != malformedCsvMessage())
            std::abort();
    }
    try {
        checkRecords(readOfxData(bytes));
    } catch (const QString& message) {
        if (message != malformedOfxMessage())
            std::abort();
    }
    checkRecords(readQifData(bytes, dayFirst));
    return 0;
}
