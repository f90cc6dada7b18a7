/*
 * Keeps one tab per open account or envelope ledger. The open methods first look for a page
 * already showing that id and only build a new one when none is found. Every way of leaving the
 * page on show asks finishPageEditing first, and a refused cell edit keeps that page in place: a
 * press on the tab bar, the switching keys, and closing the current tab. After each change of
 * page, focus goes to the page's table.
 */
#include "app/maintabview.h"

#include "app/mainwindow.h"
#include "ledger/xaccountview.h"
#include "ledger/xcelldelegate.h"
#include "ledger/xenvelopeview.h"
#include "ledger/xtableview.h"
#include "panes/accountlistmodel.h"
#include "panes/accountlistwidget.h"
#include "panes/accountselectdialog.h"
#include "panes/envelopelistmodel.h"
#include "panes/envelopelistwidget.h"
#include "panes/envelopeselectdialog.h"
#include "shell/waitcursor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTabBar>

MainTabView::MainTabView(QWidget* parent)
    : MainTabViewFace(parent)
{
    setMovable(true);
    setTabShape(QTabWidget::Rounded);
    setIconSize(QSize(25, 25));
    setElideMode(Qt::ElideRight);
    setTabPosition(QTabWidget::North);
    setTabsClosable(true);
    setDocumentMode(false);

    connect(this, SIGNAL(tabCloseRequested(int)), this, SLOT(onCloseTab(int)));
    connect(this, SIGNAL(tabBarClicked(int)), this, SLOT(onTabBarClicked(int)));
    // Filtering the bar's events lets a press be refused before the bar itself switches pages.
    tabBar()->installEventFilter(this);
}

MainTabView::~MainTabView() = default;

QString MainTabView::paddedTabText(const QString& name)
{
    // leftJustified pads but never cuts: "Cash" gets six trailing spaces, while a twelve-character
    // name stays twelve.
    return name.leftJustified(10, QLatin1Char(' '));
}

void MainTabView::focusPage(QWidget* page)
{
    // A ledger page passes focus to its table, so keys reach the rows at once; a null page gets
    // nothing.
    if (auto* account = qobject_cast<XAccountView*>(page))
        account->tableView->setFocus(Qt::OtherFocusReason);
    else if (auto* envelope = qobject_cast<XEnvelopeView*>(page))
        envelope->tableView->setFocus(Qt::OtherFocusReason);
    else if (page)
        page->setFocus(Qt::OtherFocusReason);
}

void MainTabView::openAccountView(qint32 accountId, XViewFilterMode mode)
{
    // The dialog also answers -1 when the user cancels, so nothing opens.
    if (accountId == -1) {
        accountId = AccountSelectDialog::selectAccount(gMainWindow->accountListWidget()->listModel, 0,
                                                       tr("Please Select an Account."));
        if (accountId == -1)
            return;
    }

    for (int i = 0; i < count(); ++i) {
        auto* page = qobject_cast<XAccountView*>(widget(i));
        if (page && page->getId() == accountId) {
            // ViewAll leaves an open page's current filter as it is; any other mode replaces it.
            if (mode != XViewFilterMode::ViewAll)
                page->setFilterMode(mode);
            setCurrentIndex(i);
            focusPage(page);
            return;
        }
    }

    // A new page reads and orders the whole ledger before it shows.
    const WaitCursor cursor;
    const QString name = document().accounts.accountById(accountId)->name;
    auto* page = new XAccountView(accountId, mode, this);
    const int index = addTab(page, gMainWindow->accountListWidget()->listModel->accountIcon(accountId),
                             paddedTabText(name));
    setCurrentIndex(index);
    focusPage(page);
}

