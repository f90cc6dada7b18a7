#include "ledger/xenvelopeview.h"

#include <QKeyEvent>

#include "foundation/ovmoney.h"
#include "foundation/ovtextwidth.h"
#include "ledger/xledgerpage.h"
#include "ledger/xmodel.h"
#include "ledger/xtableprint.h"
#include "ledger/xtableview.h"
#include "shell/maintabviewface.h"
#include "shell/mainwindowface.h"

XEnvelopeView::XEnvelopeView(qint32 envelopeId, XViewFilterMode filterMode, QWidget* parent)
    : QWidget(parent)
    , config(1, envelopeId, filterMode)
{
    setupUi(this);
    model = new XModel(&config, this);
    tableView = new XTableView(model, this);
    tableLayout->addWidget(tableView);

    envelopeChanged(envelopeId, EnvelopeNameChanged);

    EnvelopeList* envelopes = &gMainWindow->document.envelopes;
    connect(envelopes, SIGNAL(envelopeChanged(int, EnvelopeChange)), this,
            SLOT(envelopeChanged(int, EnvelopeChange)));
    connect(envelopes, SIGNAL(envelopeDeleted(int, int)), this, SLOT(envelopeDeleted(int, int)));
    connect(btnAddItem, SIGNAL(clicked()), tableView, SLOT(editXItem()));
    connect(btnDelItem, SIGNAL(clicked()), tableView, SLOT(deleteXItem()));
    connect(btnViewConfig, SIGNAL(clicked()), this, SLOT(onViewConfig()));
    connect(btnAll, SIGNAL(clicked()), this, SLOT(onViewAll()));
    connect(btnRefresh, SIGNAL(clicked()), tableView, SLOT(onRefresh()));
    connect(btnPending, SIGNAL(clicked()), this, SLOT(onViewPending()));
    connect(btnDeposits, SIGNAL(clicked()), this, SLOT(onViewDeposits()));
    connect(btnChecks, SIGNAL(clicked()), this, SLOT(onViewChecks()));
    connect(btnAlpha, SIGNAL(clicked()), this, SLOT(onViewAlpha()));
    connect(btnSearchReplace, SIGNAL(clicked()), tableView, SLOT(onSearchReplace()));
    connect(btnPrint, SIGNAL(clicked()), this, SLOT(onPrint()));
    connect(btnConfig, SIGNAL(clicked()), this, SLOT(onEditConfig()));
    connect(btnHelp, SIGNAL(clicked()), this, SLOT(onHelpRequested()));
    connect(btnWWW, SIGNAL(clicked()), tableView, SLOT(onSearchWWW()));
    connect(editQuickFilter, SIGNAL(textEdited(const QString&)), this, SLOT(onQuickFilter()));

    // Taken before any layout pass has sized the button, as the tool row expects.
    frQuickFilter->setMinimumHeight(btnHelp->height() - 2);
    frQuickFilter->setMaximumHeight(btnHelp->height() - 2);
    editQuickFilter->setMinimumWidth(ovLineEditWidthFor(editQuickFilter, editQuickFilter->placeholderText()));

    setFilterMode(filterMode);
    setFocusProxy(tableView);
}

XEnvelopeView::~XEnvelopeView() = default;

int XEnvelopeView::getId()
{
    return int(config.getId());
}

void XEnvelopeView::updateBalances()
{
    const XTotalKind kind = config.getTotalKind();
    const EnvelopeNode* node = gMainWindow->document.envelopes.envelopeById(config.getId());
    const qint64 amount = kind == XTotalKind::Amount ? node->balance() : node->clearedBalance();
    const QString prefix = kind == XTotalKind::Amount ? tr("Envelope Balance: ") : tr("Cleared: ");
    const QString colour = amount < 0 ? QStringLiteral("red") : QStringLiteral("black");
    balanceAmount->setText(QStringLiteral("<font color='") + colour + QStringLiteral("'>") + prefix
                           + OvMoney::fromRaw(amount).formatMoney(Separators) + QStringLiteral("</font>"));
}

void XEnvelopeView::envelopeChanged(int id, EnvelopeChange change)
{
    // The balance includes the envelopes below, so their changes show here too.
    if (!gMainWindow->document.envelopes.envelopeById(config.getId())->contains(id))
        return;
    updateBalances();
    if (change != EnvelopeNameChanged || id != config.getId())
        return;
    const QString name = gMainWindow->document.envelopes.envelopeById(id)->name;
    MainTabViewFace* tabs = gMainWindow->tabView();
    const int index = tabs ? tabs->indexOf(this) : -1;
    if (index != -1)
        tabs->setTabText(index, name.leftJustified(10, QLatin1Char(' ')));
    labelEnvelopeName->setText(name);
}

void XEnvelopeView::envelopeDeleted(int id, int newId)
{
    Q_UNUSED(newId);
    if (id != config.getId())
        return;
    close();
    // The list emits this while it still holds the envelope; nothing of the page may be
    // touched after the delete.
    delete this;
}

void XEnvelopeView::applyFilterMode(XViewFilterMode filterMode)
{
    mode = filterMode;
    XLedgerPage::applyFilterMode(*this, filterMode, 6);
}

void XEnvelopeView::setFilterMode(XViewFilterMode filterMode)
{
    if (XLedgerPage::isButtonMode(filterMode))
        applyFilterMode(filterMode);
}

void XEnvelopeView::onViewAll()
{
    applyFilterMode(XViewFilterMode::ViewAll);
}

void XEnvelopeView::onViewPending()
{
    applyFilterMode(XViewFilterMode::ViewPending);
}

void XEnvelopeView::onViewDeposits()
{
    applyFilterMode(XViewFilterMode::ViewDeposits);
}

void XEnvelopeView::onViewChecks()
{
    applyFilterMode(XViewFilterMode::ViewChecks);
}

void XEnvelopeView::onViewAlpha()
{
    applyFilterMode(XViewFilterMode::ViewAlpha);
}

void XEnvelopeView::onViewImports()
{
    applyFilterMode(XViewFilterMode::ViewImports);
}

void XEnvelopeView::onQuickFilter()
{
    XLedgerPage::quickFilter(*this);
}

void XEnvelopeView::onViewConfig()
{
    XLedgerPage::runFilterDialog(*this);
}

void XEnvelopeView::onPrint()
{
    XTablePrint::showMenu(tableView, btnPrint);
}

void XEnvelopeView::onEditConfig()
{
    gMainWindow->runConfigDialog(2);
}

void XEnvelopeView::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("Envelope_Ledger"));
}

void XEnvelopeView::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_Q) {
        editQuickFilter->setFocus(Qt::OtherFocusReason);
        editQuickFilter->selectAll();
        return;
    }
    QWidget::keyPressEvent(event);
}
