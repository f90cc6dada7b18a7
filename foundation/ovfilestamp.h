#ifndef OVFILESTAMP_H
#define OVFILESTAMP_H

#include <QString>
#include <QtGlobal>

class QFileDevice;
#ifdef Q_OS_UNIX
struct stat;
#endif

// What tells one version of a file from another without reading it: which file a name
// leads to, its size and the moment it was last written. A file written again, or
// replaced by another one, has another stamp.
class OvFileStamp
{
public:
    // The stamp of no file.
    OvFileStamp() = default;

    // The file the path names now, links followed; no file when there is none.
    static OvFileStamp of(const QString& path);
    // The file open in the device, whatever its name leads to now.
    static OvFileStamp of(const QFileDevice& file);

    bool exists() const { return present; }
    qint64 fileSize() const { return size; }

    bool operator==(const OvFileStamp& other) const;
    bool operator!=(const OvFileStamp& other) const { return !(*this == other); }

private:
#ifdef Q_OS_UNIX
    static OvFileStamp fromStatus(const struct stat& status);
#endif

    bool present = false;
    quint64 device = 0;
    quint64 node = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
};

#endif // OVFILESTAMP_H
