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

int AutoFillDialog::ask(QWidget* parent)
{
    VelmoraSettings& settings = gMainWindow->document.settings;
    const int option = settings.value(SettingsScope::Application, optionKey, 2).toInt();
    if (!SettingsKeys::value(settings, SettingsKeys::AutoFillDisplay).toBool())
        return option;

    AutoFillDialog dialog(parent);
    // A stored value outside 1 to 3 preselects nothing.
    if (option == 1)
        dialog.rdoScale->setChecked(true);
    else if (option == 2)
        dialog.rdoCopyAll->setChecked(true);
    else if (option == 3)
        dialog.rdoTextOnly->setChecked(true);
    dialog.cbNoDisplay->setChecked(false);
    if (dialog.exec() != QDialog::Accepted)
        return 3;

    int result = 3;
    if (dialog.rdoTextOnly->isChecked())
        result = 3;
    else if (dialog.rdoCopyAll->isChecked())
        result = 2;
    else if (dialog.rdoScale->isChecked())
        result = 1;
    settings.setValue(SettingsScope::Application, optionKey, result);
    SettingsKeys::setValue(settings, SettingsKeys::AutoFillDisplay, !dialog.cbNoDisplay->isChecked());
    return result;
}
