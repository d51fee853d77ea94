#!/usr/bin/env bash
# fmwiden.exe under wine on real files, against the Linux build on copies of the same files: the
# same exit code, the same messages on standard output and standard error (the folder's name
# aside, and CR LF line ends on Windows) and the same files, byte for byte.
#
#   end_to_end.sh CASE WINE FMWIDEN_EXE LINUX_BUILD SOURCE_DIR WORK_DIR [OWN_CONSOLE_EXE]
#
# CASE is one of: demo batch response environment japanese damaged answers driveroot usage texts
# line_ends redirected names english utf16 drives own_console closed_pipe. WINEPREFIX and WINEDEBUG
# come from the environment. LINUX_BUILD holds the Linux fmwiden and songgen; OWN_CONSOLE_EXE
# (tests/windows/own_console.cc) starts a program in a console window of its own.
set -euo pipefail

case_name=$1 wine=$2 exe=$3 linux_build=$4 source_dir=$5 work=$6 own_console=${7:-}
linux_fmwiden=$linux_build/fmwiden
songgen=$linux_build/songgen
for program in "$linux_fmwiden" "$songgen"; do
  if [ ! -x "$program" ]; then
    echo "no $program: build the Linux program first (cmake -S . -B build && cmake --build build)" >&2
    exit 1
  fi
done

export LC_ALL=C.UTF-8
# The messages in the original Japanese: wine's user interface language follows no locale the
# Linux program reads. The case english picks English for both.
export LANGUAGE=ja
unset LC_MESSAGES
root=$work/$case_name
rm -rf "$root"
mkdir -p "$root/songs"

# The song files of the case go into songs/; both programs then run on copies of that folder.
demo() { cp "$source_dir/examples/DEMO.KIV" "$root/songs/$1"; }

failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# Runs both programs with the arguments in copies of songs/ and compares what they did. Standard
# input holds $keys (nothing when unset); $expected_code, when set, is the exit code both must end
# with.
run_both() {
  rm -rf "$root/linux" "$root/windows"
  cp -r "$root/songs" "$root/linux"
  cp -r "$root/songs" "$root/windows"
  local linux_code=0 windows_code=0
  # The keys come through a pipe, as from a script; the program's code is the pipe's.
  (set +o pipefail && cd "$root/linux" && printf '%s' "${keys:-}" |
    "$linux_fmwiden" "$@" >"$root/linux.out" 2>"$root/linux.err") || linux_code=$?
  (set +o pipefail && cd "$root/windows" && printf '%s' "${keys:-}" |
    "$wine" "$exe" "$@" >"$root/windows.out" 2>"$root/windows.err") || windows_code=$?
  if [ "$linux_code" != "$windows_code" ]; then
    fail "exit code $windows_code on Windows, $linux_code on Linux ($*)"
    cat "$root/windows.out" "$root/windows.err" >&2
  fi
  if [ -n "${expected_code:-}" ] && [ "$windows_code" != "$expected_code" ]; then
    fail "exit code $windows_code, not $expected_code ($*)"
  fi
  # The folder is Z:/... under wine, and every line ends with CR LF there; every other byte of the
  # messages is the same.
  local stream
  for stream in out err; do
    crlf_only "$root/windows.$stream" || fail "standard $stream has a line without CR LF ($*)"
    sed "s#$root/linux#<folder>#g; s#^    man fmwiden\$#    <manual>#" \
      "$root/linux.$stream" >"$root/linux.$stream.shown"
    sed "s#Z:$root/windows#<folder>#g; s#\r\$##; s#^    .*\\\\fmwiden\.html\$#    <manual>#" \
      "$root/windows.$stream" >"$root/windows.$stream.shown"
    if ! diff -u "$root/linux.$stream.shown" "$root/windows.$stream.shown" >&2; then
      fail "the messages on standard $stream differ ($*)"
    fi
  done
  if ! diff -r "$root/linux" "$root/windows" >&2; then
    fail "the files differ ($*)"
  fi
}

