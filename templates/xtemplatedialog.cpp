#include "templates/xtemplatedialog.h"

#include "foundation/ovformula.h"
#include "foundation/ovintvalidator.h"
#include "foundation/ovmoneyvalidator.h"
#include "ledger/xcompleter.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplatemultview.h"
#include "model/xitem.h"
#include "shell/mainwindowface.h"

#include <QMessageBox>

#include <limits>

namespace {

const QString zeroText = QStringLiteral("0.00");

// A count or period field as a number; anything that is not a 32-bit decimal integer is 0.
qint32 fieldNumber(const QLineEdit* field)
{
    bool ok = false;
    const int value = field->text().toInt(&ok, 10);
    return ok ? value : 0;
}

OvMoney fieldMoney(const QLineEdit* field)
{
    return toMoney(evaluateFormula(cleanFormulaText(field->text())));
}

// The combo index of a template type: simple, transfer, account multiple, envelope multiple.
int typeIndex(qint32 type)
{
    switch (type) {
    case Xfer:
        return 1;
    case ActMult:
        return 2;
    case EnvMult:
        return 3;
    default:
        return 0;
    }
}

} // namespace

XTemplateDialog::XTemplateDialog(XTemplate* tmpl, QWidget* parent)
    : QDialog(parent)
    , tmpl(tmpl)
{
    init();
}

XTemplateDialog::~XTemplateDialog() = default;

void XTemplateDialog::init()
{
    setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The validators connect first, so every reaction below sees the rewritten text.
    new OvMoneyValidator(payment, 1);
    new OvMoneyValidator(deposit, 1);
    new OvMoneyValidator(xferDepositTo, 1);
    new OvMoneyValidator(xferPaymentTo, 1);
    new OvIntValidator(editCount, 1, std::numeric_limits<qint32>::max());
    new OvIntValidator(editPeriod, 1, std::numeric_limits<qint32>::max());

    connect(buttonBox, SIGNAL(helpRequested()), this, SLOT(onHelpRequested()));
    connect(xType, &QComboBox::currentIndexChanged, this, &XTemplateDialog::onTypeChanged);
    connect(pyto, &QLineEdit::editingFinished, this, &XTemplateDialog::updatePyto);
    connect(payment, &QLineEdit::editingFinished, this, &XTemplateDialog::updatePayment);
    connect(deposit, &QLineEdit::editingFinished, this, &XTemplateDialog::updateDeposit);
    connect(xferPaymentTo, &QLineEdit::editingFinished, this, &XTemplateDialog::updatePaymentTo);
    connect(xferDepositTo, &QLineEdit::editingFinished, this, &XTemplateDialog::updateDepositTo);
    connect(editCount, &QLineEdit::editingFinished, this, &XTemplateDialog::updateFrequency);
    connect(editPeriod, &QLineEdit::editingFinished, this, &XTemplateDialog::updateFrequency);

    VelmoraData& document = gMainWindow->document;
    const bool sorted =
        document.settings
            .value(SettingsScope::Application, QStringLiteral("AppSettings.sortAutocompletes"), false)
            .toBool();
    const QStringList accountNames = document.accounts.names(sorted, false);
    const QStringList envelopeNames = document.envelopes.names(sorted);
    for (OvLineEdit* field : {simpleAccount, xferAccountFrom, xferAccountTo, actMultAccount})
        field->setNameList(accountNames);
    for (OvLineEdit* field : {simpleEnvelope, xferEnvelopeFrom, xferEnvelopeTo, envMultEnvelope})
        field->setNameList(envelopeNames);

    completer = new XCompleter(pyto);
    pyto->setCompleter(completer);
    connect(completer, &XCompleter::onSelected, this, &XTemplateDialog::onCompleterSelected);

    auto* actModel = new XTemplateMultModel(ActMult, &actLines, this);
    auto* envModel = new XTemplateMultModel(EnvMult, &envLines, this);
    actMultView = new XTemplateMultView(actModel, ActMult, this);
    envMultView = new XTemplateMultView(envModel, EnvMult, this);
    connect(actModel, &XTemplateMultModel::updateMultTotal, this, &XTemplateDialog::updateMultTotal);
    connect(envModel, &XTemplateMultModel::updateMultTotal, this, &XTemplateDialog::updateMultTotal);
    connect(btnAddActMultItem, &QToolButton::clicked, this, &XTemplateDialog::onAddMultAct);
    connect(btnAddActMultEnvItem, &QToolButton::clicked, this, &XTemplateDialog::onAddMultAct);
    connect(btnAddActMultActItem, &QToolButton::clicked, this, &XTemplateDialog::onAddMultActXfr);
    connect(btnAddEnvMultItem, &QToolButton::clicked, this, &XTemplateDialog::onAddMultEnvXfr);
    connect(btnDelActMultItem, &QToolButton::clicked, actMultView, &XTemplateMultView::onDelMultItem);
    connect(btnDelEnvMultItem, &QToolButton::clicked, envMultView, &XTemplateMultView::onDelMultItem);
    multAccountLayout->addWidget(actMultView);
    multEnvelopeLayout->addWidget(envMultView);
    setTabOrder(actMultAccount, actMultView);
    setTabOrder(envMultEnvelope, envMultView);

    // Without account-transfer lines an account multiple only gets envelope lines, through
    // the one plain add button.
    const bool actXfer =
        document.settings
            .value(SettingsScope::Application, QStringLiteral("AccountSettings.enableMultActXfer"), false)
            .toBool();
    btnAddActMultItem->setVisible(!actXfer);
    btnAddActMultEnvItem->setVisible(actXfer);
    btnAddActMultActItem->setVisible(actXfer);

    // Starting from the last kind makes loading any other kind switch the frames.
    xType->setCurrentIndex(3);
    loadTemplate(*tmpl);
}

