#!/usr/bin/env bash
# The launcher's command line, as a script or a test bench uses it, on the real binary, in two settings:
#   alone   no launcher runs: every command does its work itself, without a window
#           (QT_QPA_PLATFORM=offscreen); --start keeps running headless until --stop;
#   window  the launcher's window runs (under the X server of xvfb-run): every acting command goes to it
#           over its control socket and it does the work.
# The same steps and one table of commands and expected exit codes for both: --list --json read with
# Python's json against sessions written by hand; packages installed from the local update server and
# from a file; a download cut short and resumed; a proxy in the way (alone); a session exported and
# imported; a session started, rebooted from its own web page and stopped; a simulator that cannot start;
# each exit code once; the signed index: a key given with --trusted-key or kept in the user's trust folder,
# "trust" in --packages --json, a tampered archive on the server and the pinned server turned unsigned
# refused. Every wait has a time limit.
# Usage: e2e_command_line.sh <build dir> [alone|window]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/x11_test_env.sh"

BUILD_DIR=${1:?usage: e2e_command_line.sh <build dir> [alone|window]}
MODE=${2:-alone}
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)
CONTENT="$BUILD_DIR/update-server-content"
PACKAGES="$CONTENT/~ftp-xml/tarvo4ksimulator/Linux"
# The local update server's content is signed with its test key; this is its public key.
TEST_KEY="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/tools/update-server/test-key/tarvo-update-server-test.pub"
LIMIT=20

[ -x "$BUILD_DIR/mng_launcher/Tarvo4kSimulator" ] || { echo "FAIL: no launcher in $BUILD_DIR"; exit 1; }
[ -f "$PACKAGES/TARVO_3_1_51.zip" ] || { echo "FAIL: no package archives in $PACKAGES"; exit 1; }
[ -f "$TEST_KEY" ] || { echo "FAIL: no test key $TEST_KEY"; exit 1; }
for tool in python3 unzip zip curl; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool missing"; exit 1; }
done
if [ "$MODE" = window ] && [ -z "${DISPLAY:-}" ]; then echo "FAIL: no X display (run under xvfb-run -a)"; exit 1; fi

