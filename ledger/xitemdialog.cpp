#include "ledger/xitemdialog.h"

#include "foundation/ovdatefield.h"
#include "foundation/ovdatepopup.h"
#include "foundation/ovdatevalidator.h"
#include "foundation/ovformula.h"
#include "foundation/ovmoneyvalidator.h"
#include "ledger/xcompleter.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplatemultview.h"
#include "shell/mainwindowface.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

const QString zeroText = QStringLiteral("0.00");

VelmoraData& document()
{
    return gMainWindow->document;
}

OvMoney fieldMoney(const QLineEdit* field)
{
    return toMoney(evaluateFormula(cleanFormulaText(field->text())));
}

// The field shows the transaction's amount on its own side: payments without their sign.
QString sideText(qint64 amount, bool paymentSide)
{
    if (paymentSide ? amount < 0 : amount > 0)
        return OvMoney::fromRaw(amount).formatMoney(Separators | Unsigned);
    return zeroText;
}

// A payment wins over a deposit; a negative payment counts as none.
qint64 amountOf(const QLineEdit* payment, const QLineEdit* deposit)
{
    const OvMoney p = fieldMoney(payment);
    if (p.raw() <= 0)
        return fieldMoney(deposit).raw();
    return -p.raw();
}

// A budget whose accounts are all groups has no name for "any account": the field stays empty.
QString accountName(qint32 id)
{
    const AccountList& accounts = document().accounts;
    if (id == -1) {
        const QStringList names = accounts.names(false, false);
        return names.isEmpty() ? QString() : names.first();
    }
    try {
        return accounts.accountById(id)->name;
    } catch (const QString&) {
        return QString();
    }
}

QString envelopeName(qint32 id)
{
    const EnvelopeList& envelopes = document().envelopes;
    if (id == -1) {
        const QStringList names = envelopes.names(false);
        return names.isEmpty() ? QString() : names.first();
    }
    try {
        return envelopes.envelopeById(id)->name;
    } catch (const QString&) {
        return QString();
    }
}

qint32 accountId(const QLineEdit* field)
{
    return document().accounts.accountByName(field->text())->id;
}

qint32 envelopeId(const QLineEdit* field)
{
    return document().envelopes.envelopeByName(field->text())->id;
}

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

// A group holds no transaction, yet the template check lets one through; the store would
// then refuse it with a message of its own in the middle of writing.
bool namesAccountGroup(const XTemplate& t)
{
    const AccountList& accounts = document().accounts;
    auto group = [&accounts](qint32 id) { return id != -1 && accounts.isGroup(id); };
    if (group(t.account) || (t.type == Xfer && group(t.account2)))
        return true;
    for (const XTemplate& line : t.actKidList)
        if (line.type == ActMultKidXfer && group(line.account))
            return true;
    return false;
}

void showError(const QString& message)
{
    QMessageBox::warning(gMainWindow, QObject::tr("Transaction Error"), message, QMessageBox::Ok);
}

} // namespace

XItemDialog::XItemDialog(const XTemplate& tmpl, QWidget* parent)
    : QDialog(parent)
    , baseTemplate(tmpl)
{
    init();
    // What makes a template a template is not part of the transaction it creates.
    itemTemplate.name.clear();
    itemTemplate.inPlan = false;
    itemTemplate.count = 1;
    itemTemplate.period = 1;
    itemTemplate.span = SpanMonth;
}

XItemDialog::~XItemDialog() = default;

