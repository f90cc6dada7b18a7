#ifndef BALANCEROOM_H
#define BALANCEROOM_H

#include <QString>

#include <vector>

#include "foundation/ovmoney.h"

// The text of the refusal when a balance would go beyond what the budget may hold; an
// amount itself beyond it has amountBeyondBoundMessage. "what" names a balance, as
// BalanceRoom::beyond gives it.
inline QString balanceBeyondBoundMessage(const QString& what)
{
    return QString("This would take %1 beyond %2 either way, the most Velmora can hold.")
        .arg(what, boundText());
}

// Follows what a run of bookings does to the balances and cleared balances of tree nodes
// and of every node above them, without making them, and tells which balance would go
// beyond the bound. A balance already beyond it (a tree can be reshaped so) may still move
// back towards it. Node is a tree node: parent, name, balance() and clearedBalance().
template <typename Node>
class BalanceRoom
{
public:
    // Adds (sign 1) or takes away (sign -1) the amounts on the node and every node above it.
    void move(const Node* node, qint64 amount, qint64 clearedAmount, int sign)
    {
        for (const Node* at = node; at; at = at->parent) {
            Moved& moved = movedOf(at);
            if (sign < 0) {
                moved.balance.subtract(amount);
                moved.cleared.subtract(clearedAmount);
            } else {
                moved.balance.add(amount);
                moved.cleared.add(clearedAmount);
            }
        }
    }

    // The balance that the bookings since the last commit take beyond the bound, or further
    // beyond it, as "the balance of "name"" or "the cleared balance of "name""; else empty.
    QString beyond() const
    {
        for (const Moved& moved : nodes) {
            if (leaves(moved.startBalance, moved.committedBalance, moved.balance))
                return QString("the balance of \"%1\"").arg(moved.node->name);
            if (leaves(moved.startCleared, moved.committedCleared, moved.cleared))
                return QString("the cleared balance of \"%1\"").arg(moved.node->name);
        }
        return QString();
    }

    // The bookings so far are taken as done: later ones are measured from there.
    void commit()
    {
        for (Moved& moved : nodes) {
            moved.committedBalance = moved.balance;
            moved.committedCleared = moved.cleared;
        }
    }

private:
    struct Moved
    {
        const Node* node;
        qint64 startBalance;
        qint64 startCleared;
        OvExactSum balance; // the change since the start
        OvExactSum cleared;
        OvExactSum committedBalance;
        OvExactSum committedCleared;
    };

    Moved& movedOf(const Node* node)
    {
        for (Moved& moved : nodes) {
            if (moved.node == node)
                return moved;
        }
        nodes.push_back(Moved{node, node->balance(), node->clearedBalance(), {}, {}, {}, {}});
        return nodes.back();
    }

    static bool leaves(qint64 start, const OvExactSum& then, const OvExactSum& now)
    {
        OvExactSum before;
        before.add(start);
        before.add(then);
        OvExactSum after;
        after.add(start);
        after.add(now);
        if (!after.fits())
            return true;
        if (after.storable())
            return false;
        return !before.fits() ? false : magnitudeOf(after.result()) > magnitudeOf(before.result());
    }

    std::vector<Moved> nodes;
};

#endif // BALANCEROOM_H
