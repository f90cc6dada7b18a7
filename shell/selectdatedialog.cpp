#include "shell/selectdatedialog.h"

#include "foundation/ovdate.h"
#include "foundation/ovdatepopup.h"
#include "foundation/ovdatevalidator.h"

#include <QLocale>

SelectDateDialog::SelectDateDialog(QWidget* parent, const QDate& initial, const QString& prompt)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    label->setText(prompt);

    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    date->setText(initial.isValid() ? initial.toString(format) : QString());
    new OvDateValidator(date, format, false);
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
        result = parseDate(dialog.date->text());
    }
    return result;
}

void SelectDateDialog::onCalendar()
{
    QDate picked = parseDate(date->text());
    picked = OvDatePopUp::getDate(picked, date);
    date->setText(picked.isValid() ? picked.toString(QLocale().dateFormat(QLocale::ShortFormat)) : QString());
}
