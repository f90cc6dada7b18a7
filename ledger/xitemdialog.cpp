#include "ledger/xitemdialog.h"

#include "foundation/ovscreenfit.h"
#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovdatepopup.h"
#include "foundation/ovdatevalidator.h"
#include "foundation/ovformula.h"
#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"
#include "ledger/autofilldialog.h"
#include "ledger/xcelldelegate.h"
#include "ledger/xcompleter.h"
#include "ledger/xferotherside.h"
#include "ledger/xitemsavecheck.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xtemplatemultview.h"
#include "ledger/xtemplatescale.h"
#include "ledger/xviewconfig.h"
#include "shell/mainwindowface.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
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

void showError(const QString& message)
{
    ovShowRefusal(gMainWindow, {QObject::tr("Transaction Error"), message});
}

// Whether a slot holds a record, rather than nothing or a deleted one.
bool isLive(qint32 xid)
{
    try {
        const qint32 type = document().manager.data(xid).type;
        return type >= Xfer && type <= EnvMultKidXfer;
    } catch (const OvRefusal&) {
        return false;
    }
}

// Whether a live record is one of the transaction t holds: its own record, a transfer's
// other side or one of its lines.
bool isOfTransaction(const XTemplate& t, qint32 record)
{
    if (t.xid == -1 || !isLive(record))
        return false;
    if (record == t.xid || record == t.xid2)
        return true;
    const XData& data = document().manager.data(record);
    return isLineType(data.type) && data.mom == t.xid;
}

// A split with no line, or with lines of nothing, books nothing anywhere.
bool isEmptySplit(const XTemplate& t)
{
    if (t.type != ActMult && t.type != EnvMult)
        return false;
    const QList<XTemplate>& lines = t.lines();
    return std::all_of(lines.begin(), lines.end(), [](const XTemplate& line) { return line.amount == 0; });
}

// The data of the menu entry that saves the form as a template; every other entry names one.
constexpr int saveAsTemplate = 123;

} // namespace

XItemDialog::XItemDialog(qint32 itemXid, const XTemplate& tmpl, XTableView* ledgerView, XDataField hint,
                         QWidget* parent)
    : QDialog(parent)
    , xid(itemXid)
    , baseTemplate(tmpl)
    , view(ledgerView)
    , fieldHint(hint)
{
    init();
}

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
    rememberShownForm();
}

XItemDialog::~XItemDialog()
{
    // The fields go with the QDialog part, after this part is gone; a field losing the
    // focus then must not reach the slots of this part.
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
}

void XItemDialog::init()
{
    setupUi(this);
    ovFitDialogToScreen(this, buttonBox);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The validators connect first, so every reaction below sees the rewritten text.
    new OvDateValidator(date, dateFieldFormat(), false);
    new OvDateValidator(xferDateTo, dateFieldFormat(), false);
    sharedForm =
        std::make_unique<XTemplateForm>(static_cast<Ui::XItemDialog*>(this), this, &actKidList, &envKidList);
    sharedForm->setUp();
    actMultView = sharedForm->actMultView;
    envMultView = sharedForm->envMultView;
    // From each line table the tab goes on to its first add button.
    setTabOrder(actMultView, btnAddActMultEnvItem);
    setTabOrder(envMultView, btnAddEnvMultItem);

    connect(buttonNextCheck, &QToolButton::clicked, this, &XItemDialog::onNextCheck);
    connect(buttonCalendar, &QToolButton::clicked, this, &XItemDialog::onCalendar);
    connect(buttonCalendarXfer, &QToolButton::clicked, this, &XItemDialog::onCalendarXfer);
    connect(xType, &QComboBox::currentIndexChanged, this, &XItemDialog::onTypeChanged);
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

    connect(sharedForm->completer, &XCompleter::onSelected, this, &XItemDialog::onCompleterSelected);

    connect(buttonNew, &QToolButton::clicked, this, &XItemDialog::onNew);
    connect(buttonDelete, &QToolButton::clicked, this, &XItemDialog::onDelete);
    connect(buttonClone, &QToolButton::clicked, this, &XItemDialog::onClone);
    connect(buttonTemplateMenu, &QToolButton::clicked, this, &XItemDialog::onTemplateMenu);
    connect(buttonPrev, &QToolButton::clicked, this, &XItemDialog::onPrev);
    connect(buttonNext, &QToolButton::clicked, this, &XItemDialog::onNext);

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

    // Starting from the last kind makes loading any other kind switch the frames.
    sharedForm->setKind(XTemplateForm::Kind::EnvelopeMultiple);
    reloadTemplate();
}

