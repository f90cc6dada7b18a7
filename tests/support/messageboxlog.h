#ifndef MESSAGEBOXLOG_H
#define MESSAGEBOXLOG_H

#include <QAbstractButton>
#include <QMessageBox>
#include <QStringList>

#include <memory>

#include "tests/support/whenmodal.h"

namespace testsupport {

// Records every message box that opens while the log lives, as "title: text", and answers
// it with OK. An answerer still waiting once the log is gone, or once its case has failed
// before any box came, leaves later boxes alone and writes nowhere.
class MessageBoxLog
{
public:
    MessageBoxLog() { answerNext(state); }
    ~MessageBoxLog() { state->armed = false; }

    MessageBoxLog(const MessageBoxLog&) = delete;
    MessageBoxLog& operator=(const MessageBoxLog&) = delete;

    QStringList boxes() const { return state->boxes; }

private:
    struct State
    {
        QStringList boxes;
        bool armed = true;
    };

    static void answerNext(const std::shared_ptr<State>& state)
    {
        whenModal<QMessageBox>([state](QMessageBox* box) {
            if (!state->armed)
                return;
            state->boxes << box->windowTitle() + QStringLiteral(": ") + box->text();
            // A box too many is recorded too.
            answerNext(state);
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            (ok ? ok : box->buttons().value(0))->click();
        });
    }

    std::shared_ptr<State> state = std::make_shared<State>();
};

} // namespace testsupport

#endif // MESSAGEBOXLOG_H
