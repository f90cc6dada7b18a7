#!/usr/bin/env bash
# Fails, naming the file and the line, when a library's file includes a header of a library
# above its own, or a library links one above it. Tests may use their own library and those
# below it. Every velmora_ library a CMakeLists.txt names must stand in the table. Within a
# folder of several libraries, each file belongs to the library its CMakeLists.txt builds it
# into, and includes only headers of that library or of those listed before it. A header of
# ours is included in quotes, never in angle brackets. The windowless libraries include no
# header of Qt's window modules nor of a library of ours with widgets, and link neither.
set -euo pipefail
cd "$(dirname "$0")/.."

# The libraries from the bottom up: a folder, then the libraries built in it, again from the
# bottom up: one may link those of its folder listed before it.
layers=(
  "resources velmora_resources"
  "foundation velmora_foundation velmora_widgets"
  "model velmora_model"
  "shell velmora_shell velmora_testsupport"
  "panes velmora_panes"
  "ledger velmora_ledger"
  "reports velmora_reports"
  "templates velmora_templates"
  "import velmora_statements velmora_import"
  "app velmora_app"
)

# The libraries that stay on QtCore, so that tests, benchmarks and the fuzzers link them
# without a window, and the Qt modules they must not use.
windowless=(velmora_foundation velmora_model velmora_statements)
windowModules=(QtGui QtWidgets QtPrintSupport QtSvg QtSvgWidgets)

declare -A folderLevel libraryLevel libraryFolder libraryRank isWindowless
for library in "${windowless[@]}"; do
  isWindowless[$library]=1
done
for n in "${!layers[@]}"; do
  read -r folder libraries <<<"${layers[$n]}"
  folderLevel[$folder]=$n
  rank=0
  for library in $libraries; do
    libraryLevel[$library]=$n
    libraryFolder[$library]=$folder
    libraryRank[$library]=$rank
    rank=$((rank + 1))
  done
done
# What the tests share is built on the shell. A helper compiled into velmora_testsupport
# stands there too; one that is a header alone stands as high as what it includes.
folderLevel[support]=${folderLevel[shell]}
libraryFolder[velmora_testsupport]=tests/support
declare -A helperLevel
for header in tests/support/*.h; do
  name=${header#tests/}
  if [ -f "${header%.h}.cpp" ]; then
    helperLevel[$name]=${folderLevel[support]}
    continue
  fi
  helperLevel[$name]=0
  for top in $(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z]+)\/.*/\1/p' "$header"); do
    if [ -n "${folderLevel[$top]+set}" ] && [ "${folderLevel[$top]}" -gt "${helperLevel[$name]}" ]; then
      helperLevel[$name]=${folderLevel[$top]}
    fi
  done
done

# A class header such as <QWidget> is told by the module folder of Qt's headers holding it.
qtHeaders=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || true)
if [ ! -d "$qtHeaders/QtCore" ]; then
  echo "scripts/check-layers.sh: Qt's headers are not found (qtpaths6 --query QT_INSTALL_HEADERS)"
  exit 1
fi

