#include "app/filetypeof.h"

#include "model/velmoradata.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>

int fileTypeOf(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return FileTypeMissing;

    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1).toUpper();

    if (suffix == QLatin1String("VMQ")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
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
