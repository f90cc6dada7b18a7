/*
 * Adapts the document's envelope tree to Qt's item model for the envelope pane. The TreeListModel
 * base asks for structure by envelope id through small overrides that go to the EnvelopeList. data
 * and headerData render four columns: name, the "!" column, balance and cleared balance. Changes
 * arrive from the list as signals: reloads and deletions go to onReloaded, and property changes
 * repaint. Insertion and deletion run their dialogs first and change the list only after the user
 * agrees.
 */
#include "panes/envelopelistmodel.h"

#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
#include "model/settingskeys.h"
#include "panes/envelopedeletedialog.h"
#include "panes/envelopepropertiesdialog.h"
#include "shell/mainwindowface.h"

#include <QColor>
#include <QFont>

namespace {

EnvelopeList& envelopes()
{
    return document().envelopes;
}

} // namespace

EnvelopeListModel::EnvelopeListModel(QObject* parent)
    : TreeListModel(QStringLiteral("velmora_mime_envelopes"), parent)
    , bundleIcon(QStringLiteral(":/Images/bundle.png"))
    , bundleWarnIcon(QStringLiteral(":/Images/bundle-warn.png"))
    , envelopeIcon(QStringLiteral(":/Images/envelope.png"))
    , watchIcon(QStringLiteral(":/Images/watch.png"))
    , woofIcon(QStringLiteral(":/Images/woof.png"))
{
    connect(&envelopes(), &EnvelopeList::reloaded, this, &EnvelopeListModel::onReloaded);
    connect(&envelopes(), &EnvelopeList::envelopeDeleted, this, &EnvelopeListModel::onReloaded);
    connect(&envelopes(), &EnvelopeList::envelopeChanged, this, &EnvelopeListModel::envelopeChanged);
}

EnvelopeListModel::~EnvelopeListModel() = default;

// Turns the list's refusal for an unknown id into null, for callers that test whether an id exists
// rather than require it.
EnvelopeNode* EnvelopeListModel::find(qint32 id) const
{
    try {
        return envelopes().envelopeById(id);
    } catch (const OvRefusal&) {
        return nullptr;
    }
}

bool EnvelopeListModel::newEnvelope(qint32 parentId)
{
    // The tree refuses a missing parent only after the rows are announced; ask before
    // anything opens.
    if (!find(parentId))
        return false;

    // Defaults a new envelope starts from; the dialog, opened with isNew true, edits them before
    // anything is inserted.
    EnvelopeProperties properties;
    properties.name = tr("New Envelope");
    properties.limit = 0;
    properties.inPlan = true;
    properties.watchdog = true;
    properties.displayBalance = true;
    properties.displayCleared = false;
    EnvelopePropertiesDialog dialog(&properties, true, gMainWindow);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    UpdateGuard guard(*this);
    // Row 0 is announced and row 0 is passed to insertEnvelope, so the new envelope shows first
    // under its parent.
    beginInsertRows(indexOfId(parentId), 0, 0);
    const qint32 id = envelopes().insertEnvelope(parentId, 0);
    // The accepted properties are set before endInsertRows, so views never see the envelope
    // without its name.
    envelopes().envelopeById(id)->setProperties(properties);
    endInsertRows();
    return true;
}

// Counts children, records and template references together. Example: two envelopes with no
// children or records, one of them with 2 template references, give 2 and bring up the receiver
// dialog.
void EnvelopeListModel::deleteEnvelopes(const QList<qint32>& ids)
{
    // A template's share in an envelope needs a new home as much as a record does.
    int contents = 0;
    for (const qint32 id : ids) {
        const EnvelopeNode* node = envelopes().envelopeById(id);
        contents += node->childCount() + node->itemCount(false) + document().templates.envelopeReferences(id);
    }

    // With nothing to move, receiver stays 0 and the user is only asked to confirm.
    qint32 receiver = 0;
    if (contents != 0) {
        EnvelopeDeleteDialog dialog(ids, gMainWindow);
        if (dialog.exec() != QDialog::Accepted)
            return;
        receiver = dialog.newEnvelopeId;
    } else {
        if (!EnvelopeDeleteDialog::confirmEmptyDeletion(int(ids.size()), gMainWindow))
            return;
    }

    // Each deletion announces itself through envelopeDeleted, which resets the model; held
    // off here, one reset brackets the whole deletion instead of one inside the other.
    UpdateGuard guard(*this);
    beginResetModel();
    try {
        for (const qint32 id : ids)
            envelopes().deleteEnvelope(id, receiver);
    } catch (...) {
        // The reset is closed before rethrowing, so begin and end stay paired and the views reload
        // whatever was left.
        endResetModel();
        throw;
    }
    endResetModel();
}

int EnvelopeListModel::columnCount(const QModelIndex&) const
{
    // Fixed at four: name, the "!" column, balance and cleared balance.
    return 4;
}

