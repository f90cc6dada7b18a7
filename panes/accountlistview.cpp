/*
 * Drives the account pane's tree from the user's side. Buttons, menus and double clicks arrive as
 * slots; each reads the selected ids, checks them against the document's account list and then
 * asks the AccountListModel to insert, sort or reload. Deletion goes straight to the account list
 * rather than through the model. For that reason the view follows it with the model's onReloaded
 * whether it finishes, is refused or throws, and then restores the expanded groups. websiteUrl
 * filters an account's address text before the desktop is asked to open it.
 */
#include "panes/accountlistview.h"

#include "foundation/ovrefusalbox.h"
#include "model/settingskeys.h"
#include "panes/accountlistmodel.h"
#include "panes/accountpropertiesdialog.h"
#include "shell/maintabviewface.h"
#include "shell/mainwindowface.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Shorthand for the document's account list, which the slots below read and change.
AccountList& accounts()
{
    return document().accounts;
}

// The names as the question lists them: each quoted, as typed.
QString quotedNames(const QStringList& names)
{
    // Example: the names Rent and Car give "Rent", "Car", each wrapped in quotes and joined by a
    // comma and a space.
    QStringList quoted;
    for (const QString& name : names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

} // namespace

// Hands the base the settings keys for the balance, reconciled balance and alternating colour
// display, then runs the base's view setup under the given name.
AccountListView::AccountListView(QWidget* parent)
    : TreeListView(QStringLiteral("AccountListView"),
                   {SettingsKeys::AccountListDisplayBalance, SettingsKeys::AccountListDisplayRecBalance,
                    SettingsKeys::AccountListAlternateColors},
                   1, parent)
{
    setUpView(QStringLiteral("accountView"));
}

AccountListView::~AccountListView() = default;

// Null when no model, or a model of another class, is set; insertInSelection, onDeleteAccount and
// sortSelected test for that before use.
AccountListModel* AccountListView::accountModel() const
{
    return qobject_cast<AccountListModel*>(model());
}

void AccountListView::onInsertAccount()
{
    setFocus(Qt::OtherFocusReason);
    insertInSelection(Checking);
}

void AccountListView::onInsertAccountGroup()
{
    setFocus(Qt::OtherFocusReason);
    insertInSelection(Group);
}

// The new item goes into the first selected id when that is a group, otherwise into that account's
// parent group. Example: with account 7 in group 3 selected first, newAccount is called with 3.
void AccountListView::insertInSelection(qint32 type)
{
    AccountListModel* tree = accountModel();
    if (!tree)
        return;
    // With nothing selected, the top row becomes current and the selection is read again below.
    if (selectedIds().isEmpty())
        setCurrentIndex(tree->index(0, 0));
    const QList<qint32> ids = selectedIds();
    // If even the fallback left nothing selected, nothing is inserted.
    if (ids.isEmpty())
        return;
    const qint32 first = ids.first();
    const bool firstIsGroup = accounts().isGroup(first);
    const qint32 groupId = firstIsGroup ? first : accounts().accountById(first)->parentId();

    const bool accepted = tree->newAccount(groupId, type);
    // Runs after either outcome of newAccount and before the view is touched.
    ovShowModelRefusal(this, tree);
    // An accepted account opens and selects the group it went into. A new group leaves the
    // selection alone; the group it went into is opened only if it was selected itself, and the
    // rest of the tree takes back the expanded state the model keeps.
    if (type != Group) {
        if (accepted) {
            const QModelIndex group = tree->indexOfId(groupId);
            expand(group);
            setCurrentIndex(group);
        }
        return;
    }
    if (firstIsGroup)
        expand(tree->indexOfId(first));
    tree->restoreExpanded(this);
}

// Every selected id is checked before anything is deleted. The root group or a group with children
// stops the whole deletion. An empty group passes without counting. Each account counts toward the
// rule that one account must remain: with 3 accounts and all 3 selected, the third makes
// accountIds reach 3 and the deletion is refused.
void AccountListView::onDeleteAccount()
{
    setFocus(Qt::OtherFocusReason);
    AccountListModel* tree = accountModel();
    const QList<qint32> ids = selectedIds();
    if (!tree || ids.isEmpty())
        return;

    QList<qint32> accountIds;
    const int allAccounts = accounts().count(false);
    for (qint32 id : ids) {
        const AccountNode* node = accounts().accountById(id);
        if (id == 0) {
            ovShowRefusal(this,
                          {tr("Cannot Delete Account"), tr("You cannot delete the Root Account Group.")});
            return;
        }
        if (node->childCount() > 0) {
            ovShowRefusal(this, {tr("Cannot Delete Account"),
                                 tr("You cannot delete an Account Group that contains other items. Delete or "
                                    "move the items first.")});
            return;
        }
        // Empty groups are still deleted by the loop over ids below, but they count neither toward
        // the last-account rule nor toward the plural wording of the question.
        if (node->isGroup())
            continue;
        accountIds << id;
        if (accountIds.size() >= allAccounts) {
            ovShowRefusal(this,
                          {tr("Delete Account"),
                           tr("You cannot delete all of the Accounts. You need at least one. If you want "
                              "to delete all the existing Accounts, first create a new one, then delete the "
                              "rest.")});
            return;
        }
    }

    const bool several = accountIds.size() > 1;
    // A selection of nothing but empty groups is asked about too, in the singular form,
    // rather than left alone without a word.
    QString text =
        tr("Are you sure you want to delete the selected Account%1\n\nWhen you delete an Account the "
           "balances of all of the Envelopes associated with that Account are affected. You may also lose "
           "valuable information about your spending history. You might consider creating an Account Group "
           "for old, unused Accounts and moving this Account to that Group.")
            .arg(several ? tr("s?") : tr("?"));
    // The templates the deletion changes, so that none goes without a word.
    const XTemplateAccountUse use = document().templates.accountUse(accountIds);
    if (!use.deleted.isEmpty()) {
        text += (several ? tr("\n\nThese templates use these Accounts and will be deleted with them: %1.")
                         : tr("\n\nThese templates use this Account and will be deleted with it: %1."))
                    .arg(quotedNames(use.deleted));
    }
    if (!use.losingLines.isEmpty()) {
        text += (several ? tr("\n\nThese split templates send a share to these Accounts; they keep their "
                              "other lines but lose those lines, and their total drops by their amounts: %1.")
                         : tr("\n\nThese split templates send a share to this Account; they keep their "
                              "other lines but lose that line, and their total drops by its amount: %1."))
                    .arg(quotedNames(use.losingLines));
    }
    // Anything but Yes, closing the box included, leaves every account as it was.
    if (QMessageBox::question(this, tr("Delete Account"), text, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;

    // The tree announces each deletion only as a changed parent, so the views hold no index
    // of a deleted row until the one reset that follows; it comes also when a deletion throws.
    try {
        // Deletes in selection order, groups included; accounts deleted before a refusal stay
        // deleted.
        for (qint32 id : ids)
            accounts().deleteAccount(id);
    } catch (const OvRefusal& refusal) {
        // An account whose transactions would leave the other balances past what the budget
        // may hold stays, and so do those after it.
        tree->onReloaded();
        // Shown only after the reload, so the tree behind the message already matches the list.
        ovShowRefusal(this, {tr("Delete Account"), refusal.text});
        return;
    } catch (...) {
        tree->onReloaded();
        // The reload still runs before the exception leaves, so the views hold no stale rows.
        throw;
    }
    tree->onReloaded();
    // The reset forgot which groups were open; the model's record of them is applied again.
    tree->restoreExpanded(this);
}

void AccountListView::onPrint()
{
    gMainWindow->runPaneReport(PaneReport::AccountBalance, model(), this);
}

void AccountListView::doSortAscending()
{
    setFocus(Qt::OtherFocusReason);
    sortSelected(Qt::AscendingOrder);
}

void AccountListView::doSortDescending()
{
    setFocus(Qt::OtherFocusReason);
    sortSelected(Qt::DescendingOrder);
}

// The column of the current cell picks the sort key, which is the same column the context menu
// names in its sort entries.
void AccountListView::sortSelected(Qt::SortOrder order)
{
    AccountListModel* tree = accountModel();
    if (!tree)
        return;
    const int column = currentIndex().column();
    // The root group sorts the whole tree; another group only its own children.
    for (qint32 id : selectedIds())
        tree->sortGroup(id, column, order, id == 0);
}

// Each dialog edits a copy of the node's properties, with isNew false so no starting balance is
// asked. The copy is set on the node only on OK; Cancel makes the lambda return false to
// forEachSelectedUntilCancel.
void AccountListView::doEditProperties()
{
    setFocus(Qt::OtherFocusReason);
    forEachSelectedUntilCancel([](qint32 id) {
        AccountNode* node = accounts().accountById(id);
        AccountProperties properties = node->properties();
        AccountPropertiesDialog dialog(&properties, false, gMainWindow);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        node->setProperties(properties);
        return true;
    });
}

QUrl AccountListView::websiteUrl(const QString& text)
{
    static const QRegularExpression schemeStart(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    QString address = text.trimmed();
    if (address.isEmpty())
        return QUrl();
    if (!schemeStart.match(address).hasMatch())
        address.prepend(QStringLiteral("https://"));
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // The result is an empty QUrl in that case, which callers detect with isValid.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty())
        return QUrl();
    return url;
}

void AccountListView::onOpenWebsite()
{
    setFocus(Qt::OtherFocusReason);
    // Opens one address per selected item. A blank text gives an invalid QUrl and is skipped, so
    // groups and accounts without an address open nothing.
    for (qint32 id : selectedIds()) {
        const QUrl url = websiteUrl(accounts().accountById(id)->url);
        if (url.isValid())
            QDesktopServices::openUrl(url);
    }
}

void AccountListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handler runs first so the clicked row is in the selection read next. Only the first
    // selected id is opened, and only if it is an account.
    QTreeView::mouseDoubleClickEvent(event);
    const QList<qint32> ids = selectedIds();
    if (ids.isEmpty())
        return;
    if (!accounts().isGroup(ids.first()))
        gMainWindow->tabView()->openAccountView(ids.first(), XViewFilterMode::ViewAll);
}

void AccountListView::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted before any test, so the event goes no further even when no menu is shown.
    event->accept();
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;

    QMenu menu(tr("Menu"), this);
    menu.addAction(tr("&Insert Account"), this, &AccountListView::onInsertAccount);
    menu.addAction(tr("&Insert Account Group"), this, &AccountListView::onInsertAccountGroup);
    menu.addAction(tr("&Delete"), this, &AccountListView::onDeleteAccount);

    // The sort entries appear only when every selected id is a group; an empty selection leaves
    // onlyGroups true.
    bool onlyGroups = true;
    for (qint32 id : selectedIds())
        onlyGroups = onlyGroups && accounts().isGroup(id);
    if (onlyGroups) {
        const QString header =
            model()->headerData(current.column(), Qt::Horizontal, Qt::DisplayRole).toString();
        menu.addSeparator();
        menu.addAction(tr("Sort by %0 &Ascending").replace(QLatin1String("%0"), header), this,
                       &AccountListView::doSortAscending);
        menu.addAction(tr("Sort by %0 &Descending").replace(QLatin1String("%0"), header), this,
                       &AccountListView::doSortDescending);
    }
    menu.addSeparator();
    menu.addAction(tr("&Edit Properties"), this, &AccountListView::doEditProperties);
    menu.exec(event->globalPos());
}
