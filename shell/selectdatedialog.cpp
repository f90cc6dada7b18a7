#include "shell/selectdatedialog.h"

#include "foundation/ovcommitteddate.h"
#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovdatepopup.h"
#include "foundation/ovdatevalidator.h"

SelectDateDialog::SelectDateDialog(QWidget* parent, const QDate& initial, const QString& prompt)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    label->setText(prompt);

    // The field writes and reads the locale's order, so "29.02.24" in a day-first locale is
    // the 29th of February 2024.
    date->setText(writeDateField(initial));
    new OvDateValidator(date, dateFieldFormat(), false);
    // Typing replaces the date shown.
    date->selectAll();

    connect(buttonCalendar, SIGNAL(clicked()), this, SLOT(onCalendar()));
}

QDate SelectDateDialog::getDate(QWidget* parent, QDate initial, QString prompt)
{
    QDate result;
    SelectDateDialog dialog(parent, initial, prompt);
    while (result.isNull()) {
        if (dialog.exec() != QDialog::Accepted)
            break;
        // Asked again with the reason, the text kept to be mended.
        const std::optional<QDate> typed = ovCommittedFieldDate(
            dialog.date, tr("Bad Date"),
            tr("The date is empty. Type a date, as in %1.").arg(writeDateField(ovToday())));
        if (typed)
            result = *typed;
    }
    return result;
}

void SelectDateDialog::onCalendar()
{
    OvDatePopUp::pickIntoField(date);
}
