#!/usr/bin/env bash
# Plants each fault that scripts/check-layers.sh must catch, one at a time, in one scratch
# copy of the tree, and fails unless the check then fails naming the planted file and line.
# The untouched copy must pass. Each case is undone before the next is planted: the files it
# changed come back from a second, untouched copy, and the files it added go. The check reads
# the tree once and runs in a fraction of a second, so the cases run one after another.
# scripts/test.sh runs it after the check itself.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scratch=$(mktemp -d "${TMPDIR:-/tmp}/check-layers.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# What the check reads: the sources, the Designer forms and the CMake files.
mkdir "$scratch/pristine"
find . \( -path './build*' -o -path './.*' \) -prune -o -type f \
  \( -name '*.h' -o -name '*.hpp' -o -name '*.inc' -o -name '*.cpp' -o -name '*.ui' -o -name CMakeLists.txt -o -name '*.cmake' \) \
  -print0 | tar --null -T - -cf - | tar -xf - -C "$scratch/pristine"
tree=$scratch/tree
cp -a "$scratch/pristine" "$tree"
# The untouched copy is checked through the script, which builds the program when it is
# stale; each planted case then runs the program itself, with the Qt headers looked up
# once here, so that no case pays for the build or the look-up.
untouchedStatus=0
untouchedOut=$("$root/scripts/check-layers.sh" "$tree" 2>&1) || untouchedStatus=$?
qtHeaders=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || true)

# fresh: the last case undone, for the next one to plant its fault in.
cases=0
touched=()
fresh() {
  local file
  for file in "${touched[@]}"; do
    if [ -f "$scratch/pristine/$file" ]; then
      cp -p "$scratch/pristine/$file" "$tree/$file"
    else
      rm -f "$tree/$file"
      (cd "$tree" && rmdir -p --ignore-fail-on-non-empty "$(dirname "$file")" 2>/dev/null) || true
    fi
  done
  touched=()
  cases=$((cases + 1))
}

# insert FILE LINE TEXT: TEXT becomes line LINE of FILE.
insert() {
  touched+=("$1")
  sed -i "$2i\\$3" "$tree/$1"
}

# new_file FILE TEXT...: a new file holding the lines TEXT.
new_file() {
  local file=$1
  shift
  touched+=("$file")
  mkdir -p "$(dirname "$tree/$file")"
  printf '%s\n' "$@" >"$tree/$file"
}

# replace FILE MATCH FROM TO: on the first line of FILE holding MATCH, FROM becomes TO;
# sets line to that line's number.
replace() {
  touched+=("$1")
  line=$(grep -nF -m1 -- "$2" "$tree/$1" | cut -d: -f1)
  if [ -z "$line" ]; then
    echo "check-layers-selftest: \"$2\" is not in $1; the case needs mending"
    exit 1
  fi
  awk -v n="$line" -v from="$3" -v to="$4" '
    NR == n { i = index($0, from); if (i) $0 = substr($0, 1, i - 1) to substr($0, i + length(from)) }
    { print }' "$tree/$1" >"$tree/$1.new"
  mv "$tree/$1.new" "$tree/$1"
}

# The check runs on the planted copy at once; its output and exit status are kept for the
# report at the end.
declare -A caseName caseWhere caseOut caseStatus
run_check() {
  local status=0
  caseOut[$cases]=$("$root/build-checks/layers" "$tree" "$qtHeaders" 2>&1) || status=$?
  caseStatus[$cases]=$status
}

# expect NAME WHERE: the check, run on the planted copy, fails and names WHERE ("file:line").
expect() {
  caseName[$cases]=$1
  caseWhere[$cases]=$2
  run_check
}

fresh
caseName[$cases]="the untouched copy passes"
caseWhere[$cases]=
caseOut[$cases]=$untouchedOut
caseStatus[$cases]=$untouchedStatus

