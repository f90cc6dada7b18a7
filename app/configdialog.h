#ifndef CONFIGDIALOG_H
#define CONFIGDIALOG_H

#include "ui_configdialog.h"

#include <QDialog>

// The program's options on five pages. It reads every key from the settings store when it
// is built and writes every key back on OK; it applies nothing itself.
class ConfigDialog : public QDialog, public Ui::ConfigDialog
{
    Q_OBJECT

public:
    // The pages, in tab order; any other page number opens the first.
    enum Page : int { AppPage = 0, AccountPage = 1, EnvelopePage = 2, BackupPage = 3, SearchPage = 4 };

    explicit ConfigDialog(int page = AppPage, QWidget* parent = nullptr);
    ~ConfigDialog() override;

    void accept() override;

public slots:
    void appDefaults();
    void actDefaults();
    void envDefaults();
    void backupDirectory();
    void onHelpRequested();
};

#endif // CONFIGDIALOG_H