void XItemDialog::init()
{
    setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The validators connect first, so every reaction below sees the rewritten text.
    new OvDateValidator(date, dateFieldFormat(), false);
    new OvDateValidator(xferDateTo, dateFieldFormat(), false);
    for (QLineEdit* field : {payment, deposit, xferDepositTo, xferPaymentTo})
        new OvMoneyValidator(field, Separators);

    connect(buttonNextCheck, &QToolButton::clicked, this, &XItemDialog::onNextCheck);
    connect(buttonCalendar, &QToolButton::clicked, this, &XItemDialog::onCalendar);
    connect(buttonCalendarXfer, &QToolButton::clicked, this, &XItemDialog::onCalendarXfer);
    connect(xType, &QComboBox::currentIndexChanged, this, &XItemDialog::onTypeChanged);
    connect(pyto, &QLineEdit::editingFinished, this, &XItemDialog::updatePyto);
    connect(payment, &QLineEdit::editingFinished, this, &XItemDialog::updatePayment);
    connect(deposit, &QLineEdit::editingFinished, this, &XItemDialog::updateDeposit);
    connect(xferPaymentTo, &QLineEdit::editingFinished, this, &XItemDialog::updatePaymentTo);
    connect(xferDepositTo, &QLineEdit::editingFinished, this, &XItemDialog::updateDepositTo);
    connect(date, &QLineEdit::editingFinished, this, &XItemDialog::onDateChange);

    QPushButton* ok = buttonBox->button(QDialogButtonBox::Ok);
    QPushButton* close = buttonBox->button(QDialogButtonBox::Close);
    QPushButton* reset = buttonBox->button(QDialogButtonBox::Reset);
    ok->setText(tr("Save && &New"));
    ok->setToolTip(tr("Save Changes and Start New Transaction"));
    close->setText(tr("Save && &Close"));
    close->setToolTip(tr("Save Changes and Close"));
    buttonBox->button(QDialogButtonBox::Cancel)->setToolTip(tr("Close Without Saving Changes"));
    buttonBox->button(QDialogButtonBox::Help)->setToolTip(tr("Open Help"));
    reset->setText(tr("&Revert"));
    reset->setToolTip(tr("Revert Transaction to Original State"));
    reset->setFocusPolicy(Qt::NoFocus);
    connect(ok, &QPushButton::clicked, this, &XItemDialog::onOk);
    connect(close, &QPushButton::clicked, this, &XItemDialog::onClose);
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &QDialog::reject);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this, &XItemDialog::onHelpRequested);
    connect(reset, &QPushButton::clicked, this, &XItemDialog::onReset);

    VelmoraData& doc = document();
    const bool sorted =
        doc.settings.value(SettingsScope::Application, QStringLiteral("AppSettings.sortAutocompletes"), false)
            .toBool();
    const QStringList accountNames = doc.accounts.names(sorted, false);
    const QStringList envelopeNames = doc.envelopes.names(sorted);
    auto fill = [sorted](OvLineEdit* field, const QStringList& names) {
        field->setCompletionList(names, sorted);
        field->setAutoComplete(true);
        field->setPopupOnFocus(true);
    };
    for (OvLineEdit* field : {simpleAccount, xferAccountFrom, xferAccountTo, actMultAccount})
        fill(field, accountNames);
    for (OvLineEdit* field : {simpleEnvelope, xferEnvelopeFrom, xferEnvelopeTo, envMultEnvelope})
        fill(field, envelopeNames);

    completer = new XCompleter(pyto);
    pyto->setCompleter(completer);

    if (!view) {
        // Without a ledger the one transaction is stored and the dialog closes, so there is
        // never a stored transaction on display to delete.
        buttonDelete->setEnabled(false);
        buttonPrev->setEnabled(false);
        buttonNext->setEnabled(false);
        buttonClone->setEnabled(false);
        buttonNew->setEnabled(false);
        ok->setVisible(false);
        ok->setDefault(false);
        ok->setAutoDefault(false);
        close->setDefault(true);
    }

    actMultModel = new XTemplateMultModel(ActMult, &actKidList, this);
    envMultModel = new XTemplateMultModel(EnvMult, &envKidList, this);
    actMultView = new XTemplateMultView(actMultModel, ActMult, this);
    envMultView = new XTemplateMultView(envMultModel, EnvMult, this);
    connect(actMultModel, &XTemplateMultModel::updateMultTotal, this, &XItemDialog::updateMultTotal);
    connect(envMultModel, &XTemplateMultModel::updateMultTotal, this, &XItemDialog::updateMultTotal);
    connect(btnAddActMultItem, &QToolButton::clicked, this, &XItemDialog::onAddMultAct);
    connect(btnAddActMultEnvItem, &QToolButton::clicked, this, &XItemDialog::onAddMultAct);
    connect(btnAddActMultActItem, &QToolButton::clicked, this, &XItemDialog::onAddMultActXfr);
    connect(btnAddEnvMultItem, &QToolButton::clicked, this, &XItemDialog::onAddMultEnvXfr);
    connect(btnDelActMultItem, &QToolButton::clicked, actMultView, &XTemplateMultView::onDelMultItem);
    connect(btnDelEnvMultItem, &QToolButton::clicked, envMultView, &XTemplateMultView::onDelMultItem);
    multAccountLayout->addWidget(actMultView);
    multEnvelopeLayout->addWidget(envMultView);
    setTabOrder(actMultAccount, actMultView);
    setTabOrder(actMultView, btnAddActMultEnvItem);
    setTabOrder(envMultEnvelope, envMultView);
    setTabOrder(envMultView, btnAddEnvMultItem);

    // Without account-transfer lines an account multiple only gets envelope lines, through
    // the one plain add button.
    const bool actXfer =
        doc.settings
            .value(SettingsScope::Application, QStringLiteral("AccountSettings.enableMultActXfer"), false)
            .toBool();
    btnAddActMultItem->setVisible(!actXfer);
    btnAddActMultEnvItem->setVisible(actXfer);
    btnAddActMultActItem->setVisible(actXfer);

    // Starting from the last kind makes loading any other kind switch the frames.
    xType->setCurrentIndex(3);
    reloadTemplate();
}

