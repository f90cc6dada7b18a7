#ifndef IMPORTPAYEEINDEX_H
#define IMPORTPAYEEINDEX_H

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <memory>
#include <vector>

struct XData;
class XManager;

// The account's records dated on or after a cutoff, found by the words of their bank
// payee, so that an import guesses the envelope of each new transaction without a scan of
// the records per guess. The import tells it about every record whose bank payee it
// writes and every record it creates (or means to create), so a guess sees the account as
// it then stands; the envelope, date and account of a listed record do not change while
// the index lives. It answers what guessEnvelope answers from a query.
class ImportPayeeIndex
{
public:
    ImportPayeeIndex(const XManager& manager, qint32 accountId, const QDate& cutoff, qint32 threshold);

    // Takes in a record of the store created, or given a bank payee, since the index was
    // built.
    void noteRecord(qint32 xid);
    // The same for a record by its parts: id is the record's xid, or for a record not yet in
    // the store any number from the store's slot count on. A record noted again is listed
    // under its new bank payee only.
    void note(qint32 id, QStringView bankPyto, qint32 envelope, const QDate& date);

    // The one envelope of every record whose bank payee is more alike the payee than the
    // threshold, or the default envelope when there is none, they differ or it is -1.
    qint32 guess(const QString& payee, qint32 defaultEnvelope);

private:
    // A list of records found by one key, by how they spread over envelopes: the envelope
    // that most of them were entered with and how many, and the rest by envelope (made only
    // when a list mixes envelopes, which decides a guess at once).
    struct List
    {
        qint32 envelope = -1;
        qint32 count = 0;
        QHash<qint32, qint32> others;
    };
    // A key: the place set (0 for the whole text) and the numbers of the words at its places
    // (of the whole text for set 0), the rest unused.
    struct Key
    {
        std::array<quint32, 5> parts;
        bool operator==(const Key& other) const { return parts == other.parts; }
    };
    friend size_t qHash(const Key& key, size_t seed) noexcept;
    // What a record is listed under: the number of its bank payee, -1 when not listed.
    struct Listing
    {
        qint32 text = -1;
        qint32 envelope = -1;
    };

    // The number of a text or word seen before; with add, a new one is numbered. -1 for
    // one never seen, under which nothing is listed.
    qint32 numberOf(QHash<QStringView, qint32>& numbers, QStringView text, bool add);
    // The keys of a text: the whole text, and the words at each set of places that alone
    // decides the threshold. Without add, a key that holds a text or word never seen is left
    // out: nothing is listed under it.
    void keysOf(QStringView text, bool add, std::vector<Key>& keys);
    static void enter(List& list, qint32 envelope);
    static void withdraw(List& list, qint32 envelope);
    static void combine(const List& list, bool& found, bool& mixed, qint32& envelope);

    const XManager& manager;
    qint32 account;
    QDate cutoff;
    qint32 threshold;
    std::vector<int> placeSets;
    // The texts and words seen, numbered; the views point into blocks of copies that never
    // move.
    std::vector<std::unique_ptr<char16_t[]>> blocks;
    qsizetype blockUsed = 0;
    QHash<QStringView, qint32> textNumbers;
    QHash<QStringView, qint32> wordNumbers;
    std::vector<QStringView> textOfNumber;
    QHash<Key, List> lists;
    List everyRecord; // the list a negative threshold reads
    std::vector<Listing> listings;
    std::vector<Key> scratch;
};

#endif // IMPORTPAYEEINDEX_H
