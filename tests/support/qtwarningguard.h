#ifndef QTWARNINGGUARD_H
#define QTWARNINGGUARD_H

// Qt's warnings about item views, their editors, models and connections are faults of the
// test function that raised them: a view that commits an editor it no longer holds passes
// quietly here and crashes on a user's machine. Every test is compiled with this header in
// front of its own sources (velmora_add_test), so that the usual QTest::qExec(&test, argc,
// argv) of QTEST_MAIN or a test's own main runs the test through runWithQtWarningGuard.
// A test that expects such a warning on purpose says so with QTest::ignoreMessage.

#include <QtTest/qtestcase.h>

#include <QList>
#include <QRegularExpression>

namespace testsupport {

// The warnings that fail their test, as patterns of Qt's own texts.
const QList<QRegularExpression>& failingQtWarnings();

// Installs, over the test log's own handler, one that makes each warning of the table fail
// the test function (and data row) that is running; every message still reaches the log.
void installQtWarningGuard();

inline int runWithQtWarningGuard(QObject* testObject, int argc, char** argv)
{
    // As QTest::qExec runs a test, with the guard put in once the log is open.
    QTest::qInit(testObject, argc, argv);
    installQtWarningGuard();
    const int status = QTest::qRun();
    QTest::qCleanup();
    return status;
}

} // namespace testsupport

namespace QTest {

// Taken before Qt's qExec(QObject*, ...) for any test object: an exact match.
template <typename TestObject>
int qExec(TestObject* testObject, int argc, char** argv)
{
    return testsupport::runWithQtWarningGuard(testObject, argc, argv);
}

} // namespace QTest

#endif // QTWARNINGGUARD_H
