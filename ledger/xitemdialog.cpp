// The transaction editor itself: its construction and buttons, and the steps through the
// ledger it was opened from (previous, next, new, clone, delete).

#include "ledger/xitemdialog.h"

#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovdatevalidator.h"
#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"
#include "foundation/ovscreenfit.h"
#include "ledger/xcelldelegate.h"
#include "ledger/xcompleter.h"
#include "ledger/xitemsavecheck.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xtemplatemultview.h"
#include "ledger/xviewconfig.h"
#include "shell/mainwindowface.h"

#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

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

void XItemDialog::showError(const QString& message)
{
    ovShowRefusal(this, {tr("Transaction Error"), message});
}

bool XItemDialog::finishEditing()
{
    // The tool buttons take no focus, so the field or cell being typed in would otherwise
    // keep its edit while the button reads the form.
    return XCellDelegate::finishEditing(this);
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
