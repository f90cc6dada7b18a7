#pragma once

#include "ui_configdialog.h"

#include <QDialog>

// The program's options on five pages. It reads every key from the settings store when it
// is built and writes every key back on OK; it applies nothing itself.
class ConfigDialog : public QDialog, public Ui::ConfigDialog
{
    Q_OBJECT

public:
    // page: 0 Application, 1 Accounts, 2 Envelopes, 3 Backup, 4 Search; others give page 0.
    explicit ConfigDialog(int page = 0, QWidget* parent = nullptr);
    ~ConfigDialog() override;

    void accept() override;

public slots:
    void appDefaults();
    void actDefaults();
    void envDefaults();
    void backupDirectory();
    void onHelpRequested();
};
