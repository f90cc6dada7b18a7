#include "ledger/xsearchreplacedialog.h"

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
