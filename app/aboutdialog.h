#ifndef ABOUTDIALOG_H
#define ABOUTDIALOG_H

#include "ui_aboutdialog.h"

#include <QCoreApplication>
#include <QDialog>

// The Help menu's About box: the version, the build year, how often the open data file has
// been opened, and a picture that leads to the maker's video page.
class AboutDialog : public QDialog, public Ui::AboutDialog
{
    Q_DECLARE_TR_FUNCTIONS(AboutDialog)

public:
    explicit AboutDialog(QWidget* parent);
};

#endif // ABOUTDIALOG_H
