#include "ledger/xtemplateform.h"

#include "foundation/ovscreenfit.h"

#include "foundation/ovformula.h"
#include "foundation/ovlineedit.h"
#include "foundation/ovmoneyvalidator.h"
#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"
#include "ledger/xcompleter.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplatemultview.h"
#include "model/settingskeys.h"
#include "shell/mainwindowface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString zeroText = QStringLiteral("0.00");

bool applicationFlag(SettingsKeys::Key key)
{
    return SettingsKeys::value(document().settings, key).toBool();
}

// An amount field's text as money to be stored; an empty field is 0. Text that reads as
// no amount, or as one the budget cannot hold, throws the reason, the field taking the
// focus back with its text selected, to be mended once the message is read.
OvMoney fieldMoney(QLineEdit* field)
{
    QString refusal;
    const std::optional<OvMoney> amount = variantToStorableMoney(field->text(), &refusal);
    if (!amount) {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        throw ovRefused(refusal);
    }
    return *amount;
}

// A budget whose accounts are all groups has no name for "any account": the field stays
// empty. An account that is gone shows nothing, and storing then asks for one.
QString accountName(qint32 id)
{
    const AccountList& accounts = document().accounts;
    if (id == -1)
        return accounts.names(false, false).value(0);
    try {
        return accounts.accountById(id)->name;
    } catch (const OvRefusal&) {
        return QString();
    }
}

QString envelopeName(qint32 id)
{
    const EnvelopeList& envelopes = document().envelopes;
    if (id == -1)
        return envelopes.names(false).value(0);
    try {
        return envelopes.envelopeById(id)->name;
    } catch (const OvRefusal&) {
        return QString();
    }
}

// The field shows the amount on its own side: payments without their sign.
QString sideText(qint64 amount, bool paymentSide)
{
    if (paymentSide ? amount < 0 : amount > 0)
        return OvMoney::fromRaw(amount).formatMoney(Separators | Unsigned);
    return zeroText;
}

} // namespace

XTemplateForm::XTemplateForm(QDialog* dialog, QList<XTemplate>* actLines, QList<XTemplate>* envLines)
    : dialog(dialog)
    , actLines(actLines)
    , envLines(envLines)
{}

XTemplateForm::~XTemplateForm() = default;

void XTemplateForm::setUp()
{
    for (QLineEdit* field : {payment, deposit, xferDepositTo, xferPaymentTo})
        new OvMoneyValidator(field, Separators);
    connect(pyto, &QLineEdit::editingFinished, this, &XTemplateForm::updatePyto);
    connect(payment, &QLineEdit::editingFinished, this, &XTemplateForm::updatePayment);
    connect(deposit, &QLineEdit::editingFinished, this, &XTemplateForm::updateDeposit);
    connect(xferPaymentTo, &QLineEdit::editingFinished, this, &XTemplateForm::updatePaymentTo);
    connect(xferDepositTo, &QLineEdit::editingFinished, this, &XTemplateForm::updateDepositTo);

    VelmoraData& doc = document();
    const bool sorted = applicationFlag(SettingsKeys::SortAutocompletes);
    const QStringList accountNames = doc.accounts.names(sorted, false);
    const QStringList envelopeNames = doc.envelopes.names(sorted);
    for (OvLineEdit* field : {simpleAccount, xferAccountFrom, xferAccountTo, actMultAccount})
        field->setNameList(accountNames);
    for (OvLineEdit* field : {simpleEnvelope, xferEnvelopeFrom, xferEnvelopeTo, envMultEnvelope})
        field->setNameList(envelopeNames);

    completer = new XCompleter(pyto);
    pyto->setCompleter(completer);
    OvLineEdit::passClicksThrough(completer);

    actMultModel = new XTemplateMultModel(ActMult, actLines, dialog);
    envMultModel = new XTemplateMultModel(EnvMult, envLines, dialog);
    actMultView = new XTemplateMultView(actMultModel, ActMult, dialog);
    envMultView = new XTemplateMultView(envMultModel, EnvMult, dialog);
    connect(actMultModel, &XTemplateMultModel::updateMultTotal, this, &XTemplateForm::updateMultTotal);
    connect(envMultModel, &XTemplateMultModel::updateMultTotal, this, &XTemplateForm::updateMultTotal);
    // A split that gains lines gains the room to show them, as far as the screen goes.
    for (XTemplateMultModel* lines : {actMultModel, envMultModel})
        connect(lines, &QAbstractItemModel::modelReset, this,
                [this]() { ovFitDialogToContents(dialog, true); });
    connect(btnAddActMultItem, &QToolButton::clicked, this, &XTemplateForm::onAddMultAct);
    connect(btnAddActMultEnvItem, &QToolButton::clicked, this, &XTemplateForm::onAddMultAct);
    connect(btnAddActMultActItem, &QToolButton::clicked, this, &XTemplateForm::onAddMultActXfr);
    connect(btnAddEnvMultItem, &QToolButton::clicked, this, &XTemplateForm::onAddMultEnvXfr);
    connect(btnDelActMultItem, &QToolButton::clicked, actMultView, &XTemplateMultView::onDelMultItem);
    connect(btnDelEnvMultItem, &QToolButton::clicked, envMultView, &XTemplateMultView::onDelMultItem);
    multAccountLayout->addWidget(actMultView);
    multEnvelopeLayout->addWidget(envMultView);
    QWidget::setTabOrder(actMultAccount, actMultView);
    QWidget::setTabOrder(envMultEnvelope, envMultView);

    // Without account-transfer lines an account multiple only gets envelope lines, through
    // the one plain add button.
    const bool actXfer = applicationFlag(SettingsKeys::EnableMultActXfer);
    btnAddActMultItem->setVisible(!actXfer);
    btnAddActMultEnvItem->setVisible(actXfer);
    btnAddActMultActItem->setVisible(actXfer);
}

