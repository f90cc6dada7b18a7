/*
 * Shows a caller-owned list of split lines as a flat five-column table, followed by a fixed number
 * of blank rows that show nothing and cannot be edited. Each line's single signed amount appears
 * in two columns: a negative amount shows unsigned under Payment/Out and a positive one under
 * Deposit/In. setData writes edits straight into the list, refuses names or amounts that cannot be
 * taken through refuse(), and after each real change repaints the row and emits the new total. The
 * sort column and order are kept in application settings under a prefix that depends on the view
 * type, and refresh lets the owner resync after changing the list itself.
 */
#include "ledger/xtemplatemultmodel.h"

#include "foundation/ovformula.h"
#include "ledger/xmodel.h"
#include "model/settingskeys.h"
#include "model/xtemplatelist.h"
#include "shell/mainwindowface.h"

#include <QColor>
#include <QMap>

namespace {

// rowCount adds these rows after the lines; for example, 3 lines give 28 rows, and rows 3 to 27
// get no data and no flags.
constexpr int blankRows = 25;
// Column index to XTemplateField key: column 3 is TemplatePayment and column 4 is TemplateDeposit;
// columnKey and keyColumn both read this array.
constexpr int columnKeys[] = {TemplateType, TemplatePyto, TemplateEnvelope, TemplatePayment, TemplateDeposit};
constexpr int columnTotal = int(sizeof(columnKeys) / sizeof(columnKeys[0]));

} // namespace

XTemplateMultModel::XTemplateMultModel(int viewType, QList<XTemplate>* lines, QObject* parent)
    : QAbstractTableModel(parent)
    , viewType(viewType)
    , lines(lines)
{
    // The defaults are the deposit column and order 1, which is Qt::DescendingOrder, so a fresh
    // install sorts by deposit, descending.
    const VelmoraSettings& settings = document().settings;
    const QString prefix = settingsPrefix();
    sortField =
        settings.value(SettingsScope::Application, prefix + "sortField", int(TemplateDeposit)).toInt();
    const int order = settings.value(SettingsScope::Application, prefix + "sortOrder", 1).toInt();
    // A stored order other than descending reads as ascending, as the sort itself takes it.
    sortOrder = order == Qt::DescendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}

XTemplateMultModel::~XTemplateMultModel() = default;

QString XTemplateMultModel::settingsPrefix() const
{
    return viewType == ActMult ? QStringLiteral("XTemplateMultModelAct.")
                               : QStringLiteral("XTemplateMultModelEnv.");
}

// An out-of-range column such as -1 or 5 falls back to TemplateType.
int XTemplateMultModel::columnKey(int column)
{
    return column >= 0 && column < columnTotal ? columnKeys[column] : TemplateType;
}

// Linear search over the five keys; any key not shown in a column gives -1.
int XTemplateMultModel::keyColumn(int key)
{
    for (int column = 0; column < columnTotal; ++column) {
        if (columnKeys[column] == key)
            return column;
    }
    return -1;
}

// The table has no parent rows, so the parent is ignored; row range checks are left to data,
// setData and flags.
QModelIndex XTemplateMultModel::index(int row, int column, const QModelIndex&) const
{
    return createIndex(row, column);
}

int XTemplateMultModel::rowCount(const QModelIndex&) const
{
    return int(lines->size()) + blankRows;
}

int XTemplateMultModel::columnCount(const QModelIndex&) const
{
    return columnTotal;
}

// Account-transfer lines name their account and every other line names its envelope; an id of -1
// shows "None".
QString XTemplateMultModel::nameOf(const XTemplate& line) const
{
    VelmoraData& doc = document();
    if (line.type == ActMultKidXfer) {
        if (line.account == -1)
            return tr("None");
        // A line whose account is gone shows an empty cell rather than failing the paint.
        return doc.accounts.hasId(line.account) ? doc.accounts.accountById(line.account)->data(0).toString()
                                                : QString();
    }
    if (line.envelope == -1)
        return tr("None");
    return doc.envelopes.hasId(line.envelope) ? doc.envelopes.envelopeById(line.envelope)->name : QString();
}

QVariant XTemplateMultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= lines->size())
        return QVariant();
    const XTemplate& line = lines->at(index.row());
    const int key = columnKey(index.column());
    // The money column that does not hold the line's amount edits as empty rather than
    // "0.00": an amount typed there is still taken as that side's.
    if (role == Qt::EditRole
        && ((key == TemplatePayment && line.amount > 0) || (key == TemplateDeposit && line.amount < 0)))
        return QString();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (key) {
        // The type column is "E" for an envelope line, "T" for either kind of transfer line, and
        // empty otherwise.
        case TemplateType:
            if (line.type == ActMultKid)
                return tr("E");
            if (line.type == ActMultKidXfer || line.type == EnvMultKidXfer)
                return tr("T");
            return QVariant();
        case TemplatePyto:
            return isLineType(line.type) ? QVariant(line.pyto) : QVariant();
        case TemplateEnvelope:
            return isLineType(line.type) ? QVariant(nameOf(line)) : QVariant();
        case TemplatePayment:
            // The digits without the sign: the negated amount, without overflowing.
            return line.amount < 0 ? OvMoney::fromRaw(line.amount).formatMoney(Separators | Unsigned)
                                   : QStringLiteral("0.00");
        case TemplateDeposit:
            return line.amount > 0 ? OvMoney::fromRaw(line.amount).formatMoney(Separators)
                                   : QStringLiteral("0.00");
        default:
            return QVariant();
        }
    case Qt::TextAlignmentRole:
        switch (key) {
        case TemplateType:
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
        case TemplatePayment:
        case TemplateDeposit:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        return QVariant();
    }
}

