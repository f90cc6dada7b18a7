#include "panes/accountlistview.h"

#include "shell/maintabviewface.h"
#include "shell/mainwindowface.h"
#include "panes/accountlistmodel.h"

#include <QApplication>

AccountListView::AccountListView(QWidget* parent)
    : QTreeView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setIconSize(QSize(25, 25));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    updateSettings();
}

AccountListView::~AccountListView() = default;

// Inserting needs the account properties dialog, which this pane does not have yet.
void AccountListView::onInsertAccount()
{
    setFocus(Qt::OtherFocusReason);
}

void AccountListView::updateSettings()
{
    setAlternatingRowColors(
        gMainWindow->document.settings
            .value(SettingsScope::Application, QStringLiteral("AccountListView.alternateColors"), false)
            .toBool());
}

void AccountListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    const QModelIndexList selected =
        selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (selected.isEmpty())
        return;
    const qint32 id = AccountListModel::idOf(selected.first());
    if (!gMainWindow->document.accounts.isGroup(id))
        gMainWindow->tabView()->openAccountView(id, XViewFilterMode::ViewAll);
}