void XTemplateDialog::accept()
{
    const QString text = name->text();
    if (text.isEmpty()) {
        QMessageBox::warning(this, tr("Template Error"), tr("The Template must have a name."),
                             QMessageBox::Ok);
        return;
    }
    VelmoraData& document = gMainWindow->document;
    if (text != tmpl->name && document.templates.contains(text)) {
        QMessageBox::warning(this, tr("Template Error"), tr("The Template must have a unique name."),
                             QMessageBox::Ok);
        return;
    }

    XTemplate built;
    built.name = text;
    try {
        switch (xType->currentIndex()) {
        case 1:
            storeXfer(built);
            break;
        case 2:
            storeActMult(built);
            break;
        case 3:
            storeEnvMult(built);
            break;
        default:
            storeSimple(built);
            break;
        }
    } catch (const QString& message) {
        QMessageBox::warning(this, tr("Template Error"), message, QMessageBox::Ok);
        return;
    }

    const XTemplateValidity validity = built.validate(document.accounts, document.envelopes);
    if (!validity.valid) {
        if (!validity.messages.isEmpty())
            QMessageBox::warning(gMainWindow, tr("Transaction Error"), validity.messages.first(),
                                 QMessageBox::Ok);
        return;
    }

    *tmpl = built;
    document.setModified(true);
    QDialog::accept();
}

void XTemplateDialog::loadTemplate(const XTemplate& t)
{
    // Selecting another index switches the frames at once.
    xType->setCurrentIndex(typeIndex(t.type));
    name->setText(t.name);
    code->setText(t.code);
    pyto->setText(t.pyto);
    memo->setText(t.memo);

    editCount->setText(QString::number(t.count));
    editPeriod->setText(QString::number(t.period));
    if (t.span >= SpanDay && t.span <= SpanYear)
        cbSpan->setCurrentIndex(t.span);
    updateFrequency();
    cbAllocationPlan->setChecked(t.inPlan);

    writeAmount(t);

    loadSimple(t);
    loadXfer(t);
    loadActMult(t);
    loadEnvMult(t);

    name->setFocus();
    name->selectAll();
    completer->reload(2, 0);
}

