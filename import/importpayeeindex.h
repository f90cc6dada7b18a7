#ifndef IMPORTPAYEEINDEX_H
#define IMPORTPAYEEINDEX_H

#include <QDate>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <unordered_map>
#include <vector>

struct XData;
class XManager;

// The account's records dated on or after a cutoff, found by the words of their bank
// payee, so that an import guesses the envelope of each new transaction without a scan of
// the whole store per record. The import tells it about every record whose bank payee it
// writes and every record it creates, so a guess sees the account as it stands. It answers
// what guessEnvelope answers from a query.
class ImportPayeeIndex
{
public:
    ImportPayeeIndex(const XManager& manager, qint32 accountId, const QDate& cutoff);

    // Takes in a record created, or given a bank payee, since the index was built.
    void noteRecord(qint32 xid);

    // The one envelope of every record whose bank payee is more alike the payee than the
    // threshold, or the default envelope when there is none, they differ or it is -1.
    qint32 guess(const QString& payee, qint32 threshold, qint32 defaultEnvelope);

private:
    bool takesPart(const XData& record) const;
    void add(qint32 xid, const XData& record);

    const XManager& manager;
    qint32 account;
    QDate cutoff;
    // A record is listed under its whole bank payee and under each set of word places that
    // its bank payee has words at (a key: the set and those words, hashed). A record whose
    // bank payee changed stays under its old keys too; every guess reads the record again,
    // so a stale or colliding entry only costs a look.
    std::unordered_map<quint64, std::vector<qint32>> lists;
    std::vector<qint32> everyRecord;
    // Which records this guess has looked at, so a record listed under several keys counts once.
    std::vector<quint32> seen;
    quint32 stamp = 0;
};

#endif // IMPORTPAYEEINDEX_H
