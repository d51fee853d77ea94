#!/usr/bin/env bash
# The zip for Windows users, made by cpack from the Windows build: its files (the README for
# Windows users and the licence with CR LF line ends, nothing of the source tree's Linux
# documentation), the manual's Windows sections in HTML that reads as UTF-8 with its Japanese
# texts whole, and fmwiden.exe's version resource and manifest.
#
#   package_test.sh BUILD_DIR OBJDUMP WORK_DIR
set -euo pipefail

build=$1 objdump=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

(cd "$build" && cpack -G ZIP -B "$work/cpack" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; exit 1; }
zip=$(echo "$work"/cpack/fmwiden-*-win64.zip)
unzip -q "$zip" -d "$work/unpacked"
folder="$work/unpacked/$(basename "$zip" .zip)"
names=$(cd "$folder" && find . -type f | sort | tr '\n' ' ')
[ "$names" = "./DEMO.KIV ./LICENSE.txt ./README-Windows.txt ./fmwiden.exe ./fmwiden.html " ] ||
  fail "the zip holds: $names"

# True when every line of the file ends with CR LF, and no CR stands elsewhere.
crlf_only() {
  perl -0777 -ne 'exit(/(?<!\r)\n|\r(?!\n)/ || !/\r\n\z/ ? 1 : 0)' "$1"
}
for text in README-Windows.txt LICENSE.txt; do
  crlf_only "$folder/$text" || fail "$text has a line without CR LF"
done
grep -q "^Copyright (c) " "$folder/LICENSE.txt" || fail "LICENSE.txt is not the licence"
grep -qF "Drag one or more .KIV files onto fmwiden.exe" "$folder/README-Windows.txt" ||
  fail "README-Windows.txt does not begin with dropping songs"

html=$folder/fmwiden.html
grep -qF 'charset=UTF-8' "$html" || fail "fmwiden.html does not say UTF-8"
for windows in '%ERRORLEVEL%' '$LASTEXITCODE' 'Explorer' 'splits a word at its commas' \
  'Drive letters' 'CONOUT$' 'README-Windows.txt' 'LICENSE.txt' '--info * | more'; do
  grep -qF -- "$windows" "$html" || fail "fmwiden.html lacks the Windows text: $windows"
done
for linux in '/dev/tty' 'dpkg' 'There are no drive letters' 'SIGTERM' 'echo $?' 'locale(7)'; do
  ! grep -qF -- "$linux" "$html" || fail "fmwiden.html holds the Linux text: $linux"
done
# A Japanese text stands whole in a line of its own, never squeezed into a narrow table cell
# (where a browser shows it one character a line).
perl -0777 -ne 'exit(m{<td[^>]*>(?:(?!</td>).)*&#x(?:3[0-9A-F]{3}|[4-9][0-9A-F]{3});}s ? 1 : 0)' \
  "$html" || fail "a Japanese text stands in a table cell of fmwiden.html"
grep -qF '&#x3053;&#x306E;&#x30D5;&#x30A1;&#x30A4;&#x30EB;&#x306F;&#x5909;&#x63DB;&#x3057;&#x307E;&#x305B;&#x3093;&#x3067;&#x3057;&#x305F;&#x3002;' \
  "$html" || fail "the message このファイルは変換しませんでした。 is not whole in fmwiden.html"

exe=$folder/fmwiden.exe
resources=$("$objdump" -p "$exe" | sed -n '/The .rsrc Resource Directory section/,$p')
grep -q 'Entry: ID: 0x000010' <<<"$resources" || fail "fmwiden.exe has no version resource"
grep -q 'Entry: ID: 0x000018' <<<"$resources" || fail "fmwiden.exe has no manifest"
version=$(strings -el "$exe")
for field in ProductName FMWIDEN ProductVersion "$(sed -n 's/^project(fmwiden VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")" \
  "Copyright (c) 2026 the FMWIDEN authors, MIT licence"; do
  grep -qxF -- "$field" <<<"$version" || fail "the version resource lacks: $field"
done
manifest=$(strings "$exe")
grep -qF '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>' \
  <<<"$manifest" || fail "the manifest does not ask for UTF-8"
grep -qF '>true</longPathAware>' <<<"$manifest" || fail "the manifest is not long path aware"
exit $failed
