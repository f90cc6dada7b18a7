/*
 * Builds file stamps from the system's file status. On Unix, stat or fstat supply device, node,
 * size and the write time in nanoseconds. Elsewhere QFileInfo supplies size, a millisecond write
 * time and the birth time, and device stays 0. Equality compares all five fields.
 */
#include "foundation/ovfilestamp.h"

#include <QDateTime>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>

OvFileStamp OvFileStamp::fromStatus(const struct stat& status)
{
    OvFileStamp stamp;
    stamp.present = true;
    stamp.device = quint64(status.st_dev);
    stamp.node = quint64(status.st_ino);
    stamp.size = qint64(status.st_size);
    // Seconds and nanoseconds become one count: 5 s and 250 ns give 5000000250.
    stamp.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + qint64(status.st_mtim.tv_nsec);
    return stamp;
}
#endif

OvFileStamp OvFileStamp::of(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat status;
    // stat follows links; any failure gives the stamp of no file.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return OvFileStamp();
    return fromStatus(status);
#else
    const QFileInfo info(path);
    OvFileStamp stamp;
    if (!info.exists())
        return stamp;
    stamp.present = true;
    stamp.size = info.size();
    stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    // The birth time fills node, so a replacing file born at another moment gets another stamp.
    stamp.node = quint64(info.birthTime().toMSecsSinceEpoch());
    return stamp;
#endif
}

OvFileStamp OvFileStamp::of(const QFileDevice& file)
{
#ifdef Q_OS_UNIX
    struct stat status;
    // A handle below zero means nothing is open, which gives the stamp of no file.
    if (file.handle() < 0 || ::fstat(file.handle(), &status) != 0)
        return OvFileStamp();
    return fromStatus(status);
#else
    return of(file.fileName());
#endif
}

bool OvFileStamp::operator==(const OvFileStamp& other) const
{
    // Two stamps of no file are equal, since every field stays 0.
    return present == other.present && device == other.device && node == other.node && size == other.size
           && modifiedNs == other.modifiedNs;
}