# The faults the check has long caught.
fresh
insert model/xdata.h 3 '#include "panes/accountlistmodel.h"'
expect "a library includes a header of a higher layer" model/xdata.h:3
fresh
insert foundation/ovmoney.h 3 '#include "foundation/ovlineedit.h"'
expect "a windowless library includes a widget of its folder" foundation/ovmoney.h:3
fresh
insert import/importmatch.cpp 3 '#include "import/ximportdialog.h"'
expect "the booking includes the import dialog, listed after it in its folder" import/importmatch.cpp:3
fresh
insert import/scorefunctor.cpp 3 '#include <QMessageBox>'
expect "the booking, a windowless library, includes <QMessageBox>" import/scorefunctor.cpp:3
fresh
insert reports/accountbalancerows.cpp 3 '#include "reports/accountbalancedialog.h"'
expect "the report rows include a report dialog, listed after them in their folder" reports/accountbalancerows.cpp:3
fresh
insert reports/reportperiods.cpp 3 '#include <QPrinter>'
expect "the report rows, a windowless library, include <QPrinter>" reports/reportperiods.cpp:3
fresh
insert tests/reports/tst_reportrows.cpp 3 '#include "tests/support/whenmodal.h"'
expect "the windowless test of the report rows includes a test helper with widgets" tests/reports/tst_reportrows.cpp:3
fresh
insert ledger/xmodel.cpp 3 '#include <model/xdata.h>'
expect "a header of ours in angle brackets" ledger/xmodel.cpp:3
fresh
replace model/CMakeLists.txt "target_link_libraries(velmora_model" "velmora_foundation" "velmora_foundation velmora_panes"
expect "a library links a higher one" "model/CMakeLists.txt:$line"

# Relative includes.
fresh
insert model/xdata.h 3 '#include "../panes/accountlistmodel.h"'
expect "a library includes a higher layer by a relative path" model/xdata.h:3
fresh
insert model/xindex.cpp 3 '#include "./xdata.h"'
expect "a library includes its own header by a relative path" model/xindex.cpp:3
fresh
insert tests/ledger/tst_xmodel.cpp 3 '#include "../support/part.h"'
expect "a test includes a helper by a relative path" tests/ledger/tst_xmodel.cpp:3

# Source files where the check does not look, or whose library is not known.
fresh
new_file model/store/xshadow.cpp '#include "app/mainwindow.h"'
expect "a source file in a subfolder of a library" model/store/xshadow.cpp:1
fresh
new_file tests/model/helpers/fixture.h '#include "app/mainwindow.h"'
expect "a source file in a subfolder of a test folder" tests/model/helpers/fixture.h:1
fresh
new_file model/xunlisted.h '#include "model/xdata.h"'
expect "a header no library lists" model/xunlisted.h:1
fresh
new_file import/statementguess.h '#include "import/ximportdialog.h"'
expect "a header no library lists, in a folder of two libraries" import/statementguess.h:1

# Tests of the windowless libraries.
fresh
replace tests/model/CMakeLists.txt "velmora_add_test(tst_xitems" "LIBS velmora_model" "LIBS velmora_model velmora_widgets"
expect "a test of the model links the widgets" "tests/model/CMakeLists.txt:$line"
fresh
replace tests/model/CMakeLists.txt "velmora_add_test(tst_xitems" "LIBS velmora_model" "LIBS velmora_widgets"
expect "a test of the model links only the widgets" "tests/model/CMakeLists.txt:$line"
fresh
replace tests/foundation/CMakeLists.txt "velmora_add_test(tst_money" "LIBS velmora_foundation" \
  "LIBS velmora_foundation Qt6::Widgets"
expect "a test of the foundation links Qt's widgets" "tests/foundation/CMakeLists.txt:$line"
fresh
insert tests/model/tst_xitems.cpp 3 '#include <QWidget>'
expect "a test of the model includes <QWidget>" tests/model/tst_xitems.cpp:3
fresh
insert tests/foundation/tst_money.cpp 3 '#include "foundation/ovlineedit.h"'
expect "a test of the foundation includes a widget" tests/foundation/tst_money.cpp:3
fresh
insert tests/model/tst_xmanager.cpp 3 '#include "tests/support/messageboxlog.h"'
expect "a test of the model includes a test helper with widgets" tests/model/tst_xmanager.cpp:3
fresh
insert tests/import/tst_statementreaders.cpp 3 '#include "import/ximportdialog.h"'
expect "a test of the statement readers includes the import dialog" tests/import/tst_statementreaders.cpp:3
fresh
insert tests/model/treelisttests.h 3 '#include <QTreeView>'
expect "a header of the model's tests includes a widget" tests/model/treelisttests.h:3

