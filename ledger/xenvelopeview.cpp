#include "ledger/xenvelopeview.h"

#include "shell/mainwindowface.h"
#include "ledger/xtableview.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

XEnvelopeView::XEnvelopeView(qint32 envelopeId, XViewFilterMode filterMode, QWidget* parent)
    : QWidget(parent)
    , id(envelopeId)
    , mode(XViewFilterMode::ViewAll)
{
    auto* layout = new QVBoxLayout(this);
    labelEnvelopeName = new QLabel(this);
    QFont bold = labelEnvelopeName->font();
    bold.setPointSize(14);
    bold.setBold(true);
    labelEnvelopeName->setFont(bold);
    labelEnvelopeName->setText(gMainWindow->document.envelopes.envelopeById(id)->name);
    layout->addWidget(labelEnvelopeName);

    tableView = new XTableView(this);
    layout->addWidget(tableView);

    setFilterMode(filterMode);
    setFocusProxy(tableView);
}

XEnvelopeView::~XEnvelopeView() = default;

int XEnvelopeView::getId()
{
    return id;
}

void XEnvelopeView::setFilterMode(XViewFilterMode filterMode)
{
    mode = filterMode;
}

void XEnvelopeView::onEditConfig()
{
    gMainWindow->runConfigDialog(2);
}
