#ifndef XSEARCHREPLACEDIALOG_H
#define XSEARCHREPLACEDIALOG_H

#include <QDialog>

#include "ui_xsearchreplacedialog.h"

struct XSearchReplaceInfo;

// Asks what to replace in the texts of the transactions a ledger shows: the search text,
// the replacement, which fields to touch and how to match. It edits the ledger's own
// record, so the next run shows the last one's choices; OK writes them back.
class XSearchReplaceDialog : public QDialog, public Ui::XSearchReplaceDialog
{
    Q_OBJECT

public:
    XSearchReplaceDialog(QWidget* parent, XSearchReplaceInfo* info);
    ~XSearchReplaceDialog() override;

    void accept() override;

public slots:
    void onHelpRequested();

private:
    XSearchReplaceInfo* info;
};

#endif // XSEARCHREPLACEDIALOG_H
