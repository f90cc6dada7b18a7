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

#include "import/densenumbering.h"
#include "import/pytosimilarity.h"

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

    // A new record of the import: its guessed envelope, as guess gives it, and the record
    // then noted with that envelope and the payee as its bank payee. The payee's words are
    // looked up once for both.
    qint32 settle(qint32 id, const QString& payee, const QDate& date, qint32 defaultEnvelope);

    // Room for this many more records, so that a long statement does not grow the tables
    // step by step.
    void reserve(qsizetype records);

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
    // A key: the place set and the numbers of the words at its places, the rest unused.
    // Records are found by their whole text through the text's number instead.
    struct Key
    {
        std::array<quint32, 4> parts;
        quint32 placeSet;
        bool operator==(const Key& other) const { return placeSet == other.placeSet && parts == other.parts; }
    };
    // What a record is listed under: the number of its bank payee, -1 when not listed.
    struct Listing
    {
        qint32 text = -1;
        qint32 envelope = -1;
    };

    // A text's number and its words' numbers, -1 for one never seen, under which nothing
    // is listed; the words point into the text.
    // The hashes are kept, so that a text or word numbered after its lookup is not hashed
    // again.
    struct Numbers
    {
        qint32 whole = -1;
        quint32 wholeHash = 0;
        PytoWords words;
        std::array<qint32, 4> word = {-1, -1, -1, -1};
        std::array<quint32, 4> wordHash = {};
    };

    // The number of a text or word seen before, by the text and its hash; with add, a new
    // one is numbered.
    qint32 numberOf(DenseNumbering<QStringView>& numbers, QStringView text, quint32 hash, bool add);
    qint32 addNumber(DenseNumbering<QStringView>& numbers, QStringView text, quint32 hash);
    // The list of a key, made empty when new.
    List& listOf(const Key& key);
    // The numbers of a text and of its words (only when some set of places decides).
    void numberText(QStringView text, bool add, Numbers& numbers);
    // The keys of the words at each set of places that alone decides the threshold; a key
    // that holds a word never seen is left out.
    void keysOf(const Numbers& numbers, std::vector<Key>& keys) const;
    // What the lists of a numbered text say of a guess.
    void lookUp(const Numbers& numbers, bool& found, bool& mixed, qint32& envelope);
    // Lists a record under its text and its keys, or takes it out of them.
    void list(qint32 id, const Numbers& numbers, qint32 envelope);
    void unlist(const Numbers& numbers, qint32 envelope);
    qint32 guessed(bool found, bool mixed, qint32 envelope, qint32 defaultEnvelope) const;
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
    DenseNumbering<QStringView> textNumbers;
    DenseNumbering<QStringView> wordNumbers;
    std::vector<List> textLists; // by the number of the whole text
    DenseNumbering<Key> keyNumbers;
    std::vector<List> keyLists; // by the number of the key
    List everyRecord;           // the list a negative threshold reads
    // By record id: the account's records and the import's new ones, whatever the size of
    // the store.
    QHash<qint32, Listing> listings;
    std::vector<Key> scratch;
};

#endif // IMPORTPAYEEINDEX_H
