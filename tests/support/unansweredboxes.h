#ifndef UNANSWEREDBOXES_H
#define UNANSWEREDBOXES_H

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

// A test's child process has no one to click its boxes. While this lives, a modal box or
// dialog that comes up when no answerer of the child holds an Answering ends the child at
// once, with the box's title and text on stderr: the test fails with them instead of
// waiting out its time on a box nobody sees.
class UnansweredBoxes : public QObject
{
public:
    // The exit status of a child that met a box no one answers.
    static constexpr int exitStatus = 3;

    UnansweredBoxes() { qApp->installEventFilter(this); }
    ~UnansweredBoxes() override { qApp->removeEventFilter(this); }

    // Held by whatever answers the child's boxes, for as long as it answers them.
    class Answering
    {
    public:
        Answering() { ++answerers(); }
        ~Answering() { --answerers(); }
        Answering(const Answering&) = delete;
        Answering& operator=(const Answering&) = delete;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || answerers() > 0)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isModal())
            return false;
        const auto* box = qobject_cast<QMessageBox*>(dialog);
        const QString text = box ? box->text() : QStringLiteral("(a dialog)");
        std::fprintf(stderr, "a box that no one answers came up: \"%s\": %s\n",
                     qPrintable(dialog->windowTitle()), qPrintable(text));
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(exitStatus);
    }

private:
    static int& answerers()
    {
        static int count = 0;
        return count;
    }
};

} // namespace testsupport

#endif // UNANSWEREDBOXES_H
