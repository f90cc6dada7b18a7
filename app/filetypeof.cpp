#include "app/filetypeof.h"

#include "model/velmoradata.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>

#include "foundation/ovregularfile.h"

int fileTypeOf(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return FileTypeMissing;
    // A folder, a FIFO or a device is no file of any kind, whatever its name says.
    if (!info.isFile())
        return FileTypeUnknown;

    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1).toUpper();

    if (suffix == QLatin1String("VMQ")) {
        QFile file;
        if (ovOpenRegularFile(path, file) != OvRegularFile::Opened)
            return FileTypeUnknown;
        QDataStream in(&file);
        in.setByteOrder(QDataStream::BigEndian);
        quint32 magic = 0;
        in >> magic;
        file.close();
        return in.status() == QDataStream::Ok && magic == VelmoraData::fileMagic ? FileTypeData
                                                                                 : FileTypeUnknown;
    }
    if (suffix == QLatin1String("QIF"))
        return FileTypeQif;
    if (suffix == QLatin1String("OFX") || suffix == QLatin1String("QFX"))
        return FileTypeOfx;
    if (suffix == QLatin1String("CSV"))
        return FileTypeCsv;
    if (suffix == QLatin1String("QZV"))
        return FileTypeQzv;
    return FileTypeUnknown;
}
