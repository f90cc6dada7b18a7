/*
 * Edits one XViewFilterData record in place through the generated form. The constructor copies
 * every flag, text, date and amount into the widgets; accept copies them back, but only after all
 * three amount fields and all three date fields have been read without refusal. loadOtherSide
 * fills the envelope-or-account combo from the document's tree on the other side of the ledger,
 * and storeOtherSide turns the chosen name back into an id. The signals that let typing or picking
 * choose an option are connected last, after loading. Only accept writes to the record, so a
 * dialog closed any other way leaves it as it was.
 */
#include "ledger/xviewconfigdialog.h"

#include "foundation/ovrefusal.h"
#include "foundation/ovscreenfit.h"
#include "foundation/ovcommitteddate.h"
#include "foundation/ovcommittedmoney.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovdatepopup.h"
#include "foundation/ovdatevalidator.h"
#include "foundation/ovmoneyvalidator.h"
#include "ledger/xviewconfig.h"
#include "shell/mainwindowface.h"

namespace {

// Shared by the three calendar slots. Any text the picker writes fires textChanged, which the
// constructor connects to that field's date option.
void popUpDate(QLineEdit* edit)
{
    OvDatePopUp::pickIntoField(edit);
}

} // namespace

XViewConfigDialog::XViewConfigDialog(XViewFilterData* data, QWidget* parent)
    : QDialog(parent, Qt::WindowFlags())
    , data(data)
{
    // Must come first: it creates every widget the rest of the constructor fills.
    setupUi(this);
    ovFitDialogToScreen(this, buttonBox);

    rbAnyDate->setChecked(data->anyDate);
    rbSpecificDay->setChecked(data->specificDay);
    rbDateRange->setChecked(data->dateRange);
    // Dates are written even when their option is not chosen, so values kept from an earlier use
    // of the dialog show again.
    editDay->setText(writeDateField(data->day));
    editDateFrom->setText(writeDateField(data->dateFrom));
    editDateTo->setText(writeDateField(data->dateTo));
    new OvDateValidator(editDay, dateFieldFormat(), false);
    new OvDateValidator(editDateFrom, dateFieldFormat(), false);
    new OvDateValidator(editDateTo, dateFieldFormat(), false);

    rbAnyCode->setChecked(data->anyCode);
    rbCodeNumber->setChecked(data->codeNumber);
    rbCodeAlpha->setChecked(data->codeAlpha);
    rbCodeText->setChecked(data->codeText);
    cbCodeExact->setChecked(data->codeExact);
    cbCodeRegex->setChecked(data->codeRegex);
    cbCodeCaseSens->setChecked(data->codeCaseSens);
    editCodeText->setText(data->codePattern);

    rbAnyPyto->setChecked(data->anyPyto);
    rbPytoText->setChecked(data->pytoText);
    cbPytoExact->setChecked(data->pytoExact);
    cbPytoRegex->setChecked(data->pytoRegex);
    cbPytoCaseSens->setChecked(data->pytoCaseSens);
    editPytoText->setText(data->pytoPattern);

    rbAnyType->setChecked(data->anyType);
    rbTypeXfer->setChecked(data->typeXfer);
    rbTypeMult->setChecked(data->typeMult);
    rbEnvAct->setChecked(data->envAct);
    cbDescendants->setChecked(data->descendants);
    // Also labels the option as Envelope or Account to suit the ledger's side; no other widget
    // depends on it.
    loadOtherSide();

    rbAnyAmount->setChecked(data->anyAmount);
    rbAmountDeposit->setChecked(data->amountDeposit);
    rbAmountPayment->setChecked(data->amountPayment);
    rbAmountSpecific->setChecked(data->amountSpecific);
    rbAmountRange->setChecked(data->amountRange);
    // The same Separators form is given to the validators below, so the text written here is in
    // the form they check.
    editAmount->setText(data->amount.formatMoney(Separators));
    editAmountFrom->setText(data->amountFrom.formatMoney(Separators));
    editAmountTo->setText(data->amountTo.formatMoney(Separators));
    new OvMoneyValidator(editAmount, Separators);
    new OvMoneyValidator(editAmountFrom, Separators);
    new OvMoneyValidator(editAmountTo, Separators);

    rbAnyCleared->setChecked(data->anyCleared);
    rbClearedCleared->setChecked(data->clearedCleared);
    rbClearedUncleared->setChecked(data->clearedUncleared);
    rbClearedPending->setChecked(data->clearedPending);

    rbAnyMemo->setChecked(data->anyMemo);
    rbMemoText->setChecked(data->memoText);
    cbMemoExact->setChecked(data->memoExact);
    cbMemoRegex->setChecked(data->memoRegex);
    cbMemoCaseSens->setChecked(data->memoCaseSens);
    editMemoText->setText(data->memoPattern);

    rbAnyImport->setChecked(data->anyImport);
    rbImportsNew->setChecked(data->importsNew);
    rbImportsNone->setChecked(data->importsNone);

    connect(buttonBox, SIGNAL(helpRequested()), this, SLOT(onHelpRequested()));
    connect(buttonCalendarDay, SIGNAL(clicked()), this, SLOT(onPopUpDay()));
    connect(buttonCalendarDateFrom, SIGNAL(clicked()), this, SLOT(onPopUpDateFrom()));
    connect(buttonCalendarDateTo, SIGNAL(clicked()), this, SLOT(onPopUpDateTo()));
    // Made after everything is loaded, so that only the user's own typing, picking and
    // choosing selects an option; filling the fields above must choose nothing.
    connect(editPytoText, SIGNAL(textChanged(QString)), rbPytoText, SLOT(click()));
    connect(editCodeText, SIGNAL(textChanged(QString)), rbCodeText, SLOT(click()));
    connect(editDay, SIGNAL(textChanged(QString)), rbSpecificDay, SLOT(click()));
    connect(editDateFrom, SIGNAL(textChanged(QString)), rbDateRange, SLOT(click()));
    connect(editDateTo, SIGNAL(textChanged(QString)), rbDateRange, SLOT(click()));
    connect(editAmount, SIGNAL(textChanged(QString)), rbAmountSpecific, SLOT(click()));
    connect(editAmountFrom, SIGNAL(textChanged(QString)), rbAmountRange, SLOT(click()));
    connect(editAmountTo, SIGNAL(textChanged(QString)), rbAmountRange, SLOT(click()));
    connect(editMemoText, SIGNAL(textChanged(QString)), rbMemoText, SLOT(click()));
    // activated is emitted only for a user's choice, so setCurrentIndex in loadOtherSide clicks
    // nothing even if it ran after this.
    connect(comboEnvAct, SIGNAL(activated(int)), rbEnvAct, SLOT(click()));

    // Help is reached through the button box's help button instead.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    // Sizes the dialog after every text, including the relabelled option, has been set.
    adjustSize();
}

