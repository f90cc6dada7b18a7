#ifndef OVREFUSAL_H
#define OVREFUSAL_H

#include <QString>

#include <utility>

// A refusal as the user reads it: the title of its box and the words that say what was
// refused, why, and what to do instead. Code that refuses returns one (or keeps it, below)
// and leaves the showing to the widget that asked, through ovShowRefusal; one with neither
// title nor text is none.
struct OvRefusal
{
    QString title;
    QString text;

    bool isEmpty() const { return title.isEmpty() && text.isEmpty(); }
};

// The refusal code throws when it refuses in the middle of a piece of work (the store, the
// data file's reader, a template's checks): it cannot know which command asked, so it gives
// no title, and the command that catches it shows it under a title of its own.
inline OvRefusal ovRefused(QString text)
{
    return OvRefusal{QString(), std::move(text)};
}

// Keeps the last refusal of an object whose answer Qt fixes to a bool (an item model's
// setData or dropMimeData), for the view that asked to take and show. A refusal not taken
// is dropped by the next one.
class OvRefusalKeeper
{
public:
    virtual ~OvRefusalKeeper() = default;

    // The last refusal, and none from now on.
    OvRefusal takeRefusal() const { return std::exchange(last, OvRefusal()); }

protected:
    // Keeps the refusal; false, for a setData or a drop to answer with.
    bool refuse(OvRefusal refusal) const
    {
        last = std::move(refusal);
        return false;
    }

private:
    mutable OvRefusal last;
};

#endif // OVREFUSAL_H
