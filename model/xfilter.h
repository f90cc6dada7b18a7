#ifndef XFILTER_H
#define XFILTER_H

#include <QDate>
#include <QtGlobal>

#include "model/xdata.h"

class AccountNode;
class EnvelopeNode;

// The quick filters of a ledger page: 0 all, 2 uncleared and pending, 3 uncleared and
// pending deposits, 4 uncleared and pending checks, 5 uncleared and pending non-checks,
// 6 imported since the file was opened; 1 is not used.
enum class XViewFilterMode : qint32 {
    ViewAll = 0,
    ViewPending = 2,
    ViewDeposits = 3,
    ViewChecks = 4,
    ViewAlpha = 5,
    ViewImports = 6
};

// Decides which records a query, a sum or a scan of the store takes. A filter may keep
// state (a visitor that adds up what it sees); it must not change the store.
class XFilter
{
public:
    virtual ~XFilter() = default;
    virtual bool test(const XData& data) = 0;
};

// The live records of one account.
class XFilterAccount : public XFilter
{
public:
    explicit XFilterAccount(qint32 accountId)
        : account(accountId)
    {}
    bool test(const XData& data) override { return !data.isFree() && data.account == account; }

private:
    qint32 account;
};

// The live records of an account or of any account below it.
class XFilterAccountDesc : public XFilter
{
public:
    explicit XFilterAccountDesc(const AccountNode* node)
        : node(node)
    {}
    bool test(const XData& data) override;

private:
    const AccountNode* node;
};

// The live records of one envelope.
class XFilterEnvelope : public XFilter
{
public:
    explicit XFilterEnvelope(qint32 envelopeId)
        : envelope(envelopeId)
    {}
    bool test(const XData& data) override { return !data.isFree() && data.envelope == envelope; }

private:
    qint32 envelope;
};

// The live records of an envelope or of any envelope below it.
class XFilterEnvelopeDesc : public XFilter
{
public:
    explicit XFilterEnvelopeDesc(const EnvelopeNode* node)
        : node(node)
    {}
    bool test(const XData& data) override;

private:
    const EnvelopeNode* node;
};

// The lines of one multiple. The store answers a query with exactly this filter from its
// line index instead of walking every slot.
class XFilterMultKids : public XFilter
{
public:
    explicit XFilterMultKids(qint32 parentXid)
        : parent(parentXid)
    {}
    bool test(const XData& data) override { return isLineType(data.type) && data.mom == parent; }
    qint32 parentXid() const { return parent; }

private:
    qint32 parent;
};

// The live records of one envelope dated up to and including a day; a record without a
// date counts as earlier than any day. Summed, it gives what a zero-out takes out of the
// envelope's own records (those of its descendants are not included).
class XFilterZeroOut : public XFilter
{
public:
    XFilterZeroOut(qint32 envelopeId, const QDate& asOf)
        : envelopeId(envelopeId)
        , asOf(asOf)
    {}
    bool test(const XData& data) override
    {
        return !data.isFree() && data.envelope == envelopeId && (data.date.isNull() || data.date <= asOf);
    }

    qint32 envelopeId;
    QDate asOf;
};

#endif // XFILTER_H
