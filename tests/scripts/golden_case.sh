#!/bin/sh
# Runs one golden case and compares its digests with the stored expectations, or rewrites them:
#   golden_case.sh [--update-expected] --tool TOOL --expected FILE --dir DIR [--script SCRIPT]
#                  -- COMMAND ARGS...
# DIR is emptied first; the command runs in DIR/run, and the word @SCRIPT@ among its arguments
# stands for a copy of SCRIPT that also dumps VRAM+DAC at each snapshot. The digests (SHA-256)
# are of the exit status, standard output and error, each snapshot's pixels and state, each
# dump and every other file the run leaves (the pixels of any other PNG picture); they go to
# DIR/actual.txt. --update-expected runs the case twice and writes FILE only when both runs
# agree, and keeps a small reference copy of every snapshot in pictures/NAME/ beside FILE, so
# a mismatch can show the picture that was expected next to the new one. A command that is
# no scripted game run (a test program that writes pictures) needs no script.
set -u
update=0
tool=""
expected=""
dir=""
script=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case $1 in
    --update-expected) update=1; shift ;;
    --tool) tool=$2; shift 2 ;;
    --expected) expected=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --script) script=$2; shift 2 ;;
    *) echo "golden_case.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] && shift
if [ -z "$tool" ] || [ -z "$expected" ] || [ -z "$dir" ] || [ $# -eq 0 ]; then
  echo "golden_case.sh: needs --tool, --expected, --dir and a command" >&2
  exit 2
fi
name=$(basename "$expected" .txt)
refs=$(dirname "$expected")/pictures/$name
# The command runs in DIR/run, so DIR must not depend on the current directory.
mkdir -p "$dir" && dir=$(cd "$dir" && pwd) || exit 2

digest() { sha256sum <"$1" | cut -d' ' -f1; }

# One run of the case; its digests go to the file $1.
run_once() {
  out=$1
  shift
  rm -rf "$dir"
  mkdir -p "$dir/run" || exit 2
  if [ -z "$script" ]; then
    : >"$dir/checkpoints.txt"
  elif ! "$tool" script "$script" "$dir/script.txt" >"$dir/checkpoints.txt"; then
    echo "golden_case.sh: cannot prepare $script" >&2
    exit 2
  fi
  # The command with @SCRIPT@ replaced, kept in the positional parameters.
  n=$#
  while [ "$n" -gt 0 ]; do
    a=$1
    shift
    [ "$a" = "@SCRIPT@" ] && a="$dir/script.txt"
    set -- "$@" "$a"
    n=$((n - 1))
  done
  (cd "$dir/run" && "$@" >"$dir/stdout.txt" 2>"$dir/stderr.txt")
  status=$?
  {
    echo "status $status"
    echo "stdout $(digest "$dir/stdout.txt")"
    echo "stderr $(digest "$dir/stderr.txt")"
    : >"$dir/taken.txt"
    while read -r kind file; do
      if [ "$kind" = snap ]; then
        if "$tool" pixels "$dir/run/$file" "$dir/pixels.bin" 2>/dev/null; then
          echo "snap $file $(digest "$dir/pixels.bin")"
        else
          echo "snap $file missing"
        fi
        state="$dir/run/$file.vga"
        if [ -f "$state" ]; then echo "state $file $(digest "$state")"; else echo "state $file missing"; fi
        printf '%s\n%s\n' "$file" "$file.vga" >>"$dir/taken.txt"
      else
        if [ -f "$dir/run/$file" ]; then echo "dump $file $(digest "$dir/run/$file")"; else echo "dump $file missing"; fi
        printf '%s\n' "$file" >>"$dir/taken.txt"
      fi
    done <"$dir/checkpoints.txt"
    (cd "$dir/run" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) | grep -Fxv -f "$dir/taken.txt" |
      while read -r file; do
        case $file in
          *.png)
            if "$tool" pixels "$dir/run/$file" "$dir/pixels.bin" 2>/dev/null; then
              echo "snap $file $(digest "$dir/pixels.bin")"
              continue
            fi ;;
        esac
        echo "file $file $(digest "$dir/run/$file")"
      done
    rm -f "$dir/pixels.bin"
  } >"$out"
}