# The sources each add_library call of a CMakeLists.txt names, directly or through a set()
# variable, printed as "folder/file library", comments left out.
library_sources() {
  awk -v folder="$(dirname "$1")" '
    { sub(/#.*/, ""); text = text " " $0 }
    END {
      while (match(text, /[A-Za-z_]+[[:space:]]*\(/)) {
        call = substr(text, RSTART, RLENGTH); sub(/[[:space:]]*\($/, "", call)
        text = substr(text, RSTART + RLENGTH)
        args = substr(text, 1, index(text, ")") - 1); text = substr(text, index(text, ")") + 1)
        n = split(args, w, /[[:space:]]+/); first = ""; list = ""
        for (i = 1; i <= n; i++) {
          if (w[i] == "") continue
          if (first == "") { first = w[i]; continue }
          if (w[i] ~ /^\$\{[A-Za-z_]+\}$/) { list = list " " vars[substr(w[i], 3, length(w[i]) - 3)]; continue }
          list = list " " w[i]
        }
        if (call == "set") vars[first] = list
        if (call != "add_library") continue
        m = split(list, f, /[[:space:]]+/)
        for (i = 1; i <= m; i++)
          if (f[i] ~ /\.(h|cpp)$/) print folder "/" f[i] " " first
      }
    }
  ' "$1"
}

# The library of each file of ours: the one its CMakeLists.txt builds it into, else, in a
# folder of one library, that one.
declare -A fileLibrary
for n in "${!layers[@]}"; do
  read -r folder libraries <<<"${layers[$n]}"
  [ -f "$folder/CMakeLists.txt" ] || continue
  while read -r file library; do
    fileLibrary[$file]=$library
  done < <(library_sources "$folder/CMakeLists.txt")
  [ "$(wc -w <<<"$libraries")" -eq 1 ] || continue
  for file in "$folder"/*.h "$folder"/*.cpp; do
    if [ -f "$file" ] && [ -z "${fileLibrary[$file]+set}" ]; then
      fileLibrary[$file]=$libraries
    fi
  done
done

failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}

# window_module HEADER: sets module to the window module of Qt that HEADER (the text between
# the angle brackets) belongs to, or to the empty text.
window_module() {
  local header=$1 m
  module=
  for m in "${windowModules[@]}"; do
    if [ "${header%%/*}" = "$m" ] || { [[ $header != */* ]] && [ -f "$qtHeaders/$m/$header" ]; }; then
      module=$m
      return
    fi
  done
}

# check_angle_includes DIR: no header of ours in angle brackets, and no window module of Qt
# in a windowless library.
check_angle_includes() {
  local dir=$1 file line target
  while IFS=: read -r file line target; do
    local top=${target%%/*}
    if { [[ $target == */* ]] && { [ -n "${folderLevel[$top]+set}" ] || [ "$top" = tests ]; }; } || [ -f "$target" ]; then
      fail "$file:$line: includes <$target>, a header of ours, in angle brackets"
      continue
    fi
    local library=${fileLibrary[$file]-}
    if [ -z "$library" ] || [ -z "${isWindowless[$library]+set}" ]; then
      continue
    fi
    window_module "$target"
    if [ -n "$module" ]; then
      fail "$file:$line: includes <$target> of $module in $library, which has no window"
    fi
  done < <(grep -Hno '^[[:space:]]*#[[:space:]]*include[[:space:]]*<[^>]*>' "$dir"/*.h "$dir"/*.cpp 2>/dev/null |
           sed -E 's/^([^:]*):([0-9]*):.*<([^>]*)>$/\1:\2:\3/')
}

# check_includes DIR LEVEL: every include of a library folder, or of a test folder, from DIR
# must lie at LEVEL or below; one of the own folder must be of the file's own library or of one
# listed before it; a windowless library's must be of windowless libraries.
check_includes() {
  local dir=$1 level=$2 file line target
  while IFS=: read -r file line target; do
    # A header of the own folder named without it is that folder's all the same.
    local written=$target
    if [[ $target != */* ]] && [ -f "$dir/$target" ]; then
      target=$dir/$target
    fi
    local top=${target%%/*} rest=${target#*/}
    local at
    if [ -n "${helperLevel[$rest]+set}" ] && [ "$top" = tests ]; then
      at=${helperLevel[$rest]}
    else
      local kind=$top
      [ "$top" = tests ] && kind=${rest%%/*}
      [ -n "${folderLevel[$kind]+set}" ] || continue
      at=${folderLevel[$kind]}
    fi
    if [ "$at" -gt "$level" ]; then
      fail "$file:$line: includes \"$target\", a layer above its own"
      continue
    fi
    local library=${fileLibrary[$file]-} targetLibrary=${fileLibrary[$target]-}
    if [ -z "$library" ] || [ -z "$targetLibrary" ] || [ "$library" = "$targetLibrary" ]; then
      continue
    fi
    if [ "$top" = "$dir" ] && [ "${libraryRank[$targetLibrary]-0}" -gt "${libraryRank[$library]-0}" ]; then
      fail "$file:$line: includes \"$written\" of $targetLibrary, which stands above $library in its folder"
    elif [ -n "${isWindowless[$library]+set}" ] && [ -z "${isWindowless[$targetLibrary]+set}" ]; then
      fail "$file:$line: includes \"$written\" of $targetLibrary in $library, which has no window"
    fi
  done < <(grep -Hno '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"' "$dir"/*.h "$dir"/*.cpp 2>/dev/null |
           sed -E 's/^([^:]*):([0-9]*):.*"([^"]*)"$/\1:\2:\3/')
}

# The calls that link: target_link_libraries(target ...) and velmora_add_test(name ... LIBS
# ...), comments left out, each printed on one line as "line target links...".
link_calls() {
  awk '
    { sub(/#.*/, "") }
    call == "" && match($0, /(target_link_libraries|velmora_add_test)[[:space:]]*\(/) {
      call = substr($0, RSTART, RLENGTH); start = NR; text = substr($0, RSTART + RLENGTH); open = 1
      $0 = ""
    }
    call != "" {
      text = text " " $0
      if (index(text, ")")) {
        text = substr(text, 1, index(text, ")") - 1)
        if (call ~ /^velmora_add_test/) {
          n = split(text, w, /[[:space:]]+/); out = ""; libs = 0; name = ""
          for (i = 1; i <= n; i++) {
            if (w[i] == "") continue
            if (name == "") { name = w[i]; continue }
            if (w[i] == "LIBS") { libs = 1; continue }
            if (w[i] == "SOURCES") { libs = 0; continue }
            if (libs) out = out " " w[i]
          }
          print start " " name out
        } else {
          gsub(/[[:space:]]+/, " ", text); print start " " text
        }
        call = ""
      }
    }
  ' "$1"
}

