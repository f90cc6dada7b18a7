#include "ledger/xmodel.h"

#include <QColor>
#include <QLocale>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovformula.h"
#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
#include "ledger/xitemsavecheck.h"
#include "ledger/xviewconfig.h"
#include "model/settingskeys.h"
#include "shell/mainwindowface.h"

namespace {

// The ledger's columns: the field each shows and its titles, on screen in an account
// ledger, in an envelope ledger and over a cleared total, and on printed pages. A null title
// stands for the screen's account-ledger one; the printed pages call the other side "Details"
// and leave the type letter's column untitled (""). The last column, the amount, lies beyond
// columnCount; the export reaches it through index.
struct LedgerColumn
{
    XDataField field;
    const char* accountTitle;
    const char* envelopeTitle;
    const char* clearedTitle;
    const char* printedTitle;
};
#define COLUMN_TITLE(text) QT_TRANSLATE_NOOP("XModel", text)
constexpr LedgerColumn ledgerColumns[] = {
    {XDataField::Code, COLUMN_TITLE("Code"), nullptr, nullptr, nullptr},
    {XDataField::Date, COLUMN_TITLE("Date"), nullptr, nullptr, nullptr},
    {XDataField::Pyto, COLUMN_TITLE("Payable To"), COLUMN_TITLE("Payable To/Description"), nullptr, nullptr},
    {XDataField::Memo, COLUMN_TITLE("Memo"), nullptr, nullptr, nullptr},
    {XDataField::Type, COLUMN_TITLE("T"), nullptr, nullptr, ""},
    {XDataField::Account, COLUMN_TITLE("Account"), nullptr, nullptr, nullptr},
    {XDataField::Envelope, COLUMN_TITLE("Envelope"), nullptr, nullptr, nullptr},
    {XDataField::OtherSide, COLUMN_TITLE("Envelope/Transfer"), COLUMN_TITLE("Account/Transfer"), nullptr,
     COLUMN_TITLE("Details")},
    {XDataField::ActClr, COLUMN_TITLE("X"), nullptr, nullptr, nullptr},
    {XDataField::EnvClr, COLUMN_TITLE("X"), nullptr, nullptr, nullptr},
    {XDataField::Payment, COLUMN_TITLE("Payment"), nullptr, nullptr, nullptr},
    {XDataField::Deposit, COLUMN_TITLE("Deposit"), nullptr, nullptr, nullptr},
    {XDataField::Balance, COLUMN_TITLE("Balance"), nullptr, COLUMN_TITLE("Cleared"), nullptr},
    {XDataField::Amount, COLUMN_TITLE("Amount"), nullptr, nullptr, ""},
};
#undef COLUMN_TITLE
constexpr int shownColumns = 13;
constexpr int tableColumns = int(sizeof(ledgerColumns) / sizeof(ledgerColumns[0]));

// The first column showing a field, or null for a field no column shows.
const LedgerColumn* columnOf(XDataField field)
{
    const auto* found = std::find_if(std::begin(ledgerColumns), std::end(ledgerColumns),
                                     [field](const LedgerColumn& c) { return c.field == field; });
    return found == std::end(ledgerColumns) ? nullptr : found;
}

bool isDateValue(const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::QDate || type == QMetaType::QDateTime;
}

// The date a cell edit stands for, or a null date when the value is no date. Typed text
// is read the way the cell shows it, in the user's locale.
QDate cellDate(const QVariant& value)
{
    if (isDateValue(value))
        return value.toDate();
    return readDateField(value.toString());
}

// The text a cell's editor starts from where it is not the shown one. A date carries its
// four-digit year, so that a date outside 1950 to 2049 reads back as itself. The money
// column that does not hold the amount (Payment of a deposit, Deposit of a payment) is
// empty rather than "0.00": an amount typed there is still taken as that side's.
std::optional<QString> editOnlyText(XDataField field, const XData& d)
{
    if (field == XDataField::Date)
        return writeDateField(d.date);
    if ((field == XDataField::Payment && d.amount > 0) || (field == XDataField::Deposit && d.amount < 0))
        return QString();
    return std::nullopt;
}

// Puts the rows in slot order by one pass over the store's slots instead of a sort; rows
// name each slot at most once, and rows that do not are sorted by slot number instead.
// Only the slots go with the rows: the sort that follows works out every running total
// again. listed and ordered are work arrays kept by the caller; ordered ends up with the
// rows as they were.
void orderBySlot(XIndex& rows, qint32 slotTotal, std::vector<quint8>& listed, XIndex& ordered)
{
    const size_t slotSpan = size_t(std::max(slotTotal, 0));
    listed.assign(slotSpan, 0);
    for (const XIndexItem& row : std::as_const(rows)) {
        if (row.xid < 0 || row.xid >= slotTotal || listed[size_t(row.xid)]) {
            std::stable_sort(rows.begin(), rows.end(),
                             [](const XIndexItem& a, const XIndexItem& b) { return a.xid < b.xid; });
            return;
        }
        listed[size_t(row.xid)] = 1;
    }
    ordered.clear();
    ordered.reserve(rows.size());
    for (size_t xid = 0; xid < slotSpan; ++xid) {
        if (listed[xid])
            ordered.append(XIndexItem(qint32(xid), 0));
    }
    rows.swap(ordered);
}

} // namespace

