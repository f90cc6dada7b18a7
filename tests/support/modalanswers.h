#ifndef MODALANSWERS_H
#define MODALANSWERS_H

#include <QAbstractButton>
#include <QDialog>
#include <QLatin1Char>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "tests/support/whenmodal.h"

namespace testsupport {

// Answers every modal window that opens while it lives: a message box with its first button,
// any other dialog through `answer` when it takes it (returns true), else by rejecting it.
// Keeps "title|text" of each box and the class name of each other dialog, in order.
class ModalAnswers
{
public:
    using DialogAnswer = std::function<bool(QDialog*)>;

    explicit ModalAnswers(DialogAnswer answer = {})
        : answer(std::make_shared<DialogAnswer>(std::move(answer)))
    {
        arm(seen, alive, this->answer);
    }
    ~ModalAnswers() { *alive = false; }
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    const QStringList& list() const { return *seen; }

private:
    static void arm(const std::shared_ptr<QStringList>& seen, const std::shared_ptr<bool>& alive,
                    const std::shared_ptr<DialogAnswer>& answer)
    {
        whenModal([seen, alive, answer](QWidget* modal) {
            if (!*alive)
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen->append(box->windowTitle() + QLatin1Char('|') + box->text());
                box->buttons().first()->click();
            } else {
                seen->append(QString::fromLatin1(modal->metaObject()->className()));
                if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                    if (!*answer || !(*answer)(dialog))
                        dialog->reject();
                }
            }
            arm(seen, alive, answer);
        });
    }

    std::shared_ptr<QStringList> seen = std::make_shared<QStringList>();
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::shared_ptr<DialogAnswer> answer;
};

} // namespace testsupport

#endif // MODALANSWERS_H
