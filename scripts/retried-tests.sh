#!/usr/bin/env bash
# Names the tests that passed only on a retry, from ctest's logs
# (Testing/Temporary/LastTest.log of runs with --repeat until-pass:N).
# Usage: scripts/retried-tests.sh [--fail] <log>...   (missing logs are skipped)
# Such a test did not fail the run, but it is flaky: it is named so that it is
# seen and mended rather than hidden. Exits 0, or with --fail (CI) 1 when any
# test needed a retry.
fail=""
if [ "${1:-}" = "--fail" ]; then
  fail=1
  shift
fi
logs=()
for f in "$@"; do
  [ -f "$f" ] && logs+=("$f")
done
retried=""
if [ ${#logs[@]} -gt 0 ]; then
  # Each attempt is a block: "<i>/<n> Test: <name>", the command and the
  # test's output, "Test time = ...", a dashed line, then "Test Passed." or
  # "Test Failed.". A name's last attempt decides whether it passed at all.
  retried=$(awk '
    /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); timed = 0; next }
    /^Test time = / && name != "" { timed = 1; next }
    timed && /^Test (Passed|Failed)\.$/ {
      if (!(name in last)) order[++count] = name
      passed = ($0 == "Test Passed.")
      if (!passed) failedOnce[name] = 1
      last[name] = passed
      name = ""; timed = 0
    }
    END { for (i = 1; i <= count; ++i) if (order[i] in failedOnce && last[order[i]]) print order[i] }
  ' "${logs[@]}")
fi
echo
if [ -n "$retried" ]; then
  echo "Tests that passed only on a retry (flaky, to be mended):"
  while IFS= read -r test; do
    echo "  $test"
  done <<<"$retried"
  [ -n "$fail" ] && exit 1
else
  echo "No test needed a retry."
fi
exit 0
