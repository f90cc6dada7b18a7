/*
 * Decides which ledger records a filtered view shows. XViewFilterData holds the user's choices;
 * setFilterMode resets them to a preset, setQuickFilter reads the quick-search text into a date, a
 * date span, an amount or plain text, and runDialog edits the rest. test() runs each record
 * through the ledger's own id, then date, code, payee, memo, type, amount, cleared state and
 * import checks, and ends with the quick filter. Envelope subtrees and compiled text patterns are
 * cached on the config: the trees are collected again only when id, side or chosen envelope
 * change.
 */
#include "ledger/xviewconfig.h"

#include <QStringList>

#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovformula.h"
#include "foundation/ovrefusal.h"
#include "foundation/ovtextfold.h"
#include "ledger/xviewconfigdialog.h"
#include "model/settingskeys.h"
#include "model/xactmultmomitem.h"
#include "shell/mainwindowface.h"

namespace {

// Stops at the first zero or at N, so an array filled to the end without a terminator yields all N
// characters.
template <int N>
QStringView textView(const char16_t (&array)[N])
{
    int length = 0;
    while (length < N && array[length] != 0)
        ++length;
    return QStringView(array, length);
}

// Dates compare by day number; a null date comes before every valid one.
qint64 dayNumber(const QDate& date)
{
    return date.toJulianDay();
}

// Whether an amount in hundredths is the money value or its negation.
bool isAmountOrNegation(qint64 amount, OvMoney value)
{
    // A single amount finds both directions, e.g. value 12.50 (raw 1250) matches a record of 1250
    // and the one whose negation negatedHundredths gives as 1250.
    return value.raw() == amount || value.raw() == negatedHundredths(amount);
}

// A code is a check number when it reads as a whole number other than 0.
bool isCheckNumber(QStringView code)
{
    // toLongLong gives 0 when the text does not parse, so "", "0", "00" and "12a" are not check
    // numbers while "101" is.
    return code.toLongLong() != 0;
}

} // namespace

XViewFilterData::XViewFilterData(LedgerSide ledgerSide)
    : side(ledgerSide)
{
    // All three dates start at today, so switching on a day or a range filter begins from today
    // rather than from a null date.
    const QDate today = ovToday();
    day = today;
    dateFrom = today;
    dateTo = today;
}

