#ifndef XIMPORTDIALOG_H
#define XIMPORTDIALOG_H

#include "import/importoptions.h"
#include "ui_ximportdialog.h"

#include <QDialog>
#include <QString>

// The options of one statement import: the account that receives it and how that account
// treats statements (default envelope, codes, matching, transformations). Each account
// keeps its own options in the data file, stored under "XImportDialog.<id>.<objectName>"
// when the dialog is accepted. What the accepted dialog holds goes to the import as one
// value, options().
class XImportDialog : public QDialog, public Ui::XImportDialog
{
    Q_OBJECT

public:
    explicit XImportDialog(QWidget* parent = nullptr);
    ~XImportDialog() override;

    // The options as the fields hold them, for the account chosen (accountId -1 for none).
    ImportOptions options() const;

public slots:
    void accept() override;
    void accountChanged(const QString& text);
    void onHelpRequested();
};

#endif // XIMPORTDIALOG_H