XModel::XModel(XViewConfig* config, QObject* parent)
    : QAbstractTableModel(parent)
    , config(config)
{
    VelmoraData& doc = document();
    newTemplate.type = Simple;
    if (config->getSide() == LedgerSide::Envelope) {
        newTemplate.envelope = config->getId();
        // The first account of the tree that may hold transactions; none in a budget
        // without accounts.
        const QStringList names = doc.accounts.names(false, false);
        newTemplate.account = names.isEmpty() ? -1 : doc.accounts.accountByName(names.first())->id;
    } else {
        newTemplate.account = config->getId();
        newTemplate.envelope = 0;
    }
    newTemplate.date = ovToday();

    bool ok = true;
    ok &= bool(
        connect(&doc.manager, SIGNAL(xItemChanged(XItem&, XData)), this, SLOT(xItemChanged(XItem&, XData))));
    ok &= bool(connect(&doc.manager, SIGNAL(xItemDeleted(XItem&)), this, SLOT(xItemDeleted(XItem&))));
    ok &= bool(connect(&doc.manager, SIGNAL(xItemCreated(XItem&)), this, SLOT(xItemCreated(XItem&))));
    ok &= bool(connect(&doc.accounts, SIGNAL(accountChanged(int, AccountChange)), this,
                       SLOT(accountChanged(int, AccountChange))));
    ok &= bool(connect(&doc.accounts, SIGNAL(accountDeleted(int)), this, SLOT(accountDeleted(int))));
    ok &= bool(connect(&doc.envelopes, SIGNAL(envelopeChanged(int, EnvelopeChange)), this,
                       SLOT(envelopeChanged(int, EnvelopeChange))));
    ok &= bool(
        connect(&doc.envelopes, SIGNAL(envelopeDeleted(int, int)), this, SLOT(envelopeDeleted(int, int))));
    ok &= bool(connect(&doc.manager, SIGNAL(bulkChangeEnded()), this, SLOT(bulkChangeEnded())));
    // A ledger that missed a signal would silently show transactions that are gone.
    if (!ok)
        qFatal("XModel: a document connection could not be made.");
}

XModel::~XModel() = default;

XDataField XModel::columnField(int column)
{
    return column >= 0 && column < tableColumns ? ledgerColumns[column].field : XDataField::None;
}

int XModel::fieldColumn(XDataField field)
{
    const LedgerColumn* found = columnOf(field);
    return found ? int(found - std::begin(ledgerColumns)) : 0;
}

QString XModel::fieldTitle(XDataField field, bool printed) const
{
    const LedgerColumn* found = columnOf(field);
    if (!found)
        return QString();
    if (printed && found->printedTitle)
        return *found->printedTitle ? tr(found->printedTitle) : QString();
    if (found->clearedTitle && config->getTotalKind() != XTotalKind::Amount)
        return tr(found->clearedTitle);
    if (found->envelopeTitle && config->getSide() == LedgerSide::Envelope)
        return tr(found->envelopeTitle);
    return tr(found->accountTitle);
}

QModelIndex XModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= tableColumns)
        return QModelIndex();
    return createIndex(row, column);
}

int XModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows.size()) + blankRows;
}

int XModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shownColumns;
}

QString XModel::accountName(qint32 id) const
{
    const AccountList& accounts = document().accounts;
    return id != -1 && accounts.hasId(id) ? accounts.accountById(id)->name : QStringLiteral("-");
}

QString XModel::envelopeName(qint32 id) const
{
    const EnvelopeList& envelopes = document().envelopes;
    return id != -1 && envelopes.hasId(id) ? envelopes.envelopeById(id)->name : QStringLiteral("-");
}

