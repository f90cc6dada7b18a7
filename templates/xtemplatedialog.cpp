#include "templates/xtemplatedialog.h"

#include "foundation/ovscreenfit.h"
#include "foundation/ovintvalidator.h"
#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"
#include "ledger/xcelldelegate.h"
#include "ledger/xcompleter.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplatemultview.h"
#include "model/xitem.h"
#include "shell/mainwindowface.h"

#include <limits>

namespace {

// A count or period field as a number; anything that is not a 32-bit decimal integer is 0.
qint32 fieldNumber(const QLineEdit* field)
{
    bool ok = false;
    const int value = field->text().toInt(&ok, 10);
    return ok ? value : 0;
}

// A multiple's lines may each be amounts the budget can hold and still add up to one it
// cannot; such a template would only be refused later, when a transaction is made from it.
qint64 storableTotal(OvMoney total)
{
    if (!isStorableHundredths(total.raw()))
        throw ovRefused(amountBeyondBoundMessage());
    return total.raw();
}

// The form gives back texts of its own and its table's order of the lines even where the
// values are the template's. A value that stays takes the template's own form again, so a
// change undone by a later OK gives the template's bytes back.
void keepUnchangedForm(XTemplate& built, const XTemplate& old)
{
    for (QString XTemplate::*text :
         {&XTemplate::name, &XTemplate::code, &XTemplate::memo, &XTemplate::pyto, &XTemplate::bankPyto,
          &XTemplate::code2, &XTemplate::memo2, &XTemplate::pyto2, &XTemplate::bankPyto2}) {
        // An emptied text is stored as a blank template holds it.
        if (built.*text == old.*text)
            built.*text = old.*text;
        else if ((built.*text).isEmpty())
            built.*text = QString();
    }
    for (QList<XTemplate> XTemplate::*list : {&XTemplate::actKidList, &XTemplate::envKidList}) {
        QList<XTemplate> unmatched = old.*list;
        for (XTemplate& line : built.*list) {
            for (qsizetype i = 0; i < unmatched.size(); ++i) {
                if (unmatched.at(i).equals(line)) {
                    line = unmatched.takeAt(i);
                    break;
                }
            }
        }
        if (unmatched.isEmpty() && (built.*list).size() == (old.*list).size())
            built.*list = old.*list;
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
    ovFitDialogToScreen(this, buttonBox);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The validators connect first, so every reaction below sees the rewritten text.
    sharedForm =
        std::make_unique<XTemplateForm>(static_cast<Ui::XTemplateDialog*>(this), this, &actLines, &envLines);
    sharedForm->setUp();
    actMultView = sharedForm->actMultView;
    envMultView = sharedForm->envMultView;
    new OvIntValidator(editCount, 1, std::numeric_limits<qint32>::max());
    new OvIntValidator(editPeriod, 1, std::numeric_limits<qint32>::max());

    connect(buttonBox, SIGNAL(helpRequested()), this, SLOT(onHelpRequested()));
    connect(xType, &QComboBox::currentIndexChanged, this, &XTemplateDialog::onTypeChanged);
    connect(editCount, &QLineEdit::editingFinished, this, &XTemplateDialog::updateFrequency);
    connect(editPeriod, &QLineEdit::editingFinished, this, &XTemplateDialog::updateFrequency);
    connect(sharedForm->completer, &XCompleter::onSelected, this, &XTemplateDialog::onCompleterSelected);

    // Starting from the last kind makes loading any other kind switch the frames.
    sharedForm->setKind(XTemplateForm::Kind::EnvelopeMultiple);
    loadTemplate(*tmpl);
}

void XTemplateDialog::accept()
{
    // The template takes what the field or split-line cell being typed in shows.
    if (!XCellDelegate::finishEditing(this))
        return;
    const QString text = name->text();
    if (text.isEmpty()) {
        ovShowRefusal(this, {tr("Template Error"), tr("The Template must have a name.")});
        return;
    }
    VelmoraData& doc = document();
    if (text != tmpl->name && doc.templates.contains(text)) {
        ovShowRefusal(this, {tr("Template Error"), tr("The Template must have a unique name.")});
        return;
    }

    XTemplate built;
    built.name = text;
    try {
        switch (sharedForm->kind()) {
        case XTemplateForm::Kind::Transfer:
            storeXfer(built);
            break;
        case XTemplateForm::Kind::AccountMultiple:
            storeActMult(built);
            break;
        case XTemplateForm::Kind::EnvelopeMultiple:
            storeEnvMult(built);
            break;
        case XTemplateForm::Kind::Simple:
            storeSimple(built);
            break;
        }
    } catch (const OvRefusal& refusal) {
        ovShowRefusal(this, {tr("Template Error"), refusal.text});
        return;
    }

    const XTemplateValidity validity = built.validate(doc.accounts, doc.envelopes);
    if (!validity.valid) {
        if (!validity.messages.isEmpty())
            ovShowRefusal(this, {tr("Transaction Error"), validity.messages.first()});
        return;
    }

    // An OK that changed nothing leaves the template as it came, byte for byte: the form
    // would give it sorted lines and empty texts where it had none, and mark the budget
    // modified for nothing.
    if (!built.equals(*tmpl)) {
        keepUnchangedForm(built, *tmpl);
        *tmpl = built;
        changed = true;
        doc.setModified(true);
    }
    QDialog::accept();
}

void XTemplateDialog::loadTemplate(const XTemplate& t)
{
    // Selecting another index switches the frames at once.
    sharedForm->setKind(XTemplateForm::kindOf(t.type));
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

    sharedForm->loadAmount(t);

    loadSimple(t);
    loadXfer(t);
    loadActMult(t);
    loadEnvMult(t);

    name->setFocus();
    name->selectAll();
    sharedForm->completer->reload(2, 0);
}

void XTemplateDialog::loadSimple(const XTemplate& t)
{
    sharedForm->loadSimple(t);
}

void XTemplateDialog::loadXfer(const XTemplate& t)
{
    sharedForm->loadXfer(t);
}

void XTemplateDialog::loadActMult(const XTemplate& t)
{
    sharedForm->loadActMult(t);
}

void XTemplateDialog::loadEnvMult(const XTemplate& t)
{
    sharedForm->loadEnvMult(t);
}

void XTemplateDialog::storeSimple(XTemplate& t)
{
    t.type = Simple;
    t.code = code->text();
    t.pyto = pyto->text();
    t.memo = memo->text();
    t.account = accountId(simpleAccount->text());
    t.envelope = envelopeId(simpleEnvelope->text());
    t.amount = sharedForm->amount();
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
    t.amount = sharedForm->amount();
}

void XTemplateDialog::storeMultFields(XTemplate& t, XTemplateType type)
{
    t.type = type;
    t.inPlan = cbAllocationPlan->isChecked();
    t.count = fieldNumber(editCount);
    t.period = fieldNumber(editPeriod);
    t.span = cbSpan->currentIndex();
    t.code = code->text();
    t.pyto = pyto->text();
    t.memo = memo->text();
}

void XTemplateDialog::storeActMult(XTemplate& t)
{
    storeMultFields(t, ActMult);
    t.account = accountId(actMultAccount->text());
    t.actKidList = actLines;
    // A multiple is what its lines add up to; the amount fields only aim new lines.
    t.amount = storableTotal(actMultView->model->total());
}

void XTemplateDialog::storeEnvMult(XTemplate& t)
{
    storeMultFields(t, EnvMult);
    t.envelope = envelopeId(envMultEnvelope->text());
    t.envKidList = envLines;
    t.amount = storableTotal(envMultView->model->total());
}

void XTemplateDialog::onHelpRequested()
{
    gMainWindow->openHelpTopic(QStringLiteral("Edit_Template"));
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
    const XTemplateForm::Kind kind = sharedForm->showKind();
    labelTitle->setText(kind == XTemplateForm::Kind::Transfer ? tr("Transfer")
                        : XTemplateForm::isMultiple(kind)     ? tr("Multiple")
                                                              : tr("Simple"));
    // Only a multiple goes into the plan. The box's own connection follows only its tick;
    // this follows the kind as well.
    cbAllocationPlan->setEnabled(XTemplateForm::isMultiple(kind));
    const bool frequency = cbAllocationPlan->isEnabled() && cbAllocationPlan->isChecked();
    cbSpan->setEnabled(frequency);
    editCount->setEnabled(frequency);
    editPeriod->setEnabled(frequency);

    name->setFocus();
    name->selectAll();
    // Another kind shows other fields: the dialog takes the room they need.
    ovFitDialogToContents(this);
}

void XTemplateDialog::onCompleterSelected(int xid)
{
    VelmoraData& doc = document();
    XTemplate picked;
    try {
        picked = XTemplate(*doc.manager.item(xid));
    } catch (const OvRefusal&) {
        // The record the list was filled from is gone; there is nothing to fill in.
        return;
    }
    const QString kept = name->text();
    loadTemplate(picked);
    name->setText(kept);
}

qint32 XTemplateDialog::accountId(const QString& text) const
{
    AccountList& accounts = document().accounts;
    const AccountNode* node = nullptr;
    try {
        node = accounts.accountByName(text);
    } catch (const OvRefusal&) {
        node = nullptr;
    }
    // The lists offer no groups, but one can be typed; no transaction may name it, so a
    // template naming one would be refused every time it is used.
    if (!node || node->isGroup())
        throw ovRefused(tr("Bad Account specified."));
    return node->id;
}

qint32 XTemplateDialog::envelopeId(const QString& text) const
{
    EnvelopeList& envelopes = document().envelopes;
    try {
        return envelopes.envelopeByName(text)->id;
    } catch (const OvRefusal&) {
        throw ovRefused(tr("Bad Envelope specified."));
    }
}
