#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program under a real window manager (openbox on Xvfb): the main window's place and
# size, stored at exit and given back at the next start, stay put over five starts at scale 1
# and at scale 2, after one move; a stored place off the screen comes back fully on it, and Help
# opened over it too; the windows' class matches the desktop entry. Exit status 77 (skipped)
# where Xvfb, openbox, xdotool or the X utilities are missing.
# Usage: window_place_test.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$1
source_dir=$2
for tool in Xvfb openbox xdotool xwininfo xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

# The tests around this one run on the offscreen platform; this one needs the X server.
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The screen is 1600x1200; at scale 2 the program sees 800x600.
mkfifo "$work/display" "$work/wm"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
read -r number <"$work/display" || fail "Xvfb did not start"
export DISPLAY=":$number"
# openbox runs the startup command once it manages the screen.
XDG_CONFIG_HOME="$work/wm-config" openbox --sm-disable --startup "sh -c 'echo >$work/wm'" \
    >"$work/openbox.log" 2>&1 &
pids+=($!)
read -r _ <"$work/wm" || fail "openbox did not start"

# Polls a condition until it holds or three seconds have passed, as a test waits for a window.
wait_for() {
    local tries=0
    until "$@"; do
        tries=$((tries + 1))
        [ "$tries" -lt 200 ] || return 1
        sleep 0.05
    done
}

# Whether a window of the program other than the main one is on show: Help, put in $help.
help_shown() {
    help=$(xdotool search --onlyvisible --pid "$pid" --classname zarnik 2>/dev/null | grep -vx "$window" | head -1 || true)
    [ -n "$help" ]
}

# The frame of window $1 in the screen's pixels: "x y width height".
frame_of() {
    local info extents
    info=$(xwininfo -id "$1")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
    [ -n "$extents" ] || return 1
    IFS=, read -r left right top bottom <<<"$extents"
    local x y w h
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/^ *Width: *//p' <<<"$info")
    h=$(sed -n 's/^ *Height: *//p' <<<"$info")
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom)) $w $h"
}

conf_value() {
    sed -n "/^\[Window\]/,/^\[/s/^$1=//p" "$config/Moxel/Zarnik 1.5.conf"
}

# Starts the program; sets $pid and $window (the main window, once mapped and framed).
start() {
    "$bin/zarnik" >"$work/zarnik.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    window=$(xdotool search --sync --onlyvisible --pid "$pid" --classname zarnik | head -1)
    [ -n "$window" ] || fail "no window"
    wait_for frame_of "$window" >/dev/null || fail "the window was not framed"
}

# Closes the main window as its close box does; the program stores its settings and ends.
close() {
    xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
    wait "$pid" || fail "the program ended with status $?"
}

frame_is() {
    [ "$(frame_of "$window" | cut -d' ' -f1,2)" = "$1" ]
}

# Whether stored value $1, in the program's pixels, is within one of screen position $2.
near() {
    local difference=$(($1 * scale - $2))
    [ "${difference#-}" -lt "$scale" ]
}

moved_from() {
    ! frame_is "$1"
}

on_screen() {
    local x y w h
    read -r x y w h _ <<<"$(frame_of "$1")"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1600 ] && [ $((y + h)) -le 1200 ]
}

for scale in 1 2; do
    config="$work/config-$scale"
    mkdir -p "$config"
    export XDG_CONFIG_HOME="$config" QT_SCALE_FACTOR="$scale"
    for run in 1 2 3 4 5; do
        start
        if [ "$run" -eq 1 ]; then
            [ "$(xprop -id "$window" WM_CLASS)" = 'WM_CLASS(STRING) = "zarnik", "Zarnik"' ] ||
                fail "window class: $(xprop -id "$window" WM_CLASS)"
            # Moved once, to a place a whole number of the program's pixels.
            before=$(frame_of "$window" | cut -d' ' -f1,2)
            xdotool windowmove "$window" 200 140
            wait_for moved_from "$before" || fail "scale $scale: the window did not move from $before"
        fi
        read -r x y _ _ width height <<<"$(frame_of "$window")"
        if [ "$run" -gt 1 ]; then
            # The frame is where the last run left it, and the window has its size.
            [ "$x $y" = "$stored_x $stored_y" ] ||
                fail "scale $scale, start $run: the frame is at $x,$y, it was left at $stored_x,$stored_y"
            [ "$width $height" = "$stored_w $stored_h" ] ||
                fail "scale $scale, start $run: the window is ${width}x$height, it was ${stored_w}x$stored_h"
        fi
        close
        # What was stored, in the program's pixels, is the place and size the window had (a
        # border of one screen pixel is half a program pixel at scale 2: within one).
        near "$(conf_value Left)" "$x" && near "$(conf_value Top)" "$y" ||
            fail "scale $scale, start $run: stored $(conf_value Left),$(conf_value Top) for a frame at $x,$y"
        [ "$(conf_value Width)" -eq $((width / scale)) ] && [ "$(conf_value Height)" -eq $((height / scale)) ] ||
            fail "scale $scale, start $run: stored $(conf_value Width)x$(conf_value Height) for ${width}x$height"
        stored_x=$x stored_y=$y stored_w=$width stored_h=$height
    done
    echo "scale $scale: five starts, the frame stayed at $stored_x,$stored_y (${stored_w}x$stored_h)"
done

# Stored places off the screen: the window comes back wholly on it, and Help shown over it too.
for place in "-3000 -10" "200 -10" "1000 900"; do
    for scale in 1 2; do
        config="$work/config-off-$scale-${place// /_}"
        mkdir -p "$config/Moxel"
        read -r left top <<<"$place"
        printf '[Window]\nLeft=%s\nTop=%s\nWidth=640\nHeight=490\nPage=0\n' "$left" "$top" \
            >"$config/Moxel/Zarnik 1.5.conf"
        export XDG_CONFIG_HOME="$config" QT_SCALE_FACTOR="$scale"
        start
        wait_for on_screen "$window" ||
            fail "scale $scale, stored $place: the frame is at $(frame_of "$window"), off the screen"
        # F1 again until Help shows: a key sent before the window has the focus is lost.
        help=""
        for _ in 1 2 3 4 5; do
            xdotool windowactivate --sync "$window" key --clearmodifiers F1
            wait_for help_shown && break
        done
        [ -n "$help" ] || fail "no Help window"
        wait_for frame_of "$help" >/dev/null || fail "Help was not framed"
        wait_for on_screen "$help" ||
            fail "scale $scale, stored $place: Help's frame is at $(frame_of "$help"), off the screen"
        echo "scale $scale, stored $place: the frame came back at $(frame_of "$window" | cut -d' ' -f1-4)," \
            "Help at $(frame_of "$help" | cut -d' ' -f1-4)"
        xdotool windowactivate --sync "$help" key --clearmodifiers Escape
        close
    done
done

grep -qx 'StartupWMClass=Zarnik' "$source_dir/resources/org.zarnik.Zarnik.desktop" ||
    fail "the desktop entry does not name the windows' class"
echo "PASS"
