#ifndef ROOTBALANCES_H
#define ROOTBALANCES_H

#include "foundation/ovmoney.h"

class AccountList;
class EnvelopeList;

// The one-unit rule: every unit booked on an account is booked on an envelope too, so the
// stored balances of the account tree and of the envelope tree add up to one sum. Each is
// summed exactly, so totals that a damaged budget pushes past the 64-bit range are told apart
// rather than wrapped onto each other.
struct RootBalances
{
    OvExactSum accounts;
    OvExactSum envelopes;
    // What the accounts hold more than the envelopes (less, when negative).
    OvExactSum difference;

    // Whether the two trees hold one sum, as the rule wants.
    bool agree() const { return difference.fits() && difference.result() == 0; }
};

// Whether the accounts' total equals the envelopes' total, and by how much they differ: the
// one place that says so, for the idle tick's check and for the integrity check.
RootBalances rootBalances(const AccountList& accounts, const EnvelopeList& envelopes);

#endif // ROOTBALANCES_H
