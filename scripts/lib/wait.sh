# Bounded waits for the scripts that drive programs in real windows on Xvfb
# (scripts/stages/30-desktop, tests/windows/quentaro-under-xvfb); sourced.
#
# A wait polls an observable condition (a window, the input focus, a field's
# text, a file, a process) until it holds or its bound runs out; it never
# repeats an action. Text goes into a field through the clipboard, never key
# by key (xdotool's typing loses keys beyond the keyboard map and races the
# program on a busy machine), and is read back before anything acts on it.
#
# Needs xdotool, xclip, xprop and xwininfo (x11-utils), Xvfb, openbox and
# ImageMagick. The sourcing script defines fail MESSAGE, which reports, saves
# the screen with save_screen and exits.

# wait_until SECONDS COMMAND [ARG...]: succeeds as soon as COMMAND does, fails
# once SECONDS have passed without.
wait_until() {
  local deadline=$(($(now_ms) + $1 * 1000))
  shift
  until "$@"; do
    (($(now_ms) < deadline)) || return 1
    sleep 0.05
  done
}

# The wall clock in milliseconds (EPOCHREALTIME's decimal mark follows the locale).
now_ms() {
  local micro=${EPOCHREALTIME//[!0-9]/}
  echo $((10#$micro / 1000))
}

# start_display WORK: starts Xvfb on a free display number and openbox on it,
# exports DISPLAY, and adds both processes to the caller's pids array.
start_display() {
  exec 3>"$1/display"
  # -noreset: the server would reset when its last client leaves, and a
  # window manager connecting meanwhile (after a probe below) would fail.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$1/xvfb.log" 2>&1 &
  pids+=($!)
  exec 3>&-
  wait_until 30 test -s "$1/display" || fail "Xvfb did not start"
  export DISPLAY=:$(head -1 "$1/display")
  openbox >"$1/openbox.log" 2>&1 3>&- &
  pids+=($!)
  wait_until 30 window_manager_running || fail "openbox did not start: $(tail -n 3 "$1/openbox.log")"
}

window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# save_screen FILE: the whole screen as FILE.
save_screen() { [ -n "${DISPLAY:-}" ] && import -window root "$1" 2>/dev/null; }

# find_window TITLE [EXCEPT]: sets window to the first visible window whose
# title matches TITLE (an extended regular expression), other than window
# EXCEPT. (A search that meets a window being destroyed fails; polled, it is
# simply asked again.)
find_window() {
  window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx -- "${2:-}" | head -1) || true
  [ -n "$window" ]
}

# await_window TITLE [EXCEPT]: find_window, waiting up to 60 s (a program
# under Wine on a loaded machine may take that long to start).
await_window() { wait_until 60 find_window "$@"; }

# shown WINDOW: the window exists and is mapped.
shown() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
not_shown() { ! shown "$1"; }

# await_gone WINDOW: waits up to 30 s until the window is destroyed or unmapped.
await_gone() { wait_until 30 not_shown "$1"; }

# focus WINDOW: asks the window manager to activate the window, then waits up
# to 30 s until the window holds the input focus, so that keys reach it.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
focus() {
  xdotool windowactivate "$1" 2>/dev/null || true
  wait_until 30 has_focus "$1"
}

# put_text TEXT: replaces the text of the focused field with TEXT, pasted
# from the clipboard.
put_text() {
  printf '%s' "$1" | xclip -i -selection clipboard >/dev/null 2>&1 3>&-
  xdotool key End shift+Home ctrl+v
}

# paste_once TEXT: pastes TEXT with Ctrl+V and waits up to 30 s until the
# program has fetched it, so that keys sent after it reach the program after
# the text. xclip serves two requests and ends: the first is ours, showing
# that it holds the clipboard (which held the mark before), the second the
# program's. (For programs that ask for the text alone; Wine asks for the
# clipboard's formats first, and reading back is enough for its fields.)
paste_once() {
  local server
  printf '%s' "$clipboard_mark" | xclip -i -selection clipboard >/dev/null 2>&1 3>&-
  printf '%s' "$1" | xclip -quiet -loops 2 -i -selection clipboard >/dev/null 2>&1 3>&- &
  server=$!
  wait_until 30 clipboard_is "$1" || { kill "$server" 2>/dev/null; return 1; }
  xdotool key ctrl+v
  wait_until 30 exited "$server" || { kill "$server" 2>/dev/null; return 1; }
}
clipboard_is() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }

# field_holds TEXT: copies the focused field's text and compares it with
# TEXT; field is what the field holds. (A paste is served asynchronously, so
# this is polled until the text has arrived.)
clipboard_mark=$'\x01field read-back\x01'
clipboard_changed() { [ "$(xclip -o -selection clipboard 2>/dev/null)" != "$clipboard_mark" ]; }
field_holds() {
  printf '%s' "$clipboard_mark" | xclip -i -selection clipboard >/dev/null 2>&1 3>&-
  xdotool key End shift+Home ctrl+c
  field=
  wait_until 10 clipboard_changed || return 1
  field=$(xclip -o -selection clipboard 2>/dev/null) || true
  [ "$field" = "$1" ]
}

# await_field TEXT: waits up to 30 s until the focused field holds TEXT.
await_field() { wait_until 30 field_holds "$1"; }

# await_drawn WINDOW [UNLIKE]: waits up to 30 s until the window's painting
# has settled: two pictures in a row alike, of more than one colour, and
# unlike the picture UNLIKE (from picture_of) when that is given.
picture_of() { import -window "$1" miff:- 2>/dev/null | identify -format '%k %#' - 2>/dev/null; }
settled() {
  local now last=$settled_last
  now=$(picture_of "$1") && [ -n "$now" ] || return 1
  settled_last=$now
  [ "$now" = "$last" ] && [ "$now" != "$settled_unlike" ] && [ "${now%% *}" -gt 1 ]
}
await_drawn() {
  settled_last=
  settled_unlike=${2:-}
  wait_until 30 settled "$1"
}

# exited PID: the process has ended. await_exit PID waits up to 30 s for
# that, then sets status to its exit code.
exited() { ! kill -0 "$1" 2>/dev/null; }
await_exit() {
  wait_until 30 exited "$1" || return 1
  status=0
  wait "$1" || status=$?
}

# has_size FILE SIZE: FILE exists with SIZE bytes.
has_size() { [ "$(stat -c %s "$1" 2>/dev/null)" = "$2" ]; }

# await_file FILE LIKE: waits up to 30 s until FILE has the size of file LIKE.
await_file() { wait_until 30 has_size "$1" "$(stat -c %s "$2")"; }
