#include "ledger/xtableview.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QStyle>
#include <QUrl>

#include "foundation/ovdate.h"
#include "foundation/ovheaderview.h"
#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"
#include "ledger/autofilldialog.h"
#include "ledger/xcelldelegate.h"
#include "ledger/xferotherside.h"
#include "ledger/xitemdialog.h"
#include "ledger/xitemsavecheck.h"
#include "ledger/xmodel.h"
#include "ledger/xsearchreplacedialog.h"
#include "ledger/xtableprint.h"
#include "ledger/xtabledelegate.h"
#include "ledger/xtemplatescale.h"
#include "ledger/xviewconfig.h"
#include "model/settingskeys.h"
#include "model/xmanager.h"
#include "shell/reportframe.h"
#include "shell/mainwindowface.h"
#include "shell/waitcursor.h"

namespace {

bool isClearedField(XDataField field)
{
    return field == XDataField::ActClr || field == XDataField::EnvClr;
}

// A cell's margins around its text, in the view's style.
int cellMargins(const QTableView& view)
{
    return 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1) + 4;
}

// The room of the widest date of the year as the ledger writes dates: every month's name
// with a two-digit day, in the view's font and with a cell's margins.
int dateColumnFloor(const QTableView& view)
{
    const QFontMetrics metrics(view.font());
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    int widest = 0;
    for (int month = 1; month <= 12; ++month)
        widest = qMax(widest, metrics.horizontalAdvance(QDate(2026, month, 28).toString(format)));
    return widest + cellMargins(view);
}

// The room of an amount of hundreds of thousands with its separators and sign.
int moneyColumnFloor(const QTableView& view)
{
    return QFontMetrics(view.font()).horizontalAdvance(QStringLiteral("-888,888.88")) + cellMargins(view);
}

} // namespace

XTableView::XTableView(XModel* model, QWidget* parent)
    : QTableView(parent)
    , model(model)
{
    readSettings();
    searchInfo.inPyto = true;
    OvHeaderView::install(this);

    const XSortSpec sort = model->config->getSort();
    horizontalHeader()->setSortIndicator(XModel::fieldColumn(XDataField(sort.key)),
                                         Qt::SortOrder(sort.order));
    setSortingEnabled(true);
    setModel(model);
    setItemDelegate(new XTableDelegate(this));

    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, isEnvelopeLedger() ? QColor(128, 255, 128) : QColor(255, 255, 164));
    setPalette(pal);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setProperty("showDropIndicator", true);
    horizontalHeader()->setVisible(true);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setCascadingSectionResizes(false);
    verticalHeader()->setVisible(false);
    const int h = QFontMetrics(font()).height();
    verticalHeader()->setDefaultSectionSize(int(h * (4.0 / h + 1.0)));
    setSortingEnabled(true);

    connect(horizontalHeader(), SIGNAL(sectionResized(int, int, int)), this,
            SLOT(sectionResized(int, int, int)));
    connect(model, SIGNAL(beforeSort()), this, SLOT(onBeforeSort()));
    connect(model, SIGNAL(afterSort()), this, SLOT(onAfterSort()));
    connect(model, SIGNAL(resort(int, Qt::SortOrder)), this, SLOT(setSortIndicator(int, Qt::SortOrder)));

    connect(gMainWindow, SIGNAL(updateSettings()), this, SLOT(updateSettings()));
    // Every row has the same height; asking the rows for their contents would visit each
    // of them on a large ledger for nothing.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

XTableView::~XTableView() = default;

bool XTableView::isEnvelopeLedger() const
{
    return model->config->getSide() == LedgerSide::Envelope;
}

QString XTableView::prefix() const
{
    return isEnvelopeLedger() ? QStringLiteral("XEnvTable.") : QStringLiteral("XActTable.");
}

int XTableView::transactionCount() const
{
    return int(model->rows.size());
}