void XItemDialog::reloadTemplate()
{
    itemTemplate = baseTemplate;
    if (xid != -1)
        itemTemplate.setFromItem(*document().manager.item(xid));
    loadTemplate(itemTemplate);
}

void XItemDialog::loadTemplate(XTemplate& t)
{
    const int completerMode = 2;
    const qint32 completerId = 0;

    const bool isNew = xid == -1;
    if (t.type == Xfer)
        labelTitle->setText(isNew ? tr("New Transfer") : tr("Edit Transfer"));
    else if (t.type == ActMult || t.type == EnvMult)
        labelTitle->setText(isNew ? tr("New Multiple") : tr("Edit Multiple"));
    else
        labelTitle->setText(isNew ? tr("New Simple") : tr("Edit Simple"));

    xType->setCurrentIndex(typeIndex(t.type));

    code->setText(t.code);
    date->setText(writeDateField(t.date));
    pyto->setText(t.pyto);
    memo->setText(t.memo);
    payment->setText(sideText(t.amount, true));
    deposit->setText(sideText(t.amount, false));

    loadSimple(t);
    loadXfer(t);
    loadActMult(t);
    loadEnvMult(t);

    completer->reload(completerMode, completerId);
}

void XItemDialog::clearLines()
{
    actKidList.clear();
    envKidList.clear();
    refreshLines();
    updateMultTotal(ActMult, OvMoney());
    updateMultTotal(EnvMult, OvMoney());
}

void XItemDialog::refreshLines()
{
    actMultModel->refresh(true, true);
    envMultModel->refresh(true, true);
}

void XItemDialog::focusField(QLineEdit* field)
{
    field->setFocus();
    field->selectAll();
}

void XItemDialog::loadSimple(const XTemplate& t)
{
    simpleAccount->setText(accountName(t.account));
    simpleEnvelope->setText(envelopeName(t.envelope));
    if (t.type != Simple)
        return;
    clearLines();
    switch (fieldHint) {
    case 2:
        focusField(simpleAccount);
        break;
    case 3:
        focusField(simpleEnvelope);
        break;
    case 4:
        focusField(date);
        break;
    case 7:
    case 8:
        focusField(payment);
        break;
    case 9:
        focusField(deposit);
        break;
    case 11:
        focusField(memo);
        break;
    case 12:
        focusField(pyto);
        break;
    default:
        focusField(code);
        break;
    }
}

