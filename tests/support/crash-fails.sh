#!/usr/bin/env bash
# Runs the crash probe and checks that a crashing test program fails its run: the crash exit
# code, and the exception and the running test named on the error output.
#   crash-fails.sh WINE_EXEC PROBE
set -u
out="$("$1" "$2" --gtest_color=no 2>&1)"
rc=$?
if [ "$rc" -ne 70 ]; then
  printf 'the crashing program ended with %s, not 70\n%s\n' "$rc" "$out"
  exit 1
fi
if ! grep -q 'CRASHED: exception 0xC0000005 at .* in CrashProbe\.WritesToAReadOnlyPage' <<<"$out"; then
  printf 'the crash was not reported\n%s\n' "$out"
  exit 1
fi
echo "a crash fails the run and names its test"
