#include "shell/messageboxdialog.h"

#include "shell/mainwindowface.h"

MessageBoxDialog::MessageBoxDialog(const QString& settingsKey, const QString& title, const QString& text,
                                   QDialogButtonBox::StandardButtons buttons, QWidget* parent)
    : QDialog(parent)
    , settingsKey(settingsKey)
{
    setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    setWindowTitle(title);
    label->setText(text);
    buttonBox->setStandardButtons(buttons);
    adjustSize();
}

void MessageBoxDialog::accept()
{
    QDialog::accept();
    // Only a box the user confirmed silences the notice; Cancel with the box ticked does not.
    if (!settingsKey.isEmpty() && doNotDisplay->isChecked())
        document().settings.setValue(SettingsScope::Application, settingsKey, false);
}

bool MessageBoxDialog::shouldDisplay(const QString& settingsKey)
{
    return document().settings.value(SettingsScope::Application, settingsKey, true).toBool();
}
