#ifndef XMANAGER_H
#define XMANAGER_H

#include <QDataStream>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "model/ovchunkyvector.h"
#include "model/xdata.h"
#include "model/xfilter.h"
#include "model/xindex.h"

class XItem;
class XTemplate;

// What the data file does not keep of one live record: a side marked pending (the file
// stores it as cleared) and the mark of a record imported since the file was opened.
struct XRecordMarks
{
    qint32 xid = 0;
    qint32 actCleared = 0;
    qint32 envCleared = 0;
    bool imported = false;
};

// The parameters of search and replace over the code, memo and payee of transactions.
struct XSearchReplaceInfo
{
    bool inCode = false;
    bool inMemo = false;
    bool inPyto = false;
    QString find;
    bool caseSensitive = false;
    bool regex = false;
    bool wholeText = false;
    QString replace;
    QMap<qint32, QString> accountNames;
    QMap<qint32, QString> envelopeNames;
};

// The transaction store of one budget: every record in a numbered slot (its xid), the item
// objects through which the rest of the program reads and edits them, the queries and
// orderings over them, and the commands that create, rewrite and delete transactions.
// Every creation, change and deletion of a record is announced through the three signals.
class XManager : public QObject
{
    Q_OBJECT

public:
    // The refusal of a date outside the dates a budget can hold, wherever a command was given
    // one.
    static QString dateOutsideRangeMessage();

    explicit XManager(QObject* parent = nullptr);
    ~XManager() override;

    XManager(const XManager&) = delete;
    XManager& operator=(const XManager&) = delete;

    // Set while accountDeleted runs; ledgers skip xItemDeleted then and refresh wholesale.
    bool inAccountDelete = false;
    // Set while envelopeDeleted runs; ledgers skip xItemChanged then and refresh wholesale.
    bool inEnvelopeMove = false;
    // Set while one command changes many records (an import, a search and replace): the
    // ledgers then only note what the item signals touch and bring themselves up to date
    // once, at bulkChangeEnded. The trees still follow every signal, so balances and the
    // modified flag are never behind.
    bool inBulkChange = false;

    // Holds inBulkChange for its lifetime, also when a message is thrown, and announces the
    // end with bulkChangeEnded. Scopes nest; only the outermost one announces.
    class BulkChange
    {
    public:
        explicit BulkChange(XManager& store);
        // A receiver's message reaches the command that made the change; while another
        // message is already on its way out it is dropped, as two at once would end the
        // program.
        ~BulkChange() noexcept(false);
        BulkChange(const BulkChange&) = delete;
        BulkChange& operator=(const BulkChange&) = delete;

    private:
        XManager& store;
        bool outermost;
        int pendingMessages;
    };

    // Number of slots, live and free.
    qint32 slotCount() const { return qint32(records.size()); }
    // The free slots in the order they were freed; the last is reused first.
    const QList<qint32>& freeXidList() const { return freeXids; }

    // The record of a slot, live or free; throws "XID out of range".
    const XData& data(qint32 xid) const;
    // The record that holds a record's whole transaction: a line's multiple, else the record.
    qint32 transactionRecord(qint32 xid) const;
    // The writable record, for the item classes alone: a key other than XItem::dataKey()
    // ends the program. The reference is for writing at once; keep none across a query.
    XData& mutableData(qint32 key, qint32 xid);
    // The cached item object of a live slot, made on first use.
    XItem* item(qint32 xid);
    // A slot for a new record: the most recently freed one, else a new blank one.
    qint32 newXid();
    // Announces a field-by-field change of an item's record.
    void notifyItemChanged(XItem& item, XData before);
    // Empties the store: item objects, free list, records, flags.
    void clear();

    // The marks of every live record that carries one the data file does not keep.
    std::vector<XRecordMarks> unstoredMarks() const;
    // Puts such marks back on the records of a file saved when they were taken. The trees
    // count a pending side as cleared, so no balance moves and nothing is announced.
    void restoreMarks(const std::vector<XRecordMarks>& marks);

    // The live records that name the account (simple transactions, either side of a
    // transfer, an account multiple and its transfer lines), in xid order, from the index by
    // account: a command about one account looks at its records alone, however many the
    // other accounts hold.
    void accountRecordsInto(std::vector<qint32>& xids, qint32 accountId) const;
    // The same records dated on or after the day, in xid order, from an index of the
    // account's records by date made at the first such call: a look at an account's recent
    // days reads those days alone, however long its history.
    void accountRecordsFromInto(std::vector<qint32>& xids, qint32 accountId, const QDate& first) const;

    // The records a template becomes, as far as the trees book them, with each multiple's
    // total as its lines make it; throws when an amount lies beyond the bound. What the
    // commands check before they book, and what a caller that books many checks first.
    std::vector<XData> plannedRecords(const XTemplate& t, bool updating) const;
    // The same into a list the caller keeps, so that one who plans many templates reuses it.
    void plannedRecordsInto(std::vector<XData>& planned, const XTemplate& t, bool updating) const;

