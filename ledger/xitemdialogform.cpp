// The transaction editor's form: filling it from a transaction, switching its kinds, where
// the focus goes, and the date, check-number and calendar helpers of its fields.

#include "ledger/xitemdialog.h"

#include "foundation/ovscreenfit.h"

#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovdatepopup.h"
#include "foundation/ovformula.h"
#include "ledger/xcompleter.h"
#include "ledger/xmodel.h"
#include "ledger/xviewconfig.h"
#include "shell/mainwindowface.h"

void XItemDialog::loadTemplate(XTemplate& t)
{
    int completerMode = 2;
    qint32 completerId = 0;
    if (const XModel* model = ledgerModel()) {
        updateLedgerButtons();
        completerMode = model->config->getSide() != LedgerSide::Account ? 1 : 0;
        completerId = model->config->getId();
    }

    const XTemplateForm::Kind kind = XTemplateForm::kindOf(t.type);
    labelTitle->setText(kindTitle(kind));
    sharedForm->setKind(kind);

    code->setText(t.code);
    date->setText(writeDateField(t.date));
    pyto->setText(t.pyto);
    memo->setText(t.memo);
    sharedForm->loadAmount(t);

    loadSimple(t);
    loadXfer(t);
    loadActMult(t);
    loadEnvMult(t);

    sharedForm->completer->reload(completerMode, completerId);
    // Both sides loaded on one day, or the other side without a day of its own, move
    // together until the user dates the other side.
    followedDate = xferDateTo->text();
    secondDateFollows = followedDate.isEmpty() || followedDate == date->text();
}

void XItemDialog::focusField(QLineEdit* field)
{
    field->setFocus();
    field->selectAll();
}

void XItemDialog::loadSimple(const XTemplate& t)
{
    sharedForm->loadSimple(t);
    if (t.type == Simple)
        focusByHint(simpleAccount, simpleEnvelope, true);
}

void XItemDialog::loadXfer(const XTemplate& t)
{
    sharedForm->loadXfer(t);
    // Otherwise ready for a switch to a transfer.
    xferDateTo->setText(t.type == Xfer ? writeDateField(t.date2) : date->text());
    if (t.type == Xfer)
        focusByHint(xferAccountFrom, xferEnvelopeFrom, true);
}

// A multiple's amounts live in its lines: an amount hint lands on Code.
void XItemDialog::loadActMult(const XTemplate& t)
{
    sharedForm->loadActMult(t);
    if (t.type == ActMult)
        focusByHint(actMultAccount, nullptr, false);
}

void XItemDialog::loadEnvMult(const XTemplate& t)
{
    sharedForm->loadEnvMult(t);
    if (t.type == EnvMult)
        focusByHint(nullptr, envMultEnvelope, false);
}

void XItemDialog::focusByHint(QLineEdit* accountField, QLineEdit* envelopeField, bool amounts)
{
    QLineEdit* field = code;
    switch (fieldHint) {
    case XDataField::Account:
        field = accountField ? accountField : code;
        break;
    case XDataField::Envelope:
        field = envelopeField ? envelopeField : code;
        break;
    case XDataField::Date:
        field = date;
        break;
    case XDataField::Amount:
    case XDataField::Payment:
        field = amounts ? payment : code;
        break;
    case XDataField::Deposit:
        field = amounts ? deposit : code;
        break;
    case XDataField::Memo:
        field = memo;
        break;
    case XDataField::Pyto:
        field = pyto;
        break;
    default:
        break;
    }
    focusField(field);
}

QString XItemDialog::kindTitle(XTemplateForm::Kind kind) const
{
    const bool isNew = xid == -1;
    switch (kind) {
    case XTemplateForm::Kind::Transfer:
        return isNew ? tr("New Transfer") : tr("Edit Transfer");
    case XTemplateForm::Kind::AccountMultiple:
    case XTemplateForm::Kind::EnvelopeMultiple:
        return isNew ? tr("New Multiple") : tr("Edit Multiple");
    case XTemplateForm::Kind::Simple:
        break;
    }
    return isNew ? tr("New Simple") : tr("Edit Simple");
}

void XItemDialog::onTypeChanged()
{
    labelTitle->setText(kindTitle(sharedForm->showKind()));
    onDateChange();
    focusField(code);
    // Another kind shows other fields: the dialog takes the room they need.
    ovFitDialogToContents(this);
}

void XItemDialog::onNextCheck()
{
    if (!finishEditing())
        return;
    XTemplate t;
    if (!readForm(t))
        return;
    if (t.account == -1)
        return;
    code->setText(document().manager.nextCheckNumber(t.account));
    focusField(date);
}

void XItemDialog::onCalendar()
{
    if (!finishEditing())
        return;
    if (OvDatePopUp::pickIntoField(date))
        onDateChange();
    focusField(pyto);
}

void XItemDialog::onCalendarXfer()
{
    if (!finishEditing())
        return;
    OvDatePopUp::pickIntoField(xferDateTo);
    focusField(xferPaytoTo);
}

void XItemDialog::onDateChange()
{
    // A new transaction's other side happens when the first does, until the user dates it.
    if (xid == -1 && secondDateFollows && xferDateTo->text() == followedDate) {
        xferDateTo->setText(date->text());
        followedDate = date->text();
        return;
    }
    secondDateFollows = false;
    // A deposit the budget cannot hold moves no date; storing refuses it.
    auto deposits = [](const QLineEdit* field) {
        return variantToStorableMoney(field->text()).value_or(OvMoney()).raw() > 0;
    };
    const QDate d1 = readDateField(date->text());
    const QDate d2 = readDateField(xferDateTo->text());
    if ((deposits(deposit) && d1 < d2) || (deposits(xferDepositTo) && d2 < d1))
        xferDateTo->setText(writeDateField(d1));
}