# Qt's targets without their version.
fresh
replace ledger/CMakeLists.txt "Qt6::Widgets" "Qt6::Widgets" "Qt::Widgets"
expect "a library links the versionless Qt::Widgets" "ledger/CMakeLists.txt:$line"
fresh
replace tests/CMakeLists.txt "Qt6::Test" "Qt6::Test" "Qt::Test"
expect "the tests link the versionless Qt::Test" "tests/CMakeLists.txt:$line"
fresh
replace model/CMakeLists.txt "target_link_libraries(velmora_model" "Qt6::Core" "Qt::Core Qt::Widgets"
expect "a windowless library links the versionless Qt::Widgets" "model/CMakeLists.txt:$line"

# Benchmarks and fuzzers.
fresh
insert bench/bench_xmanager.cpp 3 '#include "ledger/xmodel.h"'
expect "a benchmark includes a layer above what it links" bench/bench_xmanager.cpp:3
fresh
insert bench/bench_statements.cpp 3 '#include "import/ximportdialog.h"'
expect "a benchmark includes a library above its own in its folder" bench/bench_statements.cpp:3
fresh
insert bench/bench_xmanager.cpp 3 '#include <QWidget>'
expect "a windowless benchmark includes <QWidget>" bench/bench_xmanager.cpp:3
fresh
replace bench/CMakeLists.txt "target_link_libraries(bench_xmanager" "velmora_model" "velmora_model Qt6::Widgets"
expect "a windowless benchmark links Qt's widgets" "bench/CMakeLists.txt:$line"
fresh
replace bench/CMakeLists.txt "target_link_libraries(bench_statements" "velmora_statements" \
  "velmora_statements velmora_widgets"
expect "a windowless benchmark links the widgets" "bench/CMakeLists.txt:$line"
fresh
replace bench/CMakeLists.txt "target_link_libraries(bench_import" "velmora_app" "velmora_apps"
expect "a benchmark links a library the table lacks" "bench/CMakeLists.txt:$line"
fresh
insert bench/bench_ledger.cpp 3 '#include <ledger/xmodel.h>'
expect "a benchmark includes a header of ours in angle brackets" bench/bench_ledger.cpp:3
fresh
insert bench/scratchhome.h 3 '#include "ledger/xmodel.h"'
expect "a benchmark helper includes a layer above its programs" bench/scratchhome.h:3
fresh
new_file bench/more/bench_more.cpp '#include "app/mainwindow.h"'
expect "a benchmark in a subfolder" bench/more/bench_more.cpp:1
fresh
insert fuzz/fuzz_statements.cpp 3 '#include <QWidget>'
expect "a fuzzer of the statement readers includes <QWidget>" fuzz/fuzz_statements.cpp:3

# What the check once read past: other suffixes, names it did not expand, include folders
# and the programs' helpers.
fresh
replace model/CMakeLists.txt "velmoradata.h velmoradata.cpp" "velmoradata.cpp" "velmoradata.cpp xdatarows.inc"
new_file model/xdatarows.inc '// The rows of the data, included by xdata.h.' '#include "panes/accountlistmodel.h"'
expect "a listed .inc file includes a higher layer" model/xdatarows.inc:2
fresh
replace model/CMakeLists.txt "velmoradata.h velmoradata.cpp" "velmoradata.cpp" "velmoradata.cpp xrows.hpp"
new_file model/xrows.hpp '// Rows.' '#include "ledger/xmodel.h"'
expect "a listed .hpp header includes a higher layer" model/xrows.hpp:2
fresh
new_file import/statementrows.hpp '// Rows.'
expect "a .hpp header no library lists" import/statementrows.hpp:1
fresh
insert model/CMakeLists.txt 1 'set(MODEL_LINKS velmora_panes)'
replace model/CMakeLists.txt "target_link_libraries(velmora_model" "velmora_foundation" 'velmora_foundation ${MODEL_LINKS}'
expect "a library links a higher one through a set() variable" "model/CMakeLists.txt:$line"
fresh
replace panes/CMakeLists.txt "target_link_libraries(velmora_panes" "velmora_shell" 'velmora_shell $<$<CONFIG:Debug>:velmora_app>'
expect "a library links a higher one in a generator expression" "panes/CMakeLists.txt:$line"
fresh
replace model/CMakeLists.txt "target_link_libraries(velmora_model" "Qt6::Core" 'Qt6::Core ${Qt6Widgets_LIBRARIES}'
expect "a windowless library links \${Qt6Widgets_LIBRARIES}" "model/CMakeLists.txt:$line"
fresh
insert model/CMakeLists.txt 1 'target_include_directories(velmora_model PRIVATE ${CMAKE_SOURCE_DIR}/panes)'
insert model/xdata.h 3 '#include "accountlistmodel.h"'
expect "a target's include folder and a bare name of a higher layer" model/xdata.h:3
fresh
insert model/CMakeLists.txt 1 'include_directories(${CMAKE_CURRENT_SOURCE_DIR}/../ledger)'
insert model/xindex.cpp 3 '#include "xmodel.h"'
expect "an include folder by a relative path and a bare name of a higher layer" model/xindex.cpp:3
fresh
insert shell/CMakeLists.txt 1 'include_directories(${CMAKE_SOURCE_DIR}/model)'
insert shell/mainwindowface.h 3 '#include "xdata.h"'
expect "an include folder and a bare name of a lower layer" shell/mainwindowface.h:3
fresh
insert model/xdata.h 3 '#include "bench/scratchhome.h"'
expect "the model includes a benchmark helper" model/xdata.h:3
fresh
insert tests/ledger/tst_xmodel.cpp 3 '#include "fuzz/fuzz_statements.cpp"'
expect "a test includes a fuzzer" tests/ledger/tst_xmodel.cpp:3