void XTemplateDialog::loadSimple(const XTemplate& t)
{
    simpleAccount->setText(accountText(t.account));
    simpleEnvelope->setText(envelopeText(t.envelope));
    if (t.type == Simple)
        clearLines();
}

void XTemplateDialog::loadXfer(const XTemplate& t)
{
    xferAccountFrom->setText(accountText(t.account));
    xferAccountTo->setText(accountText(t.account2));
    xferEnvelopeFrom->setText(envelopeText(t.envelope));
    xferEnvelopeTo->setText(envelopeText(t.envelope2));

    // The boxes' own connections only follow a change of state, so the fields are set too.
    const bool accountPair = t.account2 != -1;
    cbAccountXfer->setChecked(accountPair);
    xferAccountFrom->setEnabled(accountPair);
    xferAccountTo->setEnabled(accountPair);
    const bool envelopePair = t.envelope2 != -1;
    cbEnvelopeXfer->setChecked(envelopePair);
    xferEnvelopeFrom->setEnabled(envelopePair);
    xferEnvelopeTo->setEnabled(envelopePair);

    xferPaymentTo->setText(deposit->text());
    xferDepositTo->setText(payment->text());
    updateArrows();

    if (t.type == Xfer) {
        clearLines();
        xferCodeTo->setText(t.code2);
        xferPaytoTo->setText(t.pyto2);
        xferMemoTo->setText(t.memo2);
    } else {
        xferCodeTo->setText(tr("xfer"));
        xferPaytoTo->clear();
        xferMemoTo->clear();
    }
}

void XTemplateDialog::loadActMult(const XTemplate& t)
{
    actMultAccount->setText(accountText(t.account));
    if (t.type != ActMult)
        return;
    actLines = t.actKids();
    envLines = t.envKids();
    actMultView->model->refresh(true, true);
    envMultView->model->refresh(true, true);
    updateMultTotal(EnvMult, envMultView->model->total());
    updateMultTotal(ActMult, OvMoney::fromRaw(t.amount));
}

void XTemplateDialog::loadEnvMult(const XTemplate& t)
{
    envMultEnvelope->setText(envelopeText(t.envelope));
    if (t.type != EnvMult)
        return;
    actLines = t.actKids();
    envLines = t.envKids();
    actMultView->model->refresh(true, true);
    envMultView->model->refresh(true, true);
    updateMultTotal(ActMult, actMultView->model->total());
    updateMultTotal(EnvMult, OvMoney::fromRaw(t.amount));
}

void XTemplateDialog::storeSimple(XTemplate& t)
{
    t.type = Simple;
    t.code = code->text();
    t.pyto = pyto->text();
    t.memo = memo->text();
    t.account = accountId(simpleAccount->text());
    t.envelope = envelopeId(simpleEnvelope->text());
    t.amount = storedAmount();
}

void XTemplateDialog::storeXfer(XTemplate& t)
{
    t.type = Xfer;
    t.code = code->text();
    t.pyto = pyto->text();
    t.memo = memo->text();
    t.account = -1;
    t.envelope = -1;
    t.account2 = -1;
    t.envelope2 = -1;
    // An unticked pair is not read at all, whatever its fields show.
    if (cbAccountXfer->isChecked()) {
        t.account = accountId(xferAccountFrom->text());
        t.account2 = accountId(xferAccountTo->text());
    }
    if (cbEnvelopeXfer->isChecked()) {
        t.envelope = envelopeId(xferEnvelopeFrom->text());
        t.envelope2 = envelopeId(xferEnvelopeTo->text());
    }
    t.code2 = xferCodeTo->text();
    t.pyto2 = xferPaytoTo->text();
    t.memo2 = xferMemoTo->text();
    t.amount = storedAmount();
}

void XTemplateDialog::storeActMult(XTemplate& t)
{
    t.type = ActMult;
    t.inPlan = cbAllocationPlan->isChecked();
    t.count = fieldNumber(editCount);
    t.period = fieldNumber(editPeriod);
    t.span = cbSpan->currentIndex();
    t.code = code->text();
    t.pyto = pyto->text();
    t.memo = memo->text();
    t.account = accountId(actMultAccount->text());
    t.actKidList = actLines;
    // A multiple is what its lines add up to; the amount fields only aim new lines.
    t.amount = actMultView->model->total().raw();
}

