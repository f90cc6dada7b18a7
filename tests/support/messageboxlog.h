#ifndef MESSAGEBOXLOG_H
#define MESSAGEBOXLOG_H

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace testsupport {

// Answers, while it lives, every message box that comes up, with OK where the box has it and
// else with its first button, and records the title and text of each; a box too many is
// recorded and answered too. The answer may wait a while, as a user reads the box, while the
// box's own event loop runs everything queued under it. Once the log is gone it leaves later
// boxes alone.
class MessageBoxLog
{
public:
    explicit MessageBoxLog(int answerAfterMs = 0)
    {
        QObject::connect(&poll, &QTimer::timeout, [this, answerAfterMs]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || answered.contains(box))
                return;
            answered << box;
            shown << qMakePair(box->windowTitle(), box->text());
            const QWidget* parent = box->parentWidget();
            over << qMakePair(parent, parent ? QString::fromLatin1(parent->metaObject()->className())
                                             : QStringLiteral("no parent"));
            QTimer::singleShot(answerAfterMs, box, [box]() {
                QAbstractButton* ok = box->button(QMessageBox::Ok);
                (ok ? ok : box->buttons().value(0))->click();
            });
        });
        poll.start(0);
    }

    MessageBoxLog(const MessageBoxLog&) = delete;
    MessageBoxLog& operator=(const MessageBoxLog&) = delete;

    // The boxes in the order they came up, each as its title, the separator and its text.
    QStringList boxes(const QString& separator = QStringLiteral(": ")) const
    {
        QStringList texts;
        for (const QPair<QString, QString>& box : shown)
            texts << box.first + separator + box.second;
        return texts;
    }

    // The widget each box came up over, in the same order, with its class as it was while the
    // box was up ("no parent" for none); only to compare with, as the widget may be gone since.
    QList<QPair<const QWidget*, QString>> parents() const { return over; }

private:
    QTimer poll;
    QList<QPointer<QMessageBox>> answered;
    QList<QPair<QString, QString>> shown;
    QList<QPair<const QWidget*, QString>> over;
};

} // namespace testsupport

#endif // MESSAGEBOXLOG_H
