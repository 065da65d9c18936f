#!/usr/bin/env bash
# A fuzz target run by hand on its seed corpus, named by a path relative to
# the working folder: it runs, names the folder its new inputs went to, and
# leaves the seeds as they were.
# Usage: run_by_hand.sh TARGET SEEDS
set -uo pipefail
target=$1 seeds=$2
listing() { (cd "$seeds" && ls -A | sort && cat -- * | cksum); }
before=$(listing)
if ! out=$("$target" -runs=500 -seed=1 "$seeds" 2>&1); then
  tail -n 20 <<<"$out"
  echo "FAIL: the target failed on $seeds"
  exit 1
fi
work=$(sed -n 's/^new inputs go to \([^:]*\):.*/\1/p' <<<"$out")
if [ -z "$work" ] || [ ! -d "$work" ]; then
  echo "FAIL: no folder named for the new inputs"
  exit 1
fi
rm -rf "$work"
if [ "$(listing)" != "$before" ]; then
  echo "FAIL: the seeds in $seeds changed"
  exit 1
fi
echo "by hand ok"
