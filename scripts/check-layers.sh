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
# rules, each standing with the highest library it links.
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

# What the tests share is built on the shell.
folderLevel[support]=${folderLevel[shell]}
libraryFolder[velmora_testsupport]=tests/support

# A class header such as <QWidget> is told by the module folder of Qt's headers holding it.
qtHeaders=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || true)
if [ ! -d "$qtHeaders/QtCore" ]; then
  echo "scripts/check-layers.sh: Qt's headers are not found (qtpaths6 --query QT_INSTALL_HEADERS)"
  exit 1
fi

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

# is_window_link LINK: true when LINK, a target a CMakeLists.txt links, is a window module
# of Qt, with its version or without.
is_window_link() {
  local name=${1#Qt6::}
  [ "$name" != "$1" ] || name=${1#Qt::}
  [ "$name" != "$1" ] && [[ " ${windowModules[*]} " == *" Qt$name "* ]]
}

# includes FILE...: each include of the files, as "file:line:q:target" when quoted and
# "file:line:a:target" in angle brackets.
includes() {
  grep -Hno '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]*[">]' "$@" 2>/dev/null |
    sed -E 's/^([^:]*):([0-9]*):[^"<]*"([^"]*)"$/\1:\2:q:\3/; s/^([^:]*):([0-9]*):[^"<]*<([^>]*)>$/\1:\2:a:\3/'
}

# The sources each add_library call of a CMakeLists.txt names (or each call of the command
# given second, such as add_executable), directly or through a set() variable, printed as
# "folder/file target", comments left out.
target_sources() {
  awk -v folder="$(dirname "$1")" -v wanted="${2:-add_library}" '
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
        if (call != wanted) continue
        m = split(list, f, /[[:space:]]+/)
        for (i = 1; i <= m; i++)
          if (f[i] ~ /\.(h|cpp)$/) print folder "/" f[i] " " first
      }
    }
  ' "$1"
}

# The library of each file of ours: the one its CMakeLists.txt builds it into, else, in a
# folder of one library, that one. A file that no add_library or add_executable names is
# not listed: its library is only guessed.
declare -A fileLibrary listed
for n in "${!layers[@]}"; do
  read -r folder libraries <<<"${layers[$n]}"
  [ -f "$folder/CMakeLists.txt" ] || continue
  while read -r file library; do
    fileLibrary[$file]=$library
    listed[$file]=1
  done < <(target_sources "$folder/CMakeLists.txt")
  while read -r file _; do
    listed[$file]=1
  done < <(target_sources "$folder/CMakeLists.txt" add_executable)
  [ "$(wc -w <<<"$libraries")" -eq 1 ] || continue
  for file in "$folder"/*.h "$folder"/*.cpp; do
    if [ -f "$file" ] && [ -z "${fileLibrary[$file]+set}" ]; then
      fileLibrary[$file]=$libraries
    fi
  done
done

# A test helper compiled into velmora_testsupport stands with the shell and has widgets;
# one that is a header alone stands as high as what it includes, and has widgets when it
# includes a window module of Qt, a header of a library with widgets or a helper with them.
declare -A helperLevel helperWindowed
for header in tests/support/*.h; do
  name=${header#tests/}
  if [ -f "${header%.h}.cpp" ]; then
    helperLevel[$name]=${folderLevel[support]}
    helperWindowed[$name]=1
    continue
  fi
  helperLevel[$name]=0
  for top in $(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z]+)\/.*/\1/p' "$header"); do
    if [ -n "${folderLevel[$top]+set}" ] && [ "${folderLevel[$top]}" -gt "${helperLevel[$name]}" ]; then
      helperLevel[$name]=${folderLevel[$top]}
    fi
  done