void MainTabView::openEnvelopeView(qint32 envelopeId, XViewFilterMode mode)
{
    if (envelopeId == -1) {
        envelopeId = EnvelopeSelectDialog::selectEnvelope(gMainWindow->envelopeListWidget()->model, 0,
                                                          tr("Please Select an Envelope."));
        if (envelopeId == -1)
            return;
    }

    for (int i = 0; i < count(); ++i) {
        auto* page = qobject_cast<XEnvelopeView*>(widget(i));
        if (page && page->getId() == envelopeId) {
            if (mode != XViewFilterMode::ViewAll)
                page->setFilterMode(mode);
            setCurrentIndex(i);
            focusPage(page);
            return;
        }
    }

    const WaitCursor cursor;
    const QString name = document().envelopes.envelopeById(envelopeId)->name;
    auto* page = new XEnvelopeView(envelopeId, mode, this);
    const int index = addTab(page, QIcon(QStringLiteral(":/Images/envelope.png")), paddedTabText(name));
    setCurrentIndex(index);
    focusPage(page);
}

void MainTabView::closeAllTabs()
{
    // removeTab does not delete the widget, so each page is deleted here once it is off the bar.
    while (count() > 0) {
        QWidget* page = widget(0);
        removeTab(0);
        delete page;
    }
}

bool MainTabView::finishPageEditing()
{
    return XCellDelegate::finishEditing(currentWidget());
}

bool MainTabView::eventFilter(QObject* watched, QEvent* event)
{
    // The bar switches pages on the press itself; a ledger cell whose text is refused keeps
    // its page on show.
    if (watched == tabBar() && event->type() == QEvent::MouseButtonPress) {
        const int index = tabBar()->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // A press on the current tab or on bare bar passes through. Answering true swallows the
        // press, so the bar never switches.
        if (index != -1 && index != currentIndex() && !finishPageEditing())
            return true;
    }
    return MainTabViewFace::eventFilter(watched, event);
}

void MainTabView::onCloseTab(int index)
{
    QWidget* page = widget(index);
    if (!page)
        return;
    // Only the page on show is asked to finish its edit.
    if (page == currentWidget() && !finishPageEditing())
        return;
    removeTab(index);
    delete page;
    // Focus goes to the tab now at the closed one's index, or to the last tab. Closing index 3 of
    // 4 leaves 3 tabs, and qMin(3, 2) picks 2.
    if (count() > 0)
        focusPage(widget(qMin(index, count() - 1)));
}

void MainTabView::onTabBarClicked(int index)
{
    if (QWidget* page = widget(index))
        focusPage(page);
}

void MainTabView::doOpenAccountView()
{
    openAccountView(-1, XViewFilterMode::ViewAll);
}

void MainTabView::doOpenEnvelopeView()
{
    openEnvelopeView(-1, XViewFilterMode::ViewAll);
}

void MainTabView::mousePressEvent(QMouseEvent* event)
{
    // QWidget's handler runs rather than QTabWidget's, then focus goes back to the page's table.
    QWidget::mousePressEvent(event);
    if (QWidget* page = currentWidget())
        focusPage(page);
}

void MainTabView::keyPressEvent(QKeyEvent* event)
{
    // Exactly Ctrl must be held, so Ctrl+Shift+W does not close.
    const bool controlOnly = event->modifiers() == Qt::ControlModifier;
    if (event->key() == Qt::Key_Escape
        || (controlOnly && (event->key() == Qt::Key_W || event->key() == Qt::Key_F4))) {
        onCloseTab(currentIndex());
        return;
    }
    // These are QTabWidget's own page-changing keys; Ctrl+Shift+Tab arrives as Backtab. When the
    // edit is refused the key is eaten and the page stays.
    const bool switching = (controlOnly
                            && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_PageUp
                                || event->key() == Qt::Key_PageDown))
                           || (event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)
                               && event->key() == Qt::Key_Backtab);
    if (switching && !finishPageEditing())
        return;
    QTabWidget::keyPressEvent(event);
}

void MainTabView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), QColor(250, 250, 252));

    // A picture that failed to load has no width to scale by; the colour alone is painted.
    QPixmap picture;
    if (!picture.load(QStringLiteral(":/Images/backgnd.png")) || picture.width() <= 0)
        return;
    // The height keeps the picture's proportions at the view's width. A 800×200 picture in a
    // 1000-wide view is drawn 1000×250, and it is loaded again on every paint.
    const int height = int(double(picture.height()) * double(width()) / double(picture.width()));
    painter.drawPixmap(QRect(0, 0, width(), height), picture);
}