void XItemDialog::loadXfer(const XTemplate& t)
{
    xferAccountFrom->setText(accountName(t.account));
    xferAccountTo->setText(accountName(t.account2));
    xferEnvelopeFrom->setText(envelopeName(t.envelope));
    xferEnvelopeTo->setText(envelopeName(t.envelope2));
    const bool accountXfer = t.account2 != -1;
    const bool envelopeXfer = t.envelope2 != -1;
    cbAccountXfer->setChecked(accountXfer);
    xferAccountFrom->setEnabled(accountXfer);
    xferAccountTo->setEnabled(accountXfer);
    cbEnvelopeXfer->setChecked(envelopeXfer);
    xferEnvelopeFrom->setEnabled(envelopeXfer);
    xferEnvelopeTo->setEnabled(envelopeXfer);

    xferPaymentTo->setText(deposit->text());
    xferDepositTo->setText(payment->text());
    updateArrows();

    if (t.type != Xfer) {
        // Ready for a switch to a transfer.
        xferCodeTo->setText(QStringLiteral("xfer"));
        xferDateTo->setText(date->text());
        xferPaytoTo->clear();
        xferMemoTo->clear();
        return;
    }
    clearLines();
    xferCodeTo->setText(t.code2);
    xferPaytoTo->setText(t.pyto2);
    xferMemoTo->setText(t.memo2);
    xferDateTo->setText(writeDateField(t.date2));
    switch (fieldHint) {
    case 2:
        focusField(xferAccountFrom);
        break;
    case 3:
        focusField(xferEnvelopeFrom);
        break;
    case 4:
        focusField(date);
        break;
    case 7:
    case 8:
        focusField(payment);
        break;
    case 9:
        focusField(deposit);
        break;
    case 11:
        focusField(memo);
        break;
    case 12:
        focusField(pyto);
        break;
    default:
        focusField(code);
        break;
    }
}

void XItemDialog::loadActMult(const XTemplate& t)
{
    actMultAccount->setText(accountName(t.account));
    if (t.type == ActMult)
        loadMultLines(t, ActMult, actMultAccount, 2);
}

void XItemDialog::loadEnvMult(const XTemplate& t)
{
    envMultEnvelope->setText(envelopeName(t.envelope));
    if (t.type == EnvMult)
        loadMultLines(t, EnvMult, envMultEnvelope, 3);
}

void XItemDialog::loadMultLines(const XTemplate& t, XTemplateType ownType, QLineEdit* nameField, int nameHint)
{
    actKidList = t.actKids();
    envKidList = t.envKids();
    refreshLines();
    // The other kind's lines are derived from this one's; both totals are shown.
    const XTemplateType otherType = ownType == ActMult ? EnvMult : ActMult;
    qint64 otherTotal = 0;
    for (const XTemplate& line : ownType == ActMult ? envKidList : actKidList)
        otherTotal += line.amount;
    updateMultTotal(otherType, OvMoney::fromRaw(otherTotal));
    updateMultTotal(ownType, OvMoney::fromRaw(t.amount));
    if (int(fieldHint) == nameHint) {
        focusField(nameField);
        return;
    }
    switch (fieldHint) {
    case 4:
        focusField(date);
        break;
    case 11:
        focusField(memo);
        break;
    case 12:
        focusField(pyto);
        break;
    default:
        focusField(code);
        break;
    }
}

XTemplate XItemDialog::toTemplate()
{
    XTemplate t = itemTemplate;
    t.code = code->text();
    t.date = readDateField(date->text());
    t.pyto = pyto->text();
    t.memo = memo->text();
    switch (xType->currentIndex()) {
    case 1:
        toXfer(t);
        break;
    case 2:
        toActMult(t);
        break;
    case 3:
        toEnvMult(t);
        break;
    default:
        toSimple(t);
        break;
    }
    return t;
}

void XItemDialog::toSimple(XTemplate& t)
{
    t.type = Simple;
    t.account = accountId(simpleAccount);
    t.envelope = envelopeId(simpleEnvelope);
    t.amount = amountOf(payment, deposit);
}

