#!/usr/bin/env bash
# Plants long files and long functions in a small scratch tree of its own, one case at a
# time, and fails unless scripts/check-file-length.sh then fails naming each planted file
# with its length, or each planted function with its file, line and length, and passes on
# files and functions within the bound, on long tests and on the tree without them. The tree
# is a git checkout, as the check reads the tracked files. The function scanner is built
# once and handed to every case. scripts/test.sh runs it after the check itself.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scratch=$(mktemp -d "${TMPDIR:-/tmp}/check-file-length.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree

# lines FILE N: FILE holds N lines, the last one ended by its newline.
lines() {
  mkdir -p "$(dirname "$tree/$1")"
  awk -v n="$2" 'BEGIN { for (i = 1; i <= n; i++) print "// line " i }' >"$tree/$1"
}

# body FILE HEAD N: appends to FILE a function whose signature is HEAD and whose body runs N
# lines from its opening brace to its closing one.
body() {
  mkdir -p "$(dirname "$tree/$1")"
  awk -v head="$2" -v n="$3" 'BEGIN {
    print head; print "{"
    for (i = 1; i <= n - 2; i++) print "    ++count;"
    print "}" }' >>"$tree/$1"
}

# What every case starts from: files at and below the bound, and a test far past it; a
# function at the bound, and a test's function far past it.
built=$scratch/built
mkdir -p "$built/scripts"
cp -p "$root/scripts/check-file-length.sh" "$root/scripts/functionlength.cpp" "$built/scripts/"
(cd "$built" && scripts/check-file-length.sh >/dev/null)
git -C "$built" init -q
fresh() {
  rm -rf "$tree"
  cp -pr "$built" "$tree"
  lines model/short.cpp 10
  lines model/atbound.h 1000
  lines tests/model/tst_long.cpp 1500
  : >"$tree/model/empty.h"
  body model/atbound.cpp 'int XManager::atBound(int count) const' 120
  body tests/model/tst_longer.cpp 'void TestX::longCase()' 400
}

# track: the scratch tree's files become tracked, as a commit would make them.
track() {
  git -C "$tree" add -A -- ':!build-checks'
}

passed=0
failed=0
# expect NAME TEXT...: the check fails, and each TEXT is one line of its output.
expect() {
  local name=$1 out line
  shift
  track
  if out=$("$tree/scripts/check-file-length.sh" 2>&1); then
    echo "not ok - $name: the check passed"
    failed=$((failed + 1))
    return
  fi
  for line in "$@"; do
    if [[ $'\n'$out$'\n' != *$'\n'"$line"$'\n'* ]]; then
      echo "not ok - $name: the check failed without the line \"$line\":"
      sed 's/^/    /' <<<"$out"
      failed=$((failed + 1))
      return
    fi
  done
  echo "ok - $name"
  passed=$((passed + 1))
}

# said FILE N: the line the check writes for FILE of N lines.
said() {
  echo "$1: $2 lines, over the 1000 a source file outside the tests may hold; split it by job"
}

fresh
track
if out=$("$tree/scripts/check-file-length.sh" 2>&1); then
  echo "ok - files at and below the bound, and a long test, pass"
  passed=$((passed + 1))
else
  echo "not ok - files at and below the bound, or a long test, fail:"
  sed 's/^/    /' <<<"$out"
  failed=$((failed + 1))
fi

fresh
lines import/csvreader.cpp 1001
expect "a source one line over the bound" "$(said import/csvreader.cpp 1001)"
fresh
lines model/atbound.h 1000
printf '%s' '// no newline' >>"$tree/model/atbound.h"
expect "a last line without its newline counts" "$(said model/atbound.h 1001)"
fresh
lines bench/bench_long.cpp 1200
lines fuzz/fuzz_long.h 2000
expect "a benchmark and a fuzzer, both named" "$(said bench/bench_long.cpp 1200)" "$(said fuzz/fuzz_long.h 2000)"

# function_said FILE LINE FUNCTION N: the line the check writes for FUNCTION of N lines, its
# opening brace at FILE:LINE.
function_said() {
  echo "$1:$2: $3 is $4 lines, over the 120 a function may hold; split it by meaning"
}

# passes NAME: the check passes on the case's tree.
passes() {
  track
  if out=$("$tree/scripts/check-file-length.sh" 2>&1); then
    echo "ok - $1"
    passed=$((passed + 1))
  else
    echo "not ok - $1: the check fails:"
    sed 's/^/    /' <<<"$out"
    failed=$((failed + 1))
  fi
}