bool XTemplateMultModel::setName(XTemplate& line, const QString& text)
{
    // Read as every place that takes a name reads it: a name of no envelope, or of no account
    // that can hold transactions (a group, the root), is refused with the reason, and the
    // line keeps what it had.
    QString refusal;
    const bool toAccount = line.type == ActMultKidXfer;
    const std::optional<qint32> id =
        toAccount ? XModel::accountIdOfName(text, &refusal) : XModel::envelopeIdOfName(text, &refusal);
    if (!id)
        return refuse({tr("Transaction Error"), refusal});
    (toAccount ? line.account : line.envelope) = *id;
    return true;
}

// Only EditRole on a real line is accepted; edits on blank rows or in other roles return false, so
// nothing is signalled.
bool XTemplateMultModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() < 0 || index.row() >= lines->size())
        return false;
    XTemplate& line = (*lines)[index.row()];
    const QString text = value.toString();
    bool changed = false;
    switch (columnKey(index.column())) {
    case TemplatePyto:
        if (isLineType(line.type))
            line.pyto = text;
        // The memo always takes the text, and the description only on line types, so this edit
        // counts as a change even when the text is the same.
        line.memo = text;
        changed = true;
        break;
    case TemplateEnvelope:
        changed = setName(line, text);
        break;
    case TemplatePayment:
    case TemplateDeposit: {
        // An amount the budget cannot hold leaves the line as it was.
        QString refusal;
        const std::optional<OvMoney> typed = variantToStorableMoney(text, &refusal);
        if (!typed)
            return refuse({tr("Transaction Error"), refusal});
        // A Payment entry is negated: typing 12.50 under Payment stores -12.50, and typing it
        // under Deposit stores +12.50. Because of this, typing into the empty side flips the
        // line's sign.
        const OvMoney entered = columnKey(index.column()) == TemplatePayment ? -*typed : *typed;
        changed = entered.raw() != line.amount;
        line.amount = entered.raw();
        break;
    }
    default:
        break;
    }
    // An unchanged value returns false, so no repaint and no total are emitted.
    if (!changed)
        return false;
    // Both money columns show the one amount, so the whole row is repainted.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnTotal - 1));
    emit updateMultTotal(XTemplateType(viewType), total());
    return true;
}

QVariant XTemplateMultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The stored order is reported as the initial sort order, so a first click on a header sorts
    // the way last saved.
    if (role == Qt::InitialSortOrderRole)
        return sortOrder;
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    const bool envelopeView = viewType != ActMult;
    switch (columnKey(section)) {
    case TemplateType:
        return section == 0 ? tr("T") : QVariant();
    case TemplatePyto:
        return tr("Description");
    case TemplateEnvelope:
        // Only the account view with account transfers enabled shows "Env/Act", since its lines
        // may then name an account.
        if (!envelopeView
            && SettingsKeys::value(document().settings, SettingsKeys::EnableMultActXfer).toBool())
            return tr("Env/Act");
        return tr("Envelope");
    case TemplatePayment:
        return envelopeView ? tr("Out") : tr("Payment");
    case TemplateDeposit:
        return envelopeView ? tr("In") : tr("Deposit");
    default:
        return QVariant();
    }
}

Qt::ItemFlags XTemplateMultModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= lines->size() || index.column() < 0
        || index.column() >= columnTotal)
        return Qt::NoItemFlags;
    // The type column can be selected but not edited; blank rows and out-of-range columns get no
    // flags at all.
    if (columnKey(index.column()) == TemplateType)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

void XTemplateMultModel::sortLines(int key, Qt::SortOrder order)
{
    // Id-to-name maps let the sort compare lines by displayed account or envelope name instead of
    // by id.
    QMap<qint32, QString> accountNames;
    QMap<qint32, QString> envelopeNames;
    document().accounts.fillNameMap(accountNames);
    document().envelopes.fillNameMap(envelopeNames);
    sortXTemplates(*lines, key, order, accountNames, envelopeNames);
}

void XTemplateMultModel::sort(int column, Qt::SortOrder order)
{
    // A sort call made while a sort is running returns at once, so the reset cannot start a nested
    // sort.
    if (inSort)
        return;
    inSort = true;
    sortField = columnKey(column);
    sortOrder = order;
    beginResetModel();
    sortLines(sortField, order);
    endResetModel();
    VelmoraSettings& settings = document().settings;
    // The column's key is saved, not its index, so the constructor and refresh can sort by it
    // directly.
    settings.setValue(SettingsScope::Application, settingsPrefix() + "sortField", sortField);
    settings.setValue(SettingsScope::Application, settingsPrefix() + "sortOrder", sortOrder);
    inSort = false;
}

void XTemplateMultModel::refresh(bool reset, bool resort)
{
    // A reset is needed when the list was replaced or its order changed; otherwise marking every
    // cell changed is enough.
    if (reset) {
        beginResetModel();
        if (resort)
            sortLines(sortField, Qt::SortOrder(sortOrder));
        endResetModel();
    } else if (!lines->isEmpty()) {
        emit dataChanged(index(0, 0), index(int(lines->size()) - 1, columnTotal - 1));
    }
    emit updateMultTotal(XTemplateType(viewType), total());
}

// Signed amounts are added as they are; for example, lines of -5.00 and +12.00 give 7.00.
OvMoney XTemplateMultModel::total() const
{
    OvMoney sum;
    for (const XTemplate& line : *lines)
        sum += OvMoney::fromRaw(line.amount);
    return sum;
}