XViewConfig::XViewConfig(LedgerSide side, qint32 id, XViewFilterMode mode)
    : id(id)
    , filter(side)
{
    const bool ascending =
        SettingsKeys::value(document().settings, SettingsKeys::SortLedgerAscending).toBool();
    // The sort is always by date; only its direction comes from the setting. setFilterMode then
    // clears every filter flag.
    sort = XSortSpec(XDataField::Date, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    setFilterMode(mode);
}

XViewConfig::~XViewConfig() = default;

bool XViewConfig::runDialog(QWidget* parent)
{
    // The dialog gets the live filter, not a copy; the caller learns only whether it was accepted.
    XViewConfigDialog dialog(&filter, parent);
    return dialog.exec() == QDialog::Accepted;
}

XTotalKind XViewConfig::getTotalKind() const
{
    // Any cleared-state choice switches the total to the side's cleared total; a side other than
    // Account gets EnvCleared.
    if (!filter.clearedCleared && !filter.clearedUncleared && !filter.clearedPending)
        return XTotalKind::Amount;
    return filter.side == LedgerSide::Account ? XTotalKind::ActCleared : XTotalKind::EnvCleared;
}

void XViewConfig::setFilterMode(XViewFilterMode mode)
{
    // Every group goes back to "any" and the quick filter is emptied before the preset turns its
    // flags on; a mode with no case leaves everything open.
    XViewFilterData& f = filter;
    f.anyDate = true;
    f.specificDay = f.dateRange = false;
    f.anyCode = true;
    f.codeNumber = f.codeAlpha = f.codeText = false;
    f.anyPyto = true;
    f.pytoText = false;
    f.anyType = true;
    f.typeXfer = f.typeMult = f.envAct = false;
    f.anyAmount = true;
    f.amountDeposit = f.amountPayment = f.amountSpecific = f.amountRange = false;
    f.anyCleared = true;
    f.clearedCleared = f.clearedUncleared = f.clearedPending = false;
    f.anyMemo = true;
    f.memoText = false;
    f.anyImport = true;
    f.importsNew = f.importsNone = false;

    f.quickText.clear();
    f.quickDay = f.quickSince = f.quickBefore = f.quickFrom = f.quickTo = QDate();
    quickSearch = OvSearchNeedle();
    f.quickRefusal.clear();

    switch (mode) {
    // test() rejects only Cleared under clearedPending, so these presets show both uncleared and
    // pending records.
    case XViewFilterMode::ViewPending:
        f.anyCleared = false;
        f.clearedPending = true;
        break;
    case XViewFilterMode::ViewDeposits:
        f.anyAmount = false;
        f.amountDeposit = true;
        f.anyCleared = false;
        f.clearedPending = true;
        break;
    case XViewFilterMode::ViewChecks:
        f.anyCode = false;
        f.codeNumber = true;
        f.anyCleared = false;
        f.clearedPending = true;
        break;
    case XViewFilterMode::ViewAlpha:
        f.anyCode = false;
        f.codeAlpha = true;
        f.anyCleared = false;
        f.clearedPending = true;
        break;
    case XViewFilterMode::ViewImports:
        f.anyImport = false;
        f.importsNew = true;
        break;
    default:
        break;
    }
}

void XViewConfig::setQuickFilter(const QString& text)
{
    XViewFilterData& f = filter;
    f.quickText = text;
    f.quickAmountValid = false;
    f.quickAmount = OvMoney();
    f.quickDay = f.quickSince = f.quickBefore = f.quickFrom = f.quickTo = QDate();
    f.quickRefusal.clear();
    quickSearch = OvSearchNeedle(text);

    // A date is read as the ledger shows it, in the locale's order. One that reads only the
    // other way round is no date here, never another day: the text is searched as text and
    // amount only, and the refusal says which order the ledger reads.
    const auto dateOf = [&f](const QString& word) {
        // The first refusal sticks: after one word reads only the other way, no later word is read
        // as a date, so a refused "from" date leaves the span empty.
        if (!f.quickRefusal.isEmpty())
            return QDate();
        QString refusal;
        const std::optional<QDate> date = readStorableDate(word, &refusal);
        if (!date && readsOnlyTheOtherWay(word))
            f.quickRefusal = refusal;
        return date ? *date : QDate();
    };

    // Single spaces separate the words, so two spaces in a row or a space at either end
    // make an empty word and the text no longer has the shape of a date form. A date may
    // span words where the locale writes blanks inside it ("2024. 01. 05.").
    const QStringList words = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    // An empty word in the split means a doubled or edge space; such text is tried neither as a
    // whole date nor in the keyword forms.
    const bool dateShape = !words.contains(QString());
    const auto joined = [&words](qsizetype from, qsizetype to) {
        return words.mid(from, to - from).join(QLatin1Char(' '));
    };
    if (dateShape) {
        const QDate date = dateOf(text);
        if (date.isValid()) {
            f.quickDay = date;
            return;
        }
    }

    // Text that is a formula once cleaned, and reads as an amount a record may hold, also
    // finds that amount; text that reads as none (no formula, a not-a-number, a third
    // decimal, a misplaced comma) is searched for as text only.
    const std::optional<OvMoney> amount =
        isValidFormula(cleanFormulaText(text)) ? variantToStorableMoney(text) : std::nullopt;
    // Once the text reads as an amount, the keyword forms are not tried; the text itself is still
    // searched through quickSearch.
    f.quickAmountValid = amount.has_value();
    if (amount) {
        f.quickAmount = *amount;
        return;
    }

    const auto is = [](const QString& word, const char* keyword) {
        return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
    };
    // A keyword needs a date after it: "before" alone is searched as text only.
    if (!dateShape || words.size() < 2)
        return;
    if (is(words[0], "since") || is(words[0], "after")) {
        f.quickSince = dateOf(joined(1, words.size()));
    } else if (is(words[0], "before")) {
        f.quickBefore = dateOf(joined(1, words.size()));
    } else if (is(words[0], "from") || is(words[0], "between")) {
        const char* middle = is(words[0], "from") ? "to" : "and";
        // The middle word is looked for from the third word on, so at least one word makes each
        // date. For words from, D1, to, D2: k=2 matches, from reads D1 (joined 1..2) and to reads
        // D2 (joined 3..4). Only the first middle word is tried; if either date fails the span
        // stays empty.
        for (qsizetype k = 2; k + 1 < words.size(); ++k) {
            if (!is(words[k], middle))
                continue;
            const QDate from = dateOf(joined(1, k));
            const QDate to = dateOf(joined(k + 1, words.size()));
            if (from.isValid() && to.isValid()) {
                f.quickFrom = from;
                f.quickTo = to;
            }
            break;
        }
    }
}

void XViewConfig::collectSubtree(qint32 envelopeId, Subtree& into)
{
    // A missing envelope leaves found false and no ids, so contains finds nothing.
    into.found = false;
    into.ids.clear();
    EnvelopeList& envelopes = document().envelopes;
    if (!envelopes.hasId(envelopeId))
        return;
    into.found = true;
    // Walks the tree depth first with an explicit stack; ids is a flag per envelope id, grown to
    // the largest id seen, and negative ids are left out.
    std::vector<const EnvelopeNode*> pending{envelopes.envelopeById(envelopeId)};
    while (!pending.empty()) {
        const EnvelopeNode* node = pending.back();
        pending.pop_back();
        if (node->id >= 0) {
            if (size_t(node->id) >= into.ids.size())
                into.ids.resize(size_t(node->id) + 1, 0);
            into.ids[size_t(node->id)] = 1;
        }
        for (const EnvelopeNode* child : node->children)
            pending.push_back(child);
    }
}

void XViewConfig::prepareQuery()
{
    // The cache is keyed on id, side and chosen envelope only; test() calls this whenever
    // preparedFor() sees one of them changed.
    preparedId = id;
    preparedSide = filter.side;
    preparedEnvActId = filter.envActId;
    if (filter.side == LedgerSide::Envelope)
        collectSubtree(id, ledgerTree);
    else
        ledgerTree = Subtree();
    if (filter.side == LedgerSide::Account)
        collectSubtree(filter.envActId, envActTree);
    else
        envActTree = Subtree();
    prepared = true;
}

bool XViewConfig::preparedFor() const
{
    return prepared && preparedId == id && preparedSide == filter.side && preparedEnvActId == filter.envActId;
}

bool XViewConfig::matchText(QStringView text, const QString& pattern, bool exact, bool regex, bool caseSens)
{
    // A pattern compiled for this one call, for callers that keep no cache.
    CompiledPattern once;
    return matchField(text, pattern, exact, regex, caseSens, once);
}

bool XViewConfig::matchField(QStringView text, const QString& pattern, bool exact, bool regex, bool caseSens,
                             CompiledPattern& cache)
{
    // Texts compare in one Unicode form, and without regard to case as the locale lowers
    // them; the pattern's own form is worked out once.
    if (!cache.compiled || cache.caseSens != caseSens || cache.regex != regex || cache.pattern != pattern) {
        // The cache is keyed on pattern, case and regex only; exact changes the comparison, not
        // the compiled form.
        cache.pattern = pattern;
        cache.caseSens = caseSens;
        cache.regex = regex;
        // Only the plain case-insensitive search uses the search form; a case-insensitive regex
        // gets the name form and the expression's own option.
        cache.form = caseSens || regex ? ovNameForm(pattern) : ovSearchForm(pattern);
        if (regex) {
            cache.expression =
                QRegularExpression(cache.form, caseSens ? QRegularExpression::NoPatternOption
                                                        : QRegularExpression::CaseInsensitiveOption);
            cache.expression.optimize();
        }
        cache.compiled = true;
    }
    if (!regex && !caseSens)
        return exact ? ovSearchEquals(text, cache.form) : ovSearchContains(text, cache.form);
    // The record's text is brought to the same name form as the pattern before comparing.
    const QString subject = ovNameForm(text);
    if (!regex)
        return exact ? subject == cache.form : subject.contains(cache.form);
    // An expression that does not compile matches nothing.
    if (!cache.expression.isValid())
        return false;
    const QRegularExpressionMatch match = cache.expression.match(subject);
    if (!match.hasMatch())
        return false;
    // The whole-text option asks the first match to span the text; a later, longer
    // alternative does not count.
    return !exact || match.capturedLength(0) == subject.size();
}

bool XViewConfig::testEnvAct(const XData& data)
{
    // In an envelope ledger the chosen one is an account: a plain or transfer record compares its
    // account, a multiple's line the account of its mother record.
    if (filter.side == LedgerSide::Envelope) {
        if (data.type == Xfer || data.type == Simple)
            return data.account == filter.envActId;
        if (data.type == ActMultKid)
            return document().manager.data(data.mom).account == filter.envActId;
        return false;
    }
    if (filter.side != LedgerSide::Account)
        return true;

    const qint32 chosen = filter.envActId;
    const bool descendants = filter.descendants;
    // In an account ledger the chosen one is an envelope, matched directly or, with descendants,
    // through its prepared subtree.
    if (data.type == Xfer || data.type == Simple) {
        if (data.envelope == chosen)
            return true;
        if (!descendants)
            return false;
        // When the subtree was not found, the lookup is relied on to throw; if it returned,
        // contains would find nothing.
        if (!envActTree.found)
            document().envelopes.envelopeById(chosen); // throws its own message
        return envActTree.contains(data.envelope);
    }
    if (data.type == ActMult) {
        XManager& manager = document().manager;
        const auto* mom = qobject_cast<const XActMultMomItem*>(manager.item(data.xid));
        if (!mom)
            throw ovRefused(QString("Bad cast to Account Multiple Mom."));
        if (!envActTree.found)
            document().envelopes.envelopeById(chosen); // throws its own message
        const XIndex lines = mom->kids();
        // An account multiple matches when any of its envelope lines names the chosen envelope or,
        // with descendants, one below it; lines of other types are skipped.
        for (const XIndexItem& row : lines) {
            const XData& line = manager.data(row.xid);
            if (line.type != ActMultKid)
                continue;
            if (line.envelope == chosen || (descendants && envActTree.contains(line.envelope)))
                return true;
        }
        return false;
    }
    // Any other record type never matches the account filter.
    return false;
}

bool XViewConfig::testQuick(const XData& data) const
{
    const XViewFilterData& f = filter;
    const qint64 date = dayNumber(data.date);
    // A date form replaces the text search: the record is judged by its date alone, and since,
    // before and the span include their end days.
    if (f.quickDay.isValid())
        return date == dayNumber(f.quickDay);
    if (f.quickSince.isValid())
        return date >= dayNumber(f.quickSince);
    if (f.quickBefore.isValid())
        return date <= dayNumber(f.quickBefore);
    if (f.quickFrom.isValid())
        return dayNumber(f.quickFrom) <= date && date <= dayNumber(f.quickTo);
    if (f.quickText.isEmpty())
        return true;
    // The quick text is looked for in payee, memo and code; failing those, a readable amount may
    // still match either sign.
    if (quickSearch.isIn(textView(data.pyto)) || quickSearch.isIn(textView(data.memo))
        || quickSearch.isIn(textView(data.code)))
        return true;
    return f.quickAmountValid && isAmountOrNegation(data.amount, f.quickAmount);
}

bool XViewConfig::test(const XData& data)
{
    // Free records never show, and are turned away before any preparation work.
    if (data.isFree())
        return false;
    if (!preparedFor())
        prepareQuery();
    const XViewFilterData& f = filter;

    // Ledger membership comes first; later checks only narrow what passes here.
    if (f.side == LedgerSide::Account) {
        if (data.account != id)
            return false;
    } else if (f.side == LedgerSide::Envelope) {
        if (f.descendants) {
            // An envelope that is gone has no subtree: its ledger shows nothing more, rather
            // than failing every query of the command that deleted it.
            if (!ledgerTree.contains(data.envelope))
                return false;
        } else if (data.envelope != id) {
            return false;
        }
    }

    if (!f.anyDate) {
        const qint64 date = dayNumber(data.date);
        if (f.specificDay && date != dayNumber(f.day))
            return false;
        if (f.dateRange && (date < dayNumber(f.dateFrom) || date > dayNumber(f.dateTo)))
            return false;
    }

    if (!f.anyCode) {
        // The code flags combine: with both number and alpha set nothing can pass.
        const QStringView code = textView(data.code);
        if (f.codeNumber && !isCheckNumber(code))
            return false;
        if (f.codeAlpha && isCheckNumber(code))
            return false;
        if (f.codeText
            && !matchField(code, f.codePattern, f.codeExact, f.codeRegex, f.codeCaseSens, codeCompiled))
            return false;
    }

    if (!f.anyPyto && f.pytoText
        && !matchField(textView(data.pyto), f.pytoPattern, f.pytoExact, f.pytoRegex, f.pytoCaseSens,
                       pytoCompiled))
        return false;

    if (!f.anyMemo && f.memoText
        && !matchField(textView(data.memo), f.memoPattern, f.memoExact, f.memoRegex, f.memoCaseSens,
                       memoCompiled))
        return false;

    if (!f.anyType) {
        // The transfer filter also accepts envelope multiples and both kinds of transfer line.
        if (f.typeXfer && data.type != Xfer && data.type != EnvMult && data.type != ActMultKidXfer
            && data.type != EnvMultKidXfer)
            return false;
        if (f.typeMult && data.type != ActMult && data.type != EnvMult && data.type != ActMultKid)
            return false;
        if (f.envAct && !testEnvAct(data))
            return false;
    }

    if (!f.anyAmount) {
        // A zero amount passes both the deposit and the payment filter.
        if (f.amountDeposit && data.amount < 0)
            return false;
        if (f.amountPayment && data.amount > 0)
            return false;
        if (f.amountSpecific && !isAmountOrNegation(data.amount, f.amount))
            return false;
        if (f.amountRange && (data.amount < f.amountFrom.raw() || data.amount > f.amountTo.raw()))
            return false;
    }

    if (!f.anyCleared && (f.side == LedgerSide::Account || f.side == LedgerSide::Envelope)) {
        // Each side filters on its own cleared state; "cleared" accepts Pending as well as
        // Cleared.
        const qint32 state = f.side == LedgerSide::Account ? data.actCleared : data.envCleared;
        if (f.clearedCleared && state != Pending && state != Cleared)
            return false;
        if (f.clearedUncleared && state != NotCleared)
            return false;
        if (f.clearedPending && state == Cleared)
            return false;
    }

    if (!f.anyImport) {
        if (f.importsNew && !data.imported)
            return false;
        if (f.importsNone && data.imported)
            return false;
    }

    // The quick filter runs last, over records every dialog filter already passed.
    return testQuick(data);
}
