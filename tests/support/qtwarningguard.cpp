#include "tests/support/qtwarningguard.h"

#include <QCoreApplication>
#include <QThread>

namespace {

QtMessageHandler logHandler = nullptr;

// The test function and data row the patterns were last given to: QtTest forgets them when
// a row ends, so each row that warns gives them again.
QByteArray guardedTest;

void giveCurrentTestThePatterns()
{
    const char* function = QTest::currentTestFunction();
    if (!function)
        return;
    QByteArray test(function);
    test.append('\0');
    test.append(QTest::currentDataTag());
    if (test == guardedTest)
        return;
    guardedTest = test;
    for (const QRegularExpression& pattern : testsupport::failingQtWarnings())
        QTest::failOnWarning(pattern);
}

void guard(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The test log keeps its state on the main thread; a warning from another thread goes to
    // the log as it is.
    const QCoreApplication* app = QCoreApplication::instance();
    if (type == QtWarningMsg && app && QThread::currentThread() == app->thread())
        giveCurrentTestThePatterns();
    if (logHandler)
        logHandler(type, context, message);
}

} // namespace

namespace testsupport {

const QList<QRegularExpression>& failingQtWarnings()
{
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> list;
        for (const char* pattern : {
                 // A view given an editor it does not hold: committed or closed twice.
                 "^(commitData|closeEditor|QAbstractItemView::closeEditor) called with an editor",
                 // QAbstractItemView::edit() on a cell that cannot be edited.
                 "^edit: ",
                 // The views, their headers and delegates, the selection and proxy models.
                 "^QAbstractItemView",
                 "^QHeaderView",
                 "^QTableView",
                 "^QTreeView",
                 "^QListView",
                 "^QStyledItemDelegate",
                 "^QItemSelectionModel",
                 "^QSortFilterProxyModel",
                 "^QAbstractItemModel",
                 "^QAbstractProxyModel",
                 "^QPersistentModelIndex",
                 // A connection to a signal or slot that does not exist, or of the wrong kind.
                 "^QObject::(connect|disconnect)",
                 "^QMetaObject::invokeMethod",
             })
            list.append(QRegularExpression(QLatin1String(pattern)));
        return list;
    }();
    return patterns;
}

void installQtWarningGuard()
{
    logHandler = qInstallMessageHandler(guard);
}

} // namespace testsupport