# True when every line of the file ends with CR LF, and no CR stands elsewhere.
crlf_only() {
  perl -0777 -ne 'exit(/(?<!\r)\n|\r(?!\n)/ ? 1 : 0)' "$1"
}

# Runs a program on a console, the folder to run in first: wine makes the pseudo-terminal of
# script(1) its console, and standard input (the keys) goes to that terminal. The capture goes to
# $root/console without its escape sequences and its white space (wine's terminal mode breaks long
# writes into lines of its own, wherever the count of bytes falls, inside an escape sequence too,
# and drops the spaces at the end of a line): the lines are joined before the sequences go.
# $console_code is the program's exit code.
on_console() {
  local folder=$1
  shift
  console_code=0
  (cd "$folder" && script -qec "$(printf '%q ' "$@")" /dev/null) >"$root/console.raw" ||
    console_code=$?
  tr -d '\r\n' <"$root/console.raw" | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g; s/\x1b[()][0-9A-Z]//g' |
    tr -d ' ' >"$root/console"
}

# Fails unless the console capture holds the text, its white space left out.
console_shows() {
  local text
  text=$(printf '%s' "$1" | tr -d ' \r\n')
  grep -qF -- "$text" "$root/console" || fail "the console does not show: $1
it shows: $(cat "$root/console")"
}

# A fresh copy of songs/ for the Windows program alone.
fresh_windows() {
  rm -rf "$root/windows"
  cp -r "$root/songs" "$root/windows"
}

# The names in the Windows run's folder, one a line.
files_after() { (cd "$root/windows" && find . -type f | sort); }

