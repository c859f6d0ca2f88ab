#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks it with lintian: an error fails the
# test, and so does a warning that docs/packaging.md does not list with the reason it stays.
set -euo pipefail
build_dir=$1
packaging_doc=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build_dir" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/tarvik_*.deb)
echo "package: $(basename "$deb")"

status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || status=$?
cat "$work/lintian.log"
if [ "$status" -ne 0 ]; then
  echo "lintian found errors (exit $status)"
  exit 1
fi

# A warning line: "W: tarvik: tag-name [details]".
unlisted=()
while read -r tag; do
  grep -q -- "\`$tag\`" "$packaging_doc" || unlisted+=("$tag")
done < <(sed -n 's/^W: [^:]*: \([^ ]*\).*/\1/p' "$work/lintian.log" | sort -u)
if [ ${#unlisted[@]} -gt 0 ]; then
  echo "lintian warnings not listed in $packaging_doc: ${unlisted[*]}"
  exit 1
fi
echo "lintian: no errors; every warning is listed"
