#ifndef NODENAMECHECK_H
#define NODENAMECHECK_H

#include <QString>

#include <functional>

class QWidget;

// The warnings of a properties dialog's name check, in the dialog's own words.
struct NodeNameTexts
{
    QString title;
    QString emptyText; // the name is blank
    QString takenText; // another node of the tree has the name
};

// The name check of the account and envelope properties dialogs. The typed name counts
// without the blanks at its ends and in normalization form C (ovNameForm); it must not be
// empty and, when the node is new or the name is not the node's current one, no node of
// the tree may have it (isTaken, asked only then). A refusal is a warning box with OK on
// the dialog and gives false; otherwise the trimmed name in that form is put into *name.
bool checkNodeName(QWidget* dialog, const QString& typed, const QString& current, bool isNew,
                   const std::function<bool(const QString&)>& isTaken, const NodeNameTexts& texts,
                   QString* name);

#endif // NODENAMECHECK_H
