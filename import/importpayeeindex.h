#ifndef IMPORTPAYEEINDEX_H
#define IMPORTPAYEEINDEX_H

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QtGlobal>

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
    qint32 guess(const QString& payee, qint32 defaultEnvelope) const;

private:
    // How the records of one list are spread over envelopes: the envelope of the first
    // one and how many share it, and how many lie elsewhere. The members of a list are
    // kept, so the spread can be counted again when the first envelope's share runs out.
    struct List
    {
        std::vector<std::pair<qint32, quint32>> members; // id and the listing it came from
        qint32 envelope = -1;
        qint32 count = 0;
        qint32 others = 0;
    };
    struct Listing
    {
        QString bankPyto;
        qint32 envelope = -1;
        quint32 generation = 0; // 0: not listed
    };

    // The keys a bank payee is listed under: the whole text, and the words at each set of
    // places that alone decides the threshold.
    std::vector<QString> keysOf(QStringView text) const;
    void enter(List& list, qint32 id, qint32 envelope);
    void withdraw(List& list, qint32 envelope);
    void recount(List& list);
    void combine(const List& list, bool& found, bool& mixed, qint32& envelope) const;

    const XManager& manager;
    qint32 account;
    QDate cutoff;
    qint32 threshold;
    std::vector<int> placeSets;
    QHash<QString, List> lists;
    List everyRecord; // the list a negative threshold reads
    std::vector<Listing> listings;
    quint32 generations = 0;
};

#endif // IMPORTPAYEEINDEX_H
