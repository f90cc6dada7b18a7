/*
 * Shows a search-and-replace form over a record the caller owns: the constructor copies each field
 * of the record into its control, and accept copies each control back. Only an accepted form
 * writes the record, so Cancel leaves the last accepted choices in place for the next run. When
 * Regex is ticked, the pattern has to compile before the form can close.
 */
#include "ledger/xsearchreplacedialog.h"

#include <QRegularExpression>

#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"
#include "model/xmanager.h"
#include "shell/mainwindowface.h"

XSearchReplaceDialog::XSearchReplaceDialog(QWidget* parent, XSearchReplaceInfo* info)
    : QDialog(parent, Qt::WindowFlags())
    , info(info)
{
    setupUi(this);
    cbCode->setChecked(info->inCode);
    cbMemo->setChecked(info->inMemo);
    cbPyto->setChecked(info->inPyto);
    edFindText->setText(info->find);
    edReplaceText->setText(info->replace);
    // The find text comes in selected, so typing at once replaces the last search instead of
    // adding to it.
    edFindText->selectAll();
    cbCaseSens->setChecked(info->caseSensitive);
    cbExact->setChecked(info->wholeText);
    cbRegex->setChecked(info->regex);
    connect(buttonBox, SIGNAL(helpRequested()), this, SLOT(onHelpRequested()));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    adjustSize();
}

XSearchReplaceDialog::~XSearchReplaceDialog() = default;

void XSearchReplaceDialog::accept()
{
    // A pattern that does not compile would match nothing; the dialog stays open so that
    // the user can correct it.
    if (cbRegex->isChecked()) {
        // The pattern is compiled only to test it; the record keeps the text, not the expression.
        const QRegularExpression expression(edFindText->text());
        if (!expression.isValid()) {
            ovShowRefusal(this, {tr("Search and Replace"),
                                 tr("The search text is not a valid regular expression (%1). Correct it, or "
                                    "untick \"Regex\" to search for the text as it is.")
                                     .arg(expression.errorString())});
            // After the refusal the dialog stays open with the cursor back in the search text.
            edFindText->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // The record is read only after exec() has returned, so closing first changes nothing.
    QDialog::accept();
    info->inCode = cbCode->isChecked();
    info->inMemo = cbMemo->isChecked();
    info->inPyto = cbPyto->isChecked();
    info->find = edFindText->text();
    info->replace = edReplaceText->text();
    info->caseSensitive = cbCaseSens->isChecked();
    info->wholeText = cbExact->isChecked();
    info->regex = cbRegex->isChecked();
}

void XSearchReplaceDialog::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("Search_Replace"));
}
