#!/usr/bin/env bash
# Runs every benchmark program of a build (the executable files of its
# bench/ folder; CMake keeps its own files there too) and ends with one
# table: each figure, its target and whether it is met.
#
# Each program runs in a process group of its own, which is ended with it:
# a server or helper it started and left behind (a crash, a quick exit)
# goes too. Qt's and WebEngine's own notices are kept out of the output.
set -uo pipefail
build_dir=${1:-build}

export QT_LOGGING_RULES="qt.*=false;*.debug=false"
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --log-level=3"
# What is left of the chatter: the platform plugin's notices, Chromium's log
# lines ("[pid:tid:date:LEVEL:file(line)] ...") and messages of pages' scripts.
chatter='This plugin does not support|^Sandboxing disabled by user|^WebEngineContext used before|^No suitable graphics backend found|^\[[0-9]+:[0-9]+:[0-9/.]+:(ERROR|WARNING|INFO|VERBOSE|FATAL)|^js: |^Fontconfig |^QStandardPaths: |^qt\.[a-z.]+: '

# Judges a printed line: the last number before "target" against the first
# after it, when a word says which way.
judge='
{
  line = $0; low = tolower(line); at = index(low, "target")
  before = substr(low, 1, at - 1); after = substr(low, at + 6)
  kind = ""
  if (after ~ /^[^0-9]*(<=|at most|under|within|below|<)/ || after ~ /^[^0-9a-z]*[0-9.]+[^0-9;)]* or less/) kind = "at most"
  else if (after ~ /^[^0-9]*(>=|at least|or more)/ || after ~ /^[^0-9a-z]*[0-9.]+[^0-9;)]* or more/) kind = "at least"
  target = ""; if (match(after, /[0-9]+(\.[0-9]+)?/)) target = substr(after, RSTART, RLENGTH)
  value = ""; rest = before
  while (match(rest, /[0-9]+(\.[0-9]+)?/)) { value = substr(rest, RSTART, RLENGTH); rest = substr(rest, RSTART + RLENGTH) }
  # "... target under 100 ms each": more than one value on the line.
  if (kind == "" || target == "" || value == "" || after ~ / each/) { print name " | " line " | - | - | as printed"; next }
  met = kind == "at most" ? value + 0 <= target + 0 : value + 0 >= target + 0
  print name " | " line " | " value " | " kind " " target " | " (met ? "met" : "MISSED")
}'

table=$(mktemp)
out=$(mktemp)
group=0
end_group() {
  if [ "$group" -gt 0 ]; then
    kill -TERM -- "-$group" 2>/dev/null
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 -- "-$group" 2>/dev/null || break
      sleep 0.2
    done
    kill -KILL -- "-$group" 2>/dev/null
  fi
  group=0
}
trap 'end_group; rm -f "$table" "$out"; exit 130' INT TERM HUP
trap 'end_group; rm -f "$table" "$out"' EXIT

found=0
failed=0
for b in "$build_dir"/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  found=1
  name=$(basename "$b")
  echo "== $name"
  # Not a group leader (no job control here), so setsid starts a new group
  # in this very process: its id is the group's.
  setsid "$b" >"$out" 2>&1 &
  group=$!
  wait "$group"
  rc=$?
  end_group
  grep -Ev "$chatter" "$out" | grep -v '^figure: '
  if grep -q '^figure: ' "$out"; then
    grep '^figure: ' "$out" | sed "s/^figure: /$name | /" >>"$table"
  else
    # A program without figure lines: its lines that name a target, judged
    # where they read "VALUE ... target <= / at most / under / at least T".
    grep -Ev "$chatter" "$out" | grep -i 'target' | sed 's/|/!/g; s/^ *//' | awk -v name="$name" "$judge" >>"$table"
  fi
  [ "$rc" = 0 ] || { echo "bench: $name failed (status $rc)"; echo "$name | the program failed (status $rc) | - | - | MISSED" >>"$table"; failed=1; }
done
[ "$found" = 1 ] || { echo "no benchmarks yet"; exit 0; }

echo
echo "== every figure"
awk -F' \\| ' '
  { for (i = 1; i <= 5; i++) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } }
  $5 == "met" { met++ } $5 == "MISSED" { missed++ }
  END {
    head[1] = "program"; head[2] = "figure"; head[3] = "value"; head[4] = "target"; head[5] = ""
    for (i = 1; i <= 4; i++) if (length(head[i]) > width[i]) width[i] = length(head[i])
    printf "%-*s  %-*s  %*s  %-*s  %s\n", width[1], head[1], width[2], head[2], width[3], head[3], width[4], head[4], head[5]
    for (r = 1; r <= NR; r++)
      printf "%-*s  %-*s  %*s  %-*s  %s\n", width[1], cell[r, 1], width[2], cell[r, 2], width[3], cell[r, 3], width[4], cell[r, 4], cell[r, 5]
    printf "%d met, %d missed\n", met, missed
  }' "$table"
exit "$failed"
