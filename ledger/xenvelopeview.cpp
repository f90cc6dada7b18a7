#include "ledger/xenvelopeview.h"

#include "ledger/xledgerpage.h"
#include "ledger/xtableview.h"
#include "shell/mainwindowface.h"

XEnvelopeView::XEnvelopeView(qint32 envelopeId, XViewFilterMode filterMode, QWidget* parent)
    : XLedgerPageBase(LedgerSide::Envelope, envelopeId, filterMode, parent)
{
    setupUi(this);
    setUpLedger(tableLayout, editQuickFilter, btnPrint);
    // On a narrow screen the name gives up room before the balance beside it does.
    labelEnvelopeName->setMinimumWidth(1);

    envelopeChanged(envelopeId, EnvelopeNameChanged);

    EnvelopeList* envelopes = &document().envelopes;
    connect(envelopes, SIGNAL(envelopeChanged(int, EnvelopeChange)), this,
            SLOT(envelopeChanged(int, EnvelopeChange)));
    connect(envelopes, SIGNAL(envelopeDeleted(int, int)), this, SLOT(envelopeDeleted(int, int)));
    XLedgerPage::connectToolRow(*this);
    setFilterMode(filterMode);
    setFocusProxy(tableView);
}

XEnvelopeView::~XEnvelopeView() = default;

void XEnvelopeView::updateBalances()
{
    XLedgerPage::showBalance(*this, *document().envelopes.envelopeById(config.getId()),
                             tr("Envelope Balance: "), tr("Cleared: "));
}

void XEnvelopeView::envelopeChanged(int id, EnvelopeChange change)
{
    // The balance includes the envelopes below, so their changes show here too.
    if (!document().envelopes.envelopeById(config.getId())->contains(id))
        return;
    updateBalances();
    if (change != EnvelopeNameChanged || id != config.getId())
        return;
    XLedgerPage::showName(*this, labelEnvelopeName, document().envelopes.envelopeById(id)->name);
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

void XEnvelopeView::onEditConfig()
{
    gMainWindow->runConfigDialog(ConfigPage::Envelopes);
}

void XEnvelopeView::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("Envelope_Ledger"));
}