XViewConfigDialog::~XViewConfigDialog() = default;

void XViewConfigDialog::loadOtherSide()
{
    QStringList names;
    QString currentName;
    bool known = false;
    // An account ledger filters by envelope and an envelope ledger by account; the combo lists the
    // names of the other tree.
    if (data->side == LedgerSide::Account) {
        rbEnvAct->setText(tr("Envelope"));
        const EnvelopeList& envelopes = document().envelopes;
        names = envelopes.names();
        known = envelopes.hasId(data->envActId);
        if (known)
            currentName = envelopes.envelopeById(data->envActId)->name;
    } else if (data->side == LedgerSide::Envelope) {
        rbEnvAct->setText(tr("Account"));
        const AccountList& accounts = document().accounts;
        names = accounts.names();
        known = accounts.hasId(data->envActId);
        if (known)
            currentName = accounts.accountById(data->envActId)->name;
    } else {
        // Neither side: the combo stays empty, so storeOtherSide will find no name and keep
        // envActId.
        return;
    }
    comboEnvAct->addItems(names);
    // -1 means no choice was made; the combo is left as addItems left it.
    if (data->envActId == -1)
        return;
    // A node deleted since it was chosen leaves no entry current; its id stays until the
    // user picks another.
    comboEnvAct->setCurrentIndex(
        known ? comboEnvAct->findText(currentName, Qt::MatchFlags(Qt::MatchExactly | Qt::MatchCaseSensitive))
              : -1);
}

void XViewConfigDialog::storeOtherSide()
{
    // An empty combo names nothing to look up; the earlier choice stays.
    const QString name = comboEnvAct->currentText();
    if (name.isEmpty())
        return;
    // The look-up is expected to throw OvRefusal when no node has the name, as the catch below
    // shows.
    try {
        if (data->side == LedgerSide::Account)
            data->envActId = document().envelopes.envelopeByName(name)->id;
        else if (data->side == LedgerSide::Envelope)
            data->envActId = document().accounts.accountByName(name)->id;
    } catch (const OvRefusal&) {
        // Every entry is a name the tree held when the dialog opened and nothing can change
        // the tree while the dialog runs; a failed look-up keeps the earlier choice.
    }
}

