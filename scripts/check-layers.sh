#!/usr/bin/env bash
# Fails, naming the file and the line, when a library's file includes a header of a library
# above its own, or a library links one above it. Tests may use their own library and those
# below it. Every velmora_ library a CMakeLists.txt names must stand in the table.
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

declare -A folderLevel libraryLevel libraryFolder libraryRank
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

failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}

# check_includes DIR LEVEL: every include of a library folder, or of a test folder, from DIR
# must lie at LEVEL or below; includes of the own folder pass.
check_includes() {
  local dir=$1 level=$2 file line target
  while IFS=: read -r file line target; do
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
  [ -f "$folder/CMakeLists.txt" ] && check_links "$folder/CMakeLists.txt" "$n" 1
  if [ -d "tests/$folder" ]; then
    check_includes "tests/$folder" "$n"
    [ -f "tests/$folder/CMakeLists.txt" ] && check_links "tests/$folder/CMakeLists.txt" "$n" 0
  fi
done
check_includes tests/support "${folderLevel[support]}"
check_links tests/support/CMakeLists.txt "${folderLevel[support]}" 0

if [ "$failures" -ne 0 ]; then
  echo "$failures layering fault(s); the order, bottom up: ${layers[*]%% *}"
  exit 1
fi
