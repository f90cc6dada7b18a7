#include "ledger/autofilldialog.h"

#include "model/settingskeys.h"
#include "shell/mainwindowface.h"

namespace {

const QString optionKey = QStringLiteral("AutoFillDialog.option");

} // namespace

AutoFillDialog::AutoFillDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowFlags())
{
    setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    adjustSize();
}

AutoFillChoice AutoFillDialog::ask(QWidget* parent)
{
    VelmoraSettings& settings = document().settings;
    const int option =
        settings.value(SettingsScope::Application, optionKey, int(AutoFillChoice::CopyAll)).toInt();
    if (!SettingsKeys::value(settings, SettingsKeys::AutoFillDisplay).toBool())
        return AutoFillChoice(option);

    AutoFillDialog dialog(parent);
    // A stored value outside the choices preselects nothing.
    if (option == int(AutoFillChoice::ScaleAmounts))
        dialog.rdoScale->setChecked(true);
    else if (option == int(AutoFillChoice::CopyAll))
        dialog.rdoCopyAll->setChecked(true);
    else if (option == int(AutoFillChoice::PayeeOnly))
        dialog.rdoTextOnly->setChecked(true);
    dialog.cbNoDisplay->setChecked(false);
    // Cancelling turns down the copy, not the pick: the payee taken from the list stays in
    // its field, as it does with "Copy the field text only". Nothing is stored.
    if (dialog.exec() != QDialog::Accepted)
        return AutoFillChoice::PayeeOnly;

    AutoFillChoice result = AutoFillChoice::PayeeOnly;
    if (dialog.rdoTextOnly->isChecked())
        result = AutoFillChoice::PayeeOnly;
    else if (dialog.rdoCopyAll->isChecked())
        result = AutoFillChoice::CopyAll;
    else if (dialog.rdoScale->isChecked())
        result = AutoFillChoice::ScaleAmounts;
    settings.setValue(SettingsScope::Application, optionKey, int(result));
    SettingsKeys::setValue(settings, SettingsKeys::AutoFillDisplay, !dialog.cbNoDisplay->isChecked());
    return result;
}