qint64 XModel::runningBalance(int row) const
{
    const qint64 total = rows[row].total;
    const XTotalKind kind = config->getTotalKind();
    if (kind != XTotalKind::ActCleared && kind != XTotalKind::EnvCleared)
        return total;
    // Cleared totals are shifted so that the row where accumulation ends shows the
    // node's cleared balance.
    const VelmoraData& doc = document();
    const qint32 id = config->getId();
    qint64 base = 0;
    if (config->getSide() == LedgerSide::Account) {
        if (doc.accounts.hasId(id))
            base = doc.accounts.accountById(id)->clearedBalance();
    } else if (doc.envelopes.hasId(id)) {
        base = doc.envelopes.envelopeById(id)->clearedBalance();
    }
    const qint64 grand =
        config->getSort().order == Qt::DescendingOrder ? rows.first().total : rows.last().total;
    return total + base - grand;
}

QString XModel::transferText(qint64 ownAmount, const XData& linked) const
{
    const bool envelopeLedger = config->getSide() == LedgerSide::Envelope;
    const QString direction = ownAmount <= 0 ? tr("to") : tr("from");
    const QString name = envelopeLedger ? envelopeName(linked.envelope) : accountName(linked.account);
    return tr("Transfer %0 %1").arg(direction, name);
}

QString XModel::detailsText(int row) const
{
    const XManager& manager = document().manager;
    const XData& d = manager.data(rows[row].xid);
    const bool envelopeLedger = config->getSide() == LedgerSide::Envelope;
    switch (d.type) {
    case NoType:
        return tr("Unused");
    case Xfer: {
        QString text = transferText(d.amount, manager.data(d.counterpart));
        // The record also names the other kind of node, which the ledger does not show.
        if ((envelopeLedger && d.account != -1) || (!envelopeLedger && d.envelope != -1))
            text += QStringLiteral("...");
        return text;
    }
    case Simple:
        return envelopeLedger ? accountName(d.account) : envelopeName(d.envelope);
    case ActMult:
        return tr("Multiple");
    case EnvMult:
        return tr("Multiple Transfer");
    case ActMultKid:
        return accountName(manager.data(d.mom).account);
    case ActMultKidXfer:
    case EnvMultKidXfer:
        return transferText(d.amount, manager.data(d.mom));
    default:
        return QString();
    }
}

QVariant XModel::displayValue(int row, XDataField field, const XItem& item) const
{
    if (field == XDataField::Balance)
        return OvMoney(runningBalance(row)).formatMoney(Separators);
    if (field == XDataField::OtherSide)
        return detailsText(row);
    const QVariant value = item.getField(field);
    switch (field) {
    case XDataField::Account:
        return accountName(item.data().account);
    case XDataField::Envelope:
        return envelopeName(item.data().envelope);
    case XDataField::Date: {
        const QDate date = value.toDate();
        return writeShortDate(date);
    }
    case XDataField::ActClr:
    case XDataField::EnvClr:
        switch (value.toInt()) {
        case NotCleared:
            return QString();
        case Pending:
            return QStringLiteral("*");
        case Cleared:
            return QStringLiteral("X");
        default:
            return value.toInt();
        }
    case XDataField::Amount:
    case XDataField::Payment:
    case XDataField::Deposit:
        return toMoney(value.toDouble()).formatMoney(Separators);
    default:
        return value;
    }
}

QVariant XModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return QVariant();
    const int row = index.row();
    const XDataField field = columnField(index.column());
    XItem* item = document().manager.item(rows[row].xid);
    const XData& d = item->data();

    switch (role) {
    case Qt::DisplayRole:
        return displayValue(row, field, *item);
    case Qt::EditRole: {
        const std::optional<QString> edit = editOnlyText(field, d);
        return edit ? QVariant(*edit) : displayValue(row, field, *item);
    }
    case Qt::ToolTipRole: {
        if (field == XDataField::Date)
            return d.date.isNull() ? QVariant() : QVariant(QLocale().toString(d.date, QLocale::LongFormat));
        const QString memo = XData::text(d.memo);
        return memo.isEmpty() ? QVariant() : QVariant(memo);
    }
    case Qt::TextAlignmentRole:
        switch (field) {
        case XDataField::Type:
        case XDataField::Date:
        case XDataField::ActClr:
        case XDataField::EnvClr:
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
        case XDataField::Payment:
        case XDataField::Deposit:
        case XDataField::Balance:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case XDataField::Amount:
            return QVariant();
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    case Qt::ForegroundRole: {
        const bool future = d.date.isValid() && d.date > ovToday();
        if (field == XDataField::Balance && runningBalance(row) < 0)
            return future ? QColor(255, 0, 255) : QColor(255, 0, 0);
        return future ? QColor(153, 153, 153) : QColor(0, 0, 0);
    }
    default:
        return QVariant();
    }
}