QVariant EnvelopeListModel::data(const QModelIndex& index, int role) const
{
    const int column = index.column();
    // An invalid index or an id the list no longer knows gives an empty QVariant for every role.
    const EnvelopeNode* node = index.isValid() ? find(idOf(index)) : nullptr;
    if (!node || column < 0 || column > 3)
        return QVariant();
    // Column 2 is shown only when displayBalance is set, and column 3 only when displayCleared is
    // set; hidden balances are blank and never red.
    const bool shown = (column == 2 && node->displayBalance) || (column == 3 && node->displayCleared);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == 0)
            return node->data(0);
        if (shown)
            return OvMoney(column == 2 ? node->balance() : node->clearedBalance()).formatMoney(Separators);
        return QVariant();
    case Qt::TextAlignmentRole:
        // Name and "!" columns align left; the two money columns align right.
        return int(column < 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // Example: a shown balance of -5.00 is red, while a hidden one is not.
        if (shown && (column == 2 ? node->balance() : node->clearedBalance()) < 0)
            return QColor(Qt::red);
        return QVariant();
    case Qt::DecorationRole:
        if (column == 0) {
            // A leaf gets the envelope icon; an envelope with children gets the bundle icon, or
            // its warning form when records sit in the bundle itself and the setting is on.
            if (node->childCount() == 0)
                return envelopeIcon;
            // Records kept in a bundle itself are easily overlooked; the setting is read at
            // each request so that a change shows at the next repaint.
            const bool warn =
                SettingsKeys::value(document().settings, SettingsKeys::EnvelopeListBundleWarnings).toBool();
            return warn && node->itemCount(false) != 0 ? bundleWarnIcon : bundleIcon;
        }
        if (column == 1 && node->data(4).toBool())
            return node->data(8).toBool() ? woofIcon : watchIcon;
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant EnvelopeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    switch (role) {
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole:
        // Only the "!" header is bold.
        if (section == 1) {
            QFont bold;
            bold.setWeight(QFont::Bold);
            return bold;
        }
        return QVariant();
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (section) {
        case 0:
            return tr("Envelope");
        case 1:
            return tr("!");
        case 2:
            return tr("Balance");
        case 3:
            return tr("Cleared");
        default:
            return QVariant();
        }
    default:
        return QVariant();
    }
}

Qt::ItemFlags EnvelopeListModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the root envelope: drops on a view's empty part go there.
    // Qt's item models give it nothing beyond that.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    // Id 0 is the root envelope, which can take drops but cannot be dragged; only the name column
    // is editable.
    if (idOf(index) != 0)
        result |= Qt::ItemIsDragEnabled;
    if (index.column() == 0)
        result |= Qt::ItemIsEditable;
    return result;
}

void EnvelopeListModel::envelopeChanged(int, EnvelopeChange)
{
    // The envelope id and the kind of change are ignored; one signal without a range stands for
    // any change.
    emit dataChanged(QModelIndex(), QModelIndex());
}

void EnvelopeListModel::expanded(QModelIndex index)
{
    // The expanded state is kept on the node; an id the list does not know is ignored.
    if (EnvelopeNode* node = find(idOf(index)))
        node->expand();
}

void EnvelopeListModel::collapsed(QModelIndex index)
{
    if (EnvelopeNode* node = find(idOf(index)))
        node->collapse();
}

QList<TreeRow> EnvelopeListModel::treeRows() const
{
    QList<TreeRow> rows;
    // Reserves one row per envelope, as counted by the list.
    rows.reserve(envelopes().count());
    // Every envelope may hold children, so leaves are set too.
    appendTreeRows(envelopes().envelopeById(0), 0, rows, [](const EnvelopeNode*) { return true; });
    return rows;
}

bool EnvelopeListModel::hasNode(qint32 id) const
{
    return find(id) != nullptr;
}

int EnvelopeListModel::childCountOf(qint32 id) const
{
    return envelopes().envelopeById(id)->childCount();
}

qint32 EnvelopeListModel::childIdOf(qint32 parentId, int row) const
{
    return envelopes().childEnvelope(parentId, row)->id;
}

qint32 EnvelopeListModel::parentIdOf(qint32 id) const
{
    return envelopes().envelopeById(id)->parentId();
}

int EnvelopeListModel::rowOf(qint32 id) const
{
    return envelopes().envelopeById(id)->row();
}

bool EnvelopeListModel::takesChildren(qint32) const
{
    // Any envelope may become a parent when an item is dropped on it.
    return true;
}

bool EnvelopeListModel::liesWithin(qint32 id, qint32 ancestorId) const
{
    // Asks the ancestor whether its subtree holds id; an unknown ancestor id is left to the list.
    return envelopes().envelopeById(ancestorId)->contains(id);
}

void EnvelopeListModel::moveNode(qint32 id, qint32 parentId, int row)
{
    envelopes().moveEnvelope(id, parentId, row);
}

void EnvelopeListModel::sortChildrenOf(qint32 id, int column, Qt::SortOrder order, bool recursive)
{
    // View columns 0 to 3 sort by the name, the balance (the watchdog column too) and the
    // cleared balance.
    static const int measures[] = {0, 6, 6, 7};
    // Columns outside 0 to 3 are ignored, so measures is never read past its end.
    if (column < 0 || column > 3)
        return;
    envelopes().sortChildren(id, measures[column], order, recursive);
}

bool EnvelopeListModel::renameNode(qint32 id, const QVariant& value)
{
    // Passes setData's result back to the base, which decides what a false result means.
    return envelopes().envelopeById(id)->setData(0, value);
}

QString EnvelopeListModel::nameOf(qint32 id) const
{
    return envelopes().envelopeById(id)->data(0).toString();
}

OvRefusal EnvelopeListModel::renameRefusal() const
{
    return {tr("Unable to Change Envelope Name"), tr("You must enter a unique, non-blank Envelope name.")};
}
