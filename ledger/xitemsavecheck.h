#ifndef XITEMSAVECHECK_H
#define XITEMSAVECHECK_H

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

#include "model/xdata.h"
#include "model/xtemplate.h"

class QWidget;

// What storing a form over a stored transaction does beyond the record the user looks at:
// the records of other accounts it removes or changes, the cleared or pending records whose
// account, amount or date it changes (or that it removes), and the split lines a change of
// kind leaves behind. The editor and the ledger's auto-fill name them and store only when
// the user agrees; a mark then goes from the records whose account, amount or date changed
// and from those alone, as the store's own rule (XItem::keepsMarks) has it. A ledger cell
// asks the same about the records its change would write (confirmWrites).
class XItemSaveCheck
{
public:
    // ledgerAccount: the account whose ledger opened the editor, -1 for an envelope ledger or
    // none, where the account the stored transaction is booked to counts as the one shown.
    // filledFromElsewhere: the form was filled by auto-fill or a template since it was loaded,
    // so what it does to other accounts is not the user's own typing.
    XItemSaveCheck(const XTemplate& candidate, qint32 ledgerAccount, bool filledFromElsewhere);

    // One line per record the user is to be told about, in the user's words.
    QStringList lines() const;
    // Whether a cleared or pending record is among them.
    bool touchesMarked() const;
    // Takes the marks off the candidate's records that change.
    void dropStaleMarks(XTemplate& candidate) const;

    // Asks about the split lines a save as another kind drops, then about the records above;
    // false when the user said No to either. On Yes the candidate loses its stale marks.
    static bool confirm(QWidget* parent, XTemplate& candidate, qint32 storedType,
                        const QList<XTemplate>& actLines, const QList<XTemplate>& envLines,
                        qint32 ledgerAccount, bool filledFromElsewhere);

    // Asks, once, about the cleared or pending records among a trial's writes
    // (XManager::trialWrites) that would lose their marks; true when there are none or the
    // user said Yes.
    static bool confirmWrites(QWidget* parent, const std::vector<std::pair<XData, XData>>& writes);

    // What deleting a transaction does to the statements: a paragraph to follow the question
    // of a delete, naming its cleared or pending records; empty when it has none.
    static QString removedMarksText(qint32 xid);

private:
    XItemSaveCheck() = default;

    // A stored record of the transaction and what the store would make of it.
    struct Entry
    {
        XData before;
        bool removed = true;
        qint32 type = 0;
        qint32 account = -1;
        qint32 envelope = -1;
        qint64 amount = 0;
        QDate date;
        // Where its mark lives in the candidate: the first side, the second, or a line.
        bool second = false;
        qsizetype line = -1;

        bool marked() const;
        bool movesMoney() const;
        // Marked, and the change takes its mark: it is removed, or its account, amount or
        // date changes.
        bool losesMark() const;
    };

    bool concerns(const Entry& e) const;
    QString describe(const Entry& e) const;
    void mapLines(const XTemplate& candidate, bool sameKind);

    QList<Entry> entries;
    qint32 shownAccount = -1;
    bool elsewhere = false;
};

#endif // XITEMSAVECHECK_H
