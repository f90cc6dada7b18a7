#ifndef XIMPORTDIALOG_H
#define XIMPORTDIALOG_H

#include "ui_ximportdialog.h"

#include <QDialog>
#include <QString>

// The options of one statement import: the account that receives it and how that account
// treats statements (default envelope, codes, matching, transformations). Each account
// keeps its own options in the data file, stored under "XImportDialog.<id>.<objectName>"
// when the dialog is accepted. The accepted dialog is also what carries the options to
// the import: its widgets are read after exec() returns.
class XImportDialog : public QDialog, public Ui::XImportDialog
{
    Q_OBJECT

public:
    explicit XImportDialog(QWidget* parent = nullptr);
    ~XImportDialog() override;

public slots:
    void accept() override;
    void accountChanged(const QString& text);
    void onHelpRequested();
};

#endif // XIMPORTDIALOG_H