XTemplateForm::Kind XTemplateForm::kindOf(qint32 type)
{
    switch (type) {
    case Xfer:
        return Kind::Transfer;
    case ActMult:
        return Kind::AccountMultiple;
    case EnvMult:
        return Kind::EnvelopeMultiple;
    default:
        return Kind::Simple;
    }
}

XTemplateForm::Kind XTemplateForm::kind() const
{
    switch (xType->currentIndex()) {
    case int(Kind::Transfer):
        return Kind::Transfer;
    case int(Kind::AccountMultiple):
        return Kind::AccountMultiple;
    case int(Kind::EnvelopeMultiple):
        return Kind::EnvelopeMultiple;
    default:
        return Kind::Simple;
    }
}

void XTemplateForm::setKind(Kind kind)
{
    xType->setCurrentIndex(int(kind));
}

XTemplateForm::Kind XTemplateForm::showKind()
{
    for (QFrame* frame : {frameSimple, frameXfer, frameXferDetails, frameActMom, frameEnvMom})
        frame->hide();
    const Kind shown = kind();
    switch (shown) {
    case Kind::Transfer:
        frameXferDetails->show();
        frameXfer->show();
        break;
    case Kind::AccountMultiple:
        frameActMom->show();
        break;
    case Kind::EnvelopeMultiple:
        frameEnvMom->show();
        break;
    case Kind::Simple:
        frameSimple->show();
        break;
    }
    return shown;
}

void XTemplateForm::loadAmount(const XTemplate& t)
{
    payment->setText(sideText(t.amount, true));
    deposit->setText(sideText(t.amount, false));
}

void XTemplateForm::loadSimple(const XTemplate& t)
{
    simpleAccount->setText(accountName(t.account));
    simpleEnvelope->setText(envelopeName(t.envelope));
    if (t.type == Simple)
        clearLines();
}

void XTemplateForm::loadXfer(const XTemplate& t)
{
    xferAccountFrom->setText(accountName(t.account));
    xferAccountTo->setText(accountName(t.account2));
    xferEnvelopeFrom->setText(envelopeName(t.envelope));
    xferEnvelopeTo->setText(envelopeName(t.envelope2));

    // The boxes' own connections only follow a change of state, so the fields are set too.
    const bool accountPair = t.account2 != -1;
    cbAccountXfer->setChecked(accountPair);
    xferAccountFrom->setEnabled(accountPair);
    xferAccountTo->setEnabled(accountPair);
    const bool envelopePair = t.envelope2 != -1;
    cbEnvelopeXfer->setChecked(envelopePair);
    xferEnvelopeFrom->setEnabled(envelopePair);
    xferEnvelopeTo->setEnabled(envelopePair);

    // The second side mirrors the amount of the first, already loaded.
    xferPaymentTo->setText(deposit->text());
    xferDepositTo->setText(payment->text());
    updateArrows();

    if (t.type != Xfer) {
        // Ready for a switch to a transfer.
        xferCodeTo->setText(QStringLiteral("xfer"));
        xferPaytoTo->clear();
        xferMemoTo->clear();
        return;
    }
    clearLines();
    xferCodeTo->setText(t.code2);
    xferPaytoTo->setText(t.pyto2);
    xferMemoTo->setText(t.memo2);
}

void XTemplateForm::loadActMult(const XTemplate& t)
{
    actMultAccount->setText(accountName(t.account));
    if (t.type == ActMult)
        loadLines(t, ActMult);
}