XModel* XItemDialog::ledgerModel() const
{
    if (!view)
        return nullptr;
    return qobject_cast<XModel*>(static_cast<QTableView*>(view)->model());
}

void XItemDialog::updateLedgerButtons()
{
    const XModel* model = ledgerModel();
    if (!model)
        return;
    qint64 row = 0;
    const bool listed = xid != -1 && model->rows.find(xid, row);
    buttonPrev->setEnabled(listed && row > 0);
    buttonDelete->setEnabled(xid != -1);
}

void XItemDialog::selectInLedger(qint32 rowXid)
{
    if (view)
        view->selectXItem(rowXid, XDataField::None, QAbstractItemView::EnsureVisible);
}

XTemplate XItemDialog::newTransaction() const
{
    XTemplate t = baseTemplate;
    if (view) {
        t.date = ovToday();
        t.date2 = t.date;
    }
    return t;
}

void XItemDialog::reloadTemplate()
{
    itemTemplate = newTransaction();
    if (xid != -1)
        itemTemplate.setFromItem(*document().manager.item(xid));
    loadTemplate(itemTemplate);
    rememberShownForm();
}

void XItemDialog::rememberShownForm()
{
    filledFromElsewhere = false;
    shownForm.reset();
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

void XItemDialog::reject()
{
    if (!formChanged()) {
        QDialog::reject();
        return;
    }
    QMessageBox box(QMessageBox::Warning, tr("Transaction Changed"),
                    tr("Transaction has changed. Would you like to save it?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    const QMessageBox::StandardButton answer = box.standardButton(box.clickedButton());
    if (answer == QMessageBox::Yes)
        onClose();
    else if (answer == QMessageBox::No)
        QDialog::reject();
}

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

bool XItemDialog::finishEditing()
{
    // The tool buttons take no focus, so the field or cell being typed in would otherwise
    // keep its edit while the button reads the form.
    return XCellDelegate::finishEditing(this);
}

bool XItemDialog::readForm(XTemplate& into)
{
    try {
        into = toTemplate();
    } catch (const OvRefusal& refusal) {
        showError(refusal.text);
        return false;
    }
    return true;
}

bool XItemDialog::saveChanges(bool withoutAsking, bool cloning)
{
    XTemplate candidate;
    if (!readForm(candidate))
        return false;
    if (cloning) {
        for (QList<XTemplate>* lines : {&candidate.actKidList, &candidate.envKidList})
            for (XTemplate& line : *lines)
                line.actCleared = line.envCleared = line.actCleared2 = line.envCleared2 = NotCleared;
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

    if (isEmptySplit(candidate)) {
        showError(tr("A split needs at least one line with an amount. Add a line and give it an amount, "
                     "or choose another kind of transaction."));
        return false;
    }
    qint32 ledgerAccount = -1;
    if (const XModel* model = ledgerModel(); model && model->config->getSide() == LedgerSide::Account)
        ledgerAccount = model->config->getId();
    if (!XItemSaveCheck::confirm(this, candidate, itemTemplate.type, actKidList, envKidList, ledgerAccount,
                                 filledFromElsewhere))
        return false;
    qint32 otherSide = -1;
    if (!askImportedOtherSide(this, candidate, itemTemplate, otherSide))
        return false;

    try {
        if (xid == -1)
            xid = doc.manager.createItem(candidate)->xid();
        else
            doc.manager.updateFromTemplate(candidate);
        // The statement's record the transfer's side now stands for.
        if (otherSide >= 0)
            doc.manager.deleteItem(doc.manager.item(otherSide));
    } catch (const OvRefusal& refusal) {
        showError(refusal.text);
        return false;
    }
    itemTemplate = candidate;
    rememberShownForm();
    return true;
}

void XItemDialog::onPrev()
{
    if (!finishEditing())
        return;
    if (!saveChanges(false, false) || !view)
        return;
    movePrev();
}

void XItemDialog::onNext()
{
    if (!finishEditing())
        return;
    if (!saveChanges(false, false) || !view)
        return;
    moveNext();
}

void XItemDialog::movePrev()
{
    const XIndex& rows = ledgerModel()->rows;
    qint64 row = 0;
    if (rows.isEmpty()) {
        xid = -1;
    } else if (xid != -1 && rows.find(xid, row)) {
        // On the first row the transaction stays and nothing is selected.
        if (row > 0) {
            xid = rows.at(row - 1).xid;
            selectInLedger(xid);
        }
    } else {
        // Filtered out meanwhile, or new: go on from the ledger's selection, else its end.
        xid = view->currentXid();
        if (xid == -1)
            xid = rows.last().xid;
        selectInLedger(xid);
    }
    reloadTemplate();
}

void XItemDialog::moveNext()
{
    const XIndex& rows = ledgerModel()->rows;
    qint64 row = 0;
    if (rows.isEmpty()) {
        xid = -1;
    } else if (xid == -1) {
        selectInLedger(rows.last().xid);
    } else if (rows.find(xid, row)) {
        // Past the last row comes a new transaction, with the last row still selected.
        if (row == rows.size() - 1) {
            xid = -1;
            selectInLedger(rows.last().xid);
        } else {
            xid = rows.at(row + 1).xid;
            selectInLedger(xid);
        }
    } else {
        xid = view->currentXid();
        selectInLedger(xid);
    }
    reloadTemplate();
}

void XItemDialog::startNew()
{
    const qint32 shown = xid;
    xid = -1;
    selectInLedger(shown);
    itemTemplate = newTransaction();
    loadTemplate(itemTemplate);
    rememberShownForm();
}

bool XItemDialog::isOfFormTransaction(qint32 record) const
{
    return isOfTransaction(itemTemplate, record);
}

void XItemDialog::showAfterLostRecord(qint64 shownRow)
{
    const XIndex& rows = ledgerModel()->rows;
    xid = -1;
    for (const XIndexItem& row : rows) {
        if (isOfFormTransaction(row.xid)) {
            xid = row.xid;
            break;
        }
    }
    // As after a delete: the row before, else the one that took its place.
    if (xid == -1 && !rows.isEmpty())
        xid = rows.at(std::clamp<qint64>(shownRow - 1, 0, rows.size() - 1)).xid;
    if (xid == -1) {
        startNew();
        return;
    }
    selectInLedger(xid);
    reloadTemplate();
}

void XItemDialog::onNew()
{
    if (!finishEditing())
        return;
    if (saveChanges(false, false))
        startNew();
}

void XItemDialog::onDelete()
{
    if (!finishEditing())
        return;
    if (xid == -1)
        return;
    QString question = tr("Are you sure you would like to delete the transaction?");
    try {
        question += XItemSaveCheck::removedMarksText(document().manager.transactionRecord(xid));
    } catch (const OvRefusal& refusal) {
        showError(refusal.text);
        return;
    }
    if (QMessageBox::warning(this, tr("Confirm Delete"), question, QMessageBox::Ok | QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    qint64 shownRow = -1;
    if (const XModel* model = ledgerModel())
        model->rows.find(xid, shownRow);
    // The form is offered for storing once. When it cannot be left, nothing is deleted:
    // the dialog would otherwise go on showing a transaction that is gone. Once it can, the
    // moves below find the form as loaded and ask nothing more.
    if (!saveChanges(false, false))
        return;
    // The store may have removed the record on display (its split line was taken out of
    // the table), and its slot may even hold another transaction now: nothing the user
    // looked at is left to delete. The dialog shows what is there instead.
    if (view && !isOfFormTransaction(xid)) {
        showAfterLostRecord(shownRow);
        return;
    }
    // The form shows the whole transaction, a multiple also when it was opened on one of
    // its lines; all of it goes, as the question says. The dialog moves off it first, to a
    // row that is no part of it.
    const XTemplate doomed = itemTemplate;
    const qint32 shown = xid;
    const qint32 doomedRecord = document().manager.transactionRecord(shown);
    const auto isDoomed = [&doomed, shown](qint32 record) {
        return record == shown || isOfTransaction(doomed, record);
    };
    if (view) {
        movePrev();
        if (isDoomed(xid))
            moveNext();
    }
    if (isDoomed(xid))
        startNew();
    VelmoraData& doc = document();
    try {
        doc.manager.deleteItem(doc.manager.item(doomedRecord));
    } catch (const OvRefusal& refusal) {
        showError(refusal.text);
    }
    // The deletion may take the transaction now on display with it (the other side of a
    // transfer that the same ledger lists) or change it (a line of the same multiple).
    if (xid != -1 && !isLive(xid))
        xid = -1;
    reloadTemplate();
}

void XItemDialog::onClone()
{
    if (!finishEditing())
        return;
    const qint32 shownXid = xid;
    const XTemplate shown = itemTemplate;
    xid = -1;
    itemTemplate = newTransaction();
    if (!saveChanges(true, true)) {
        xid = shownXid;
        itemTemplate = shown;
        return;
    }
    itemTemplate = newTransaction();
    if (xid != -1)
        itemTemplate.setFromItem(*document().manager.item(xid));
    loadTemplate(itemTemplate);
    rememberShownForm();
    selectInLedger(xid);
}

void XItemDialog::onTemplateMenu()
{
    if (!finishEditing())
        return;
    QMenu menu;
    QStringList names = document().templates.names(false);
    // QString's own order compares code units: upper-case names come first.
    std::sort(names.begin(), names.end());
    for (const QString& name : names)
        menu.addAction(name);
    menu.addSeparator();
    menu.addAction(tr("Save Transaction as Template"))->setData(saveAsTemplate);
    connect(&menu, &QMenu::triggered, this, &XItemDialog::onTemplateMenuAction);
    menu.exec(buttonTemplateMenu->mapToGlobal(buttonTemplateMenu->rect().bottomRight()));
}

void XItemDialog::moveToForm(XTemplate& t, const XTemplate& form) const
{
    const QDate today = ovToday();
    t.date = form.date.isValid() ? form.date : today;
    t.date2 = form.date2.isValid() ? form.date2 : today;
    if (!form.code.isEmpty())
        t.code = form.code;
    if (!form.code2.isEmpty())
        t.code2 = form.code2;
    if (const XModel* model = ledgerModel()) {
        if (model->config->getSide() == LedgerSide::Account)
            t.account = model->config->getId();
        else if (model->config->getSide() == LedgerSide::Envelope)
            t.envelope = model->config->getId();
    }
}

void XItemDialog::onTemplateMenuAction(QAction* action)
{
    if (action->data().toInt() == saveAsTemplate) {
        XTemplate pattern;
        if (!readForm(pattern))
            return;
        pattern.clearInstance();
        pattern.name = pattern.pyto;
        // Only an accepted template editor hands its template over; the form stays as it is.
        if (gMainWindow->editNewTemplate(pattern, gMainWindow))
            document().templates.add(pattern);
        return;
    }
    if (action->text().isEmpty())
        return;
    XTemplate form;
    if (!readForm(form))
        return;
    XTemplate t = document().templates.get(action->text());
    t.clearInstance();
    moveToForm(t, form);
    fieldHint = XDataField::Code;
    loadTemplate(t);
    filledFromElsewhere = true;
}

void XItemDialog::onCompleterSelected(int from)
{
    VelmoraData& doc = document();
    const AutoFillChoice choice = AutoFillDialog::ask(this);
    if (!copiesDetails(choice)) {
        try {
            pyto->setText(XData::text(doc.manager.data(from).pyto));
        } catch (const OvRefusal&) {
            // The picked record is gone; the typed text stays.
        }
        focusField(payment);
        return;
    }

    XTemplate form;
    if (!readForm(form))
        return;
    XTemplate picked;
    try {
        picked = XTemplate(*doc.manager.item(from));
    } catch (const OvRefusal&) {
        return;
    }
    picked.clearInstance();
    moveToForm(picked, form);
    // With nothing to scale to, the picked amounts are taken as they are.
    if (choice == AutoFillChoice::ScaleAmounts) {
        try {
            scaleTemplateToAmount(picked, form.amount);
        } catch (const OvRefusal& refusal) {
            ovShowRefusal(this, {tr("Transaction Error"), refusal.text});
            focusField(form.amount > 0 ? deposit : payment);
            return;
        }
    }
    // Only the form changes; what the store would do to other accounts and to cleared
    // records is asked when the user saves.
    fieldHint = XDataField::Payment;
    loadTemplate(picked);
    fieldHint = XDataField::Code;
    filledFromElsewhere = true;
}

void XItemDialog::onOk()
{
    if (!finishEditing())
        return;
    if (!saveChanges(true, false))
        return;
    const qint32 stored = xid;
    xid = -1;
    if (!view) {
        accept();
        return;
    }
    selectInLedger(stored);
    itemTemplate = newTransaction();
    loadTemplate(itemTemplate);
    rememberShownForm();
}

void XItemDialog::onClose()
{
    if (!finishEditing())
        return;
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
    rememberShownForm();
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
    adjustSize();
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
