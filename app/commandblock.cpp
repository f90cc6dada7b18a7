#include "app/commandblock.h"

#include <QDir>
#include <QSharedMemory>

#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

uint currentUserId()
{
#ifdef Q_OS_UNIX
    return uint(::getuid());
#else
    return 0;
#endif
}

} // namespace

QString CommandBlock::key()
{
    return keyFor(currentUserId());
}

QString CommandBlock::keyFor(uint userId)
{
    return QStringLiteral("VELMORA_IPC_BLOCK-%1").arg(userId);
}

QString CommandBlock::instanceLockPath()
{
    return instanceLockPathFor(currentUserId());
}

QString CommandBlock::instanceLockPathFor(uint userId)
{
    return QDir::tempPath() + QLatin1Char('/') + keyFor(userId) + QStringLiteral(".lock");
}

bool CommandBlock::setUp(QSharedMemory& block, QString* reason)
{
    // Only a killed first instance leaves a block behind while nobody holds the lock. Its
    // size and contents are not to be trusted, and it would stay for good if reused, so it
    // goes: detaching the last attachment removes it.
    if (block.attach(QSharedMemory::ReadWrite))
        block.detach();
    if (!block.create(size, QSharedMemory::ReadWrite)) {
        if (block.error() != QSharedMemory::AlreadyExists || !block.attach(QSharedMemory::ReadWrite)
            || block.size() < size) {
            if (reason)
                *reason = block.errorString();
            if (block.isAttached())
                block.detach();
            return false;
        }
    }
    if (!block.lock()) {
        if (reason)
            *reason = block.errorString();
        block.detach();
        return false;
    }
    std::memset(block.data(), 0, size);
    block.unlock();
    return true;
}

bool CommandBlock::post(qint32 command, const QString& path)
{
    QSharedMemory block(key());
    if (!block.attach(QSharedMemory::ReadWrite) || block.size() < size)
        return false;
    if (!block.lock())
        return false;
    encode(static_cast<char*>(block.data()), command, path);
    block.unlock();
    return true;
}

void CommandBlock::encode(char* data, qint32 command, const QString& path)
{
    std::memcpy(data, &command, sizeof command);
    std::memset(data + pathOffset, 0, size - pathOffset);
    const qsizetype units = qMin<qsizetype>(path.size(), maxPathLength);
    std::memcpy(data + pathOffset, path.utf16(), size_t(units) * sizeof(char16_t));
}

qint32 CommandBlock::decodeCommand(const char* data)
{
    qint32 command = 0;
    std::memcpy(&command, data, sizeof command);
    return command;
}

QString CommandBlock::decodePath(const char* data)
{
    char16_t units[pathUnits];
    std::memcpy(units, data + pathOffset, sizeof units);
    int length = 0;
    while (length < pathUnits && units[length] != 0)
        ++length;
    return QString::fromUtf16(units, length);
}
