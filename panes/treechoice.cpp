/*
 * Helpers for dialogs that pick one node from a tree model. setUpTreeChoice prepares the view
 * once. runTreeChoice then preselects a node, runs the dialog modally and reads the choice back
 * through chosenTreeId.
 */
#include "panes/treechoice.h"

#include "panes/treelistmodel.h"

#include <QDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>

void setUpTreeChoice(QDialog* dialog, QTreeView* view, QAbstractItemModel* model)
{
    view->setModel(model);
    // Column 0, the names, is the one left visible.
    for (int column = 1; column < model->columnCount(); ++column)
        view->setColumnHidden(column, true);
    if (auto* tree = qobject_cast<TreeListModel*>(model))
        tree->restoreExpanded(view);
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialog->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
}

qint32 chosenTreeId(const QTreeView* view)
{
    const QModelIndexList selected =
        view->selectionModel() ? view->selectionModel()->selectedIndexes() : QModelIndexList();
    // -1 keeps "no choice" apart from 0, which is a valid answer here: the root row's id.
    return selected.isEmpty() ? -1 : TreeListModel::idOf(selected.first());
}

qint32 runTreeChoice(QDialog* dialog, QTreeView* view, QLabel* label, qint32 currentId, const QString& prompt)
{
    // On a model that is not a TreeListModel, no current row is set before the dialog runs.
    if (auto* tree = qobject_cast<TreeListModel*>(view->model()))
        view->setCurrentIndex(tree->indexOfId(currentId));
    label->setText(prompt);
    if (dialog->exec() != QDialog::Accepted)
        return -1;
    return chosenTreeId(view);
}
