/*
 * Implements two things: the switchable notice, which reads and writes its flag in the document's
 * application settings, and the filter that turns every message box to plain text just before it
 * is first shown.
 */
#include "shell/messageboxdialog.h"

#include "shell/mainwindowface.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>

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
    // Fits the dialog to the text and buttons just set.
    adjustSize();
}

void MessageBoxDialog::accept()
{
    // The dialog closes first. The flag is then stored as false, so shouldDisplay answers false
    // from then on; a box without a key never stores anything.
    QDialog::accept();
    // Only a box the user confirmed silences the notice; Cancel with the box ticked does not.
    if (!settingsKey.isEmpty() && doNotDisplay->isChecked())
        document().settings.setValue(SettingsScope::Application, settingsKey, false);
}

bool MessageBoxDialog::shouldDisplay(const QString& settingsKey)
{
    return document().settings.value(SettingsScope::Application, settingsKey, true).toBool();
}

void PlainTextBoxes::install(QCoreApplication* application)
{
    // The filter is parented to the application, so it lives as long as the application does.
    application->installEventFilter(new PlainTextBoxes(application));
}

// Set before the box lays itself out for its first showing, so it is never drawn otherwise.
bool PlainTextBoxes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (!box)
        return false;
    // Only a box left on automatic detection is changed, so a box that chose its own text format
    // keeps it.
    if (box->textFormat() == Qt::AutoText)
        box->setTextFormat(Qt::PlainText);
    const QList<QLabel*> labels = box->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (label->objectName() == QLatin1String("qt_msgbox_informativelabel")
            && label->textFormat() == Qt::AutoText)
            label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
    }
    // Always false: the box is adjusted but never kept from showing.
    return false;
}