    // The document tells the store how to recognise account groups (and the root), in which
    // no transaction may be booked. Without a check no account is a group.
    void setAccountGroupCheck(std::function<bool(qint32)> isGroup);
    bool isAccountGroup(qint32 accountId) const;

    // The document tells the store how to ask the trees whether records fit: the check
    // throws its message when putting the added records in place of the removed ones would
    // take a balance beyond what the budget may hold. Without a check only amounts count.
    using BookingCheck =
        std::function<void(const std::vector<XData>& removed, const std::vector<XData>& added)>;
    void setBookingCheck(BookingCheck check);
    // Throws, changing nothing, when an added record holds an amount beyond the bound or the
    // trees refuse the change.
    void checkBookings(const std::vector<XData>& removed, const std::vector<XData>& added) const;
    // Whether a change starting now is checked as a whole; the changes it makes on its way
    // (linked records, lines, syncing, what its receivers do) are not checked again.
    bool checksBookings() const { return bookingDepth == 0; }
    // What a line's new amount does to its multiple's total: the multiple as it is (removed)
    // and with the new total (added); nothing for a record that is no line of a live one.
    void plannedMomChange(const XData& line, qint64 newAmount, std::vector<XData>& removed,
                          std::vector<XData>& added) const;

    // Held while one change books its records.
    class BookingScope
    {
    public:
        explicit BookingScope(XManager& store)
            : store(store)
        {
            ++store.bookingDepth;
        }
        ~BookingScope() { --store.bookingDepth; }
        BookingScope(const BookingScope&) = delete;
        BookingScope& operator=(const BookingScope&) = delete;

    private:
        XManager& store;
    };

    // Queries, sums and orderings.
    qint64 sum(XFilter& filter) const;
    XIndex query(XTotalKind kind, XFilter& filter, const XSortSpec& spec, const XNameMaps& names) const;
    void queryInto(XIndex& index, XTotalKind kind, XFilter& filter, const XSortSpec& spec,
                   const XNameMaps& names) const;
    void sortIndex(XIndex& index, XTotalKind kind, const XSortSpec& spec, const XNameMaps& names) const;
    void runningTotals(XIndex& index, XTotalKind kind, const XSortSpec& spec) const;
    QString nextCheckNumber(qint32 account) const;
    bool validateAll();

    // What a change of fields would write, without keeping it: the change runs with the
    // store's signals held back, so nothing is booked or shown, and every record it wrote is
    // put back as it was. Gives each written record as it was and as the change left it; a
    // refusal of the change is thrown, with nothing changed. For changes through
    // XItem::setField, which take no slots.
    std::vector<std::pair<XData, XData>> trialWrites(const std::function<void()>& change);

    // Transaction commands.
    XItem* createItem(const XTemplate& t);
    XItem* updateFromTemplate(const XTemplate& t);
    void deleteItem(XItem* item);
    int replaceAll(const XIndex& rows, const XSearchReplaceInfo& options);

signals:
    void xItemCreated(XItem& item);
    void xItemChanged(XItem& item, XData before);
    void xItemDeleted(XItem& item);
    // The end of a bulk change: whatever skipped the item signals while inBulkChange was
    // set catches up now.
    void bulkChangeEnded();

public slots:
    void accountDeleted(int id);
    void envelopeDeleted(int id, int newId);

private:
    friend QDataStream& operator<<(QDataStream& stream, const XManager& manager);
    friend QDataStream& operator>>(QDataStream& stream, XManager& manager);

    // Marks a command of the store as running. Item objects dropped from the cache stay
    // valid until the next outermost command begins, so the command that dropped them, its
    // callers and the receivers of its signals may still use them.
    class CommandScope
    {
    public:
        explicit CommandScope(XManager& store);
        ~CommandScope();
        CommandScope(const CommandScope&) = delete;
        CommandScope& operator=(const CommandScope&) = delete;

    private:
        XManager& store;
    };

    XItem* getItem(qint32 xid);
    void checkXid(qint32 xid) const;
    // Every write to a record by the store itself goes through here (mutableData does too),
    // so that the index of multiples' lines sees it.
    XData& writableData(qint32 xid);
    // Removes an item object from the cache; it is destroyed later (see CommandScope).
    void dropItem(qint32 xid);
    // Deletes every cached item object at once (the store's end and clear()).
    void dropAllItems();
    void releaseRetiredItems();
    // Appends a record at the end of the slots (the loader and newXid).
    XData& appendRecord(const XData& record);
    // The live lines of a multiple in xid order, from the line index.
    void kidsInto(XIndex& index, qint32 momXid) const;
    // Brings the line index and the index by account up to the slots written since.
    void refreshIndexes() const;

