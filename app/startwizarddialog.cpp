#include "app/startwizarddialog.h"

#include "app/mainwindow.h"
#include "foundation/ovrefusalbox.h"
#include "shell/siteaddress.h"
#include "foundation/ovmoney.h"
#include "panes/accountlistmodel.h"
#include "panes/accountlistview.h"
#include "panes/accountlistwidget.h"
#include "templates/xtemplatelistview.h"
#include "templates/xtemplatelistwidget.h"
#include "templates/xtemplatenewdialog.h"

namespace {

// One default envelope and the share of every income it receives.
struct DefaultEnvelope
{
    char name[32];
    double share;
};

// The shares add up to 1; the row with share 0 ends the table.
const DefaultEnvelope defaultEnvelopes[] = {
    {"Charity", 0.10}, {"Food", 0.09},           {"Housing", 0.25},   {"Insurance", 0.08},
    {"Medical", 0.08}, {"Miscellaneous", 0.05},  {"Personal", 0.05},  {"Recreation", 0.05},
    {"Savings", 0.10}, {"Transportation", 0.08}, {"Utilities", 0.07}, {"", 0.0},
};

} // namespace

StartWizardDialog::StartWizardDialog(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    label_2->setText(label_2->text().arg(helpTopicUrl(QStringLiteral("Introduction")).toString()));

    connect(btnNext, &QPushButton::clicked, this, &StartWizardDialog::onNext);
    connect(btnHelp, &QPushButton::clicked, this, &StartWizardDialog::onHelp);
    connect(btnAddAccount, &QPushButton::clicked, this, &StartWizardDialog::onAddAccount);
    connect(btnAddIncome, &QPushButton::clicked, this, &StartWizardDialog::onAddIncome);

    // One size for every page, the one the largest page needs. The pages have no use for
    // more room; the window does not jump from page to page, and a window of one size is
    // offered neither resizing nor maximising by the window manager.
    ensurePolished();
    QSize largest;
    const QList<QFrame*> frames{frIntro, frAccount, frIncome, frFinal};
    for (QFrame* shown : frames) {
        for (QFrame* frame : frames)
            frame->setVisible(frame == shown);
        largest = largest.expandedTo(sizeHint());
    }
    setFixedSize(largest);
    showPage();
}

StartWizardDialog::~StartWizardDialog() = default;

void StartWizardDialog::showPage()
{
    frIntro->setVisible(page == IntroPage);
    frAccount->setVisible(page == AccountPage);
    frIncome->setVisible(page == IncomePage);
    frFinal->setVisible(page == FinalPage);
    if (page == FinalPage) {
        btnCancel->hide();
        btnNext->setText(tr("&Finish"));
    }
    // The page's own button when it has one, else Next; Enter goes to Next (Finish) from
    // either, since the page's buttons do not take Enter for themselves.
    QPushButton* first = btnNext;
    if (page == AccountPage)
        first = btnAddAccount;
    else if (page == IncomePage)
        first = btnAddIncome;
    first->setFocus(Qt::OtherFocusReason);
}

void StartWizardDialog::onNext()
{
    switch (page) {
    case IntroPage:
        page = AccountPage;
        showPage();
        break;
    case AccountPage:
        if (document().accounts.count(false) == 0) {
            ovShowRefusal(this, {tr("No Accounts"), tr("You must add at least one Account.")});
            return;
        }
        page = IncomePage;
        showPage();
        break;
    case IncomePage:
        page = FinalPage;
        showPage();
        buildDefaultPlan();
        gMainWindow->templateListWidget()->view->onEditAPlan();
        break;
    default:
        accept();
        break;
    }
}

void StartWizardDialog::onHelp()
{
    gMainWindow->openHelpTopic(tr("Start_Wizard"));
}

void StartWizardDialog::onAddAccount()
{
    gMainWindow->accountListWidget()->listView->onInsertAccount();
}

void StartWizardDialog::onAddIncome()
{
    const QStringList names = document().templates.names(false);
    XTemplateNewDialog dialog(&names, true, this);
    if (dialog.exec() == QDialog::Accepted)
        incomes.append(document().templates.add(dialog.tmpl));
}

void StartWizardDialog::createDefaultEnvelopes()
{
    EnvelopeList& envelopes = document().envelopes;
    for (const DefaultEnvelope* row = defaultEnvelopes; row->share != 0.0; ++row) {
        const qint32 id = envelopes.insertEnvelope(0, 0);
        envelopes.envelopeById(id)->setData(EnvelopeColumn::Name, QString::fromLatin1(row->name));
    }
    envelopes.sortChildren(0, 0, Qt::AscendingOrder, true);
}

bool StartWizardDialog::splitIncome(XTemplate& t)
{
    // Only a multiple holds lines; lines already there add up to the amount by themselves,
    // and more would break that.
    const bool accountMultiple = t.type == ActMult;
    if (!accountMultiple && t.type != EnvMult)
        return false;
    QList<XTemplate>& lines = t.lines();
    if (!lines.isEmpty())
        return false;
    VelmoraData& doc = document();
    qint64 sum = 0;
    for (const DefaultEnvelope* row = defaultEnvelopes; row->share != 0.0; ++row) {
        const QString name = QString::fromLatin1(row->name);
        if (!doc.envelopes.hasName(name))
            continue;
        const EnvelopeNode* envelope = doc.envelopes.envelopeByName(name);
        XTemplate line;
        line.type = accountMultiple ? ActMultKid : EnvMultKidXfer;
        line.pyto = accountMultiple ? tr("Allocation") : tr("Transfer");
        // An envelope transfer's amount is what its own envelope gives, the negation of the
        // income, and so are its lines: each envelope receives its share of the income.
        line.amount = toMoney(double(t.amount) * row->share / 100.0).raw();
        line.envelope = envelope->id;
        sum += line.amount;
        lines.append(line);
    }
    // Rounding each share may miss the income by a cent or two; the last envelope takes
    // the difference so that the lines add up to the income exactly.
    if (!lines.isEmpty())
        lines.last().amount += t.amount - sum;
    return true;
}

void StartWizardDialog::buildDefaultPlan()
{
    createDefaultEnvelopes();

    VelmoraData& doc = document();
    for (const QString& name : doc.templates.names(true)) {
        XTemplate t = doc.templates.get(name);
        if (splitIncome(t))
            doc.templates.replace(name, t);
    }
}

void StartWizardDialog::reject()
{
    VelmoraData& doc = document();
    if (doc.accounts.count(false) == 0) {
        const qint32 id = doc.accounts.insertAccount(0, Checking, 0);
        doc.accounts.accountById(id)->setData(AccountColumn::Name, tr("New Account"));
        gMainWindow->accountListWidget()->listModel->onReloaded();
    }
    if (doc.envelopes.count() == 1)
        createDefaultEnvelopes();
    // An income left without lines would hold an amount that a transaction made from it
    // does not give to any envelope.
    for (const QString& name : incomes) {
        XTemplate t = doc.templates.get(name);
        if (t.amount != 0 && splitIncome(t))
            doc.templates.replace(name, t);
    }
    QDialog::reject();
}
