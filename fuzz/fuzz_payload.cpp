// Feeds arbitrary bytes to the section readers as the uncompressed payload of a data file
// with a valid header, so that inputs reach the readers instead of failing zlib's checksum.
// The first byte picks the payload stream version the header names (7 to 12, the versions
// a data file may hold); the rest is the payload. Every input must either load into a
// budget that passes its integrity check or be refused with a message.

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDate>
#include <QStandardPaths>

#include <cstdint>
#include <cstdlib>

#include "foundation/ovrefusal.h"
#include "model/velmoradata.h"

namespace {
VelmoraData* gDocument = nullptr;

QByteArray fileAround(const QByteArray& payload, qint32 streamVersion)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_6);
    // magic number, payload stream version, file version, header version, open counter,
    // creation date, then the compressed payload
    out << quint32(0xF736C91D) << streamVersion << qint32(19) << qint32(3) << qint32(1) << QDate(2024, 1, 1)
        << qCompress(payload, 1);
    return bytes;
}
} // namespace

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
    if (size == 0)
        return 0;
    const qint32 streamVersion = 7 + data[0] % 6;
    const QByteArray payload =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArray bytes = fileAround(payload, streamVersion);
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
