#!/bin/sh
# Checks the golden runner itself on one case, independent of the stored expectations:
#   golden_check.sh GOLDEN_CASE DIR TOOL SCRIPT -- COMMAND ARGS...
# A fresh expectation written with --update-expected must compare equal and keep a reference
# picture of every snapshot; a changed picture and a changed file must be named with where the
# new ones are (and the picture's reference), and nothing else; updating
# again must give back the first file and then report it unchanged; a run that does not
# repeat itself must not be written.
set -u
runner=$1
dir=$2
tool=$3
script=$4
shift 5
set -- --tool "$tool" --script "$script" -- "$@"
rm -rf "$dir"
mkdir -p "$dir"
want="$dir/case.txt"
fail=0
check() {
  # check WHAT STATUS-WANTED STATUS-GOT
  if [ "$2" != "$3" ]; then
    echo "$1: exit status $3, wanted $2"
    cat "$dir/out.txt"
    fail=1
  fi
}
sh "$runner" --update-expected --expected "$want" --dir "$dir/case" "$@" >"$dir/out.txt" 2>&1
check "first update" 0 $?
grep -q "wrote $want" "$dir/out.txt" || { echo "first update did not say it wrote"; fail=1; }
cp "$want" "$dir/first.txt"
refs="$dir/pictures/case"
for snap in $(awk '$1 == "snap" { print $2 }' "$want"); do
  [ -s "$refs/$snap" ] || { echo "no reference picture $refs/$snap"; fail=1; }
done

sh "$runner" --expected "$want" --dir "$dir/case" "$@" >"$dir/out.txt" 2>&1
check "compare with a fresh expectation" 0 $?

# Another digest for the first snapshot's picture and for korvanta.cfg.
awk '$1 == "snap" && !s { $NF = "0" substr($NF, 2); s = 1 }
     $1 == "file" && $2 == "korvanta.cfg" { $NF = "f" substr($NF, 2) } { print }' \
  "$dir/first.txt" >"$want"
snap=$(awk '$1 == "snap" { print $2; exit }' "$want")
sh "$runner" --expected "$want" --dir "$dir/case" "$@" >"$dir/out.txt" 2>&1
check "compare with a changed expectation" 1 $?
grep -q "^  snap $snap: .*reference picture: $refs/$snap; new picture: $dir/case/run/$snap\$" \
  "$dir/out.txt" || { echo "the changed picture $snap is not named with its reference and new file"; fail=1; }
grep -q "^  file korvanta.cfg: .*new file: $dir/case/run/korvanta.cfg\$" "$dir/out.txt" ||
  { echo "the changed korvanta.cfg is not named"; fail=1; }
[ "$(grep -c '^  ' "$dir/out.txt")" = 2 ] || { echo "more than the two changes are named"; fail=1; }
[ "$fail" = 0 ] || cat "$dir/out.txt"

sh "$runner" --update-expected --expected "$want" --dir "$dir/case" "$@" >"$dir/out.txt" 2>&1
check "second update" 0 $?
cmp -s "$want" "$dir/first.txt" || { echo "the second update did not give back the first file"; fail=1; }
sh "$runner" --update-expected --expected "$want" --dir "$dir/case" "$@" >"$dir/out.txt" 2>&1
check "third update" 0 $?
grep -q ": unchanged\$" "$dir/out.txt" || { echo "an update with nothing new did not say unchanged"; fail=1; }

# A run that leaves different bytes each time.
sh "$runner" --update-expected --expected "$want" --dir "$dir/case" --tool "$tool" \
  --script "$script" -- sh -c 'od -An -N8 -tx8 /dev/urandom >noise.bin' >"$dir/out.txt" 2>&1
check "update of a run that does not repeat" 1 $?
grep -q "not repeatable" "$dir/out.txt" || { echo "the unrepeatable run was not reported"; fail=1; }
cmp -s "$want" "$dir/first.txt" || { echo "the unrepeatable run changed the expectation"; fail=1; }
exit $fail
