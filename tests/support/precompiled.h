// The headers a group of test programs is compiled with, precompiled once for the group by
// tests/CMakeLists.txt: the warning guard, QtTest and, for the tests that link them, Qt's
// widgets. Qt's own headers take seconds of each test source's compile; read from here they
// take a fraction of one.
#include "tests/support/qtwarningguard.h"

#include <QtTest>

#ifdef QT_WIDGETS_LIB
#include <QtWidgets>
#endif