# The window's document member, read below app/ instead of document().
fresh
insert ledger/xmodel.cpp 3 'static VelmoraData\& planted = gMainWindow->document;'
expect "a library below app/ reads gMainWindow->document" ledger/xmodel.cpp:3
fresh
insert import/importfile.cpp 3 'static const bool planted = gMainWindow -> document.modified;'
expect "the import reads the window's document member through an arrow with spaces" import/importfile.cpp:3
fresh
insert panes/accountlistmodel.cpp 3 'static const bool planted = window.document.modified; // document()'
expect "a pane reads a window's document member by reference" panes/accountlistmodel.cpp:3
fresh
insert app/mainwindow.cpp 3 'static VelmoraData\& planted = gMainWindow->document;'
insert tests/import/tst_importfile.cpp 3 'static VelmoraData\& planted = gMainWindow->document;'
insert ledger/xmodel.cpp 3 '// gMainWindow->document is not read here: "window->document" neither; tab->document() is a call.'
expect "the shell, a test holding its window, a comment, a string and a call pass" ""

# A Designer form whose custom widget names a higher layer's header: uic includes it into the
# header of the library that compiles the form.
fresh
replace forms/selectdatedialog.ui "</ui>" "</ui>" \
  "<customwidgets><customwidget><class>XTableView</class><extends>QTableView</extends><header>ledger/xtableview.h</header></customwidget></customwidgets></ui>"
expect "a form compiled into the shell names a ledger widget's header" "forms/selectdatedialog.ui:$line"
fresh
replace forms/accountpropertiesdialog.ui "</ui>" "</ui>" \
  "<customwidgets><customwidget><class>OvLineEdit</class><extends>QLineEdit</extends><header>../foundation/ovlineedit.h</header></customwidget></customwidgets></ui>"
expect "a form names a custom widget's header by a relative path" "forms/accountpropertiesdialog.ui:$line"

passed=0
failed=0
for ((n = 1; n <= cases; n++)); do
  name=${caseName[$n]}
  where=${caseWhere[$n]}
  out=${caseOut[$n]}
  status=${caseStatus[$n]}
  if [ -z "$where" ]; then
    if [ "$status" = 0 ]; then
      echo "ok - $name"
      passed=$((passed + 1))
      continue
    fi
    echo "not ok - the untouched copy fails:"
  elif [ "$status" = 0 ]; then
    echo "not ok - $name: the check passed"
    failed=$((failed + 1))
    continue
  elif [[ $'\n'$out == *$'\n'"$where: "* ]]; then
    echo "ok - $name"
    passed=$((passed + 1))
    continue
  else
    echo "not ok - $name: the check failed without naming $where:"
  fi
  sed 's/^/    /' <<<"$out"
  failed=$((failed + 1))
done

echo "check-layers selftest: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
