#pragma once

#include "ui_messageboxdialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QString>

// A notice the user can switch off for good: the message, a "Stop showing this message."
// box and the caller's buttons. Each notice names an application-wide settings key that
// answers whether it is still wanted.
class MessageBoxDialog : public QDialog, public Ui::MessageBoxDialog
{
    Q_OBJECT

public:
    MessageBoxDialog(const QString& settingsKey, const QString& title, const QString& text,
                     QDialogButtonBox::StandardButtons buttons, QWidget* parent = nullptr);

    void accept() override;

    // Whether the notice bound to the key is still wanted; a key never stored answers true.
    static bool shouldDisplay(const QString& settingsKey);

    QString settingsKey;
};
