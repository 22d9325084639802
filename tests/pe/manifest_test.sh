#!/usr/bin/env bash
# The setup stub and the uninstaller carry one application manifest, the
# same: both run as administrator, on the same Windows versions, aware of
# each monitor's display scale (the uninstaller's message boxes are the
# system's, which Windows draws at every scale). Arguments: the two
# programs.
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
# Per-monitor aware: the newest awareness first, then the one older Windows
# knows, and the element Windows before 10 1607 reads.
for program in "$setup" "$uninstaller"; do
  m=$(manifest "$program")
  if xmllint --noout - <<<"$m" 2>/dev/null; then
    echo "ok   $(basename "$program")'s manifest is well-formed XML"
  else
    echo "FAIL $(basename "$program")'s manifest is not well-formed XML"; fails=$((fails + 1))
  fi
  if grep -q '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>' <<<"$m" &&
     grep -q '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>' <<<"$m" &&
     grep -q '<application xmlns="urn:schemas-microsoft-com:asm.v3">' <<<"$m"; then
    echo "ok   $(basename "$program") declares per-monitor DPI awareness"
  else
    echo "FAIL $(basename "$program") declares no per-monitor DPI awareness"; fails=$((fails + 1))
  fi
done
if cmp -s <(manifest "$setup") <(manifest "$uninstaller"); then
  echo "ok   the manifests are the same"
else
  echo "FAIL the manifests differ"; fails=$((fails + 1))
fi
echo "$fails failed"
[ "$fails" -eq 0 ]