void XItemDialog::toXfer(XTemplate& t)
{
    t.type = Xfer;
    t.account = t.envelope = t.account2 = t.envelope2 = -1;
    t.code2 = xferCodeTo->text();
    t.date2 = readDateField(xferDateTo->text());
    t.pyto2 = xferPaytoTo->text();
    t.memo2 = xferMemoTo->text();
    if (cbAccountXfer->isChecked()) {
        t.account = accountId(xferAccountFrom);
        t.account2 = accountId(xferAccountTo);
    }
    if (cbEnvelopeXfer->isChecked()) {
        t.envelope = envelopeId(xferEnvelopeFrom);
        t.envelope2 = envelopeId(xferEnvelopeTo);
    }
    t.amount = amountOf(payment, deposit);
}

void XItemDialog::toActMult(XTemplate& t)
{
    t.type = ActMult;
    t.account = accountId(actMultAccount);
    t.bankDate = QDate();
    t.actKidList = actKidList;
    t.amount = 0;
    for (XTemplate& line : t.actKidList) {
        t.amount += line.amount;
        line.date = t.date;
        line.bankDate = QDate();
    }
}

void XItemDialog::toEnvMult(XTemplate& t)
{
    t.type = EnvMult;
    t.envelope = envelopeId(envMultEnvelope);
    t.bankDate = QDate();
    t.envKidList = envKidList;
    t.amount = 0;
    for (XTemplate& line : t.envKidList) {
        t.amount += line.amount;
        line.date = t.date;
        line.bankDate = QDate();
    }
}

bool XItemDialog::saveChanges(bool withoutAsking, bool cloning)
{
    XTemplate candidate;
    try {
        candidate = toTemplate();
    } catch (const QString& message) {
        showError(message);
        return false;
    }
    if (cloning) {
        for (QList<XTemplate>* lines : {&candidate.actKidList, &candidate.envKidList})
            for (XTemplate& line : *lines)
                line.actCleared = line.envCleared = line.actCleared2 = line.envCleared2 = 1;
    }

    VelmoraData& doc = document();
    const XTemplateValidity validity = candidate.validate(doc.accounts, doc.envelopes);
    if (!validity.valid) {
        if (!validity.messages.isEmpty())
            showError(validity.messages.first());
        return false;
    }
    if (namesAccountGroup(candidate)) {
        showError(tr("Bad Account specified."));
        return false;
    }
    if (view && candidate.equals(itemTemplate))
        return true;

    if (!withoutAsking) {
        QMessageBox box(QMessageBox::Warning, tr("Transaction Changed"),
                        tr("Transaction has changed. Would you like to save it?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        // A hasty Enter must not answer the question.
        for (QAbstractButton* button : box.buttons())
            if (auto* push = qobject_cast<QPushButton*>(button))
                push->setAutoDefault(false);
        box.exec();
        const QMessageBox::StandardButton answer = box.standardButton(box.clickedButton());
        if (answer == QMessageBox::No)
            return true;
        if (answer != QMessageBox::Yes)
            return false;
    }

    try {
        if (xid == -1)
            xid = doc.manager.createItem(candidate)->xid();
        else
            doc.manager.updateFromTemplate(candidate);
    } catch (const QString& message) {
        showError(message);
        return false;
    }
    itemTemplate = candidate;
    return true;
}

void XItemDialog::onOk()
{
    if (!saveChanges(true, false))
        return;
    xid = -1;
    if (!view) {
        accept();
        return;
    }
    itemTemplate = baseTemplate;
    loadTemplate(itemTemplate);
}

void XItemDialog::onClose()
{
    if (saveChanges(true, false))
        accept();
}

void XItemDialog::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("Edit_Transaction"));
}

void XItemDialog::onReset()
{
    loadTemplate(itemTemplate);
}

void XItemDialog::updateMultTotal(XTemplateType viewType, OvMoney amount)
{
    const QString text = QStringLiteral("<font color='")
                         + (amount.raw() < 0 ? QStringLiteral("red") : QStringLiteral("black"))
                         + QStringLiteral("'>") + amount.formatMoney(Separators) + QStringLiteral("</font>");
    if (viewType == ActMult)
        actMultTotal->setText(text);
    else if (viewType == EnvMult)
        envMultTotal->setText(text);
}

void XItemDialog::updatePyto()
{
    if (xferPaytoTo->text().isEmpty())
        xferPaytoTo->setText(pyto->text());
}

