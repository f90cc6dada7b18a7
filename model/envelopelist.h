#ifndef ENVELOPELIST_H
#define ENVELOPELIST_H

#include <QDataStream>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "model/xdata.h"

class EnvelopeList;
class XItem;

// What changed in one envelope, the second argument of EnvelopeList::envelopeChanged.
enum EnvelopeChange {
    EnvelopeDataChanged = 0,     // limit, description, in-plan and watchdog flags, expanded state
    EnvelopeNameChanged = 1,     // the name, and every setProperties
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

// One envelope of the envelope tree; every envelope, the root included, may hold
// transactions and children. The node owns its children and announces its changes through
// the list it belongs to. Its watchdog warns when the balance falls below the limit.
class EnvelopeNode
{
public:
    // A new envelope: in the plan, watchdog on, both display flags on, expanded.
    explicit EnvelopeNode(EnvelopeList* owner = nullptr, qint32 nodeId = -1,
                          EnvelopeNode* parentNode = nullptr);
    ~EnvelopeNode();

    EnvelopeNode(const EnvelopeNode&) = delete;
    EnvelopeNode& operator=(const EnvelopeNode&) = delete;

    // 0 name, 1 limit, 2 description, 3 in-plan, 4 watchdog, 5 item count with descendants,
    // 6 balance, 7 cleared balance (with descendants, currency units), 8 balance below limit.
    QVariant data(int column) const;
    bool setData(int column, const QVariant& value);
    // Takes the trimmed name when it is not empty and no other envelope carries it; emits nothing.
    bool setName(const QString& newName);
    EnvelopeProperties properties() const;
    void setProperties(const EnvelopeProperties& p);

    // Own sum plus those of every descendant.
    qint64 balance() const;
    qint64 clearedBalance() const;
    int itemCount(bool withDescendants) const;

    int childCount() const { return int(children.size()); }
    int row() const;
    qint32 parentId() const;
    int depth() const;
    bool isExpanded() const { return expanded; }
    void expand();
    void collapse();

    bool contains(qint32 nodeId) const;
    EnvelopeNode* find(qint32 nodeId);
    const EnvelopeNode* find(qint32 nodeId) const;
    void insertChild(EnvelopeNode* child, int childRow);
    // Takes a child out of the list without announcing it; the caller announces the move.
    void takeChild(EnvelopeNode* child);
    // Column 0 by name, 6 by balance, 7 by cleared balance; other columns reorder nothing.
    void sortChildren(int column, Qt::SortOrder order, bool recursive);
    // True when the watchdog is on and the balance is below both the limit and the balance
    // of the last check; with update the balance becomes the new reference.
    bool checkWatchdog(bool update);
    // Deletes the children and empties texts, flags, limit, sums and count; the display
    // flags and the watchdog reference stay.
    void clear();

    qint32 id = -1;
    QString name;
    qint64 limit = 0;
    QString description;
    bool inPlan = true;
    bool watchdog = true;
    bool displayBalance = true;
    bool displayCleared = true;
    qint32 ownItemCount = 0;
    qint64 ownBalance = 0;
    qint64 ownClearedBalance = 0;
    bool expanded = true;
    qint64 watchdogBalance = 0;
    EnvelopeNode* parent = nullptr;
    EnvelopeList* list = nullptr;
    QList<EnvelopeNode*> children;

private:
    void notify(EnvelopeChange change);
};

// The document's tree of envelopes below the root envelope "Envelopes": hands out ids that
// are never reused, keeps names unique, keeps each envelope's balance, cleared balance and
// count in step with the transactions, and on deletion hands an envelope's children and
// transactions to the envelope that takes its place.
class EnvelopeList : public QObject
{
    Q_OBJECT

public:
    EnvelopeList();
    ~EnvelopeList() override;

    EnvelopeList(const EnvelopeList&) = delete;
    EnvelopeList& operator=(const EnvelopeList&) = delete;

    void clear();

    EnvelopeNode* envelopeById(qint32 id);
    const EnvelopeNode* envelopeById(qint32 id) const;
    EnvelopeNode* envelopeAt(int index);
    EnvelopeNode* envelopeByName(const QString& name);
    EnvelopeNode* childEnvelope(qint32 parentId, int row);
    QStringList names(bool sorted = false) const;
    int count() const;
    bool hasName(const QString& name) const;
    bool hasId(qint32 id) const;

    qint32 insertEnvelope(qint32 parentId, int row);
    void moveEnvelope(qint32 id, qint32 parentId, int row);
    void deleteEnvelope(qint32 id, qint32 newId);
    void sortChildren(qint32 id, int column, Qt::SortOrder order, bool recursive);
    void fillNameMap(QMap<qint32, QString>& map) const;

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
    void book(const XData& record, int sign);
};

// Section B of the data file: the envelope tree.
QDataStream& operator<<(QDataStream& stream, const EnvelopeNode& node);
QDataStream& operator>>(QDataStream& stream, EnvelopeNode& node);
QDataStream& operator<<(QDataStream& stream, const EnvelopeList& list);
QDataStream& operator>>(QDataStream& stream, EnvelopeList& list);

#endif // ENVELOPELIST_H
