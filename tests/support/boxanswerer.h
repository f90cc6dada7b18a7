#ifndef BOXANSWERER_H
#define BOXANSWERER_H

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace testsupport {

// Answers, while it lives, every message box that comes up with its first button, and
// keeps "title|text" of each. The answer may wait a while, as a user reads the box, while
// the box's own event loop runs everything queued under it.
class BoxAnswerer
{
public:
    explicit BoxAnswerer(int answerAfterMs = 0)
    {
        QObject::connect(&poll, &QTimer::timeout, [this, answerAfterMs]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || answered.contains(box))
                return;
            answered << box;
            seen << box->windowTitle() + QLatin1Char('|') + box->text();
            QTimer::singleShot(answerAfterMs, box, [box]() { box->buttons().first()->click(); });
        });
        poll.start(0);
    }

    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    QStringList seen;

private:
    QTimer poll;
    QList<QPointer<QMessageBox>> answered;
};

} // namespace testsupport

#endif // BOXANSWERER_H
