#!/usr/bin/env bash
# The setup stub and the uninstaller carry one application manifest, the
# same: both run as administrator, on the same Windows versions. Arguments:
# the two programs.
set -u
setup=$1 uninstaller=$2
fails=0
manifest() { wrestool -x --raw -t24 "$1" 2>/dev/null; }
for program in "$setup" "$uninstaller"; do
  if manifest "$program" | grep -q 'requestedExecutionLevel level="requireAdministrator"'; then
    echo "ok   $(basename "$program") asks for administrator rights"
  else
    echo "FAIL $(basename "$program") has no manifest asking for administrator rights"; fails=$((fails + 1))
  fi
done
if cmp -s <(manifest "$setup") <(manifest "$uninstaller"); then
  echo "ok   the manifests are the same"
else
  echo "FAIL the manifests differ"; fails=$((fails + 1))
fi
echo "$fails failed"
[ "$fails" -eq 0 ]
