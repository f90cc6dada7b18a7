// The content hash that snapshots are checked against: known values of the algorithm at the
// lengths where its paths change, the same value however the bytes come in pieces, and a file
// hashed through a device.

#include "foundation/ovcontenthash.h"
#include "tests/support/testfiles.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// 100,003 bytes, i % 251 each: every byte value, many stripes and a tail of 3.
QByteArray longBytes()
{
    QByteArray bytes(100003, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

QByteArray hex(std::uint64_t value)
{
    return QByteArray::number(qulonglong(value), 16).rightJustified(16, '0');
}

} // namespace

class TestOvContentHash : public QObject
{
    Q_OBJECT

private slots:
    void knownValues_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("hash");
        QTest::newRow("empty") << QByteArray() << QByteArray("ef46db3751d8e999");
        QTest::newRow("one byte") << QByteArray("a") << QByteArray("d24ec4f1a98c6e5b");
        QTest::newRow("three bytes") << QByteArray("abc") << QByteArray("44bc2cf5ad770999");
        QTest::newRow("31 bytes, no stripe")
            << QByteArray("0123456789abcdef0123456789abcde") << QByteArray("1fdfc63febacfde7");
        QTest::newRow("one stripe") << QByteArray("0123456789abcdef0123456789abcdef")
                                    << QByteArray("642a94958e71e6c5");
        QTest::newRow("a stripe and a byte")
            << QByteArray("0123456789abcdef0123456789abcdef0") << QByteArray("e87684f08d6d0816");
        QTest::newRow("43 bytes: 8, 4 and 1-byte tails")
            << QByteArray("The quick brown fox jumps over the lazy dog") << QByteArray("0b242d361fda71bc");
        QTest::newRow("100,003 bytes") << longBytes() << QByteArray("cbab15ce50b1eb20");
    }

    // Whole, and fed in pieces of every size that meets a stripe's edge differently.
    void knownValues()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, hash);
        OvContentHash whole;
        whole.add(bytes.constData(), std::size_t(bytes.size()));
        QCOMPARE(hex(whole.result()), hash);
        for (const int piece : {1, 7, 31, 32, 33, 4096}) {
            OvContentHash pieces;
            for (qsizetype at = 0; at < bytes.size(); at += piece)
                pieces.add(bytes.constData() + at, std::size_t(qMin<qsizetype>(piece, bytes.size() - at)));
            QCOMPARE(hex(pieces.result()), hash);
        }
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(ovContentDigest(buffer).toHex(), hash);
    }

    // A file read to its end gives its hash, from where the device stands; one byte changed
    // anywhere gives another.
    void fileThroughItsDevice()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("snapshot.vmq"));
        QByteArray bytes = longBytes();
        testsupport::writeBytes(path, bytes);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(ovContentDigest(file).toHex(), QByteArray("cbab15ce50b1eb20"));
        QVERIFY(file.seek(97));
        OvContentHash rest;
        rest.add(bytes.constData() + 97, std::size_t(bytes.size() - 97));
        QCOMPARE(ovContentDigest(file).toHex(), hex(rest.result()));
        for (const qsizetype at : {qsizetype(0), qsizetype(50000), bytes.size() - 1}) {
            QByteArray changed = bytes;
            changed[at] = char(changed[at] ^ 1);
            OvContentHash other;
            other.add(changed.constData(), std::size_t(changed.size()));
            QVERIFY(hex(other.result()) != QByteArray("cbab15ce50b1eb20"));
        }
    }
};

QTEST_GUILESS_MAIN(TestOvContentHash)

#include "tst_ovcontenthash.moc"