void XViewConfigDialog::accept()
{
    // An amount the budget cannot hold is no filter either; nothing changes until it is mended.
    QLineEdit* const amountFields[] = {editAmount, editAmountFrom, editAmountTo};
    // Every field is read before anything is written, so a refused field returns here with the
    // record untouched and the dialog still open. Amounts are read before dates, so with both
    // wrong the amount is refused first.
    OvMoney amounts[3];
    for (int i = 0; i < 3; ++i) {
        const std::optional<OvMoney> typed = ovCommittedFieldMoney(amountFields[i], tr("Bad Amount"));
        if (!typed)
            return;
        amounts[i] = *typed;
    }
    // So is a date that reads as none; an emptied field sets no date.
    QLineEdit* const dateFields[] = {editDay, editDateFrom, editDateTo};
    QDate dates[3];
    for (int i = 0; i < 3; ++i) {
        const std::optional<QDate> typed = ovCommittedFieldDate(dateFields[i], tr("Bad Date"));
        if (!typed)
            return;
        dates[i] = *typed;
    }

    // Values are stored whichever option of a group is checked; the flags decide which of them the
    // filter tests.
    data->anyDate = rbAnyDate->isChecked();
    data->specificDay = rbSpecificDay->isChecked();
    data->dateRange = rbDateRange->isChecked();
    data->day = dates[0];
    data->dateFrom = dates[1];
    data->dateTo = dates[2];

    data->anyCode = rbAnyCode->isChecked();
    data->codeNumber = rbCodeNumber->isChecked();
    data->codeAlpha = rbCodeAlpha->isChecked();
    data->codeText = rbCodeText->isChecked();
    data->codeExact = cbCodeExact->isChecked();
    data->codeRegex = cbCodeRegex->isChecked();
    data->codeCaseSens = cbCodeCaseSens->isChecked();
    data->codePattern = editCodeText->text();

    data->anyPyto = rbAnyPyto->isChecked();
    data->pytoText = rbPytoText->isChecked();
    data->pytoExact = cbPytoExact->isChecked();
    data->pytoRegex = cbPytoRegex->isChecked();
    data->pytoCaseSens = cbPytoCaseSens->isChecked();
    data->pytoPattern = editPytoText->text();

    data->anyType = rbAnyType->isChecked();
    data->typeXfer = rbTypeXfer->isChecked();
    data->typeMult = rbTypeMult->isChecked();
    data->envAct = rbEnvAct->isChecked();
    data->descendants = cbDescendants->isChecked();
    // Runs whether or not the envelope/account option is checked, so the shown entry becomes
    // envActId either way.
    storeOtherSide();

    data->anyAmount = rbAnyAmount->isChecked();
    data->amountDeposit = rbAmountDeposit->isChecked();
    data->amountPayment = rbAmountPayment->isChecked();
    data->amountSpecific = rbAmountSpecific->isChecked();
    data->amountRange = rbAmountRange->isChecked();
    data->amount = amounts[0];
    data->amountFrom = amounts[1];
    data->amountTo = amounts[2];

    data->anyCleared = rbAnyCleared->isChecked();
    data->clearedCleared = rbClearedCleared->isChecked();
    data->clearedUncleared = rbClearedUncleared->isChecked();
    data->clearedPending = rbClearedPending->isChecked();

    data->anyMemo = rbAnyMemo->isChecked();
    data->memoText = rbMemoText->isChecked();
    data->memoExact = cbMemoExact->isChecked();
    data->memoRegex = cbMemoRegex->isChecked();
    data->memoCaseSens = cbMemoCaseSens->isChecked();
    data->memoPattern = editMemoText->text();

    data->anyImport = rbAnyImport->isChecked();
    data->importsNew = rbImportsNew->isChecked();
    data->importsNone = rbImportsNone->isChecked();

    // Reached only after every field has been written back.
    QDialog::accept();
}

void XViewConfigDialog::onHelpRequested()
{
    // The topic name goes through tr, so a translation can point to another help topic.
    gMainWindow->openHelpTopic(tr("Transaction_Filter"));
}

void XViewConfigDialog::onPopUpDay()
{
    popUpDate(editDay);
}

void XViewConfigDialog::onPopUpDateFrom()
{
    popUpDate(editDateFrom);
}

void XViewConfigDialog::onPopUpDateTo()
{
    popUpDate(editDateTo);
}
