#pragma once

#include "ui_messageboxdialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QObject>
#include <QString>

class QCoreApplication;
class QEvent;

// A notice the user can switch off for good: the message, shown as plain text, a "Stop
// showing this message." box and the caller's buttons. Each notice names an
// application-wide settings key that answers whether it is still wanted.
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

// Keeps every QMessageBox of the program to plain text. Their messages quote file names,
// statement lines, a server's words and the user's names; read as rich text, such a quote
// becomes a heading, an image read from the disk or a live link, or hides the rest of the
// message. A box that must show rich text sets its text format itself and escapes what it
// quotes (toHtmlEscaped). No label of a box opens a link on its own: the program opens only
// the addresses it built, through its own commands.
class PlainTextBoxes : public QObject
{
    Q_OBJECT

public:
    // Watches the application's boxes from now on; the shell calls it as the application
    // starts.
    static void install(QCoreApplication* application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