# check_links FILE LEVEL STRICT: every velmora_ library linked in FILE lies below LEVEL
# (STRICT=1, a library's own CMakeLists.txt, where a library of the same folder passes too)
# or at LEVEL or below (STRICT=0, tests).
check_links() {
  local file=$1 level=$2 strict=$3 start target links link
  local own=${file%/CMakeLists.txt}
  while read -r start target links; do
    for link in $links; do
      if [ -n "${isWindowless[$target]+set}" ]; then
        local linked=${link#Qt6::}
        if [ "$linked" != "$link" ] && [[ " ${windowModules[*]} " == *" Qt$linked "* ]]; then
          fail "$file:$start: $target links $link, but $target has no window"
          continue
        fi
        if [[ $link == velmora_* ]] && [ -z "${isWindowless[$link]+set}" ]; then
          fail "$file:$start: $target links $link, a library with widgets, but $target has no window"
          continue
        fi
      fi
      [[ $link == velmora_* ]] || continue
      if [ -z "${libraryLevel[$link]+set}" ]; then
        fail "$file:$start: $target links $link, which the layer table of scripts/check-layers.sh lacks"
        continue
      fi
      local at=${libraryLevel[$link]}
      if [ "$strict" = 1 ]; then
        if [ "${libraryFolder[$link]}" = "$own" ] && [ -n "${libraryRank[$target]+set}" ]; then
          [ "${libraryRank[$link]}" -lt "${libraryRank[$target]}" ] && continue
          fail "$file:$start: $target links $link, which is not below it in its folder"
          continue
        fi
        # A program of the folder, such as velmora itself, may link its libraries.
        [ "${libraryFolder[$link]}" = "$own" ] && [ "$link" != "$target" ] && continue
        [ "$at" -lt "$level" ] && continue
        fail "$file:$start: $target links $link, which is not below its own layer"
      else
        [ "$at" -le "$level" ] && continue
        fail "$file:$start: $target links $link, a layer above its own"
      fi
    done
  done < <(link_calls "$file")
}

for n in "${!layers[@]}"; do
  read -r folder _ <<<"${layers[$n]}"
  [ -d "$folder" ] || continue
  check_includes "$folder" "$n"
  check_angle_includes "$folder"
  [ -f "$folder/CMakeLists.txt" ] && check_links "$folder/CMakeLists.txt" "$n" 1
  if [ -d "tests/$folder" ]; then
    check_includes "tests/$folder" "$n"
    check_angle_includes "tests/$folder"
    [ -f "tests/$folder/CMakeLists.txt" ] && check_links "tests/$folder/CMakeLists.txt" "$n" 0
  fi
done
check_includes tests/support "${folderLevel[support]}"
check_angle_includes tests/support
check_links tests/support/CMakeLists.txt "${folderLevel[support]}" 0

if [ "$failures" -ne 0 ]; then
  echo "$failures layering fault(s); the order, bottom up: ${layers[*]%% *}"
  exit 1
fi