void XTableView::readSettings()
{
    using namespace SettingsKeys;
    const VelmoraSettings& settings = document().settings;
    const QString p = prefix();
    const bool env = isEnvelopeLedger();
    // The columns the settings dialog shows, each under the key of this ledger's side.
    auto column = [&](Key accountKey, Key envelopeKey) {
        return value(settings, env ? envelopeKey : accountKey).toBool();
    };
    // The ledger's own options, under its side's prefix.
    auto flag = [&](const char* key, bool def) {
        return settings.value(SettingsScope::Application, p + QLatin1String(key), def).toBool();
    };
    auto width = [&](const char* key, double def) {
        return settings.value(SettingsScope::Application, p + QLatin1String(key), def).toDouble();
    };
    displayCode = column(AccountLedgerDisplayCode, EnvelopeLedgerDisplayCode);
    displayDate = column(AccountLedgerDisplayDate, EnvelopeLedgerDisplayDate);
    displayPyto = flag("displayPyto", true);
    displayMemo = column(AccountLedgerDisplayMemo, EnvelopeLedgerDisplayMemo);
    // A ledger of one account has no use for the account column, nor one envelope's for
    // the envelope column, whatever the settings hold.
    displayAccount = !env && value(settings, AccountLedgerDisplayAccount).toBool();
    displayEnvelope = env && value(settings, EnvelopeLedgerDisplayEnvelope).toBool();
    displayDetails = column(AccountLedgerDisplayDetails, EnvelopeLedgerDisplayDetails);
    displayType = flag("displayType", false);
    displayActClr = column(AccountLedgerDisplayActClr, EnvelopeLedgerDisplayActClr);
    displayEnvClr = column(AccountLedgerDisplayEnvClr, EnvelopeLedgerDisplayEnvClr);
    displayPayment = column(AccountLedgerDisplayPayment, EnvelopeLedgerDisplayPayment);
    displayDeposit = column(AccountLedgerDisplayDeposit, EnvelopeLedgerDisplayDeposit);
    displayBalance = column(AccountLedgerDisplayBalance, EnvelopeLedgerDisplayBalance);

    colWidthCode = width("colWidthCode", 120);
    colWidthDate = width("colWidthDate", 140);
    colWidthPyto = width("colWidthPyto", 360);
    colWidthMemo = width("colWidthMemo", 360);
    colWidthType = width("colWidthType", 30);
    colWidthLabel = width("colWidthLabel", 260);
    colWidthClear = width("colWidthClear", 30);
    colWidthMoney = width("colWidthMoney", 140);
    colWidthDetails = width("colWidthDetails", 300);
}

namespace {

// In column order: Code, Date, Payable To, Memo, T, Account, Envelope, Details, the two
// cleared columns, Payment, Deposit, Balance.
constexpr int ledgerColumnCount = 13;
constexpr int codeColumn = 0;
constexpr int dateColumn = 1;
constexpr int pytoColumn = 2;
constexpr int memoColumn = 3;
constexpr int firstLabelColumn = 5;
constexpr int detailsColumn = 7;
constexpr int firstMoneyColumn = 10;

// The columns of words: they give up their room before any date or amount is cut.
bool isTextColumn(int column)
{
    return column == codeColumn || column == pytoColumn || column == memoColumn
           || (column >= firstLabelColumn && column <= detailsColumn);
}

} // namespace

XTableView::ColumnPlan XTableView::columnPlan() const
{
    const bool shown[ledgerColumnCount] = {displayCode,   displayDate,    displayPyto,     displayMemo,
                                           displayType,   displayAccount, displayEnvelope, displayDetails,
                                           displayActClr, displayEnvClr,  displayPayment,  displayDeposit,
                                           displayBalance};
    const double weights[ledgerColumnCount] = {colWidthCode,  colWidthDate,  colWidthPyto,  colWidthMemo,
                                               colWidthType,  colWidthLabel, colWidthLabel, colWidthDetails,
                                               colWidthClear, colWidthClear, colWidthMoney, colWidthMoney,
                                               colWidthMoney};
    ColumnPlan plan;
    const int minimum = horizontalHeader()->minimumSectionSize();
    for (int i = 0; i < ledgerColumnCount; ++i) {
        plan.shown[i] = shown[i];
        plan.weight[i] = weights[i];
        int floor = minimum;
        // Payable To keeps its heading whole; the other headings of words end in "…".
        if (i == pytoColumn)
            floor = qMax(floor, horizontalHeader()->sectionSizeHint(i));
        else if (i == dateColumn)
            floor = qMax(floor, dateColumnFloor(*this));
        else if (i >= firstMoneyColumn)
            floor = qMax(floor, moneyColumnFloor(*this));
        plan.floor[i] = floor;
    }
    return plan;
}