case $case_name in
  demo)
    demo DEMO.KIV
    expected_code=0 run_both DEMO.KIV /P
    expected_code=0 run_both demo /P /E10,20,30 /D-5,0,5 /V80,90,120 /T1,2,A /S1-3 /C
    [ -f "$root/windows/DEMO.K86" ] || fail "no DEMO.K86"
    # PowerShell's words for an unquoted /E10,20: the piece it split off is told.
    expected_code=0 run_both DEMO.KIV /P /E10 20
    grep -qF "fmwiden: 20 is no value of /E10: PowerShell splits an unquoted /E10,20 at its commas; write '/E10,20'" \
      "$root/windows.err" || fail "the split list is not told: $(cat "$root/windows.err")"
    ;;
  batch)
    for seed in 1 2 3 4 5; do
      "$songgen" sized $((seed * 3000)) "$seed" "$root/songs/SONG$seed.KIV"
    done
    demo DEMO.KIV
    mkdir -p "$root/songs/out"
    expected_code=0 run_both '*.KIV' /P /X /E5,10,15 /D3,-3,0 /V100,90,80 /T1,2,3 /Oout
    [ "$(ls "$root/windows/out" | wc -l)" = 6 ] || fail "not six songs in out: $(ls "$root/windows/out")"
    ;;
  response)
    demo DEMO.KIV
    expected_code=0 run_both DEMO.KIV /P /R /E1,2,3 /D4,5,6 /T2,3,B /C
    [ -f "$root/windows/DEMO.RES" ] || fail "no DEMO.RES: $(files_after)"
    ;;
  environment)
    # A response file found through the environment variable RES, whatever the case of its name.
    demo DEMO.KIV
    mkdir -p "$root/songs/settings"
    printf '/C /E7,8,9\r\n' >"$root/songs/settings/Wide.res"
    RES=settings expected_code=0 run_both DEMO.KIV /P /@WIDE
    [ -f "$root/windows/DEMO.K86" ] || fail "the response file was not read: $(files_after)"
    # As Command Prompt's set RES="C:\My Settings" leaves it: in quotes, with a blank.
    mv "$root/songs/settings" "$root/songs/My Settings"
    fresh_windows
    (cd "$root/windows" && RES="\"Z:${root//\//\\}\\windows\\My Settings\"" "$wine" "$exe" DEMO.KIV /P /@WIDE \
      </dev/null >/dev/null 2>"$root/err") || fail "RES in quotes: $(cat "$root/err")"
    [ -f "$root/windows/DEMO.K86" ] || fail "RES in quotes was not taken: $(cat "$root/err")"
    ;;
  japanese)
    demo 名曲.KIV
    expected_code=0 run_both 名曲.KIV /P
    [ -f "$root/windows/_曲.KIV" ] || fail "no _曲.KIV: $(files_after)"
    ;;
  damaged)
    head -c 100 "$source_dir/examples/DEMO.KIV" >"$root/songs/SONG.KIV"
    expected_code=1 run_both SONG.KIV /P
    [ "$(files_after)" = "./SONG.KIV" ] || fail "files were written: $(files_after)"
    ;;
  answers)
    # Already converted data: the question is answered from standard input, as a script would.
    { printf 'tam'; tail -c +4 "$source_dir/examples/DEMO.KIV"; } >"$root/songs/OPNA.KIV"
    keys=y expected_code=0 run_both OPNA.KIV
    [ -f "$root/windows/_PNA.KIV" ] || fail "no _PNA.KIV: $(files_after)"
    keys=n expected_code=3 run_both OPNA.KIV
    keys= expected_code=3 run_both OPNA.KIV
    # A batch asks before each song; from a script one line answers one question.
    demo DEMO.KIV
    keys=$'n\ny\ny\n' expected_code=0 run_both '*.KIV'
    [ "$(files_after | tr '\n' ' ')" = "./DEMO.KIV ./OPNA.KIV ./_PNA.KIV " ] ||
      fail "not the second song alone: $(files_after)"
    ;;
  driveroot)
    # A drive's root as the output directory: a drive letter mapped to a folder of this case (a
    # letter no other case uses), against the Linux program writing into a folder.
    demo DEMO.KIV
    mkdir -p "$root/drive" "$root/linux"
    (cd "$root/linux" && "$linux_fmwiden" "$root/songs/DEMO.KIV" /P >/dev/null 2>&1)
    drive=${WINEPREFIX:?}/dosdevices/r:
    ln -sfn "$root/drive" "$drive"
    # R: alone is the drive's current folder, which is its root unless a shell has been there.
    for option in '/OR:\' '/or:/' '/OR:'; do
      rm -f "$root/drive/_EMO.KIV"
      code=0
      (cd "$root/songs" && "$wine" "$exe" DEMO.KIV /P "$option" </dev/null >"$root/windows.out" 2>&1) ||
        code=$?
      if [ "$code" != 0 ]; then
        fail "exit code $code ($option)"
        cat "$root/windows.out" >&2
      elif ! cmp -s "$root/drive/_EMO.KIV" "$root/linux/_EMO.KIV"; then
        fail "no _EMO.KIV as the Linux program writes it in the drive's root ($option)"
      fi
    done
    rm -f "$drive"
    ;;
  english)
    # LANGUAGE=en: the Windows program speaks English as the Linux one does.
    demo DEMO.KIV
    head -c 100 "$source_dir/examples/DEMO.KIV" >"$root/songs/CUT.KIV"
    export LANGUAGE=en
    expected_code=0 run_both DEMO.KIV /P
    grep -q "Converted to 86 data" "$root/windows.out" || fail "not in English: $(cat "$root/windows.out")"
    expected_code=1 run_both CUT.KIV /P
    grep -q "The file is shorter than its header says" "$root/windows.out" ||
      fail "the refusal not in English: $(cat "$root/windows.out")"
    ;;
  usage)
    expected_code=255 run_both
    grep -q "usage:  FMWIDEN filename" "$root/windows.out" || fail "no usage text"
    ;;
  texts)
    # Non-ASCII text on standard error and standard output: through redirected files (run_both
    # compares them with the Linux program's, line ends aside) and on the console.
    demo 名曲.KIV
    head -c 100 "$source_dir/examples/DEMO.KIV" >"$root/songs/壊れ.KIV"
    expected_code=6 run_both 無い曲 /NM
    [ "$(cat "$root/windows.err")" = $'fmwiden: no file matches 無い曲.KIV\r' ] ||
      fail "not the warning: $(cat "$root/windows.err")"
    on_console "$root/windows" "$wine" "$exe" 無い曲 /NM </dev/null
    console_shows "fmwiden: no file matches 無い曲.KIV"

    expected_code=0 run_both --help
    manual="$(dirname "$exe")/fmwiden.html"
    manual="Z:${manual//\//\\}"
    grep -qxF "    $manual"$'\r' "$root/windows.out" || fail "--help does not name $manual"
    on_console "$root/windows" "$wine" "$exe" --help </dev/null
    console_shows "$(sed 's/\r$//' "$root/windows.out")"

    expected_code=0 run_both --info 名曲.KIV
    grep -q "^Z:$root/windows/名曲.KIV"$'\r$' "$root/windows.out" || fail "--info names no 名曲.KIV"
    on_console "$root/windows" "$wine" "$exe" --info 名曲.KIV </dev/null
    console_shows "$(sed 's/\r$//' "$root/windows.out")"

    # The summary of a batch, written once the console is given back.
    run_both '*.KIV' /NM /P
    grep -q "^fmwiden: 2 files: " "$root/windows.err" || fail "no summary: $(cat "$root/windows.err")"
    fresh_windows
    on_console "$root/windows" "$wine" "$exe" '*.KIV' /NM /P </dev/null
    console_shows "$(sed 's/\r$//' "$root/windows.err")"
    ;;
  line_ends)
    # One log of both streams (2>&1): the lines of the screen, a warning and the summary, each
    # line ended with CR LF.
    demo 名曲.KIV
    head -c 100 "$source_dir/examples/DEMO.KIV" >"$root/songs/壊れ.KIV"
    fresh_windows
    (cd "$root/windows" && "$wine" "$exe" '*.KIV' 無い曲 /P </dev/null >"$root/log" 2>&1) || true
    crlf_only "$root/log" || fail "a line of the log ends without CR LF: $(od -c "$root/log")"
    for text in "Source      : Z:$root/windows/名曲.KIV" "Filename : Z:$root/windows/壊れ.KIV" \
      "fmwiden: no file matches 無い曲.KIV" \
      "fmwiden: 2 files: "; do
      grep -qF "$text" "$root/log" || fail "the log lacks: $text"
    done
    ;;
  redirected)
    # Keys from the console, standard output to a file: the question is shown on the console and
    # answered there, and the file gets the lines, as the Linux program does through /dev/tty.
    { printf 'tam'; tail -c +4 "$source_dir/examples/DEMO.KIV"; } >"$root/songs/OPNA.KIV"
    rm -rf "$root/linux"
    cp -r "$root/songs" "$root/linux"
    fresh_windows
    redirect='exec "$0" "$@" >"$OUT"'
    printf y >"$root/keys"
    OUT="$root/linux.out" on_console "$root/linux" sh -c "$redirect" "$linux_fmwiden" OPNA.KIV <"$root/keys"
    [ "$console_code" = 0 ] || fail "the Linux program ends with $console_code"
    OUT="$root/windows.out" on_console "$root/windows" sh -c "$redirect" "$wine" "$exe" OPNA.KIV \
      <"$root/keys"
    [ "$console_code" = 0 ] || fail "exit code $console_code, not 0: $(cat "$root/console")"
    [ -f "$root/windows/_PNA.KIV" ] || fail "no _PNA.KIV: $(files_after)"
    # wine draws the screen on its terminal in pieces of its own; the answers of the question stand
    # whole there.
    console_shows "（ [Y] or <CR> / [N] ）"
    crlf_only "$root/windows.out" || fail "a line of the output ends without CR LF"
    grep -q "それでも変換しますか？" "$root/windows.out" || fail "the output lacks the question"
    sed "s#$root/linux#<folder>#g" "$root/linux.out" >"$root/linux.shown"
    sed "s#Z:$root/windows#<folder>#g; s#\r\$##" "$root/windows.out" >"$root/windows.shown"
    diff -u "$root/linux.shown" "$root/windows.shown" >&2 || fail "the lines differ from Linux's"
    ;;
  names)
    # Names without regard to case as Windows has them, beyond ASCII letters: each name finds its
    # song, and two outputs whose names differ in case alone are one.
    demo Été.KIV
    demo Ωmega.kiv
    demo ＺＥＮ角.KIV
    fresh_windows
    for name in été ωMEGA ｚｅｎ角; do
      (cd "$root/windows" && "$wine" "$exe" "$name" /NM /P </dev/null >/dev/null 2>"$root/err") ||
        fail "$name: $(cat "$root/err")"
    done
    for output in _té.KIV _mega.kiv _ＥＮ角.KIV; do
      [ -f "$root/windows/$output" ] || fail "no $output: $(files_after)"
    done
    # A decomposed é (e and its accent, as names copied from a Mac are) is one letter: the output
    # name keeps no accent of it.
    rm -rf "$root/songs"/*
    demo $'e\xcc\x81te.KIV'
    fresh_windows
    (cd "$root/windows" && "$wine" "$exe" '*' /NM /P </dev/null >/dev/null 2>"$root/err") ||
      fail "decomposed: $(cat "$root/err")"
    [ -f "$root/windows/_te.KIV" ] || fail "not _te.KIV for a decomposed é: $(files_after)"
    # A folder where a song was meant, as Explorer passes one dropped on the program.
    mkdir -p "$root/windows/My Songs"
    code=0
    (cd "$root/windows" && "$wine" "$exe" "My Songs" /NM /P </dev/null >/dev/null 2>"$root/err") ||
      code=$?
    [ "$code" = 6 ] || fail "exit code $code, not 6, for a folder"
    grep -qF 'fmwiden: no file matches My Songs.KIV; My Songs is a folder: name its songs as "My Songs\*"' \
      "$root/err" || fail "the folder is not told: $(cat "$root/err")"
    rm -rf "$root/songs"/*
    demo Xé.KIV
    demo YÉ.KIV
    fresh_windows
    code=0
    (cd "$root/windows" && "$wine" "$exe" '*.KIV' /NM /P </dev/null >/dev/null 2>"$root/err") ||
      code=$?
    [ "$code" = 8 ] || fail "exit code $code, not 8, for the outputs _é.KIV and _É.KIV"
    grep -qF "fmwiden: YÉ.KIV: failed: its output Z:$root/windows/_é.KIV was already written from" \
      "$root/err" || fail "no collision told: $(cat "$root/err")"
    [ "$(files_after | tr '\n' ' ')" = "./Xé.KIV ./YÉ.KIV ./_é.KIV " ] || fail "files: $(files_after)"
    # Matches come in the system's name order: éa before Éb, where the case of ASCII letters
    # alone would put Éb first (its bytes C3 89 before C3 A9).
    rm -rf "$root/songs"/*
    demo éa.KIV
    demo Éb.KIV
    fresh_windows
    (cd "$root/windows" && "$wine" "$exe" --json-lines '*.KIV' </dev/null >"$root/out" 2>"$root/err") ||
      fail "--json-lines: $(cat "$root/err")"
    order=$(tr -d '\r' <"$root/out" | sed -n 's/^{"file":"\([^"]*\)".*/\1/p' |
      sed 's/.*[\\/]//' | tr '\n' ' ')
    [ "$order" = "éa.KIV Éb.KIV " ] || fail "name order: $order"
    ;;
  utf16)
    # Response files as Notepad's "Unicode" and PowerShell's ">" write them: UTF-16 with its
    # byte-order mark, little and big endian. Both programs read the same options from them, and
    # the response file that /R writes stays as it was.
    demo 名曲.KIV
    printf '\xff\xfe' >"$root/songs/LE.RES"
    printf ';settings\r\n/c /e7,8,9 /d-2\r\n' | iconv -f UTF-8 -t UTF-16LE >>"$root/songs/LE.RES"
    printf '\xfe\xff' >"$root/songs/BE.RES"
    printf '/v80,,60\r\n名曲\r\n' | iconv -f UTF-8 -t UTF-16BE >>"$root/songs/BE.RES"
    expected_code=0 run_both /P /@LE /@BE /R
    [ -f "$root/windows/名曲.K86" ] || fail "the options of LE.RES were not read: $(files_after)"
    [ ! -s "$root/windows.err" ] || fail "standard error is not empty: $(od -c "$root/windows.err")"
    grep -qx $'/D-2,2,2\r' "$root/windows/名曲.RES" || fail "not the written response file: $(cat "$root/windows/名曲.RES")"
    grep -qx $'/V80,80,60\r' "$root/windows/名曲.RES" || fail "BE.RES was not read"
    ;;
  drives)
    # A drive letter mapped to a folder of this case: names on it with and without a "\" after
    # the colon, and names that begin with "\" (the root of the current drive, Z: here).
    for n in 04 05 06; do demo "ROOT$n.KIV"; done
    mkdir -p "$root/drive/sub" "$root/out5" "$root/out7" "$root/cwd" "$root/linux"
    cp "$root/songs"/ROOT0*.KIV "$root/drive/"
    "$songgen" sized 4000 7 "$root/drive/sub/INSUB.KIV"
    (cd "$root/linux" && "$linux_fmwiden" "$root/songs/ROOT04.KIV" "$root/drive/sub/INSUB.KIV" /P \
      >/dev/null 2>&1)
    drive=${WINEPREFIX:?}/dosdevices/m:
    ln -sfn "$root/drive" "$drive"
    windows_root="Z:${root//\//\\}"
    code=0
    (cd "$root/cwd" && "$wine" "$exe" 'M:\ROOT05' M:ROOT04 'M:\ROOT06' /P "/O$windows_root\\out5" \
      </dev/null >"$root/windows.out" 2>"$root/windows.err") || code=$?
    [ "$code" = 0 ] || fail "exit code $code for M:ROOT04 among others: $(cat "$root/windows.err")"
    for n in 04 05 06; do
      cmp -s "$root/out5/_OOT$n.KIV" "$root/linux/_OOT04.KIV" || fail "no _OOT$n.KIV: $(ls "$root/out5")"
    done
    grep -qF "fmwiden: 3 files: 3 converted" "$root/windows.err" || fail "no summary: $(cat "$root/windows.err")"
    # The drive's own current folder, as the shell keeps it after "cd /d M:\sub".
    code=0
    (cd "$root/cwd" && "$wine" cmd /c "cd /d M:\sub & cd /d $windows_root\\cwd & $(winepath -w "$exe") M:INSUB /P /NM" \
      </dev/null >"$root/windows.out" 2>"$root/windows.err") || code=$?
    [ "$code" = 0 ] || fail "exit code $code for M:INSUB after cd M:\sub: $(cat "$root/windows.err")"
    cmp -s "$root/cwd/_NSUB.KIV" "$root/linux/_NSUB.KIV" || fail "M:INSUB is not sub\INSUB.KIV: $(ls "$root/cwd")"
    # Root-relative: the song and the output folder on the current drive.
    rooted="${root//\//\\}"
    code=0
    (cd "$root/cwd" && "$wine" "$exe" "$rooted\\songs\\ROOT04.KIV" "/O$rooted\\out7" /NM \
      </dev/null >"$root/windows.out" 2>"$root/windows.err") || code=$?
    [ "$code" = 0 ] || fail "exit code $code for a root-relative name: $(cat "$root/windows.err")"
    cmp -s "$root/out7/_OOT04.KIV" "$root/linux/_OOT04.KIV" || fail "no out7/_OOT04.KIV: $(ls "$root/out7")"
    rm -f "$drive"
    ;;
  own_console)
    # Started as Explorer starts a program for a song dropped on it: a console window of its own,
    # the song's full path, no /O. The output and the response file of /R go beside the song, not
    # into the current folder, and the window waits for a key before it closes.
    [ -n "$own_console" ] || { echo "no own_console.exe given" >&2; exit 2; }
    demo DEMO.KIV
    mkdir -p "$root/cwd" "$root/linux"
    (cd "$root/linux" && "$linux_fmwiden" "$root/songs/DEMO.KIV" /P >/dev/null 2>&1)
    windows_songs="Z:${root//\//\\}\\songs"
    code=0
    (cd "$root/cwd" && "$wine" "$own_console" "$windows_songs\\_EMO.KIV" "何かキーを押すとウィンドウを閉じます" \
      "$(winepath -w "$exe")" "$windows_songs\\DEMO.KIV" /R </dev/null >"$root/window") || code=$?
    [ "$code" != 90 ] || fail "the window did not ask for a key: $(cat "$root/window")"
    [ "$code" = 0 ] || [ "$code" = 90 ] || fail "exit code $code: $(cat "$root/window")"
    cmp -s "$root/songs/_EMO.KIV" "$root/linux/_EMO.KIV" || fail "no _EMO.KIV beside the song: $(ls "$root/songs")"
    [ -f "$root/songs/DEMO.RES" ] || fail "no DEMO.RES beside the song: $(ls "$root/songs")"
    [ -z "$(ls "$root/cwd")" ] || fail "files in the current folder: $(ls "$root/cwd")"
    ;;
  closed_pipe)
    # Standard output a shell's pipe whose reader has gone (wine's form of such a pipe, as
    # `| head` leaves it): both programs end alike and without a word, and leave no file. A look
    # whose reader goes while it writes (more reports than the pipe holds) ends with 0; a
    # conversion whose reader went before it wrote, with 141 and nothing converted.
    for i in $(seq 10 99); do demo "S$i.KIV"; done
    rm -rf "$root/linux" "$root/windows"
    cp -r "$root/songs" "$root/linux"
    cp -r "$root/songs" "$root/windows"
    # Runs the program in its folder with the arguments, its output a pipe whose reader ended
    # before it started, and checks that it ends with 141 and says nothing.
    without_reader() {
      local gone code=0
      exec {gone}> >(true)
      wait $!
      (cd "$root/$system" && "${program[@]}" "$@" >&$gone 2>"$root/$system.err") || code=$?
      exec {gone}>&-
      [ "$code" = 141 ] || fail "$system: fmwiden $* ends with $code, not 141"
      [ ! -s "$root/$system.err" ] || fail "$system: fmwiden $* says $(cat "$root/$system.err")"
    }
    for system in linux windows; do
      program=("$linux_fmwiden")
      [ "$system" = linux ] || program=("$wine" "$exe")
      (
        cd "$root/$system"
        code=0
        "${program[@]}" --info '*' 2>"$root/$system.err" || code=$?
        echo "$code" >"$root/$system.code"
      ) | head -c 100 >/dev/null
      [ "$(cat "$root/$system.code")" = 0 ] || fail "$system: --info ends with $(cat "$root/$system.code")"
      [ ! -s "$root/$system.err" ] || fail "$system: --info says $(cat "$root/$system.err")"
      without_reader S10.KIV
      without_reader '*' /P
    done
    diff -rq "$root/songs" "$root/linux" >&2 || fail "the Linux program changed the folder"
    diff -rq "$root/songs" "$root/windows" >&2 || fail "the Windows program changed the folder"
    ;;
  *)
    echo "no such case: $case_name" >&2
    exit 2
    ;;
esac
exit $failed
