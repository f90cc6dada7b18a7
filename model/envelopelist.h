#ifndef ENVELOPELIST_H
#define ENVELOPELIST_H

#include <QDataStream>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "model/treecore.h"
#include "model/treenode.h"
#include "model/xdata.h"

class EnvelopeList;
class XItem;

// What changed in one envelope, the second argument of EnvelopeList::envelopeChanged.
enum EnvelopeChange {
    EnvelopeDataChanged = 0,     // limit, description, in-plan and watchdog flags, expanded state
    EnvelopeNameChanged = 1,     // the name, and every setProperties that changes something
    EnvelopeBalanceChanged = 2,  // sums and count, from the item slots
    EnvelopeChildrenChanged = 3, // children inserted, moved away or removed
    EnvelopeChildrenSorted = 4
};

// The editable properties of an envelope, as the properties dialog edits them.
struct EnvelopeProperties
{
    QString name;
    qint64 limit = 0;
    QString description;
    bool inPlan = true;
    bool watchdog = true;
    bool displayBalance = true;
    bool displayCleared = true;
};

// The columns of EnvelopeNode::data and setData.
namespace EnvelopeColumn {
enum Column : int {
    Name = 0,
    Limit = 1, // in currency units
    Description = 2,
    InPlan = 3,
    Watchdog = 4,
    ItemCount = 5,      // with descendants
    Balance = 6,        // with descendants, in currency units
    ClearedBalance = 7, // with descendants, in currency units
    BelowLimit = 8      // whether the balance with descendants is below the limit
};
}

// One envelope of the envelope tree; every envelope, the root included, may hold
// transactions and children. The node owns its children and announces its changes through
// the list it belongs to; what it shares with the account tree's nodes (id, name, sums,
// place in the tree) is TreeNode's. Its watchdog warns when the balance falls below the limit.
class EnvelopeNode : public TreeNode<EnvelopeNode, EnvelopeList>
{
public:
    // A new envelope: in the plan, watchdog on, both display flags on, expanded.
    explicit EnvelopeNode(EnvelopeList* owner = nullptr, qint32 nodeId = -1,
                          EnvelopeNode* parentNode = nullptr)
        : TreeNode(owner, nodeId, parentNode)
    {}

    QVariant data(int column) const;
    bool setData(int column, const QVariant& value);
    EnvelopeProperties properties() const;
    void setProperties(const EnvelopeProperties& p);

    bool isExpanded() const { return expanded; }
    void expand();
    void collapse();

    void insertChild(EnvelopeNode* child, int childRow) { adopt(child, childRow); }
    // By name, balance or cleared balance; other columns reorder nothing.
    void sortChildren(int column, Qt::SortOrder order, bool recursive);
    // True when the watchdog is on and the balance is below both the limit and the balance
    // of the last check; with update the balance becomes the new reference.
    bool checkWatchdog(bool update);
    // Deletes the children and empties texts, flags, limit, sums and count; the display
    // flags and the watchdog reference stay.
    void clear();

    qint64 limit = 0;
    bool inPlan = true;
    bool watchdog = true;
    bool displayBalance = true;
    bool displayCleared = true;
    bool expanded = true;
    qint64 watchdogBalance = 0;
};

// The document's tree of envelopes below the root envelope "Envelopes": hands out ids that
// are never reused, keeps names unique, keeps each envelope's balance, cleared balance and
// count in step with the transactions, and on deletion hands an envelope's children and
// transactions to the envelope that takes its place.
class EnvelopeList : public QObject, public TreeCore<EnvelopeNode, EnvelopeList>
{
    Q_OBJECT

public:
    EnvelopeList();
    ~EnvelopeList() override;

    void clear();

    EnvelopeNode* envelopeById(qint32 id) { return nodeById(id); }
    const EnvelopeNode* envelopeById(qint32 id) const { return nodeById(id); }
    EnvelopeNode* envelopeAt(int index) { return nodeAt(index); }
    const EnvelopeNode* envelopeAt(int index) const { return nodeAt(index); }
    EnvelopeNode* envelopeByName(const QString& name) { return nodeByName(name); }
    EnvelopeNode* childEnvelope(qint32 parentId, int row) { return childNode(parentId, row); }
    // Every name, the root's included, in flat-index order.
    QStringList names(bool sorted = false) const
    {
        return nodeNames(sorted, [](const EnvelopeNode&) { return true; });
    }
    int count() const { return int(flatOrder().size()); }
    bool hasName(const QString& name) const { return hasNodeName(name); }
    bool hasId(qint32 id) const { return lookup(id) != nullptr; }

    qint32 insertEnvelope(qint32 parentId, int row);
    void moveEnvelope(qint32 id, qint32 parentId, int row);
    void deleteEnvelope(qint32 id, qint32 newId);
    void sortChildren(qint32 id, int column, Qt::SortOrder order, bool recursive)
    {
        existingNode(id)->sortChildren(column, order, recursive);
    }
    void fillNameMap(QMap<qint32, QString>& map) const { fillNodeNames(map); }

    EnvelopeNode root;
    qint32 nextId = 1;

signals:
    void reloaded();
    void envelopeChanged(int id, EnvelopeChange change);
    void envelopeDeleted(int id, int newId);

public slots:
    void xItemChanged(XItem& item, XData before);
    void xItemDeleted(XItem& item);
    void xItemCreated(XItem& item);

private:
    friend class TreeCore<EnvelopeNode, EnvelopeList>;
    friend QDataStream& operator>>(QDataStream& stream, EnvelopeList& list);
    static const TreeRules rules;
    void announce(qint32 id, int change) { emit envelopeChanged(id, EnvelopeChange(change)); }
};

// The envelopes section of the data file.
QDataStream& operator<<(QDataStream& stream, const EnvelopeNode& node);
QDataStream& operator>>(QDataStream& stream, EnvelopeNode& node);
QDataStream& operator<<(QDataStream& stream, const EnvelopeList& list);
QDataStream& operator>>(QDataStream& stream, EnvelopeList& list);

#endif // ENVELOPELIST_H