done
for pass in 1 2 3; do
  while IFS=: read -r file _ kind target; do
    name=${file#tests/}
    [ -z "${helperWindowed[$name]+set}" ] || continue
    if [ "$kind" = a ]; then
      window_module "$target"
      [ -z "$module" ] || helperWindowed[$name]=1
      continue
    fi
    [[ $target == */* ]] || target=tests/support/$target
    if [ -n "${helperWindowed[${target#tests/}]+set}" ]; then
      helperWindowed[$name]=1
    elif [ -n "${fileLibrary[$target]+set}" ] && [ -z "${isWindowless[${fileLibrary[$target]}]+set}" ]; then
      helperWindowed[$name]=1
    fi
  done < <(includes tests/support/*.h)
done

# What must stay windowless besides the libraries, each with the words that name it: a test
# of a windowless library (every test of a folder of windowless libraries, and a test whose
# LIBS name such a library first), and a benchmark or fuzzer whose highest library is one.
# The files of such a test or program take its library as their own (fileRole), and with it
# its layer; a benchmark's or fuzzer's files stand with the highest library it links.
declare -A windowlessTarget fileRole fileWho fileLevel fileAbove
for library in "${windowless[@]}"; do
  windowlessTarget[$library]=$library
done

# The velmora_add_test calls of a tests' CMakeLists.txt, comments left out, each printed as
# "line<TAB>name<TAB>sources<TAB>libraries".
test_calls() {
  awk '
    { sub(/#.*/, "") }
    call == "" && match($0, /velmora_add_test[[:space:]]*\(/) {
      call = 1; start = NR; text = substr($0, RSTART + RLENGTH); $0 = ""
    }
    call != "" {
      text = text " " $0
      if (index(text, ")")) {
        text = substr(text, 1, index(text, ")") - 1)
        n = split(text, w, /[[:space:]]+/); name = ""; part = ""; sources = ""; libs = ""
        for (i = 1; i <= n; i++) {
          if (w[i] == "") continue
          if (name == "") { name = w[i]; continue }
          if (w[i] == "SOURCES" || w[i] == "LIBS") { part = w[i]; continue }
          if (part == "SOURCES") sources = sources " " w[i]
          if (part == "LIBS") libs = libs " " w[i]
        }
        print start "\t" name "\t" sources "\t" libs
        call = ""
      }
    }
  ' "$1"
}

# inherit_roles DIR: a header of DIR that a file with a role includes takes that role, the
# lowest one where several files include it.
inherit_roles() {
  local dir=$1 pass file kind target
  for pass in 1 2 3; do
    local -a holders=()
    for file in "${!fileRole[@]}"; do
      [ "${file%/*}" = "$dir" ] && holders+=("$file")
    done
    [ ${#holders[@]} -ne 0 ] || return 0
    while IFS=: read -r file _ kind target; do
      [ "$kind" = q ] || continue
      [[ $target == */* ]] || target=$dir/$target
      [ "${target%/*}" = "$dir" ] && [ -f "$target" ] || continue
      if [ -z "${fileRole[$target]+set}" ] || [ "${fileLevel[$target]}" -gt "${fileLevel[$file]}" ]; then
        fileRole[$target]=${fileRole[$file]}
        fileWho[$target]=${fileWho[$file]}
        fileLevel[$target]=${fileLevel[$file]}
        fileAbove[$target]=${fileAbove[$file]}
      fi
    done < <(includes "${holders[@]}")
  done
}

for n in "${!layers[@]}"; do
  read -r folder libraries <<<"${layers[$n]}"
  [ -f "tests/$folder/CMakeLists.txt" ] || continue
  allWindowless=1
  for library in $libraries; do
    [ -n "${isWindowless[$library]+set}" ] || allWindowless=0
  done
  while IFS=$'\t' read -r start name sources libs; do
    read -r first _ <<<"$libs" || true
    tested=
    if [ -n "$first" ] && [ -n "${isWindowless[$first]+set}" ]; then
      tested=$first
    elif [ "$allWindowless" = 1 ]; then
      read -r tested _ <<<"$libraries"
    fi
    [ -n "$tested" ] || continue
    windowlessTarget[$name]="$name (a test of $tested)"
    for source in $sources; do
      fileRole[tests/$folder/$source]=$tested
      fileWho[tests/$folder/$source]="$name (a test of $tested)"
      fileLevel[tests/$folder/$source]=$n
      fileAbove[tests/$folder/$source]="its own"
    done
  done < <(test_calls "tests/$folder/CMakeLists.txt")
  inherit_roles "tests/$folder"
done

# The programs of bench/ and fuzz/: the files each add_executable names stand with the
# highest library the program links, below every layer when it links none of ours.
programFolders=(bench fuzz)
for dir in "${programFolders[@]}"; do
  [ -f "$dir/CMakeLists.txt" ] || continue
  declare -A programLinks=()
  while read -r _ target links; do
    programLinks[$target]="${programLinks[$target]-} $links"
  done < <(link_calls "$dir/CMakeLists.txt")
  while read -r file program; do
    highest=
    for link in ${programLinks[$program]-}; do
      [ -n "${libraryLevel[$link]+set}" ] || continue
      if [ -z "$highest" ] || [ "${libraryLevel[$link]}" -gt "${libraryLevel[$highest]}" ] ||
        { [ "${libraryLevel[$link]}" -eq "${libraryLevel[$highest]}" ] &&
          [ "${libraryRank[$link]}" -gt "${libraryRank[$highest]}" ]; }; then
        highest=$link
      fi
    done
    fileWho[$file]=$program
    fileAbove[$file]="the libraries $program links"
    if [ -z "$highest" ]; then
      fileLevel[$file]=-1
      continue
    fi
    fileRole[$file]=$highest
    fileLevel[$file]=${libraryLevel[$highest]}
    [ -z "${isWindowless[$highest]+set}" ] || windowlessTarget[$program]=$program
  done < <(target_sources "$dir/CMakeLists.txt" add_executable)
  unset programLinks
  inherit_roles "$dir"
done

# is_relative TARGET: true when an include names its header by a path from the including
# file's folder ("../panes/x.h", "./x.h"), which the compiler finds but the check cannot
# place.
is_relative() {
  [[ $1 =~ (^|/)\.\.?/ ]]
}

# relative_fix FILE TARGET: what to write instead of the relative path TARGET that FILE
# includes: the header's path from the top of the tree, where the header lies there.
relative_fix() {
  local header
  header=$(realpath -m --relative-to=. "$(dirname "$1")/$2")
  if [ -f "$header" ]; then
    echo "write \"$header\""
  else
    echo "name the header from the top of the tree"
  fi
}

# The library a file's includes are judged by, and the words naming the file's side in a
# message about windows.
owner_of() {
  owner=${fileLibrary[$1]-${fileRole[$1]-}}
  who=${fileWho[$1]-$owner}
}

# check_angle_includes DIR: no header of ours in angle brackets, and no window module of Qt
# in a windowless library or a test or program of one.
check_angle_includes() {
  local dir=$1 file line kind target owner who
  while IFS=: read -r file line kind target; do
    [ "$kind" = a ] || continue
    local top=${target%%/*}
    if is_relative "$target"; then
      fail "$file:$line: includes <$target> by a relative path; $(relative_fix "$file" "$target")"
      continue
    fi
    if { [[ $target == */* ]] && { [ -n "${folderLevel[$top]+set}" ] || [ "$top" = tests ]; }; } || [ -f "$target" ]; then
      fail "$file:$line: includes <$target>, a header of ours, in angle brackets"
      continue
    fi
    owner_of "$file"
    if [ -z "$owner" ] || [ -z "${isWindowless[$owner]+set}" ]; then
      continue
    fi
    window_module "$target"
    if [ -n "$module" ]; then
      fail "$file:$line: includes <$target> of $module in $who, which has no window"
    fi
  done < <(includes "$dir"/*.h "$dir"/*.cpp)
}

# check_includes DIR LEVEL: every include of a library folder, or of a test folder, from DIR
# must lie at LEVEL or below (or at the level of the file's role); one of the own folder must
# be of the file's own library or of one listed before it; a windowless library's, and its
# tests' and programs', must be of windowless libraries and helpers. No include is relative.
check_includes() {
  local dir=$1 file line kind target owner who
  while IFS=: read -r file line kind target; do
    [ "$kind" = q ] || continue
    if is_relative "$target"; then
      fail "$file:$line: includes \"$target\" by a relative path; $(relative_fix "$file" "$target")"
      continue
    fi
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
      local layerFolder=$top
      [ "$top" = tests ] && layerFolder=${rest%%/*}
      [ -n "${folderLevel[$layerFolder]+set}" ] || continue
      at=${folderLevel[$layerFolder]}
    fi
    if [ "$at" -gt "${fileLevel[$file]-$2}" ]; then
      fail "$file:$line: includes \"$target\", a layer above ${fileAbove[$file]-its own}"
      continue
    fi
    owner_of "$file"
    [ -n "$owner" ] || continue
    if [ "$top" = tests ] && [ -n "${helperWindowed[$rest]+set}" ] && [ -n "${isWindowless[$owner]+set}" ]; then
      fail "$file:$line: includes \"$written\", a test helper with widgets, in $who, which has no window"
      continue
    fi
    local targetLibrary=${fileLibrary[$target]-}
    if [ -z "$targetLibrary" ] || [ "$owner" = "$targetLibrary" ]; then
      continue
    fi
    if [ "$top" = "${libraryFolder[$owner]}" ] && [ "${libraryRank[$targetLibrary]-0}" -gt "${libraryRank[$owner]-0}" ]; then
      fail "$file:$line: includes \"$written\" of $targetLibrary, which stands above $owner in its folder"
    elif [ -n "${isWindowless[$owner]+set}" ] && [ -z "${isWindowless[$targetLibrary]+set}" ]; then
      fail "$file:$line: includes \"$written\" of $targetLibrary in $who, which has no window"
    fi
  done < <(includes "$dir"/*.h "$dir"/*.cpp)
}

# check_links FILE LEVEL STRICT: every velmora_ library linked in FILE lies below LEVEL
# (STRICT=1, a library's own CMakeLists.txt, where a library of the same folder passes too)
# or at LEVEL or below (STRICT=0, tests); STRICT=2, for benchmarks and fuzzers, which stand
# with what they link, only asks that the library be in the table. Nothing windowless links
# a window module or a library with widgets.
check_links() {
  local file=$1 level=$2 strict=$3 start target links link
  local own=${file%/CMakeLists.txt}
  while read -r start target links; do
    for link in $links; do
      if [ -n "${windowlessTarget[$target]+set}" ]; then
        local who=${windowlessTarget[$target]}
        if is_window_link "$link"; then
          fail "$file:$start: $target links $link, but $who has no window"
          continue
        fi
        if [[ $link == velmora_* ]] && [ -z "${isWindowless[$link]+set}" ]; then
          fail "$file:$start: $target links $link, a library with widgets, but $who has no window"
          continue
        fi
      fi
      [[ $link == velmora_* ]] || continue
      if [ -z "${libraryLevel[$link]+set}" ]; then
        fail "$file:$start: $target links $link, which the layer table of scripts/check-layers.sh lacks"
        continue
      fi
      local at=${libraryLevel[$link]}
      if [ "$strict" = 2 ]; then
        continue
      elif [ "$strict" = 1 ]; then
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

# check_listed FOLDER: every header and source of a library folder is named in its
# CMakeLists.txt, so that its library, and with it what it may include, is known.
check_listed() {
  local folder=$1 file
  [ -f "$folder/CMakeLists.txt" ] || return 0
  for file in "$folder"/*.h "$folder"/*.cpp; do
    [ -f "$file" ] && [ -z "${listed[$file]+set}" ] || continue
    fail "$file:1: is named by no add_library or add_executable of $folder/CMakeLists.txt; list it under the library it belongs to"
  done
}

# check_flat DIR: no source file in a subfolder of DIR, where none of these checks looks.
check_flat() {
  local dir=$1 file
  while IFS= read -r file; do
    fail "$file:1: a source file in a subfolder of $dir/, which the layering check does not read; keep it in $dir/ itself"
  done < <(find "$dir" -mindepth 2 -type f \( -name '*.h' -o -name '*.hh' -o -name '*.hpp' -o -name '*.c' \
             -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx' \) | LC_ALL=C sort)
}

# check_qt_versions: every Qt target a CMake file of the tree names carries its version. The
# versionless Qt::Widgets is whichever Qt the build finds, and hides from the checks above.
check_qt_versions() {
  local file line name
  while IFS=: read -r file line name; do
    fail "$file:$line: names $name, Qt's target without its version; write Qt6::${name#Qt::}"
  done < <(find . \( -path './build*' -o -path './.*' \) -prune -o -type f \( -name CMakeLists.txt -o -name '*.cmake' \) -print |
           sed 's|^\./||' | LC_ALL=C sort |
           while IFS= read -r file; do
             awk '{ sub(/#.*/, ""); line = $0
                    while (match(line, /(^|[^A-Za-z0-9_:])Qt::[A-Za-z0-9_]+/)) {
                      name = substr(line, RSTART, RLENGTH); sub(/^[^Q]*/, "", name)
                      print FILENAME ":" FNR ":" name; line = substr(line, RSTART + RLENGTH) } }' "$file"
           done)
}

