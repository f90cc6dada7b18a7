#ifndef URLRECORDER_H
#define URLRECORDER_H

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace testsupport {

// Stands in for the web browser: while it lives, every address the program opens with one
// of its schemes lands in urls instead of a browser.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    explicit UrlRecorder(const QStringList& schemes = {QStringLiteral("https"), QStringLiteral("http")});
    ~UrlRecorder() override;

    UrlRecorder(const UrlRecorder&) = delete;
    UrlRecorder& operator=(const UrlRecorder&) = delete;

    QList<QUrl> urls;

public slots:
    void record(const QUrl& url);

private:
    QStringList schemes;
};

} // namespace testsupport

#endif // URLRECORDER_H