fresh
body model/long.cpp 'void XManager::longer(int count)' 121
expect "a function one line over the bound" "$(function_said model/long.cpp 2 XManager::longer 121)"

fresh
body app/mainwindow.cpp 'MainWindow::MainWindow(QWidget* parent)' 50
sed -i 's/^MainWindow::MainWindow(QWidget\* parent)$/&\n    : QMainWindow(parent), m_count{0},\n      m_names{"a", "b"}/' \
  "$tree/app/mainwindow.cpp"
body app/mainwindow.cpp 'MainWindow::~MainWindow()' 10
body app/mainwindow.cpp 'void MainWindow::setup() const' 121
body app/mainwindow.cpp 'bool operator==(const A& a, const A& b)' 130
expect "a constructor's initialiser list, a const member and an operator" \
  "$(function_said app/mainwindow.cpp 66 MainWindow::setup 121)" \
  "$(function_said app/mainwindow.cpp 188 operator== 130)"
fresh
body app/mainwindow.cpp 'MainWindow::MainWindow(QWidget* parent)' 121
sed -i 's/^MainWindow::MainWindow(QWidget\* parent)$/&\n    : QMainWindow(parent), m_count{0},\n      m_names{"a", "b"}/' \
  "$tree/app/mainwindow.cpp"
expect "a long constructor with an initialiser list" \
  "$(function_said app/mainwindow.cpp 4 MainWindow::MainWindow 121)"

fresh
# A class body, a namespace and an enum far past the bound, none of them a function, with
# short inline members, defaulted ones and brace initialisers inside.
{
  echo 'namespace velmora {'
  echo 'enum class Kind : int {'
  for i in $(seq 1 150); do echo "    Kind$i,"; done
  echo '};'
  echo 'class Long : public QObject'
  echo '{'
  echo '    Q_OBJECT'
  echo 'public:'
  echo '    Long() = default;'
  echo '    ~Long() override = default;'
  echo '    int get() const { return m_a; }'
  echo '    std::function<void()> m_callback{};'
  for i in $(seq 1 150); do echo "    int m_a$i = $i;"; done
  echo '    QStringList m_names{"a", "b"};'
  echo '};'
  echo 'const int table[] = {'
  for i in $(seq 1 150); do echo "    $i,"; done
  echo '};'
  echo '} // namespace velmora'
} >"$tree/model/long.h"
passes "a long class body, namespace, enum and table pass"

fresh
# Braces in strings, characters, raw strings and comments, in a short function, leave the
# long one after it counted from its own braces.
cat >"$tree/model/braces.cpp" <<'EOF'
#define OPEN {
QString XData::tricky(int count)
{
    QString a = "{{ \" {";
    QChar b = '{';
    QChar c = '\'';
    int d = 1'000'000;
    QString e = R"x(} " } )" {)x";
    QString f = u8R"(})";
    // } {
    /* } }
       { */
    return a + b + c + QString::number(d) + e + f;
}
EOF
body model/braces.cpp 'int XData::after(int count)' 121
expect "braces in strings, characters, raw strings and comments" \
  "$(function_said model/braces.cpp 16 XData::after 121)"

fresh
# Two spellings of one signature under #ifdef open one body: only the first branch is read.
cat >"$tree/model/twice.cpp" <<'EOF'
#ifdef Q_OS_UNIX
int twice(int a)
{
#else
int twice(long a)
{
#endif
#if defined(X)
    return 1;
#elif defined(Y)
    return 2;
#else
    return 3;
#endif
}
EOF
body model/twice.cpp 'int XData::after(int count)' 121
expect "a signature spelt twice under #ifdef" "$(function_said model/twice.cpp 17 XData::after 121)"

fresh
# A lambda inside a function counts for the function, though the lambda alone is short of
# the bound.
{
  echo 'void XManager::withLambda()'
  echo '{'
  echo '    int count = 0;'
  echo '    auto step = [&count](int n) {'
  for i in $(seq 1 115); do echo "        count += n;"; done
  echo '    };'
  echo '    step(1);'
  echo '}'
} >"$tree/model/lambda.cpp"
expect "a long lambda counts for its function" "$(function_said model/lambda.cpp 2 XManager::withLambda 121)"

echo "check-file-length selftest: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