void XItemDialog::updatePayment()
{
    if (!payment->isModified())
        return;
    deposit->setText(zeroText);
    xferPaymentTo->setText(zeroText);
    xferDepositTo->setText(payment->text());
    payment->setText(payment->text());
    updateArrows();
}

void XItemDialog::updateDeposit()
{
    if (!deposit->isModified())
        return;
    payment->setText(zeroText);
    xferPaymentTo->setText(deposit->text());
    xferDepositTo->setText(zeroText);
    deposit->setText(deposit->text());
    updateArrows();
}

void XItemDialog::updatePaymentTo()
{
    if (!xferPaymentTo->isModified())
        return;
    payment->setText(zeroText);
    deposit->setText(xferPaymentTo->text());
    xferDepositTo->setText(zeroText);
    xferPaymentTo->setText(xferPaymentTo->text());
    updateArrows();
}

void XItemDialog::updateDepositTo()
{
    if (!xferDepositTo->isModified())
        return;
    payment->setText(xferDepositTo->text());
    deposit->setText(zeroText);
    xferPaymentTo->setText(zeroText);
    xferDepositTo->setText(xferDepositTo->text());
    updateArrows();
}

void XItemDialog::updateArrows()
{
    const QString arrow = deposit->text() != zeroText ? QStringLiteral("<-") : QStringLiteral("->");
    xferAccountArrow->setText(arrow);
    xferEnvelopeArrow->setText(arrow);
}

void XItemDialog::onTypeChanged()
{
    for (QFrame* frame : {frameSimple, frameXfer, frameXferDetails, frameActMom, frameEnvMom})
        frame->hide();
    const bool isNew = xid == -1;
    switch (xType->currentIndex()) {
    case 1:
        labelTitle->setText(isNew ? tr("New Transfer") : tr("Edit Transfer"));
        frameXferDetails->show();
        frameXfer->show();
        break;
    case 2:
        labelTitle->setText(isNew ? tr("New Multiple") : tr("Edit Multiple"));
        frameActMom->show();
        break;
    case 3:
        labelTitle->setText(isNew ? tr("New Multiple") : tr("Edit Multiple"));
        frameEnvMom->show();
        break;
    default:
        labelTitle->setText(isNew ? tr("New Simple") : tr("Edit Simple"));
        frameSimple->show();
        break;
    }
    onDateChange();
    focusField(code);
    adjustSize();
}

OvMoney XItemDialog::wantedTotal()
{
    updatePayment();
    updateDeposit();
    const OvMoney p = fieldMoney(payment);
    if (!p.isZero())
        return OvMoney::fromRaw(-p.raw());
    return fieldMoney(deposit);
}

void XItemDialog::onAddMultAct()
{
    actMultView->addMultItem(wantedTotal());
}

void XItemDialog::onAddMultActXfr()
{
    actMultView->addMultActXfrItem(wantedTotal());
}

void XItemDialog::onAddMultEnvXfr()
{
    envMultView->addMultItem(wantedTotal());
}

void XItemDialog::onNextCheck()
{
    XTemplate t;
    try {
        t = toTemplate();
    } catch (const QString& message) {
        showError(message);
        return;
    }
    if (t.account == -1)
        return;
    code->setText(document().manager.nextCheckNumber(t.account));
    focusField(date);
}

void XItemDialog::onCalendar()
{
    date->setText(writeDateField(OvDatePopUp::getDate(readDateField(date->text()), date)));
    focusField(pyto);
}

void XItemDialog::onCalendarXfer()
{
    xferDateTo->setText(writeDateField(OvDatePopUp::getDate(readDateField(xferDateTo->text()), xferDateTo)));
    focusField(xferPaytoTo);
}

void XItemDialog::onDateChange()
{
    const qint64 d = fieldMoney(deposit).raw();
    const qint64 e = fieldMoney(xferDepositTo).raw();
    const QDate d1 = readDateField(date->text());
    const QDate d2 = readDateField(xferDateTo->text());
    if ((d > 0 && d1 < d2) || (e > 0 && d2 < d1))
        xferDateTo->setText(writeDateField(d1));
}
