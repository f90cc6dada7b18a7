// The transaction editor's reading of its form: the fields of the chosen kind read and checked
// into a record, and whether the form changed since it was loaded.

#include "ledger/xitemdialog.h"

#include "foundation/ovdatefield.h"
#include "foundation/ovrefusal.h"
#include "ledger/xmodel.h"

#include <QKeyEvent>

#include <optional>

namespace {

// A name the field holds that names no account or envelope is refused as a ledger cell and a
// split line refuse it; the field keeps the text to be mended.
qint32 accountId(QLineEdit* field)
{
    QString refusal;
    const std::optional<qint32> id = XModel::accountIdOfName(field->text(), &refusal);
    if (!id) {
        field->setFocus(Qt::OtherFocusReason);
        throw ovRefused(refusal);
    }
    return *id;
}

qint32 envelopeId(QLineEdit* field)
{
    QString refusal;
    const std::optional<qint32> id = XModel::envelopeIdOfName(field->text(), &refusal);
    if (!id) {
        field->setFocus(Qt::OtherFocusReason);
        throw ovRefused(refusal);
    }
    return *id;
}

// A multiple is what its lines add up to, and every line takes its date; neither has a
// bank record's date.
void takeLines(XTemplate& t, QList<XTemplate>& lines)
{
    t.bankDate = QDate();
    t.amount = 0;
    for (XTemplate& line : lines) {
        t.amount += line.amount;
        line.date = t.date;
        line.bankDate = QDate();
    }
}

// The date of one of the editor's date fields. A text that reads as no date is refused,
// the field taking the focus back with it; an emptied field means no date.
QDate formDate(QLineEdit* field)
{
    QString refusal;
    const std::optional<QDate> date = readStorableDate(field->text(), &refusal);
    if (!date) {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        throw ovRefused(refusal);
    }
    return *date;
}

} // namespace

void XItemDialog::rememberShownForm()
{
    filledFromElsewhere = false;
    shownForm.reset();
    refusedField = nullptr;
    shownTexts.clear();
    for (const QLineEdit* field : std::initializer_list<const QLineEdit*>{
             date, xferDateTo, simpleAccount, simpleEnvelope, xferAccountFrom, xferAccountTo,
             xferEnvelopeFrom, xferEnvelopeTo, actMultAccount, envMultEnvelope})
        shownTexts.insert(field, field->text());
    try {
        shownForm = toTemplate();
    } catch (const OvRefusal&) {
        // A form that cannot be read counts as changed when it is left.
    }
}

bool XItemDialog::formChanged()
{
    try {
        return !shownForm || !toTemplate().equals(*shownForm);
    } catch (const OvRefusal&) {
        return true;
    }
}

XTemplate XItemDialog::toTemplate()
{
    XTemplate t = itemTemplate;
    t.code = code->text();
    t.date = formDate(date);
    t.pyto = pyto->text();
    t.memo = memo->text();
    switch (sharedForm->kind()) {
    case XTemplateForm::Kind::Transfer:
        toXfer(t);
        break;
    case XTemplateForm::Kind::AccountMultiple:
        toActMult(t);
        break;
    case XTemplateForm::Kind::EnvelopeMultiple:
        toEnvMult(t);
        break;
    case XTemplateForm::Kind::Simple:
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
    t.amount = sharedForm->amount();
}

void XItemDialog::toXfer(XTemplate& t)
{
    t.type = Xfer;
    t.account = t.envelope = t.account2 = t.envelope2 = -1;
    t.code2 = xferCodeTo->text();
    t.date2 = formDate(xferDateTo);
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
    t.amount = sharedForm->amount();
}

void XItemDialog::toActMult(XTemplate& t)
{
    t.type = ActMult;
    t.account = accountId(actMultAccount);
    t.actKidList = actKidList;
    takeLines(t, t.actKidList);
}

void XItemDialog::toEnvMult(XTemplate& t)
{
    t.type = EnvMult;
    t.envelope = envelopeId(envMultEnvelope);
    t.envKidList = envKidList;
    takeLines(t, t.envKidList);
}

bool XItemDialog::readForm(XTemplate& into)
{
    try {
        into = toTemplate();
    } catch (const OvRefusal& refusal) {
        // A field that refused its text took the focus back: Escape there puts back its text.
        QLineEdit* field = qobject_cast<QLineEdit*>(focusWidget());
        refusedField = shownTexts.contains(field) ? field : nullptr;
        showError(refusal.text);
        return false;
    }
    return true;
}

void XItemDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && refusedField
        && refusedField == focusWidget()) {
        refusedField->setText(shownTexts.value(refusedField));
        refusedField->selectAll();
        refusedField = nullptr;
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
