#ifndef XVIEWCONFIG_H
#define XVIEWCONFIG_H

#include <QDate>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <vector>

#include "foundation/ovmoney.h"
#include "foundation/ovtextfold.h"
#include "model/xfilter.h"
#include "model/xindex.h"

class QWidget;

// The detailed filter of one ledger page, as the view filter dialog edits it. The flags
// form groups (date, code, payee, other criteria, amount, cleared state, memo, import): a
// group whose "any" flag is set tests nothing, otherwise each of its other flags that is
// set adds its own test. The texts, dates, amounts, envActId, the text options and
// descendants are the values those tests use; they survive a reset of the choices.
struct XViewFilterData
{
    explicit XViewFilterData(LedgerSide ledgerSide = LedgerSide::Account);

    // A value of neither side restricts no ledger, other side or cleared state, so that the
    // other tests can be tried alone; the tests of the filter build one.
    LedgerSide side = LedgerSide::Account;

    bool anyDate = true;
    bool specificDay = false;
    bool dateRange = false;
    QDate day;
    QDate dateFrom;
    QDate dateTo;

    bool anyCode = true;
    bool codeNumber = false;
    bool codeAlpha = false;
    bool codeText = false;
    QString codePattern;
    bool codeExact = false;
    bool codeRegex = false;
    bool codeCaseSens = false;

    bool anyPyto = true;
    bool pytoText = false;
    QString pytoPattern;
    bool pytoExact = false;
    bool pytoRegex = false;
    bool pytoCaseSens = false;

    bool anyType = true;
    bool typeXfer = false;
    bool typeMult = false;
    bool envAct = false;
    bool descendants = true;
    qint32 envActId = -1; // an envelope in an account ledger, an account in an envelope ledger

    bool anyAmount = true;
    bool amountDeposit = false;
    bool amountPayment = false;
    bool amountSpecific = false;
    bool amountRange = false;
    OvMoney amount;
    OvMoney amountFrom;
    OvMoney amountTo;

    bool anyCleared = true;
    bool clearedCleared = false;
    bool clearedUncleared = false;
    bool clearedPending = false;

    bool anyMemo = true;
    bool memoText = false;
    QString memoPattern;
    bool memoExact = false;
    bool memoRegex = false;
    bool memoCaseSens = false;

    bool anyImport = true;
    bool importsNew = false;
    bool importsNone = false;

    // The quick search as typed and what it was read as.
    QString quickText;
    bool quickAmountValid = false;
    OvMoney quickAmount;
    QDate quickDay;
    QDate quickSince;
    QDate quickBefore;
    QDate quickFrom;
    QDate quickTo;
    // Why a date of the quick search was refused (it reads only with day and month the
    // other way round), the text then searched as text and amount only. Empty otherwise.
    QString quickRefusal;
};

// The filter and sort state of one ledger page: which records of the store its ledger
// shows (its own account or envelope, the detailed filter, the filter buttons and the
// quick search, all of which must pass), in which order, and which running total the
// balance column carries. Nothing of it is stored; only the initial sort direction comes
// from the settings.
//
// The envelope subtrees the tests need are looked up once per query by prepareQuery. A
// caller that queries the store with this filter calls it first, so that a change of the
// envelope tree since the last query is seen; changes of the filter itself are noticed
// without it.
class XViewConfig : public XFilter
{
public:
    XViewConfig(LedgerSide side, qint32 id, XViewFilterMode mode);
    ~XViewConfig() override;

    bool test(const XData& data) override;

    // Resets every choice of the detailed filter and the quick search, then applies one
    // of the filter buttons.
    void setFilterMode(XViewFilterMode mode);
    // Stores the quick-search text and reads it as a day, a date bound or range, an
    // amount or a plain text search.
    void setQuickFilter(const QString& text);
    // Runs the view filter dialog on the detailed filter; true when it was accepted, and
    // the filter then holds its choices.
    bool runDialog(QWidget* parent);

    qint32 getId() const { return id; }
    LedgerSide getSide() const { return filter.side; }
    XSortSpec getSort() const { return sort; }
    void setSort(const XSortSpec& spec) { sort = spec; }
    XTotalKind getTotalKind() const;

    // Looks up the envelope subtrees of the ledger and of the chosen envelope.
    void prepareQuery();

    // Whether a field's text matches a pattern under the three text options.
    static bool matchText(QStringView text, const QString& pattern, bool exact, bool regex, bool caseSens);

private:
    // A compiled pattern, kept while its text and case option stay the same.
    struct CompiledPattern
    {
        QString pattern;
        bool caseSens = false;
        bool regex = false;
        bool compiled = false;
        QString form; // the pattern as texts are compared with it (ovNameForm or ovSearchForm)
        QRegularExpression expression;
    };

    // The ids of an envelope and of all its descendants, as flags indexed by id.
    struct Subtree
    {
        bool found = false;
        std::vector<char> ids;
        bool contains(qint32 envelopeId) const
        {
            return envelopeId >= 0 && size_t(envelopeId) < ids.size() && ids[size_t(envelopeId)];
        }
    };

    static bool matchField(QStringView text, const QString& pattern, bool exact, bool regex, bool caseSens,
                           CompiledPattern& cache);
    bool testEnvAct(const XData& data);
    bool testQuick(const XData& data) const;
    bool preparedFor() const;
    static void collectSubtree(qint32 envelopeId, Subtree& into);

    qint32 id;

public:
    XViewFilterData filter;

private:
    XSortSpec sort;

    // What prepareQuery resolved, and for which ledger and choice.
    bool prepared = false;
    qint32 preparedId = -1;
    qint32 preparedEnvActId = -1;
    LedgerSide preparedSide = LedgerSide::Account;
    Subtree ledgerTree;
    Subtree envActTree;
    CompiledPattern codeCompiled;
    CompiledPattern pytoCompiled;
    CompiledPattern memoCompiled;
    OvSearchNeedle quickSearch; // the quick text, made ready for the search
};

#endif // XVIEWCONFIG_H
