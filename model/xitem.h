#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>

#include <initializer_list>

#include "model/xdatafield.h"

class EnvelopeList;
class XIndex;
class XManager;
struct XData;

// The object through which the rest of the program reads and changes one transaction
// record of the store. Each record type has its own subclass that decides which fields
// may change, keeps linked records in line and tells whether its record is well formed.
class XItem : public QObject
{
    Q_OBJECT

public:
    XItem(qint32 xid, XManager* manager);
    ~XItem() override;

    // Empties the record and deletes what hangs on it.
    virtual void erase() = 0;
    // Brings the linked records in line after a change.
    virtual void syncLinked() = 0;
    virtual bool isValid() const = 0;
    // The template type code of the class (1 transfer ... 7 envelope-transfer line).
    virtual qint32 type() const = 0;
    virtual bool isFieldChangeable(XDataField field) const = 0;
    // Called before the item is deleted together with its account.
    virtual void prepareAccountDelete();
    // The public setter: refuses unchangeable fields and checks the result.
    virtual void setField(XDataField field, const QVariant& value);
    virtual QVariant getField(XDataField field) const;

    // Writes one field and announces it, without asking whether it is changeable; the
    // syncing of linked records and the store's envelope re-homing use it.
    void changeField(XDataField field, const QVariant& value);

    const XData& data() const;
    qint32 xid() const { return ownXid; }
    bool isErasing() const { return erasing; }
    // The key that the store demands for writable record data.
    static qint32 dataKey();

    XItem* mom() const;
    XItem* counterpart() const;
    // The lines of a multiple, in ascending XID order.
    XIndex kids() const;
    XItem* actKid(qint32 xid) const;
    XItem* envKid(qint32 xid) const;
    bool hasKidInEnvelope(qint32 envelopeId, bool withDescendants, const EnvelopeList& envelopes) const;

    // A record's cleared or pending marks stand for what a statement showed: its account,
    // amount and date. They stay through any other change (envelope, texts, kind) and go when
    // one of those three changes; every write of a record applies this, so no path keeps a
    // mark the statement never had.
    static bool keepsMarks(const XData& before, const XData& after);
    static void dropMovedMarks(const XData& before, XData& after);

    // Statement import marks: written directly, without signal, sync or checks.
    void markImported();
    void setBankDate(const QDate& date);
    void setBankPyto(const QString& text);

protected:
    XData& writableData();
    // Overwrites the record with a blank one that keeps only its XID.
    void emptyRecord();

    // Dates compare by Julian day, a null date before every other.
    static bool dateBefore(const QDate& a, const QDate& b);
    // The changeability tables: bit n stands for field n; fields above OtherSide have no
    // effect and are accepted everywhere, None and Balance nowhere. Each item class builds
    // its table from the names and checks it against the bits it has always had.
    static constexpr quint32 fieldMask(std::initializer_list<XDataField> fields)
    {
        quint32 bits = 0;
        for (const XDataField field : fields)
            bits |= 1u << quint32(field);
        return bits;
    }
    static bool fieldInMask(XDataField field, quint32 mask);
    // An amount in hundredths passed once through the money rounding of a double.
    static qint64 roundedAmount(qint64 amount);

    // The shared steps of the multiples and their lines.
    void eraseLines();
    void eraseLine();
    void syncMom();
    // The item of the multiple this line belongs to, or null when that is no live multiple.
    XItem* liveMom() const;
    // What an account deletion leaves of a side that lies in another account: a simple
    // transaction of that account in the root envelope, dated, cleared and matched to its
    // bank record as the side was, so that account keeps its balance and cleared balance.
    void keepInRootEnvelope(const XData& side, const QString& code);

    // Clears a re-entry flag however the guarded call ends.
    class FlagGuard
    {
    public:
        explicit FlagGuard(bool& flag)
            : flag(flag)
        {
            flag = true;
        }
        ~FlagGuard() { flag = false; }
        FlagGuard(const FlagGuard&) = delete;
        FlagGuard& operator=(const FlagGuard&) = delete;

    private:
        bool& flag;
    };

    qint32 ownXid;
    XManager* manager;
    bool erasing = false;
    bool syncing = false;

private:
    void refuseAccountGroups(XDataField field, const XData& before, const XData& after) const;
    // Throws when the change, with what it moves in linked records, does not fit the budget.
    void checkBookings(const XData& before, const XData& after) const;
    bool isGroup(qint32 accountId) const;
};
