#include "ledger/xaccountview.h"

#include "shell/mainwindowface.h"
#include "ledger/xtableview.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

XAccountView::XAccountView(qint32 accountId, XViewFilterMode filterMode, QWidget* parent)
    : QWidget(parent)
    , id(accountId)
    , mode(XViewFilterMode::ViewAll)
{
    auto* layout = new QVBoxLayout(this);
    labelAccountName = new QLabel(this);
    QFont bold = labelAccountName->font();
    bold.setPointSize(14);
    bold.setBold(true);
    labelAccountName->setFont(bold);
    labelAccountName->setText(gMainWindow->document.accounts.accountById(id)->name);
    layout->addWidget(labelAccountName);

    tableView = new XTableView(this);
    layout->addWidget(tableView);

    setFilterMode(filterMode);
    setFocusProxy(tableView);
}

XAccountView::~XAccountView() = default;

int XAccountView::getId()
{
    return id;
}

void XAccountView::setFilterMode(XViewFilterMode filterMode)
{
    mode = filterMode;
}

void XAccountView::onEditConfig()
{
    gMainWindow->runConfigDialog(1);
}