void XTemplateForm::loadEnvMult(const XTemplate& t)
{
    envMultEnvelope->setText(envelopeName(t.envelope));
    if (t.type == EnvMult)
        loadLines(t, EnvMult);
}

void XTemplateForm::loadLines(const XTemplate& t, XTemplateType ownType)
{
    *actLines = t.actKids();
    *envLines = t.envKids();
    actMultModel->refresh(true, true);
    envMultModel->refresh(true, true);
    if (ownType == ActMult)
        updateMultTotal(EnvMult, envMultModel->total());
    else
        updateMultTotal(ActMult, actMultModel->total());
    updateMultTotal(ownType, OvMoney::fromRaw(t.amount));
}

void XTemplateForm::clearLines()
{
    actLines->clear();
    envLines->clear();
    actMultModel->refresh(true, true);
    envMultModel->refresh(true, true);
    updateMultTotal(ActMult, OvMoney());
    updateMultTotal(EnvMult, OvMoney());
}

qint64 XTemplateForm::amount() const
{
    // What the two fields show is what is stored, neither dropped: a negative payment is
    // money in, and with both filled the amount is the deposit less the payment.
    const OvMoney paid = fieldMoney(payment);
    const OvMoney deposited = fieldMoney(deposit);
    const qint64 total = deposited.raw() - paid.raw();
    if (!isStorableHundredths(total)) {
        payment->setFocus(Qt::OtherFocusReason);
        payment->selectAll();
        throw ovRefused(amountBeyondBoundMessage());
    }
    return total;
}

void XTemplateForm::updateArrows()
{
    const QString arrow = deposit->text() != zeroText ? QStringLiteral("<-") : QStringLiteral("->");
    xferAccountArrow->setText(arrow);
    xferEnvelopeArrow->setText(arrow);
}

void XTemplateForm::updateMultTotal(XTemplateType viewType, OvMoney amount)
{
    const QString text = QStringLiteral("<font color='%1'>%2</font>")
                             .arg(amount.raw() < 0 ? QStringLiteral("red") : QStringLiteral("black"),
                                  amount.formatMoney(Separators));
    if (viewType == ActMult)
        actMultTotal->setText(text);
    else if (viewType == EnvMult)
        envMultTotal->setText(text);
}

void XTemplateForm::updatePyto()
{
    if (xferPaytoTo->text().isEmpty())
        xferPaytoTo->setText(pyto->text());
}

void XTemplateForm::updatePayment()
{
    mirror(payment, xferDepositTo, xferPaymentTo, deposit);
}

void XTemplateForm::updateDeposit()
{
    mirror(deposit, xferPaymentTo, payment, xferDepositTo);
}

void XTemplateForm::updatePaymentTo()
{
    mirror(xferPaymentTo, deposit, payment, xferDepositTo);
}

void XTemplateForm::updateDepositTo()
{
    mirror(xferDepositTo, payment, xferPaymentTo, deposit);
}

void XTemplateForm::mirror(QLineEdit* edited, QLineEdit* partner, QLineEdit* otherPayment,
                           QLineEdit* otherDeposit)
{
    if (!edited->isModified())
        return;
    const QString text = edited->text();
    // An emptied field is 0 (its validator has already written it so), and a 0 is 0 for
    // itself and the field that shows the same amount from the other side alone: the amount
    // typed in the other field stays.
    const std::optional<OvMoney> typed = variantToStorableMoney(text);
    if (text.trimmed().isEmpty() || (typed && typed->raw() == 0)) {
        edited->setText(zeroText);
        partner->setText(zeroText);
        updateArrows();
        return;
    }
    edited->setText(text);
    partner->setText(text);
    otherPayment->setText(zeroText);
    otherDeposit->setText(zeroText);
    updateArrows();
}

std::optional<OvMoney> XTemplateForm::wantedTotal()
{
    updatePayment();
    updateDeposit();
    try {
        return OvMoney::fromRaw(amount());
    } catch (const OvRefusal& refusal) {
        ovShowRefusal(dialog, {tr("Transaction Error"), refusal.text});
        return std::nullopt;
    }
}

// No line is added for a total the budget cannot hold.
void XTemplateForm::onAddMultAct()
{
    if (const std::optional<OvMoney> total = wantedTotal())
        actMultView->addMultItem(*total);
}

void XTemplateForm::onAddMultActXfr()
{
    if (const std::optional<OvMoney> total = wantedTotal())
        actMultView->addMultActXfrItem(*total);
}

void XTemplateForm::onAddMultEnvXfr()
{
    if (const std::optional<OvMoney> total = wantedTotal())
        envMultView->addMultItem(*total);
}