# The reference pictures of the snapshots in the digests file $1: written anew where the picture
# changed or is missing, and those of snapshots no longer taken removed.
keep_references() {
  mkdir -p "$refs" || exit 1
  : >"$dir/references.txt"
  awk '$1 == "snap" && $NF != "missing" { print $2 }' "$1" | while read -r file; do
    printf '%s\n' "$file" >>"$dir/references.txt"
    mkdir -p "$(dirname "$refs/$file")" || exit 1
    "$tool" reference "$dir/run/$file" "$dir/reference.png" || exit 1
    cmp -s "$dir/reference.png" "$refs/$file" || cp "$dir/reference.png" "$refs/$file" || exit 1
  done || exit 1
  rm -f "$dir/reference.png"
  (cd "$refs" && find . -type f -name '*.png' | sed 's|^\./||') | grep -Fxv -f "$dir/references.txt" |
    while read -r file; do rm -f "$refs/$file"; done
  find "$refs" -depth -type d -empty -delete
}

header() {
  echo "# Golden run $name: SHA-256 digests of what the run shows and leaves."
  echo "# Rewritten by \`make update-expected\` after a change that is meant; not edited by hand."
}

if [ "$update" = 1 ]; then
  run_once "$dir.first.txt" "$@"
  run_once "$dir/actual.txt" "$@"
  if ! cmp -s "$dir.first.txt" "$dir/actual.txt"; then
    echo "golden run $name is not repeatable; $expected left as it was:"
    diff "$dir.first.txt" "$dir/actual.txt"
    exit 1
  fi
  rm -f "$dir.first.txt"
  { header; cat "$dir/actual.txt"; } >"$dir/expected.txt"
  keep_references "$dir/actual.txt"
  if cmp -s "$dir/expected.txt" "$expected"; then
    echo "golden run $name: unchanged"
  else
    cp "$dir/expected.txt" "$expected" || exit 1
    echo "golden run $name: wrote $expected"
  fi
  exit 0
fi

run_once "$dir/actual.txt" "$@"
if [ ! -f "$expected" ]; then
  echo "golden run $name has no expectations yet ($expected); run \`make update-expected\`"
  exit 1
fi
grep -v '^#' "$expected" >"$dir/expected.txt"
if cmp -s "$dir/expected.txt" "$dir/actual.txt"; then
  exit 0
fi
echo "golden run $name differs from $expected:"
# Each line is "KIND [NAME] DIGEST": pair them up by everything before the digest.
awk -v run="$dir/run" -v dir="$dir" -v refs="$refs" '
  function key(line) { sub(/ [^ ]*$/, "", line); return line }
  function value(line) { n = split(line, f, " "); return f[n] }
  NR == FNR { k = key($0); want[k] = value($0); order[++count] = k; next }
  {
    k = key($0); got[k] = value($0)
    if (!(k in want)) print "  " k ": new checkpoint, not expected"
  }
  END {
    for (i = 1; i <= count; ++i) {
      k = order[i]
      if (!(k in got)) { print "  " k ": expected, not there now"; continue }
      if (got[k] == want[k]) continue
      file = k; sub(/^[a-z]+ /, "", file)
      where = ""
      if (got[k] == "missing") { print "  " k ": " want[k] " -> not written"; continue }
      if (k ~ /^snap /) {
        reference = refs "/" file
        if ((getline line < reference) > 0) where = "; reference picture: " reference
        close(reference)
        where = where "; new picture: " run "/" file
      }
      else if (k ~ /^state /) where = "; new VRAM+DAC: " run "/" file ".vga (picture " run "/" file ")"
      else if (k ~ /^(dump|file) /) where = "; new file: " run "/" file
      else if (k == "stdout" || k == "stderr") where = "; new output: " dir "/" k ".txt"
      print "  " k ": " want[k] " -> " got[k] where
    }
  }' "$dir/expected.txt" "$dir/actual.txt"
echo "all digests now: $dir/actual.txt; if the change is meant, run \`make update-expected\`"
exit 1
