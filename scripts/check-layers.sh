#!/usr/bin/env bash
# Fails, naming the file and the line, when a library's file includes a header of a library
# above its own, or a library links one above it. Tests may use their own library and those
# below it. Every velmora_ library a CMakeLists.txt names must stand in the table. Within a
# folder of several libraries, each file belongs to the library its CMakeLists.txt builds it
# into, and includes only headers of that library or of those listed before it. A header of
# ours is included in quotes, never in angle brackets, and from the top of the tree, never by
# a relative path. The windowless libraries, and the tests of them, include no header of Qt's
# window modules nor of a library of ours with widgets, and link neither. Every source file of
# a library folder is listed in its CMakeLists.txt, and none lies in a subfolder. A Qt target
# is named with its version (Qt6::Widgets). The benchmarks and the fuzzers keep the same
# rules, each standing with the highest library it links, and a helper header of bench/ or
# fuzz/ stands above every library for a file outside its folder. Sources of every C++ suffix
# are read (.h, .hpp, .inc, .cpp...). A CMake variable, a generator expression and Qt's
# ${Qt6Widgets_LIBRARIES} are read for what they name, and a header found only through a
# folder that include_directories() or target_include_directories() adds is a fault: write
# it from the top of the tree. Below app/, the open budget is reached through document() of
# shell/mainwindowface.h: a read of the main window's document member ("gMainWindow->document",
# "window->document.settings") in a library's source is a fault; only that header's source
# reads it, and app/ and the tests, which hold the window they made, may.
#
# scripts/layers.cpp holds the layer table and the rules, and scripts/cmakelists.h reads the
# CMake files. The program reads every CMakeLists.txt once and each source file's includes
# once. This script builds it with g++, into build-checks/, when its source is newer than
# the program, and runs it on the tree, or on the tree given as the first argument (as
# scripts/check-layers-selftest.sh does with its scratch copy).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-$here}

checker=$here/build-checks/layers
if [ ! -x "$checker" ] || [ "$here/scripts/layers.cpp" -nt "$checker" ] ||
  [ "$here/scripts/cmakelists.h" -nt "$checker" ] || [ "$here/scripts/layertable.h" -nt "$checker" ]; then
  mkdir -p "$here/build-checks"
  "${CXX:-g++}" -std=c++17 -O1 -o "$checker.$$" "$here/scripts/layers.cpp"
  mv "$checker.$$" "$checker"
fi

# A class header such as <QWidget> is told by the module folder of Qt's headers holding it.
qtHeaders=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || true)
if [ ! -d "$qtHeaders/QtCore" ]; then
  echo "scripts/check-layers.sh: Qt's headers are not found (qtpaths6 --query QT_INSTALL_HEADERS)"
  exit 1
fi
exec "$checker" "$tree" "$qtHeaders"