QVariant XModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A click on another header keeps the present direction.
    if (role == Qt::InitialSortOrderRole)
        return int(config->getSort().order);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    const XDataField field = columnField(section);
    if (field == XDataField::None)
        return QVariant();
    return fieldTitle(field);
}

Qt::ItemFlags XModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.row() >= rows.size())
        return Qt::ItemIsEnabled;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Read at every call, so that the settings dialog locks open ledgers at once.
    const bool locked = SettingsKeys::value(document().settings, SettingsKeys::LockLedgers).toBool();
    if (!locked
        && document().manager.item(rows[index.row()].xid)->isFieldChangeable(columnField(index.column())))
        result |= Qt::ItemIsEditable;
    return result;
}

bool XModel::setAccountByName(XItem* item, const QString& name)
{
    const std::optional<qint32> id = accountIdOfName(name);
    if (!id || !item->isFieldChangeable(XDataField::Account))
        return false;
    item->setField(XDataField::Account, *id);
    return true;
}

bool XModel::setEnvelopeByName(XItem* item, const QString& name)
{
    const std::optional<qint32> id = envelopeIdOfName(name);
    if (!id || !item->isFieldChangeable(XDataField::Envelope))
        return false;
    item->setField(XDataField::Envelope, *id);
    return true;
}

bool XModel::cellNameReads(XDataField field, const QVariant& value, QString* refusal) const
{
    if (field == XDataField::OtherSide)
        field = config->getSide() == LedgerSide::Envelope ? XDataField::Account : XDataField::Envelope;
    if (field == XDataField::Account)
        return accountIdOfName(value.toString(), refusal).has_value();
    if (field == XDataField::Envelope)
        return envelopeIdOfName(value.toString(), refusal).has_value();
    return true;
}

std::optional<qint32> XModel::accountIdOfName(const QString& name, QString* refusal)
{
    AccountList& accounts = document().accounts;
    // The tree keeps names trimmed and finds them only so. A group, the root among them,
    // holds no transactions, so its name counts as unknown here.
    const QString trimmed = name.trimmed();
    if (accounts.hasName(trimmed) && !accounts.isGroup(accounts.accountByName(trimmed)->id))
        return accounts.accountByName(trimmed)->id;
    if (refusal)
        *refusal = tr("\"%1\" is not an account that can hold transactions. Pick one from the list, or "
                      "press Escape to keep the account it has.")
                       .arg(trimmed);
    return std::nullopt;
}

std::optional<qint32> XModel::envelopeIdOfName(const QString& name, QString* refusal)
{
    EnvelopeList& envelopes = document().envelopes;
    const QString trimmed = name.trimmed();
    if (envelopes.hasName(trimmed))
        return envelopes.envelopeByName(trimmed)->id;
    if (refusal)
        *refusal = tr("\"%1\" is not an envelope. Pick one from the list, or press Escape to keep the "
                      "envelope it has.")
                       .arg(trimmed);
    return std::nullopt;
}

bool XModel::cellTextReads(XDataField field, const QVariant& value, QString* refusal)
{
    if (value.typeId() != QMetaType::QString)
        return true;
    switch (field) {
    case XDataField::Date: {
        // A text that is no date would clear the date with no way back.
        const std::optional<QDate> date = readStorableDate(value.toString(), refusal);
        if (date && date->isNull())
            *refusal = tr("A transaction needs a date. Type one, or press Escape to keep the date "
                          "it has.");
        return date && date->isValid();
    }
    case XDataField::Payment:
    case XDataField::Deposit:
    case XDataField::Amount:
        return variantToStorableMoney(value, refusal).has_value();
    default:
        return true;
    }
}

bool XModel::setFieldFromCell(XItem* item, XDataField field, const QVariant& value)
{
    switch (field) {
    case XDataField::Account:
        return setAccountByName(item, value.toString());
    case XDataField::Envelope:
        return setEnvelopeByName(item, value.toString());
    case XDataField::OtherSide:
        return config->getSide() == LedgerSide::Envelope ? setAccountByName(item, value.toString())
                                                         : setEnvelopeByName(item, value.toString());
    case XDataField::Date: {
        // A text that is no date would clear the date with no way back.
        const QDate date = cellDate(value);
        if (!date.isValid())
            return false;
        item->setField(XDataField::Date, date);
        return true;
    }
    default:
        item->setField(field, value);
        return true;
    }
}

