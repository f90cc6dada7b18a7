#ifndef VELMORADATA_H
#define VELMORADATA_H

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include "model/accountlist.h"
#include "model/envelopelist.h"
#include "model/velmorasettings.h"
#include "model/xmanager.h"
#include "model/xtemplatelist.h"

class QFile;
class QIODevice;

// The document: one budget in memory. It owns the stores and trees, wires them so that
// balances follow every transaction change and every change marks the document modified,
// and reads and writes the whole budget as one data file.
class VelmoraData : public QObject
{
    Q_OBJECT

public:
    VelmoraData();
    ~VelmoraData() override;

    VelmoraData(const VelmoraData&) = delete;
    VelmoraData& operator=(const VelmoraData&) = delete;

    // The first four bytes of every data file, read as a big-endian number.
    static constexpr quint32 fileMagic = 0xF736C91D;

    // Empties the budget to the roots alone, with a new file id and today's creation date.
    void clear();

    // True when the stored balances, the transactions and the templates agree.
    bool checkIntegrity();

    // What keeps the budget from opening again, in the user's words: the first transaction
    // or template that holds what a data file may not (an amount or a total beyond the bound,
    // a date outside the budget's range, a reference to what was never in the budget), or
    // balances that do not add up; empty when the budget is sound. The open refuses a file
    // for which this is not empty, and every save refuses to write such a budget.
    QString integrityProblem();

    // Deleting the envelopes of ids hands their transactions and template references to
    // newId. Answers the first of them that holds a transaction or template which passes
    // validation now and would fail it then (a transfer or a split line with newId at both
    // ends), or -1 when there is none.
    qint32 envelopeMergeClash(const QList<qint32>& ids, qint32 newId);

    // Opens a data file for reading. Anything but a regular file (a FIFO, a device, a folder)
    // is refused, without being read, with the message that it is no data file.
    static void openDataFile(const QString& path, QFile& file);

    // Replaces the budget with the one in the file; throws the refusal that says why on failure.
    // Anything but a regular file is refused as openDataFile refuses it.
    void load(const QString& path);

    // Reads a whole data file from an open device; the path is only used in messages.
    void load(QIODevice& device, const QString& path);

    // Replaces the budget with a snapshot this program wrote, reading it once: its bytes are
    // first held against the digest taken when it was written, so that only the
    // bytes of a budget that was sound then are loaded. Throws the not-a-data-file message,
    // and the document stays exactly as it was, when they differ; a load that fails after
    // that leaves the document as load leaves it.
    void restore(const QString& path, const QByteArray& digest);
    // The digest of a whole file (ovContentDigest), as restore compares it; empty when it cannot
    // be read in full.
    static QByteArray digestOf(const QString& path);

    // Writes the whole budget to the path without ever destroying the file already there;
    // throws the "Problem saving" message on any failure.
    void save(const QString& path);

    // Saves a full copy into the temporary folder and returns its path.
    QString saveSnapshot();
    // Saves a full copy under a new name in the folder, readable by the owner alone from
    // its creation, and returns its path; throws the "Problem saving" message on any failure,
    // also when the folder is empty or no folder, and puts the writer's reason, when it
    // knows one, into *reason.
    QString saveSnapshot(const QString& folder, QString* reason = nullptr);

    // Copies a data file, read from its start, into a new snapshot in the folder, as
    // saveSnapshot does, and returns its path; throws the "Problem saving" message on any
    // failure, with the writer's reason in *reason as saveSnapshot gives it.
    static QString saveSnapshotOf(QIODevice& dataFile, const QString& folder, QString* reason = nullptr);

    // The message of a save that could not write the path, with the writer's reason when
    // it knows one.
    static QString problemSavingMessage(const QString& path, const QString& reason = QString());

    // The payload of a data file: the five sections, uncompressed.
    QByteArray payload() const;

    VelmoraSettings settings;
    XManager manager;
    EnvelopeList envelopes;
    AccountList accounts;
    XTemplateList templates;
    bool modified = false;
    qint32 sessionCount = 0;
    QDate created;

public slots:
    void setModified(bool value = true);

private:
    explicit VelmoraData(VelmoraSettings::Store store);

    // Reads the five sections from the payload; false when they are damaged or do not use
    // up the payload. Throws the section-version messages.
    bool readSections(QIODevice& payload, int streamVersion);
    // Writes the five sections onto the payload; false when the device refused bytes.
    bool writeSections(QIODevice& payload) const;
    void writeFile(const QString& path, bool ownerOnly, QString* reason = nullptr);
    // A new name for a snapshot in the folder; throws when there is no such folder.
    static QString newSnapshotPath(const QString& folder);
    static QString notDataMessage(const QString& path);
    // The transaction of the record as the user finds it: its date, where it is booked, its
    // payee.
    QString describedTransaction(qint32 xid) const;
    QString recordProblem(qint32 xid) const;
    QString templateProblem(const XTemplate& t) const;
    void checkWritable(const QString& path, bool snapshot);
};

Q_DECLARE_METATYPE(VelmoraData)

#endif // VELMORADATA_H
