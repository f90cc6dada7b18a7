#ifndef XTEMPLATE_H
#define XTEMPLATE_H

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include "foundation/ovmoney.h"
#include "model/xdata.h"

class AccountList;
class EnvelopeList;
class QDataStream;
class XItem;

// The unit of a template's frequency period.
enum XTemplateSpan : qint32 { SpanDay = 0, SpanWeek = 1, SpanMonth = 2, SpanYear = 3 };

// The columns of a template line table, which are also the orderings of sortXTemplates.
enum XTemplateField : int {
    TemplateType = 0,
    TemplateName = 1,
    TemplateInPlan = 2,
    TemplatePyto = 3,
    TemplateMemo = 4,
    TemplateEnvelope = 5,
    TemplatePayment = 6,
    TemplateDeposit = 7
};

// The answer of XTemplate::validate: the messages of every rule that failed, in the order
// they were found. Callers show the first.
struct XTemplateValidity
{
    bool valid = true;
    QStringList messages;
};

// One whole transaction described by value, apart from the store: a named recurring
// pattern, the editor's buffer, the snapshot of a stored transaction (whose xids say which
// records an update rewrites), and the carrier of a multiple's lines, each itself a
// template. It sits on QObject only for its meta-object; it is copied like any value, and
// a copy gets a fresh parentless QObject part.
class XTemplate : public QObject
{
    Q_OBJECT

public:
    XTemplate();
    XTemplate(const XTemplate& other);
    // Throws an OvRefusal for an item of no known kind.
    explicit XTemplate(const XItem& item);
    ~XTemplate() override;

    // Blanks this template first, then copies every field, both line lists included.
    XTemplate& operator=(const XTemplate& other);

    // Blanks the template and builds it from the item's records; a line gives the template
    // of its whole multiple. Throws "Attempt to create invalid XTemplate type." for an item
    // whose record is of no known type, leaving the template blank.
    void setFromItem(const XItem& item);

    // Every field back to its blank value, both line lists emptied.
    void clear();

    // Forgets what ties the template to stored records or to one occurrence: xids, dates,
    // bank data, cleared states and check numbers, in the lines too.
    void clearInstance();

    // Equality as decided by the other template's type; lines of multiples compare as a
    // multiset.
    bool equals(const XTemplate& other) const;
    bool operator==(const XTemplate& other) const { return equals(other); }
    bool operator!=(const XTemplate& other) const { return !equals(other); }

    // The account-multiple lines, derived from the envelope lines of an envelope multiple.
    QList<XTemplate> actKids() const;
    // The envelope-multiple lines, derived from the envelope lines of an account multiple.
    QList<XTemplate> envKids() const;

    // The amount that a transaction created from the template adds to one envelope.
    OvMoney envelopeAmount(qint32 envelopeId) const;
    // Gives one envelope a new share of a multiple, touching only the lines envelopeAmount
    // counts for it: the first of them takes the whole share and keeps its place and texts,
    // the others go; with none, a line described lineText is appended; a share of 0 leaves
    // none. Every other line stays as it is, and the amount follows the change. Not for an
    // envelope multiple's own envelope, which no line may name.
    void setEnvelopeAmount(qint32 envelopeId, OvMoney share, const QString& lineText);

    // Whether either side or a line names the envelope.
    bool usesEnvelope(qint32 id) const;
    // Points every reference to envelope id, on either side and in every line, at newId.
    void replaceEnvelope(qint32 id, qint32 newId);

    // Whether the template holds only what the program can store: a known type (a line
    // type only for lines, which have no lines of their own), known cleared states, amounts
    // within the money bound, and a frequency the template editor can hold. Unlike validate,
    // it does not look at the trees.
    bool isStorable() const;

    // Never throws; reports every failed rule.
    XTemplateValidity validate(const AccountList& accounts, const EnvelopeList& envelopes) const;

    QString name;
    bool inPlan = false;
    qint32 count = 1;
    qint32 period = 1;
    qint32 span = SpanMonth;
    qint32 type = NoType;
    qint32 xid = -1;
    qint32 xid2 = -1;
    qint32 account = -1;
    qint32 envelope = -1;
    QDate date;
    QDate bankDate;
    qint32 actCleared = 1;
    qint32 envCleared = 1;
    QString code;
    QString memo;
    QString pyto;
    QString bankPyto;
    qint32 account2 = -1;
    qint32 envelope2 = -1;
    QDate date2;
    QDate bankDate2;
    qint32 actCleared2 = 1;
    qint32 envCleared2 = 1;
    QString code2;
    QString memo2;
    QString pyto2;
    QString bankPyto2;
    qint64 amount = 0;
    QList<XTemplate> actKidList;
    QList<XTemplate> envKidList;

    // The split lines of the template's own kind: an account multiple's account lines, else
    // the envelope lines.
    const QList<XTemplate>& lines() const { return type == ActMult ? actKidList : envKidList; }
    QList<XTemplate>& lines() { return type == ActMult ? actKidList : envKidList; }

private:
    void copyFields(const XTemplate& other);
    bool equalsMultiple(const XTemplate& other, bool accountSide) const;
};

Q_DECLARE_METATYPE(XTemplate)

// One template record of the data file, its line lists included.
QDataStream& operator<<(QDataStream& out, const XTemplate& t);
// Marks the stream ReadCorruptData on damage it cannot represent.
QDataStream& operator>>(QDataStream& in, XTemplate& t);

#endif // XTEMPLATE_H