bool XModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rows.size())
        return false;
    const XDataField field = columnField(index.column());
    try {
        XItem* item = document().manager.item(rows[index.row()].xid);
        if (!item->isFieldChangeable(field))
            return false;
        // A text that cannot be read is refused before anything changes, so the rows stay
        // as they are and an editor a command is waiting on keeps it.
        QString refusal;
        if (!cellTextReads(field, value, &refusal) || !cellNameReads(field, value, &refusal)) {
            return refuse({tr("Transaction Error"), refusal});
        }
        // The change is tried first, so that the question names every cleared or pending
        // record it would move (a transfer's other side, a split's total or lines), and
        // nothing is written before the user agrees.
        XManager& manager = document().manager;
        const auto writes = manager.trialWrites([&]() { setFieldFromCell(item, field, value); });
        if (!XItemSaveCheck::confirmWrites(gMainWindow, writes))
            return false;
        return setFieldFromCell(item, field, value);
    } catch (const OvRefusal& refusal) {
        refuse({tr("Transaction Error"), refusal.text});
    }
    // The change may have stopped half-way through the receivers of the store's signal;
    // the rows are brought in line with whatever the store holds now.
    try {
        requery();
    } catch (const OvRefusal&) {
        // The filter cannot read the store either; the cells still read it live.
        refresh(false);
    }
    return false;
}

void XModel::sort(int column, Qt::SortOrder order)
{
    if (sorting)
        return;
    sorting = true;
    const XDataField field = columnField(column);
    // The type letter and the balance do not order the rows, nor does a column outside
    // the table.
    if (field != XDataField::None && field != XDataField::Type && field != XDataField::Balance) {
        emit beforeSort();
        config->setSort(XSortSpec(field, order));
        XNameMaps names;
        names.side = config->getSide();
        document().accounts.fillNameMap(names.accountNames);
        document().envelopes.fillNameMap(names.envelopeNames);
        // The store reads every row's record to order it. In slot order those reads go
        // through memory once instead of jumping about, and rows that compare equal come
        // out as a fresh query would order them.
        const bool unchanged = !sortedRows.isEmpty() && sortedRows.constData() == rows.constData()
                               && sortedRows.size() == rows.size() && sortedBy.key == config->getSort().key
                               && sortedBy.order == config->getSort().order
                               && sortedKind == config->getTotalKind();
        if (!unchanged) {
            forgetSort();
            orderBySlot(rows, document().manager.slotCount(), listedSlots, spareRows);
            document().manager.sortIndex(rows, config->getTotalKind(), config->getSort(), names);
            sortedRows = rows;
            sortedBy = config->getSort();
            sortedKind = config->getTotalKind();
        }
        refresh(false);
        emit afterSort();
    }
    // The indicator goes back to the column that still orders the rows.
    emit resort(fieldColumn(XDataField(config->getSort().key)), Qt::SortOrder(config->getSort().order));
    sorting = false;
}

void XModel::forgetSort()
{
    sortedRows = XIndex();
}

void XModel::queryRows(XIndex& into) const
{
    const VelmoraData& doc = document();
    XNameMaps names;
    names.side = config->getSide();
    doc.accounts.fillNameMap(names.accountNames);
    doc.envelopes.fillNameMap(names.envelopeNames);
    config->prepareQuery();
    doc.manager.queryInto(into, config->getTotalKind(), *config, config->getSort(), names);
}

void XModel::refresh(bool reset)
{
    if (reset) {
        forgetSort();
        // The query runs before the reset begins, so that a failing query leaves the
        // model as it was.
        queryRows(spareRows);
        beginResetModel();
        rows.swap(spareRows);
        endResetModel();
        return;
    }
    if (!rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(rows.size()) - 1, shownColumns - 1));
}

