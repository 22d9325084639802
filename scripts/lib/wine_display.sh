# The display scale of a Wine prefix. Sourced; needs WINEPREFIX.
#
# qx_wine_dpi DPI: the prefix's display set to DPI (96 is 100 %). Wine 8
# reads LogPixels of the user (which wins) and of the machine's current
# hardware profile when the prefix's wineserver starts, and gives that scale
# to every program, aware or not, without stretching any: the wineserver is
# ended here so that the next program starts one at the new scale.
qx_wine_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 &&
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 || return 1
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  return 0
}
