// Feeds arbitrary bytes to the data-file reader: every input must either load into a budget
// that passes its integrity check or be refused with a message, never crash or hang.

#include <QBuffer>
#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdint>
#include <cstdlib>

#include "foundation/ovrefusal.h"
#include "model/velmoradata.h"

namespace {
VelmoraData* gDocument = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Keep the fuzzer away from the real per-user settings.
    QStandardPaths::setTestModeEnabled(true);
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    gDocument = new VelmoraData;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        gDocument->load(buffer, QStringLiteral("fuzz.vmq"));
        if (!gDocument->checkIntegrity())
            std::abort();
    } catch (const OvRefusal&) {}
    gDocument->clear();
    return 0;
}