void XTemplateDialog::storeEnvMult(XTemplate& t)
{
    t.type = EnvMult;
    t.inPlan = cbAllocationPlan->isChecked();
    t.count = fieldNumber(editCount);
    t.period = fieldNumber(editPeriod);
    t.span = cbSpan->currentIndex();
    t.code = code->text();
    t.pyto = pyto->text();
    t.memo = memo->text();
    t.envelope = envelopeId(envMultEnvelope->text());
    t.envKidList = envLines;
    t.amount = envMultView->model->total().raw();
}

void XTemplateDialog::updateArrows()
{
    const QString arrow = deposit->text() == zeroText ? QStringLiteral("->") : QStringLiteral("<-");
    xferAccountArrow->setText(arrow);
    xferEnvelopeArrow->setText(arrow);
}

void XTemplateDialog::onHelpRequested()
{
    gMainWindow->openHelpTopic(QStringLiteral("Edit_Template"));
}

void XTemplateDialog::updateMultTotal(XTemplateType viewType, OvMoney amount)
{
    const QString text =
        QStringLiteral("<font color='%1'>%2</font>")
            .arg(amount.raw() < 0 ? QStringLiteral("red") : QStringLiteral("black"), amount.formatMoney(1));
    if (viewType == ActMult)
        actMultTotal->setText(text);
    else if (viewType == EnvMult)
        envMultTotal->setText(text);
}

void XTemplateDialog::updatePyto()
{
    if (xferPaytoTo->text().isEmpty())
        xferPaytoTo->setText(pyto->text());
}

void XTemplateDialog::updatePayment()
{
    mirror(payment, xferDepositTo, xferPaymentTo, deposit);
}

void XTemplateDialog::updateDeposit()
{
    mirror(deposit, xferPaymentTo, payment, xferDepositTo);
}

void XTemplateDialog::updatePaymentTo()
{
    mirror(xferPaymentTo, deposit, payment, xferDepositTo);
}

void XTemplateDialog::updateDepositTo()
{
    mirror(xferDepositTo, payment, xferPaymentTo, deposit);
}

void XTemplateDialog::mirror(QLineEdit* edited, QLineEdit* partner, QLineEdit* otherPayment,
                             QLineEdit* otherDeposit)
{
    // Leaving a field again without a new edit must not undo an edit of another field.
    if (!edited->isModified())
        return;
    const QString text = edited->text();
    edited->setText(text);
    partner->setText(text);
    otherPayment->setText(zeroText);
    otherDeposit->setText(zeroText);
    updateArrows();
}

void XTemplateDialog::updateFrequency()
{
    labelFrequency->setText(fieldNumber(editCount) == 1 ? tr("time, every") : tr("times, every"));
    static const char* const singular[] = {QT_TR_NOOP("Day"), QT_TR_NOOP("Week"), QT_TR_NOOP("Month"),
                                           QT_TR_NOOP("Year")};
    static const char* const plural[] = {QT_TR_NOOP("Days"), QT_TR_NOOP("Weeks"), QT_TR_NOOP("Months"),
                                         QT_TR_NOOP("Years")};
    const bool one = fieldNumber(editPeriod) == 1;
    for (int i = 0; i < 4 && i < cbSpan->count(); ++i)
        cbSpan->setItemText(i, tr(one ? singular[i] : plural[i]));
}