void XModel::applyRows(XIndex& fresh)
{
    const qsizetype oldCount = rows.size();
    const qsizetype newCount = fresh.size();
    qsizetype first = 0;
    const qsizetype common = std::min(oldCount, newCount);
    while (first < common && rows[first].xid == fresh[first].xid)
        ++first;
    const auto sameTail = [](const XIndex& longer, const XIndex& shorter, qsizetype from) {
        for (qsizetype i = from; i < shorter.size(); ++i) {
            if (longer[i + 1].xid != shorter[i].xid)
                return false;
        }
        return true;
    };

    if (newCount == oldCount + 1 && sameTail(fresh, rows, first)) {
        beginInsertRows(QModelIndex(), int(first), int(first));
        rows.swap(fresh);
        endInsertRows();
    } else if (newCount == oldCount - 1 && sameTail(rows, fresh, first)) {
        beginRemoveRows(QModelIndex(), int(first), int(first));
        rows.swap(fresh);
        endRemoveRows();
    } else if (newCount == oldCount && first == oldCount) {
        rows.swap(fresh);
        refresh(false);
    } else {
        // More than one row came or went (both sides of a transfer, several lines of one
        // multiple) or the order moved: only a reset tells the views the truth.
        beginResetModel();
        rows.swap(fresh);
        endResetModel();
    }
}

void XModel::requery()
{
    // Queried into the spare rows first: the rows may change only between the begin and
    // end of what is announced.
    queryRows(spareRows);
    applyRows(spareRows);
}

void XModel::xItemChanged(XItem& item, XData before)
{
    forgetSort();
    XManager& manager = document().manager;
    // The records of a deleted envelope move one by one, and those of a deleted account go
    // one by one; each deletion refreshes the whole ledger after.
    if (manager.inEnvelopeMove || manager.inAccountDelete)
        return;
    // A record that changed its type cannot be tested as it was: an account multiple's
    // lines are gone once it became something else.
    if (before.type != item.data().type) {
        if (manager.inBulkChange)
            bulkRowsStale = true;
        else
            requery();
        return;
    }
    config->prepareQuery();
    const bool passedBefore = config->test(before);
    const bool passesNow = config->test(item.data());
    if (manager.inBulkChange) {
        // Noted only; the whole bulk change costs one query, or only totals, at its end.
        bulkTotalsStale = bulkTotalsStale || (passedBefore && passesNow);
        bulkRowsStale = bulkRowsStale || (passedBefore != passesNow);
        return;
    }
    if (passedBefore && passesNow) {
        // The row keeps its place until the next sort or refresh; only the totals follow.
        manager.runningTotals(rows, config->getTotalKind(), config->getSort());
        refresh(false);
    } else if (passedBefore || passesNow) {
        requery();
    }
}

void XModel::xItemCreated(XItem& item)
{
    forgetSort();
    // A deleted account's transfers leave plain records behind in the other accounts; the
    // deletion refreshes after, instead of one query per record.
    if (document().manager.inAccountDelete)
        return;
    noteRowChange(item);
}

void XModel::xItemDeleted(XItem& item)
{
    forgetSort();
    // The records of a deleted account go one by one; its deletion refreshes after.
    if (document().manager.inAccountDelete)
        return;
    noteRowChange(item);
}

void XModel::noteRowChange(XItem& item)
{
    config->prepareQuery();
    if (!config->test(item.data()))
        return;
    if (document().manager.inBulkChange)
        bulkRowsStale = true;
    else
        requery();
}

void XModel::accountChanged(int id, AccountChange change)
{
    forgetSort();
    Q_UNUSED(id);
    if (change == AccountNameChanged && !rows.isEmpty())
        refresh(false);
}

void XModel::accountDeleted(int id)
{
    forgetSort();
    Q_UNUSED(id);
    refresh(true);
}

void XModel::envelopeChanged(int id, EnvelopeChange change)
{
    forgetSort();
    Q_UNUSED(id);
    if (change == EnvelopeNameChanged && !rows.isEmpty())
        refresh(false);
    else if (change == EnvelopeChildrenChanged)
        refresh(true);
}

void XModel::envelopeDeleted(int id, int newId)
{
    forgetSort();
    // The envelope chosen in an account ledger's filter is about to go; its records move
    // to newId, and so does the choice, so that later queries do not look up a lost id.
    if (config->getSide() == LedgerSide::Account && config->filter.envActId == id)
        config->filter.envActId = newId;
    refresh(true);
}

void XModel::bulkChangeEnded()
{
    forgetSort();
    const bool rowsStale = bulkRowsStale;
    const bool totalsStale = bulkTotalsStale;
    bulkRowsStale = false;
    bulkTotalsStale = false;
    if (rowsStale) {
        // One row in or out is still announced as such; more come as one reset.
        requery();
    } else if (totalsStale) {
        // Rows that stayed keep their places, as after each single change.
        document().manager.runningTotals(rows, config->getTotalKind(), config->getSort());
        refresh(false);
    }
}