int XTableView::wantedWidth() const
{
    const ColumnPlan plan = columnPlan();
    int least = 0;
    for (int i = 0; i < ledgerColumnCount; ++i)
        if (plan.shown[i])
            least += plan.floor[i];
    return least + width() - viewport()->width();
}

void XTableView::layoutColumns()
{
    const ColumnPlan plan = columnPlan();
    double total = 0;
    for (int i = 0; i < ledgerColumnCount; ++i)
        if (plan.shown[i])
            total += plan.weight[i];
    if (total < 1)
        total = 1;

    // Every column its share of the view; a date column holds a date and an amount column
    // an amount whatever its share.
    const int available = viewport()->width();
    int widths[ledgerColumnCount] = {};
    int fixed = 0;
    int textShares = 0;
    int textFloors = 0;
    for (int i = 0; i < ledgerColumnCount; ++i) {
        if (!plan.shown[i])
            continue;
        widths[i] = qMax(plan.floor[i], int(available * plan.weight[i] / total));
        if (isTextColumn(i)) {
            textShares += widths[i];
            textFloors += plan.floor[i];
        } else {
            fixed += widths[i];
        }
    }
    // Short of room, the text columns give way together, down to their floors; a view too
    // narrow even then scrolls sideways. Payable To takes what is left over.
    const int forText = available - fixed;
    if (forText < textShares && textShares > textFloors) {
        const double keep = qMax(0.0, double(forText - textFloors) / double(textShares - textFloors));
        for (int i = 0; i < ledgerColumnCount; ++i)
            if (plan.shown[i] && isTextColumn(i))
                widths[i] = plan.floor[i] + int((widths[i] - plan.floor[i]) * keep);
    }
    if (plan.shown[pytoColumn]) {
        int used = 0;
        for (int i = 0; i < ledgerColumnCount; ++i)
            if (plan.shown[i] && i != pytoColumn)
                used += widths[i];
        widths[pytoColumn] = qMax(plan.floor[pytoColumn], available - used);
    }

    adjustingColumns = true;
    for (int i = 0; i < ledgerColumnCount; ++i)
        setColumnWidth(i, widths[i]);
    for (int i = 0; i < ledgerColumnCount; ++i)
        setColumnHidden(i, !plan.shown[i]);
    // The amount column is only read by the export.
    if (model->columnCount() > ledgerColumnCount)
        setColumnHidden(ledgerColumnCount, true);
    adjustingColumns = false;
}

void XTableView::saveColumnWidths()
{
    VelmoraSettings& settings = document().settings;
    const QString p = prefix();
    auto store = [&](const char* key, double value) {
        settings.setValue(SettingsScope::Application, p + QLatin1String(key), value);
    };
    store("colWidthType", colWidthType);
    store("colWidthCode", colWidthCode);
    store("colWidthDate", colWidthDate);
    store("colWidthPyto", colWidthPyto);
    store("colWidthMemo", colWidthMemo);
    store("colWidthLabel", colWidthLabel);
    store("colWidthClear", colWidthClear);
    store("colWidthMoney", colWidthMoney);
    store("colWidthDetails", colWidthDetails);
}

void XTableView::sectionResized(int column, int oldSize, int newSize)
{
    if (adjustingColumns || oldSize == 0 || newSize == 0)
        return;
    double* width = nullptr;
    switch (XModel::columnField(column)) {
    case XDataField::Type:
        width = &colWidthType;
        break;
    case XDataField::Account:
    case XDataField::Envelope:
        width = &colWidthLabel;
        break;
    case XDataField::Date:
        width = &colWidthDate;
        break;
    case XDataField::ActClr:
    case XDataField::EnvClr:
        width = &colWidthClear;
        break;
    case XDataField::Payment:
    case XDataField::Deposit:
    case XDataField::Balance:
        width = &colWidthMoney;
        break;
    case XDataField::Code:
        width = &colWidthCode;
        break;
    case XDataField::Memo:
        width = &colWidthMemo;
        break;
    case XDataField::Pyto:
        width = &colWidthPyto;
        break;
    case XDataField::OtherSide:
        width = &colWidthDetails;
        break;
    default:
        break;
    }
    if (width)
        *width *= double(newSize) / double(oldSize);
    layoutColumns();
    saveColumnWidths();
}

void XTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    layoutColumns();
    scrollTo(currentIndex(), EnsureVisible);
}

void XTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (isVisible())
        QTableView::scrollTo(index, hint);
}

void XTableView::setSortIndicator(int column, Qt::SortOrder order)
{
    horizontalHeader()->setSortIndicator(column, order);
}

void XTableView::updateSettings()
{
    readSettings();
    layoutColumns();
}

void XTableView::selectXItem(qint32 xid, XDataField field, ScrollHint hint)
{
    qint64 row = 0;
    if (xid < 0 || !model->rows.find(xid, row))
        return;
    const QModelIndex index = model->index(int(row), XModel::fieldColumn(field));
    setCurrentIndex(index);
    scrollTo(index, hint);
}

void XTableView::selectFirstXItem(XDataField field)
{
    if (transactionCount() > 0)
        selectXItem(model->rows.first().xid, field, PositionAtTop);
}

void XTableView::selectLastXItem(XDataField field)
{
    if (transactionCount() > 0)
        selectXItem(model->rows.last().xid, field, PositionAtBottom);
}

QModelIndex XTableView::selectedIndex() const
{
    if (!selectionModel())
        return QModelIndex();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

int XTableView::currentRow() const
{
    const QModelIndex index = selectedIndex();
    return index.isValid() ? index.row() : -1;
}

qint32 XTableView::currentXid() const
{
    const int row = currentRow();
    if (row < 0 || row >= transactionCount())
        return -1;
    return model->rows.at(row).xid;
}

XDataField XTableView::currentField() const
{
    const QModelIndex index = selectedIndex();
    return index.isValid() ? XModel::columnField(index.column()) : XDataField::Code;
}

void XTableView::keyboardSearch(const QString&) {}

void XTableView::onBeforeSort()
{
    savedXid = currentXid();
    savedField = currentField();
}

void XTableView::onAfterSort()
{
    selectXItem(savedXid, savedField, PositionAtCenter);
}

void XTableView::editXItem(int xid, XDataField fieldHint, XTemplateType tmpType)
{
    // The editor reads the store as the ledger shows it, with the cell being typed in.
    if (!XCellDelegate::finishEditing(this))
        return;
    setSelectionBehavior(QAbstractItemView::SelectRows);
    if (xid != -1)
        selectXItem(xid, fieldHint, EnsureVisible);
    else if (transactionCount() > 0 && currentXid() != -1)
        selectXItem(currentXid(), fieldHint, EnsureVisible);

    XTemplate tmpl = model->newTemplate;
    if (xid == -1)
        tmpl.type = tmpType;
    // The editor steps through this ledger and builds every new transaction on tmpl.
    XItemDialog dialog(xid, tmpl, this, fieldHint, this);
    dialog.exec();

    setSelectionBehavior(QAbstractItemView::SelectItems);
    const qint32 current = currentXid();
    if (current != -1)
        selectXItem(current, fieldHint, EnsureVisible);
}

void XTableView::deleteXItem()
{
    if (!XCellDelegate::finishEditing(this))
        return;
    const qint32 xid = currentXid();
    if (xid == -1)
        return;
    XManager& manager = document().manager;
    // A split's line goes with its whole split, as the transaction editor deletes it: a
    // split that lost a line would no longer be the split the user entered.
    qint32 doomed = xid;
    QString question = tr("Are you sure you would like to delete the selected transaction?");
    try {
        const XData& record = manager.data(xid);
        if (isLineType(record.type)) {
            doomed = record.mom;
            const XTemplate split(*manager.item(doomed));
            const qsizetype lines = split.lines().size();
            const QString total = OvMoney::fromRaw(split.amount).formatMoney(Separators);
            question = lines == 1
                           ? tr("This row is the only line of a split totalling %1. Are you sure you "
                                "would like to delete the whole split?")
                                 .arg(total)
                           : tr("This row is one line of a split of %1 lines totalling %2. Are you sure "
                                "you would like to delete the whole split with all its lines?")
                                 .arg(lines)
                                 .arg(total);
        }
        question += XItemSaveCheck::removedMarksText(doomed);
    } catch (const OvRefusal& refusal) {
        ovShowRefusal(this, {tr("Delete Transaction"), refusal.text});
        return;
    }
    if (QMessageBox::warning(this, tr("Confirm Delete"), question, QMessageBox::Ok | QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    const int row = currentRow();
    const XDataField field = currentField();
    try {
        manager.deleteItem(manager.item(doomed));
    } catch (const OvRefusal& refusal) {
        // A record the store refuses to delete stays where it is, and so does the selection.
        ovShowRefusal(this, {tr("Delete Transaction"), refusal.text});
        return;
    }
    const int remaining = transactionCount();
    if (remaining > 0)
        selectXItem(model->rows.at(qMin(row, remaining - 1)).xid, field, EnsureVisible);
}

void XTableView::toggleCleared()
{
    if (!XCellDelegate::finishEditing(this))
        return;
    const qint32 xid = currentXid();
    if (xid == -1)
        return;
    const XDataField field = isEnvelopeLedger() ? XDataField::EnvClr : XDataField::ActClr;
    try {
        XItem* item = document().manager.item(xid);
        const int state = item->getField(field).toInt();
        item->setField(field, state == NotCleared ? int(Pending) : int(NotCleared));
    } catch (const OvRefusal& refusal) {
        ovShowRefusal(this, {tr("Toggle Cleared"), refusal.text});
    }
}

void XTableView::onRefresh()
{
    // Reading the rows anew would throw away the text of an open cell.
    if (!XCellDelegate::finishEditing(this))
        return;
    const qint32 xid = currentXid();
    const XDataField field = currentField();
    model->refresh(true);
    selectXItem(xid, field, EnsureVisible);
}

QString XTableView::searchAddress(const QString& payee, bool bing, bool yahoo, bool google)
{
    // Each engine chosen in the settings replaces the one before; with none chosen the
    // search still goes to the default engine rather than treating the payee as an address.
    QString base = QStringLiteral("https://www.google.com/search?q=");
    if (bing)
        base = QStringLiteral("https://www.bing.com/search?q=");
    if (yahoo)
        base = QStringLiteral("https://search.yahoo.com/search?p=");
    if (google)
        base = QStringLiteral("https://www.google.com/search?q=");
    // Everything but the unreserved characters is escaped, "+" too, which a query would
    // otherwise read as a space.
    return base + QString::fromLatin1(QUrl::toPercentEncoding(payee.trimmed()));
}

void XTableView::onSearchWWW()
{
    const qint32 xid = currentXid();
    if (xid == -1)
        return;
    const VelmoraSettings& settings = document().settings;
    const QString payee = document().manager.item(xid)->getField(XDataField::Pyto).toString();
    const bool bing = SettingsKeys::value(settings, SettingsKeys::SearchBing).toBool();
    const bool yahoo = SettingsKeys::value(settings, SettingsKeys::SearchYahoo).toBool();
    const bool google = SettingsKeys::value(settings, SettingsKeys::SearchGoogle).toBool();
    QDesktopServices::openUrl(QUrl(searchAddress(payee, bing, yahoo, google), QUrl::StrictMode));
}

void XTableView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (mods == Qt::ShiftModifier) {
        if (enter) {
            const QModelIndex index = selectedIndex();
            if (index.isValid())
                edit(index);
            return;
        }
    } else if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_H:
            onSearchReplace();
            return;
        case Qt::Key_X: {
            toggleCleared();
            const QModelIndex index = currentIndex();
            if (index.isValid() && isClearedField(XModel::columnField(index.column())))
                setCurrentIndex(moveCursor(MoveDown, Qt::NoModifier));
            return;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            editXItem(currentXid(), currentField(), Simple);
            return;
        case Qt::Key_Insert:
            editXItem(-1, currentField(), Simple);
            return;
        case Qt::Key_Delete:
            deleteXItem();
            return;
        case Qt::Key_Home:
            selectFirstXItem(XDataField::Code);
            return;
        case Qt::Key_End:
            selectLastXItem(currentField());
            return;
        default:
            break;
        }
    } else if (mods == Qt::NoModifier) {
        if (enter && state() == EditingState && !hasFocus()) {
            // Return from the open editor: the delegate commits and closes it once the
            // editor has seen the key. Moving on now would commit it a second time, inside
            // the first commit; a refusal's message box then lets the first commit close
            // and delete the editor that the second is still using.
            editorLeftByReturn = indexWidget(currentIndex());
            return;
        }
        if (enter) {
            setCurrentIndex(moveCursor(MoveNext, Qt::NoModifier));
            return;
        }
        if (key == Qt::Key_F5) {
            onRefresh();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void XTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const qint32 xid = currentXid();
    if (xid != -1 && isClearedField(currentField()))
        toggleCleared();
    else
        editXItem(xid, currentField(), Simple);
}

void XTableView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu;
    auto add = [&](const QString& text, int data) { menu.addAction(text)->setData(data); };
    if (currentXid() != -1) {
        add(tr("Delete"), 1);
        add(tr("Toggle Cleared"), 2);
        menu.addSeparator();
    }
    add(tr("Insert New Simple"), 3);
    add(tr("Insert New Transfer"), 4);
    if (isEnvelopeLedger())
        add(tr("Insert New Multiple Transfer"), 6);
    else
        add(tr("Insert New Multiple"), 5);
    connect(&menu, SIGNAL(triggered(QAction*)), this, SLOT(doContextMenu(QAction*)));
    menu.exec(event->globalPos());
    event->accept();
}

void XTableView::onSearchReplace()
{
    XSearchReplaceDialog dialog(this, &searchInfo);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int count = 0;
    try {
        // Every text of the ledger is read and every change written while the user waits.
        const WaitCursor cursor;
        count = document().manager.replaceAll(model->rows, searchInfo);
    } catch (const OvRefusal& refusal) {
        // The fields changed before the refused record keep their new texts.
        ovShowRefusal(this, {tr("Search and Replace"), refusal.text});
        return;
    }
    const QString text = count == 1 ? tr("%0 Transaction Modified.") : tr("%0 Transactions Modified.");
    QMessageBox::information(this, tr("Search and Replace"), text.arg(count), QMessageBox::Ok);
}

void XTableView::doPrintAction(QAction* action)
{
    if (action)
        XTablePrint(*this).run(action->data().toInt(), this);
}

void XTableView::getPageInfo(OvFormWeaver::PageInfo& pageInfo)
{
    ReportFrame::letterPage(pageInfo);
}

void XTableView::doContextMenu(QAction* action)
{
    switch (action->data().toInt()) {
    case 1:
        deleteXItem();
        break;
    case 2:
        toggleCleared();
        break;
    case 3:
        editXItem(-1, XDataField::None, Simple);
        break;
    case 4:
        editXItem(-1, XDataField::None, Xfer);
        break;
    case 5:
        editXItem(-1, XDataField::None, ActMult);
        break;
    case 6:
        editXItem(-1, XDataField::None, EnvMult);
        break;
    default:
        break;
    }
}

void XTableView::onCompleterSelected()
{
    // Taking the focus back ends the edit, which commits the picked name.
    setFocus(Qt::OtherFocusReason);
}

void XTableView::onXCompleterSelected(qint32 xid)
{
    const qint32 current = currentXid();
    if (current == -1 || xid == current)
        return;
    XManager& manager = document().manager;
    // A split's line is only a part of its transaction: copying a whole transaction onto it
    // would rewrite the split with every line and account beside it. The line takes the
    // picked payee alone, and the copy is not offered.
    const AutoFillChoice choice =
        isLineType(manager.data(current).type) ? AutoFillChoice::PayeeOnly : AutoFillDialog::ask(this);
    try {
        if (copiesDetails(choice)) {
            XTemplate tmpl(*manager.item(xid));
            tmpl.clearInstance();
            const XTemplate now(*manager.item(current));

            // The row and its counterpart are rewritten, not new ones made, and keep what
            // belongs to this occurrence: date, check numbers, cleared states, bank data.
            tmpl.xid = now.xid;
            tmpl.xid2 = now.xid2;
            const QDate date = now.date.isValid() ? now.date : ovToday();
            tmpl.date = date;
            tmpl.date2 = date;
            if (!now.code.isEmpty())
                tmpl.code = now.code;
            if (!now.code2.isEmpty())
                tmpl.code2 = now.code2;
            tmpl.actCleared = now.actCleared;
            tmpl.envCleared = now.envCleared;
            tmpl.actCleared2 = now.actCleared2;
            tmpl.envCleared2 = now.envCleared2;
            tmpl.bankDate = now.bankDate;
            tmpl.bankDate2 = now.bankDate2;
            tmpl.bankPyto = now.bankPyto;
            tmpl.bankPyto2 = now.bankPyto2;
            // The transaction stays in the ledger it is edited in.
            if (isEnvelopeLedger())
                tmpl.envelope = model->config->getId();
            else
                tmpl.account = model->config->getId();

            if (choice == AutoFillChoice::ScaleAmounts)
                scaleTemplateToAmount(tmpl, now.amount);

            // The copy keeps this row's own account or envelope, which may not fit the
            // picked transaction's other sides or lines.
            const XTemplateValidity validity = tmpl.validate(document().accounts, document().envelopes);
            if (!validity.valid) {
                ovShowRefusal(this, {tr("Transaction Error"),
                                     tr("The details of the picked transaction cannot be copied to this one: "
                                        "%1 Nothing was copied.")
                                         .arg(validity.messages.value(0))});
                setFocus(Qt::OtherFocusReason);
                return;
            }

            // The copy changes what the row does as a save of the editor would: the same
            // question names the cleared or pending records whose account, amount or date it
            // changes and the records of other accounts it touches, and No copies nothing.
            const qint32 ledgerAccount = isEnvelopeLedger() ? -1 : model->config->getId();
            if (!XItemSaveCheck::confirm(this, tmpl, now.type, now.actKidList, now.envKidList, ledgerAccount,
                                         true)) {
                setFocus(Qt::OtherFocusReason);
                return;
            }
            // A row made a transfer here is asked about an imported other side as the editor
            // asks, so that the other account does not hold the money twice.
            qint32 otherSide = -1;
            if (!askImportedOtherSide(this, tmpl, now, otherSide)) {
                setFocus(Qt::OtherFocusReason);
                return;
            }
            manager.updateFromTemplate(tmpl);
            if (otherSide >= 0)
                manager.deleteItem(manager.item(otherSide));
        } else if (choice == AutoFillChoice::PayeeOnly) {
            manager.item(current)->setField(XDataField::Pyto, manager.item(xid)->getField(XDataField::Pyto));
        }
    } catch (const OvRefusal& refusal) {
        ovShowRefusal(this, {tr("Transaction Error"), refusal.text});
        // A receiver may have stopped half-way; the rows follow what the store holds now.
        try {
            model->refresh(true);
        } catch (const OvRefusal&) {
            model->refresh(false);
        }
    }
    setFocus(Qt::OtherFocusReason);
}

bool XTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool editing = QTableView::edit(index, trigger, event);
    if (editing && state() == EditingState) {
        openedEditor = indexWidget(index);
        openedCell = index;
    }
    return editing;
}

void XTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool leftByReturn = editor && editor == editorLeftByReturn;
    if (leftByReturn)
        editorLeftByReturn.clear();
    // A commit that moved the record out of this ledger took its row, and the view let the
    // editor go with it: there is nothing left to close.
    const bool letGo = editor && editor == openedEditor && !openedCell.isValid();
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
        if (!letGo)
            QTableView::closeEditor(editor, hint);
        if (leftByReturn)
            setCurrentIndex(moveCursor(MoveNext, Qt::NoModifier));
        return;
    }
    // The delegate committed the text before; the cursor moves on without a new editor.
    if (!letGo)
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const QModelIndex next =
        moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
    if (next.isValid())
        setCurrentIndex(next);
}