for n in "${!layers[@]}"; do
  read -r folder _ <<<"${layers[$n]}"
  [ -d "$folder" ] || continue
  check_includes "$folder" "$n"
  check_angle_includes "$folder"
  check_listed "$folder"
  check_flat "$folder"
  [ -f "$folder/CMakeLists.txt" ] && check_links "$folder/CMakeLists.txt" "$n" 1
  if [ -d "tests/$folder" ]; then
    check_includes "tests/$folder" "$n"
    check_angle_includes "tests/$folder"
    check_flat "tests/$folder"
    [ -f "tests/$folder/CMakeLists.txt" ] && check_links "tests/$folder/CMakeLists.txt" "$n" 0
  fi
done
check_includes tests/support "${folderLevel[support]}"
check_angle_includes tests/support
check_flat tests/support
check_links tests/support/CMakeLists.txt "${folderLevel[support]}" 0
for dir in "${programFolders[@]}"; do
  [ -d "$dir" ] || continue
  check_includes "$dir" "$((${#layers[@]} - 1))"
  check_angle_includes "$dir"
  check_flat "$dir"
  [ -f "$dir/CMakeLists.txt" ] && check_links "$dir/CMakeLists.txt" 0 2
done
check_qt_versions

if [ "$failures" -ne 0 ]; then
  echo "$failures layering fault(s); the order, bottom up: ${layers[*]%% *}"
  exit 1
fi
