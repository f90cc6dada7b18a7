#ifndef UNEQUALROOTS_H
#define UNEQUALROOTS_H

#include <QList>
#include <QString>

#include <functional>
#include <limits>

#include "model/accountlist.h"
#include "model/envelopelist.h"
#include "model/velmoradata.h"

namespace testsupport {

// A way the stored balances of a budget can go wrong, for the tests of the one-unit rule in
// the model and in the idle tick. Each damages a budget whose roots agree, adding the
// accounts and envelopes it needs.
struct RootsDamage
{
    QString name;
    std::function<void(VelmoraData&)> damage;
    // Whether the roots still agree afterwards, and otherwise what the accounts then hold
    // more than the envelopes, when that fits in 64 bits.
    bool agree = false;
    bool differenceFits = true;
    qint64 difference = 0;
};

inline AccountNode& newAccount(VelmoraData& doc, qint32 parent = 0)
{
    return *doc.accounts.accountById(doc.accounts.insertAccount(parent, Checking, 0));
}

inline EnvelopeNode& newEnvelope(VelmoraData& doc)
{
    return *doc.envelopes.envelopeById(doc.envelopes.insertEnvelope(0, 0));
}

inline QList<RootsDamage> rootsDamages()
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    return {
        {QStringLiteral("an account holds more"), [](VelmoraData& doc) { newAccount(doc).ownBalance += 500; },
         false, true, 500},
        {QStringLiteral("an envelope holds a cent more"),
         [](VelmoraData& doc) { newEnvelope(doc).ownBalance += 1; }, false, true, -1},
        {QStringLiteral("the root envelope holds more"),
         [](VelmoraData& doc) { doc.envelopes.root.ownBalance += 250; }, false, true, -250},
        {QStringLiteral("an account inside a group"),
         [](VelmoraData& doc) {
             const qint32 group = doc.accounts.insertAccount(0, Group, 0);
             newAccount(doc, group).ownBalance -= 700;
         },
         false, true, -700},
        {QStringLiteral("both sides, by different amounts"),
         [](VelmoraData& doc) {
             newAccount(doc).ownBalance += 300;
             newEnvelope(doc).ownBalance += 100;
         },
         false, true, 200},
        // Wrapped around the 64-bit range, the accounts' total lands on the envelopes' again.
        {QStringLiteral("the accounts a whole 64-bit range above"),
         [](VelmoraData& doc) {
             newAccount(doc).ownBalance = most;
             newAccount(doc).ownBalance = most;
             newAccount(doc).ownBalance += 2;
         },
         false, false, 0},
        {QStringLiteral("the envelopes a whole 64-bit range below"),
         [](VelmoraData& doc) {
             newEnvelope(doc).ownBalance = least;
             newEnvelope(doc).ownBalance = least;
         },
         false, false, 0},
        // Stale on both sides alike: the roots agree, and only the records show the damage.
        {QStringLiteral("both sides stale alike"),
         [](VelmoraData& doc) {
             newAccount(doc).ownBalance += 400;
             newEnvelope(doc).ownBalance += 400;
         },
         true, true, 0},
    };
}

} // namespace testsupport

#endif // UNEQUALROOTS_H