WORK=$(mktemp -d)
x11_env_setup "$WORK"
export QT_QPA_PLATFORM=offscreen
APP="$WORK/app"
LAUNCHER="$APP/Tarvo4kSimulator"
ROOT=$X11_SESSIONS_ROOT
# A copy of the server's content, so that the script can tamper with it.
SERVED="$WORK/content"
SERVED_PACKAGES="$SERVED/~ftp-xml/tarvo4ksimulator"
SERVER_PID=
PORT=
WINDOW_PID=
START_PID=
device_answers() { curl -s --max-time 2 "http://127.0.0.1:$PORT/api/status" >"$WORK/status.json" 2>/dev/null; }
# Our simulator's process id (its program lies in our temporary folder), or nothing.
device_pid() { pgrep -f "^$APP/TARVO_3_1_51/bin/ZR_APP_SIMULATOR " | head -n 1 || true; }
cleanup() {
    x11_kill_pids "$START_PID" "$WINDOW_PID" "$SERVER_PID" "$(device_pid)"
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    {
        echo "FAIL: $*"
        for log in "$WORK"/*.log; do
            [ -s "$log" ] && { echo "== $(basename "$log")"; cat "$log"; }
        done
    } >&2
    exit 1
}

# write_session <folder> <name> <device code> <port> <version>: a settings.ini as the launcher writes it.
write_session() {
    mkdir -p "$ROOT/$1"
    printf '[General]\nDEVICE_TYPE=%s\nPORT=%s\nVERSION=%s\nNAME=%s\nDESCRIPTION=%s\n' "$3" "$4" "$5" "$2" \
        "Hand-written $2" >"$ROOT/$1/settings.ini"
    printf '\n[MEZZA_AUDIO]\nPLUGGED=1\nTYPE=0\nSLOT=0\n' >>"$ROOT/$1/settings.ini"
}

# run <expected exit code> <arguments...>: runs one command; a refusal or failure must say why in one line
# on stderr (a usage error may add a hint).
run() {
    local expected=$1 code=0
    shift
    timeout 90 "$LAUNCHER" "$@" >"$WORK/out.txt" 2>"$WORK/err.txt" || code=$?
    [ "$code" -eq "$expected" ] ||
        fail "\"$*\" ended with $code, expected $expected; stdout: $(cat "$WORK/out.txt"); stderr: $(cat "$WORK/err.txt")"
    if [ "$code" -eq 1 ]; then
        [ -s "$WORK/err.txt" ] || fail "\"$*\": nothing on stderr"
    elif [ "$code" -ne 0 ]; then
        # Besides the progress lines of a package job.
        [ "$(grep -cvE '^(Downloading|Installing updater|Removing) ' "$WORK/err.txt")" -eq 1 ] ||
            fail "\"$*\": not one line on stderr: $(cat "$WORK/err.txt")"
    fi
    echo "ok $code  $*"
}

# run_table: "<expected exit code> <arguments...>" per line (arguments are single words).
run_table() {
    local expected arguments
    while read -r expected arguments; do
        # shellcheck disable=SC2086 # the arguments are words of the table
        [ -z "$expected" ] || run "$expected" $arguments
    done
}

# json <command...> -- <python expression over doc>: the command's JSON document must satisfy it.
json() {
    local arguments=()
    while [ "$1" != -- ]; do arguments+=("$1"); shift; done
    shift
    "$LAUNCHER" "${arguments[@]}" >"$WORK/doc.json" 2>"$WORK/err.txt" || fail "${arguments[*]} failed: $(cat "$WORK/err.txt")"
    python3 -c "import json, sys; doc = json.load(open(sys.argv[1])); sys.exit(0 if ($1) else 1)" "$WORK/doc.json" ||
        fail "${arguments[*]}: not ($1): $(cat "$WORK/doc.json")"
}


step "a copy of the launcher beside package 3.1.51, the local update server; three sessions written by hand, two of them named alike"
mkdir -p "$APP" "$WORK/files" "$WORK/tampered" "$WORK/out"
cp "$BUILD_DIR/mng_launcher/Tarvo4kSimulator" "$LAUNCHER"
(cd "$APP" && unzip -q "$PACKAGES/TARVO_3_1_51.zip") || fail "could not unpack package 3.1.51"
cp -R "$CONTENT" "$SERVED"
PORT=$(x11_free_port) || fail "no free port"
# A port found free may be taken before the server binds it (tests run side by side): another one then.
server_answers() { curl -s --max-time 1 -o /dev/null "$TARVO_UPDATE_SERVER/~ftp-xml/tarvo4ksimulator/tarvo4kpackages.ini"; }
server_up() { server_answers || ! kill -0 "$SERVER_PID" 2>/dev/null; }
for _ in 1 2 3 4 5; do
    SERVER_PORT=$(x11_free_port) || fail "no free port"
    [ "$SERVER_PORT" != "$PORT" ] || continue
    "$BUILD_DIR/tools/update-server/tarvo-update-server" --port "$SERVER_PORT" --content "$SERVED" >"$WORK/server.log" 2>&1 &
    SERVER_PID=$!
    export TARVO_UPDATE_SERVER="http://127.0.0.1:$SERVER_PORT"
    x11_wait_for server_up || break
    if server_answers; then break; fi
done
server_answers || fail "the update server does not answer"
write_session Tarvo2024_03_05_14_07_59 Studio 4 "$PORT" 3.1.51
write_session Tarvo2024_03_06_10_00_00 Twin 1 3101 3.2.0
write_session Tarvo2024_03_07_10_00_00 Twin 2 3102 3_1_51
mkdir -p "$ROOT/Tarvo2024_03_08_10_00_00" # no settings.ini: not a session, and a reading command keeps it
cp "$PACKAGES/TARVO_3_10_1.zip" "$PACKAGES/TARVO_3_10_1.zip.sha256" "$WORK/files/"
cp "$PACKAGES/TARVO_3_10_1.zip" "$WORK/tampered/"
echo "0000000000000000000000000000000000000000000000000000000000000000  TARVO_3_10_1.zip" >"$WORK/tampered/TARVO_3_10_1.zip.sha256"
# A package archive whose name carries no version: it would install a folder "TARVO_.".
mkdir -p "$WORK/made/TARVO_./bin"
printf '#!/bin/sh\nexit 0\n' >"$WORK/made/TARVO_./bin/ZR_APP_SIMULATOR"
(cd "$WORK/made" && zip -qr "$WORK/files/TARVO_..zip" TARVO_.)
# A session archive made by hand, its folder not (yet) in the sessions root.
mkdir -p "$WORK/made/Tarvo2024_09_09_09_09_09"
printf '[General]\nDEVICE_TYPE=1\nPORT=3109\nVERSION=3.1.51\nNAME=Imported\n' >"$WORK/made/Tarvo2024_09_09_09_09_09/settings.ini"
(cd "$WORK/made" && zip -qr "$WORK/files/Tarvo2024_09_09_09_09_09.zip" Tarvo2024_09_09_09_09_09)
LAUNCHER_KIND=none

if [ "$MODE" = window ]; then
    step "the launcher's window runs and answers on its control socket"
    (cd "$WORK" && QT_QPA_PLATFORM=xcb exec "$LAUNCHER" >"$WORK/window.log" 2>&1) &
    WINDOW_PID=$!
    window_answers() { "$LAUNCHER" --status --json 2>/dev/null | grep -q '"launcher": "window"'; }
    x11_wait_for window_answers || fail "the window does not answer --status within ${LIMIT}s"
    LAUNCHER_KIND=window
fi

step "--list --json read with Python's json; nothing written"
"$LAUNCHER" --list --json >"$WORK/list.json" || fail "--list --json failed"
python3 - "$WORK/list.json" "$PORT" <<'PY' || fail "unexpected --list --json: $(cat "$WORK/list.json")"
import json, sys
doc = json.load(open(sys.argv[1]))
sessions = {s["folder"]: s for s in doc["sessions"]}
assert set(sessions) == {"Tarvo2024_03_05_14_07_59", "Tarvo2024_03_06_10_00_00", "Tarvo2024_03_07_10_00_00"}, sessions
studio = sessions["Tarvo2024_03_05_14_07_59"]
assert studio == {"folder": "Tarvo2024_03_05_14_07_59", "name": "Studio", "description": "Hand-written Studio",
                  "model": "Dalvogrid 4K", "version": "3.1.51", "installed": True, "port": int(sys.argv[2]),
                  "running": False}, studio
assert sessions["Tarvo2024_03_06_10_00_00"]["installed"] is False
assert sessions["Tarvo2024_03_07_10_00_00"]["version"] == "3.1.51"
assert sessions["Tarvo2024_03_07_10_00_00"]["model"] == "Brekka 4K"
PY
[ "$MODE" = window ] || [ -d "$ROOT/Tarvo2024_03_08_10_00_00" ] || fail "a reading command removed a folder"

step "a name and a description from a file can neither drive the terminal nor forge lines of --list"
mkdir -p "$ROOT/Tarvo2024_03_09_10_00_00"
# QSettings reads \x1b, \a and \n in a quoted value as the characters they name.
printf '%s\n' '[General]' 'DEVICE_TYPE=1' 'PORT=3199' 'VERSION=3.1.51' 'NAME="Evil\x1b]0;owned\a"' \
    'DESCRIPTION="x\nTarvo2024_01_01_00_00_00\n  name: Forged"' >"$ROOT/Tarvo2024_03_09_10_00_00/settings.ini"
"$LAUNCHER" --list >"$WORK/list.txt" 2>"$WORK/err.txt" || fail "--list failed: $(cat "$WORK/err.txt")"
! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$WORK/list.txt" || fail "--list printed raw control characters"
! grep -q '^Tarvo2024_01_01_00_00_00' "$WORK/list.txt" || fail "a description forged a session block in --list"
grep -qF 'name: Evil\u001b]0;owned\u0007' "$WORK/list.txt" || fail "the name's control characters are not shown: $(cat "$WORK/list.txt")"
json --list --json -- 'any(s["name"] == "Evil\x1b]0;owned\x07" for s in doc["sessions"])'
rm -r "$ROOT/Tarvo2024_03_09_10_00_00"

step "the signed index: refused without its key, accepted with --trusted-key, then from the user's trust folder"
run 4 --packages --refresh
grep -q '^Failed: the signed index of .* was refused: signed with an unknown key ' "$WORK/err.txt" ||
    fail "an index of an unknown key: $(cat "$WORK/err.txt")"
run 0 --packages --refresh --trusted-key "$TEST_KEY"
run 1 --packages --trusted-key "$WORK/nothing.pub"
mkdir -p "$XDG_DATA_HOME/Tarvo4kSimulator/trust/keys"
cp "$TEST_KEY" "$XDG_DATA_HOME/Tarvo4kSimulator/trust/keys/"

step "packages: from the local update server and from a file (its .sha256 beside it)"
run 0 --packages --refresh
run 0 --install 3.2.0
[ "$(cat "$WORK/out.txt")" = "Installed 3.2.0 into $APP/TARVO_3_2_0" ] || fail "--install said: $(cat "$WORK/out.txt")"
[ -x "$APP/TARVO_3_2_0/bin/ZR_APP_SIMULATOR" ] || fail "3.2.0 is not installed"
run 0 --install-file "$WORK/files/TARVO_3_10_1.zip"
json --packages --json -- 'all(p["installed"] for p in doc["packages"]) and len(doc["packages"]) == 3'
json --packages --json -- '{p["version"]: p["trust"] for p in doc["packages"]} == {"3.2.0": "signed", "3.10.1": "checksum", "3.1.51": "none"}'
run 0 --remove 3.10.1
[ "$(cat "$WORK/out.txt")" = "Removed 3.10.1" ] || fail "--remove said: $(cat "$WORK/out.txt")"
[ ! -e "$APP/TARVO_3_10_1" ] || fail "3.10.1 is still there"

step "a download cut short is resumed: only the rest is asked for, and the progress says how far it is"
ARCHIVE_PATH=/~ftp-xml/tarvo4ksimulator/Linux/TARVO_3_10_1.zip
SIZE=$(stat -c %s "$PACKAGES/TARVO_3_10_1.zip")
HALF=$((SIZE / 2))
DOWNLOADS="$XDG_CACHE_HOME/Tarvo4kSimulator/downloads"
mkdir -p -m 700 "$XDG_CACHE_HOME/Tarvo4kSimulator" "$DOWNLOADS"
# The first half as an earlier download would have left it: the part and its record (address, ETag, length).
curl -s -r "0-$((HALF - 1))" -D "$WORK/headers.txt" -o "$DOWNLOADS/TARVO_3_10_1.zip.part" \
    "$TARVO_UPDATE_SERVER$ARCHIVE_PATH" || fail "curl could not fetch the first half"
ETAG=$(sed -n 's/^ETag: *//Ip' "$WORK/headers.txt" | tr -d '\r')
[ -n "$ETAG" ] || fail "the update server sends no ETag: $(cat "$WORK/headers.txt")"
printf 'url=%s\nvalidator=%s\nlength=%s\n' "$TARVO_UPDATE_SERVER$ARCHIVE_PATH" "$ETAG" "$SIZE" \
    >"$DOWNLOADS/TARVO_3_10_1.zip.part.info"
chmod 600 "$DOWNLOADS"/*
run 0 --install 3.10.1
grep -qx "GET $ARCHIVE_PATH 206 $((SIZE - HALF))" "$WORK/server.log" ||
    fail "the rest was not asked for alone: $(grep -F "$ARCHIVE_PATH" "$WORK/server.log")"
[ -z "$(ls -A "$DOWNLOADS")" ] || fail "the download folder keeps $(ls -A "$DOWNLOADS")"
[ "$MODE" = window ] || grep -qE '^Downloading 3\.10\.1 \(1 of 1\) — [0-9.]+ of [0-9.]+ [kM]?B' "$WORK/err.txt" ||
    fail "no progress line of the download: $(cat "$WORK/err.txt")"
run 0 --remove 3.10.1

if [ "$MODE" = alone ]; then
    step "a proxy in the way: from the environment, and from --proxy"
    # The update server's name cannot be resolved: only the proxy (the update server itself, which takes
    # requests in absolute form) can answer for it.
    FAR=http://tarvo-update.invalid:8470
    unset no_proxy NO_PROXY
    http_proxy=$TARVO_UPDATE_SERVER run 0 --packages --refresh --update-server "$FAR"
    run 0 --install 3.10.1 --update-server "$FAR" --proxy "$TARVO_UPDATE_SERVER"
    grep -q "^GET $FAR/~ftp-xml/tarvo4ksimulator/tarvo4kpackages.ini 200 " "$WORK/server.log" ||
        fail "http_proxy was not used: $(cat "$WORK/server.log")"
    grep -q "^GET $FAR$ARCHIVE_PATH 200 $SIZE\$" "$WORK/server.log" ||
        fail "--proxy was not used: $(cat "$WORK/server.log")"
    run 0 --remove 3.10.1
fi

step "a version the catalogue does not list is removed too; a removal names the saved sessions that used it"
mkdir -p "$APP/TARVO_7_7_7/bin"
run 0 --remove 7.7.7
[ ! -e "$APP/TARVO_7_7_7" ] || fail "7.7.7 is still there"
run 0 --remove 3.2.0
grep -qxF "Session Twin (Tarvo2024_03_06_10_00_00) uses 3.2.0; it cannot start until a version is chosen." \
    "$WORK/err.txt" || fail "--remove 3.2.0 did not name the session Twin: $(cat "$WORK/err.txt")"

step "a session exported, then imported"
run 0 --export Studio "$WORK/out"
# (The listing is read whole: grep -q ending early would fail the pipeline.)
unzip -l "$WORK/out/Tarvo2024_03_05_14_07_59.zip" >"$WORK/listing.txt"
grep -q 'Tarvo2024_03_05_14_07_59/settings.ini' "$WORK/listing.txt" || fail "the exported archive holds no settings.ini"
run 0 --import "$WORK/files/Tarvo2024_09_09_09_09_09.zip"
json --list --json -- 'any(s["name"] == "Imported" for s in doc["sessions"])'

if [ "$MODE" = alone ]; then
    step "support bundles carry no password and hold the window's last run"
    # A server address with a password, asked by a command that fails (and logs the address).
    run 4 --install 3.10.1 --update-server "http://tarvo:s3cret@127.0.0.1:1"
    # An older run of the window: a log with its banner and no command's line, before the commands' runs.
    printf '[0000000000000][MAIN][M]Tarvo4kSimulator PROGRAM START\n[0000000000001][MAIN][M]window run\n' \
        >"$X11_LOG_DIR/00000000_INFO_2024_01_01_00_00_00.log"
    chmod 600 "$X11_LOG_DIR/00000000_INFO_2024_01_01_00_00_00.log"
    run 0 --diagnostics "$WORK/out/private.zip" --update-server http://tarvo-update.invalid:8470 \
        --proxy "http://tarvo:s3cret@127.0.0.1:$SERVER_PORT"
    [ "$(stat -c %a "$WORK/out/private.zip")" = 600 ] || fail "the bundle is $(stat -c %a "$WORK/out/private.zip"), not 600"
    unzip -q -o "$WORK/out/private.zip" -d "$WORK/bundle"
    grep -rq 'tarvo@\|s3cret' "$WORK/bundle" && fail "the bundle holds the server's password"
    grep -qx "Proxy for http://tarvo-update.invalid:8470: http://127.0.0.1:$SERVER_PORT (--proxy)" \
        "$WORK/bundle"/*/about.txt || fail "the bundle does not name the proxy: $(cat "$WORK/bundle"/*/about.txt)"
    grep -q '^00000000_INFO_' <<<"$(ls "$WORK/bundle"/*/logs)" || fail "the bundle lacks the window's last run: $(ls "$WORK/bundle"/*/logs)"
    KEY_ID=$(sed -n 's/^untrusted comment: minisign public key //p' "$TEST_KEY")
    grep -q "^  $KEY_ID (.*tarvo-update-server-test.pub)$" "$WORK/bundle"/*/about.txt || fail "the bundle lists no trusted key: $(cat "$WORK/bundle"/*/about.txt)"
    grep -q "^  http://127.0.0.1:$SERVER_PORT/~ftp-xml/tarvo4ksimulator/ key $KEY_ID$" "$WORK/bundle"/*/about.txt || fail "the bundle lists no pin"
    rm -r "$WORK/bundle" "$WORK/out/private.zip"
fi

step "a session started, rebooted from its own page, stopped"
if [ "$MODE" = window ]; then
    run 0 --start Studio
else
    "$LAUNCHER" --start Studio >"$WORK/start.log" 2>"$WORK/start-err.log" &
    START_PID=$!
    LAUNCHER_KIND=headless
fi
x11_wait_for device_answers || fail "the device does not answer on port $PORT within ${LIMIT}s"
grep -qF '"name":"Studio"' "$WORK/status.json" || fail "the device is another: $(cat "$WORK/status.json")"
json --status --json -- "doc['launcher'] == '$LAUNCHER_KIND' and [s['folder'] for s in doc['running']] == ['Tarvo2024_03_05_14_07_59']"
FIRST=$(device_pid)
curl -s --max-time 2 -H "Content-Type: application/json" -d "{}" "http://127.0.0.1:$PORT/api/reboot" >/dev/null || true
rebooted() { local now; now=$(device_pid); [ -n "$now" ] && [ "$now" != "$FIRST" ] && device_answers; }
x11_wait_for rebooted || fail "the simulator did not come back after its reboot request"
json --list --json -- "[s['running'] for s in doc['sessions'] if s['name'] == 'Studio'] == [True]"

step "a tampered archive on the signed server is refused; so is the pinned server once it turned unsigned"
printf 'x' >>"$SERVED_PACKAGES/Linux/TARVO_3_10_1.zip"
run 4 --install 3.10.1
grep -q "Failed: download refused (the server announces" "$WORK/err.txt" || fail "tampered archive: $(cat "$WORK/err.txt")"
rm "$SERVED_PACKAGES/tarvo4kindex.json" "$SERVED_PACKAGES/tarvo4kindex.json.minisig"
run 4 --install 3.10.1
grep -q "Failed: the server publishes no signed index (the server's index was signed with key " "$WORK/err.txt" ||
    fail "pinned server turned unsigned: $(cat "$WORK/err.txt")"
[ ! -e "$APP/TARVO_3_10_1" ] || fail "a refused archive was installed"

step "every exit code, in one table"
# A session folder that is a link: the diagnostics do not read through it.
mkdir -p "$WORK/elsewhere/Linked"
printf '[General]\nNAME=Linked\n' >"$WORK/elsewhere/Linked/settings.ini"
ln -s "$WORK/elsewhere/Linked" "$ROOT/LinkedSession"
run_table <<TABLE
0 --help
1 --list --update-server=http://127.0.0.1:1/?mirror=2
3 --packages --refresh --update-server=http://127.0.0.1:1
0 --diagnostics $WORK/out/support.zip
1 --list --bogus
1 --export Studio
1 --status extra
1 --install 3..1
1 --remove TARVO_3_1_51
2 --start Nobody
2 --install 9.9.9
2 --remove 3.10.1
2 --import $WORK/nothing.zip
2 --export Studio $WORK/no-such-folder
3 --start Twin
3 --start Studio
3 --import $WORK/out/Tarvo2024_03_05_14_07_59.zip
3 --diagnostics $WORK/out/support.zip
3 --export Studio $WORK/out
3 --install-file $WORK/files/TARVO_..zip
4 --install-file $WORK/tampered/TARVO_3_10_1.zip
0 --stop Studio
TABLE
unzip -l "$WORK/out/support.zip" >"$WORK/listing.txt"
grep -q 'sessions/Tarvo2024_03_05_14_07_59/settings.ini' "$WORK/listing.txt" || fail "the diagnostics hold no settings.ini"
! grep -q 'LinkedSession' "$WORK/listing.txt" || fail "the diagnostics read a session folder through a link"
rm "$ROOT/LinkedSession"
[ ! -e "$APP/TARVO_3_10_1" ] || fail "a tampered archive was installed"
[ ! -e "$APP/TARVO_." ] || fail "an archive without a version was installed"
stopped() { ! device_answers; }
x11_wait_for stopped || fail "the device still answers after --stop"
if [ "$MODE" = alone ]; then
    x11_wait_exit "$START_PID" || fail "--start still runs after --stop"
    START_PID=
    [ "$STATUS" -eq 0 ] || fail "--start ended with $STATUS after --stop"
    # The simulator speaks on the command's standard error, never among its results.
    ! grep -q 'ZR_APP_SIMULATOR' "$WORK/start.log" || fail "the simulator's output is in --start's standard output"
    grep -q 'ZR_APP_SIMULATOR' "$WORK/start-err.log" || fail "the simulator's output is lost"
fi
json --status --json -- "doc['running'] == []"

step "a simulator that cannot start: the command says why (a window shows no box that would hold it)"
mkdir -p "$APP/TARVO_3_10_1/ressources" # a package folder without its program
write_session Tarvo2024_03_10_10_00_00 Broken 1 "$(x11_free_port)" 3.10.1
run 4 --start Broken

if [ "$MODE" = alone ]; then
    step "a helper that clears its environment and leaves the simulator's tree still ends with --stop"
    # A package whose program starts such a helper, then runs the real simulator.
    mkdir -p "$APP/TARVO_3_9_9/bin"
    cp -r "$APP/TARVO_3_1_51/ressources" "$APP/TARVO_3_9_9/"
    printf '#!/bin/sh\n( env -i setsid sleep 313 >/dev/null 2>&1 & )\nexec "%s" "$@"\n' \
        "$APP/TARVO_3_1_51/bin/ZR_APP_SIMULATOR" >"$APP/TARVO_3_9_9/bin/ZR_APP_SIMULATOR"
    chmod +x "$APP/TARVO_3_9_9/bin/ZR_APP_SIMULATOR"
    write_session Tarvo2024_03_11_10_00_00 Escaper 1 "$PORT" 3.9.9
    "$LAUNCHER" --start Escaper >"$WORK/start.log" 2>"$WORK/start-err.log" &
    START_PID=$!
    x11_wait_for device_answers || fail "Escaper: the device does not answer within ${LIMIT}s"
    helper() { pgrep -f '^sleep 313$' || true; }
    [ -n "$(helper)" ] || fail "the helper did not start"
    run 0 --stop Escaper
    x11_wait_exit "$START_PID" || fail "--start Escaper still runs after --stop"
    START_PID=
    helper_gone() { [ -z "$(helper)" ]; }
    x11_wait_for helper_gone || fail "the helper $(helper) outlived its session's --stop"

    step "a headless --start ended by SIGHUP, SIGQUIT or SIGKILL takes its simulator with it"
    for signal in HUP QUIT KILL; do
        "$LAUNCHER" --start Studio >"$WORK/start.log" 2>"$WORK/start-err.log" &
        START_PID=$!
        x11_wait_for device_answers || fail "SIG$signal: the device does not answer within ${LIMIT}s"
        kill -s "$signal" "$START_PID"
        x11_wait_exit "$START_PID" || fail "SIG$signal: --start still runs"
        START_PID=
        # SIGHUP and SIGQUIT are asked to end as SIGTERM is: the command stops its session and ends.
        [ "$signal" = KILL ] || [ "$STATUS" -lt 128 ] || fail "SIG$signal ended --start without its stop ($STATUS)"
        x11_wait_for stopped || fail "SIG$signal: the device still answers after its launcher ended"
        [ -z "$(device_pid)" ] || fail "SIG$signal: the simulator $(device_pid) outlived its launcher"
    done
fi

echo "PASS: command line ($MODE)"
