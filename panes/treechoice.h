#ifndef TREECHOICE_H
#define TREECHOICE_H

#include <QString>

class QAbstractItemModel;
class QDialog;
class QLabel;
class QTreeView;

// What the dialogs that pick a node of the account or envelope tree share: a tree view on
// the pane's model that shows only the name column, with the groups open as the document
// stores them, and the choice read back as the chosen row's id.

// Sets the dialog's view on the model, hides every column but the names, opens the rows as
// stored (on a tree model of the panes), takes the context-help button out of the title
// bar and fixes the dialog's size.
void setUpTreeChoice(QDialog* dialog, QTreeView* view, QAbstractItemModel* model);

// The id of the first selected row, -1 when no row is selected.
qint32 chosenTreeId(const QTreeView* view);

// Makes the node currentId current, shows the prompt in the label and runs the dialog; the
// chosen id when it was accepted with a row selected, else -1.
qint32 runTreeChoice(QDialog* dialog, QTreeView* view, QLabel* label, qint32 currentId,
                     const QString& prompt);

#endif // TREECHOICE_H
