#ifndef IMPORTANSWERER_H
#define IMPORTANSWERER_H

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

#include "import/ximportdialog.h"
#include "tests/support/whenmodal.h"

namespace importtest {

// Answers every dialog of one import in turn: the options dialog is set up by the case and
// accepted (or cancelled), each box and notice is recorded and closed.
class Answerer
{
public:
    using Setup = std::function<void(XImportDialog*)>;

    explicit Answerer(Setup setup, bool acceptOptions = true)
        : state(std::make_shared<State>())
    {
        state->setup = std::move(setup);
        state->acceptOptions = acceptOptions;
        arm(state);
    }
    ~Answerer()
    {
        state->alive = false;
        // Lets the last answerer run out before the next case.
        QTest::qWait(20);
    }

    // What was shown: "Options" for the options dialog, then title and text of each box;
    // a file dialog by its title.
    QStringList seen() const { return state->seen; }
    // The default button of each question shown (a box without OK), by its text: the one
    // Return presses.
    QStringList defaults() const { return state->defaults; }

    // The order of day and month the import was asked for when no options dialog comes up
    // (the import started with its options given): a question of the date order that the
    // case does not answer keeps it.
    void askedDayFirst(bool on) { state->dayFirst = on; }

    // A file dialog is answered with this file.
    void chooseFile(const QString& path) { state->file = path; }

    // A question (a box without OK) is answered with the button of this text; without one,
    // or when no button has it, with the box's escape button, No or Cancel. "Return" presses
    // the key, as a user who takes the question's default.
    void answerQuestionsWith(const QString& buttonText) { state->answers = QStringList{buttonText}; }
    // The same with the first of these texts that a button of the question has.
    // A question which way round to read the dates of a statement that the case answers
    // with none of them keeps the order the options dialog asked for, and is not recorded:
    // a case that looks for that question answers it itself.
    void answerQuestionsWith(const QStringList& buttonTexts) { state->answers = buttonTexts; }

private:
    struct State
    {
        Setup setup;
        bool acceptOptions = true;
        bool alive = true;
        QStringList seen;
        QStringList defaults;
        QString file;
        QStringList answers;
        bool dayFirst = false; // as the options dialog was accepted
    };

    static QAbstractButton* buttonOf(QMessageBox* box, const QStringList& texts)
    {
        for (const QString& text : texts) {
            if (text == QLatin1String("Cancel") && box->escapeButton())
                return box->escapeButton();
            for (QAbstractButton* button : box->buttons()) {
                if (!text.isEmpty() && button->text() == text)
                    return button;
            }
        }
        return nullptr;
    }

    static QString defaultOf(QMessageBox* box)
    {
        for (QAbstractButton* button : box->buttons()) {
            if (auto* push = qobject_cast<QPushButton*>(button); push && push->isDefault())
                return push->text();
        }
        return QString();
    }

    static QAbstractButton* answerOf(QMessageBox* box, const QStringList& texts)
    {
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            return ok;
        if (QAbstractButton* button = buttonOf(box, texts))
            return button;
        if (QAbstractButton* escape = box->escapeButton())
            return escape;
        // A box's own escape (its No or Cancel) is found by Qt as it shows and is not its
        // escapeButton(); without this a question of Yes and No would get no answer.
        for (const QMessageBox::StandardButton which : {QMessageBox::No, QMessageBox::Cancel}) {
            if (QAbstractButton* button = box->button(which))
                return button;
        }
        return box->buttons().value(0);
    }

    static void arm(const std::shared_ptr<State>& state)
    {
        testsupport::whenModal<QDialog>(
            [state](QDialog* dialog) {
                if (!state->alive)
                    return;
                // Armed before the answer: a box that the answer itself opens (the options
                // refusing to close) runs its own event loop inside this call and is answered
                // there; armed after, it would wait for ever.
                arm(state);
                if (auto* options = qobject_cast<XImportDialog*>(dialog)) {
                    state->seen << QStringLiteral("Options");
                    if (state->setup)
                        state->setup(options);
                    state->dayFirst = options->checkboxReverseDates->isChecked();
                    options->buttonBox
                        ->button(state->acceptOptions ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                        ->click();
                } else if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
                    state->seen << files->windowTitle();
                    files->selectFile(state->file);
                    static_cast<QDialog*>(files)->accept();
                } else if (auto* box = qobject_cast<QMessageBox*>(dialog);
                           box && box->windowTitle() == QLatin1String("Date Order of the Statement")
                           && !buttonOf(box, state->answers)) {
                    const QString order = state->dayFirst ? QStringLiteral("Read Day First")
                                                          : QStringLiteral("Read Month First");
                    buttonOf(box, {order})->click();
                } else if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                    state->seen << box->windowTitle() << box->text();
                    const bool question = !box->button(QMessageBox::Ok);
                    if (question)
                        state->defaults << defaultOf(box);
                    if (question && state->answers.contains(QStringLiteral("Return"))) {
                        QWidget* focus = box->focusWidget();
                        QTest::keyClick(focus ? focus : box, Qt::Key_Return);
                    } else {
                        answerOf(box, state->answers)->click();
                    }
                } else {
                    const auto* label = dialog->findChild<QLabel*>(QStringLiteral("label"));
                    state->seen << dialog->windowTitle() << (label ? label->text() : QString());
                    dialog->accept();
                }
            },
            200);
    }

    std::shared_ptr<State> state;
};

} // namespace importtest

#endif // IMPORTANSWERER_H
