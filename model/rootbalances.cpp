#include "model/rootbalances.h"

#include "model/accountlist.h"
#include "model/envelopelist.h"

namespace {

// The stored balances of a tree, summed exactly into its total and, with the sign given, into
// the difference of the two trees.
template <typename Node>
void addOwnBalances(const Node& node, OvExactSum& total, OvExactSum& difference, bool subtract)
{
    total.add(node.ownBalance);
    if (subtract)
        difference.subtract(node.ownBalance);
    else
        difference.add(node.ownBalance);
    for (const Node* child : node.children)
        addOwnBalances(*child, total, difference, subtract);
}

} // namespace

RootBalances rootBalances(const AccountList& accounts, const EnvelopeList& envelopes)
{
    RootBalances roots;
    addOwnBalances(accounts.root, roots.accounts, roots.difference, false);
    addOwnBalances(envelopes.root, roots.envelopes, roots.difference, true);
    return roots;
}
