#ifndef PDFPAGES_H
#define PDFPAGES_H

#include <QFile>
#include <QRegularExpression>
#include <QString>

namespace testsupport {

// The number of pages in a PDF file, counted from its page objects; 0 when it cannot be read.
inline int pdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    const QString content = QString::fromLatin1(file.readAll());
    int count = 0;
    for (auto it = page.globalMatch(content); it.hasNext(); it.next())
        ++count;
    return count;
}

} // namespace testsupport

#endif // PDFPAGES_H
