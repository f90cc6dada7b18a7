#ifndef SCOREFUNCTOR_H
#define SCOREFUNCTOR_H

#include <QDate>
#include <QStringView>

#include "import/ximportitem.h"
#include "model/xindex.h"

class XManager;
struct XData;

// How well an existing record of the account and an imported record fit, from 0 (no pair)
// to 100 (the same transaction for sure): different amounts never fit; a record an import
// booked or paired already fits only the same bank line again (its bank date and payee),
// surely; with unique check numbers a check number decides alone; otherwise the closer the
// dates within the day limit, the better.
class ScoreFunctor
{
public:
    // The records of the manager against statement lines. uniqueChecks: a check number
    // decides alone; dayLimit: the largest distance in days that still fits; maxCheck: the
    // largest code taken as a check number, none when 0 or less.
    ScoreFunctor(const XManager& manager, bool uniqueChecks, qint32 dayLimit, qint64 maxCheck);

    int operator()(const XIndexItem& existing, const XImportItem& imported) const;

    // The score of a record that an import booked or paired already against a line that may
    // be its bank line again, moved by a few days or written anew by the bank: scored as a
    // record never imported, its distance the nearer of its own date and its bank date.
    // Only a record inside the statement's days that no line repeats may be scored so.
    int movedLineScore(const XIndexItem& existing, const XImportItem& imported) const;

    // A code as a check number: the code read as a whole number, 0 when it is none or lies
    // above the maximum.
    static qint64 checkNumber(QStringView code, qint64 maxCheck);

private:
    // The check number and date steps, with the distance in days already taken.
    int fit(const XData& record, const XImportItem& imported, qint64 days, bool samePyto) const;

    const XManager& manager;
    bool uniqueChecks;
    qint32 dayLimit;
    qint64 maxCheck;
};

#endif // SCOREFUNCTOR_H