    // Whether a sort key orders the rows: the fields a record holds, from its type to its
    // payee, and the other side; not None, the balance or any other number.
    static bool isSortKey(qint32 key);
    // A query whose key orders the rows (xmanagerorderings.cpp).
    void selectSorted(XIndex& index, XTotalKind kind, XFilter& filter, const XSortSpec& spec,
                      const XNameMaps& names) const;

    // Steps of the commands.
    XItem* createXfer(const XTemplate& t);
    XItem* createActMult(const XTemplate& t);
    XItem* createEnvMult(const XTemplate& t);
    XItem* updateXfer(const XTemplate& t);
    XItem* updateSimple(const XTemplate& t);
    XItem* updateActMult(const XTemplate& t);
    XItem* updateEnvMult(const XTemplate& t);

    // --- helpers of the transaction commands (xmanagercommands.cpp) ---
    // Throws "XItem cannot be in Account Group" when a record would name a group or the root.
    void refuseGroupAccounts(const XTemplate& t) const;
    // Empties a record whose type changes and deletes what hung on it; the slot stays.
    void eraseForTypeChange(qint32 xid, qint32 newType);
    // The rewrite shared by both kinds of multiple.
    XItem* updateMult(const XTemplate& t);
    // What taking a transaction's records away does: the record, its other side or lines,
    // and for a line the multiple's total before (removed) and after (added).
    void plannedRemoval(qint32 xid, std::vector<XData>& removed, std::vector<XData>& added) const;
    // --- end of the helpers of the transaction commands ---

    OvChunkyVector<XData> records;
    QList<qint32> freeXids;
    // The item objects made so far, by slot; null where none was made.
    std::vector<XItem*> items;

    std::vector<XItem*> retiredItems;
    int commandDepth = 0;
    int bookingDepth = 0;
    std::function<bool(qint32)> accountGroupCheck;
    BookingCheck bookingCheck;
    // The records as they were before the running trial first wrote them, by slot.
    std::map<qint32, XData>* trialJournal = nullptr;

    // The index of multiples' lines. Writes reach records through references, so the store
    // notes which slots were handed out for writing and looks at them at the next line
    // query; a list may hold stale entries, which every query checks against the record.
    mutable QHash<qint32, std::vector<qint32>> kidLists;
    mutable std::vector<qint32> listedUnder;
    mutable std::vector<qint32> touchedXids;
    mutable std::vector<quint8> touchedFlags;
    // The index by account, kept the same way: the slots listed under each account id, and
    // the account each slot is listed under (unlistedAccount for none).
    static constexpr qint32 unlistedAccount = std::numeric_limits<qint32>::min();
    mutable QHash<qint32, std::vector<qint32>> accountLists;
    mutable std::vector<qint32> listedInAccount;
    // The index by account and date, made for an account when it is first asked for and kept
    // the same way: its slots by day, and those written or appended since, by the day they
    // then held. An entry whose record has since moved to another day or account is stale and
    // passed over; the two parts are merged, stale entries dropped, when the second grows.
    struct DatedList
    {
        std::vector<std::pair<qint64, qint32>> byDay;
        std::vector<std::pair<qint64, qint32>> since;
    };
    mutable QHash<qint32, DatedList> datedLists;
    void noteDated(const XData& record) const;
    // The slots, given in xid order, by day and then xid.
    std::vector<std::pair<qint64, qint32>> datedOrder(const std::vector<qint32>& xids) const;
    // The slots that may hold a mark the data file does not keep (a pending side, the
    // imported flag), kept the same way, so that taking the marks looks at those slots alone:
    // a budget of a million records with none marked answers at once. A listed slot may have
    // lost its mark since; the flag says whether a slot is listed.
    mutable std::vector<qint32> markedXids;
    mutable std::vector<quint8> markListed;
    // Whether the record holds such a mark; noteMarks lists its slot when it does.
    static bool holdsUnstoredMarks(const XData& record);
    void noteMarks(const XData& record) const;

    // The work arrays of the orderings, kept from one sort to the next: the ledgers sort and
    // refresh the same rows again and again, and arrays of this size would otherwise come
    // fresh from the system each time, every page of them faulted in and cleared, for most
    // of the time a sort takes.
    struct SortScratch;
    struct SortScratchDeleter
    {
        void operator()(SortScratch* scratch) const;
    };
    mutable std::unique_ptr<SortScratch, SortScratchDeleter> sortScratch;
    class Sorting;
};

// Section A of the data file: the transaction records.
QDataStream& operator<<(QDataStream& stream, const XManager& manager);
QDataStream& operator>>(QDataStream& stream, XManager& manager);

#endif // XMANAGER_H