void XTemplateDialog::onTypeChanged()
{
    frameSimple->hide();
    frameXfer->hide();
    frameXferDetails->hide();
    frameActMom->hide();
    frameEnvMom->hide();
    switch (xType->currentIndex()) {
    case 1:
        labelTitle->setText(tr("Transfer"));
        frameXferDetails->show();
        frameXfer->show();
        cbAllocationPlan->setEnabled(false);
        break;
    case 2:
        labelTitle->setText(tr("Multiple"));
        frameActMom->show();
        cbAllocationPlan->setEnabled(true);
        break;
    case 3:
        labelTitle->setText(tr("Multiple"));
        frameEnvMom->show();
        cbAllocationPlan->setEnabled(true);
        break;
    default:
        labelTitle->setText(tr("Simple"));
        frameSimple->show();
        cbAllocationPlan->setEnabled(false);
        break;
    }
    // The box's own connection follows only its tick; this follows the kind as well.
    const bool frequency = cbAllocationPlan->isEnabled() && cbAllocationPlan->isChecked();
    cbSpan->setEnabled(frequency);
    editCount->setEnabled(frequency);
    editPeriod->setEnabled(frequency);

    name->setFocus();
    name->selectAll();
    adjustSize();
}

void XTemplateDialog::onAddMultAct()
{
    actMultView->addMultItem(lineTarget());
}

void XTemplateDialog::onAddMultActXfr()
{
    actMultView->addMultActXfrItem(lineTarget());
}

void XTemplateDialog::onAddMultEnvXfr()
{
    envMultView->addMultItem(lineTarget());
}

void XTemplateDialog::onCompleterSelected(int xid)
{
    VelmoraData& document = gMainWindow->document;
    XTemplate picked;
    try {
        picked = XTemplate(*document.manager.item(xid));
    } catch (const QString&) {
        // The record the list was filled from is gone; there is nothing to fill in.
        return;
    }
    const QString kept = name->text();
    loadTemplate(picked);
    name->setText(kept);
}

void XTemplateDialog::clearLines()
{
    actLines.clear();
    envLines.clear();
    actMultView->model->refresh(true, false);
    envMultView->model->refresh(true, false);
    updateMultTotal(ActMult, OvMoney());
    updateMultTotal(EnvMult, OvMoney());
}

OvMoney XTemplateDialog::lineTarget()
{
    // An amount still being typed counts before the new line is aimed at it.
    updatePayment();
    updateDeposit();
    const OvMoney paid = fieldMoney(payment);
    return paid.raw() != 0 ? -paid : fieldMoney(deposit);
}

void XTemplateDialog::writeAmount(const XTemplate& t)
{
    const QString shown = OvMoney::fromRaw(t.amount).formatMoney(5);
    payment->setText(t.amount < 0 ? shown : zeroText);
    deposit->setText(t.amount > 0 ? shown : zeroText);
}

qint64 XTemplateDialog::storedAmount() const
{
    const OvMoney paid = fieldMoney(payment);
    return paid.raw() > 0 ? (-paid).raw() : fieldMoney(deposit).raw();
}

QString XTemplateDialog::accountText(qint32 id) const
{
    AccountList& accounts = gMainWindow->document.accounts;
    if (id == -1)
        return accounts.names(false, false).value(0);
    try {
        return accounts.accountById(id)->name;
    } catch (const QString&) {
        // An account that is gone shows nothing, and OK then asks for one.
        return QString();
    }
}

QString XTemplateDialog::envelopeText(qint32 id) const
{
    EnvelopeList& envelopes = gMainWindow->document.envelopes;
    if (id == -1)
        return envelopes.names(false).value(0);
    try {
        return envelopes.envelopeById(id)->name;
    } catch (const QString&) {
        return QString();
    }
}

qint32 XTemplateDialog::accountId(const QString& text) const
{
    AccountList& accounts = gMainWindow->document.accounts;
    const AccountNode* node = nullptr;
    try {
        node = accounts.accountByName(text);
    } catch (const QString&) {
        node = nullptr;
    }
    // The lists offer no groups, but one can be typed; no transaction may name it, so a
    // template naming one would be refused every time it is used.
    if (!node || node->isGroup())
        throw tr("Bad Account specified.");
    return node->id;
}

qint32 XTemplateDialog::envelopeId(const QString& text) const
{
    EnvelopeList& envelopes = gMainWindow->document.envelopes;
    try {
        return envelopes.envelopeByName(text)->id;
    } catch (const QString&) {
        throw tr("Bad Envelope specified.");
    }
}
