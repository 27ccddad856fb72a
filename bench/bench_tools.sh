# Sourced by the measuring scripts.

# A private pulseaudio server with one null sink in folder $1, so nothing outside is
# heard or touched. Sink and transport as on a desktop: the sink rewinds, and clients hand
# their samples over in shared memory. Sets pulse_pid and exports what libpulse clients
# need to find the server; stop_private_pulse ends it.
start_private_pulse() {
  local work=$1
  mkdir -p "$work/home" "$work/run"
  chmod 700 "$work/run"
  printf 'autospawn = no\n' > "$work/client.conf"
  HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config" \
    pulseaudio -n --daemonize=no --system=no --exit-idle-time=-1 \
    --use-pid-file=no --realtime=no --high-priority=no --no-cpu-limit=yes \
    --log-target=file:"$work/pulseaudio.log" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$work/native" \
    --load="module-null-sink sink_name=sonelka_a" &
  pulse_pid=$!
  export PULSE_SERVER="unix:$work/native" PULSE_CLIENTCONFIG="$work/client.conf" PULSE_COOKIE="$work/cookie"
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl info >/dev/null
}

stop_private_pulse() {
  if [ -n "${pulse_pid:-}" ]; then
    kill "$pulse_pid" 2>/dev/null || true
    wait "$pulse_pid" 2>/dev/null || true
    pulse_pid=""
  fi
}

# A private X server in folder $1 with a black root (an unpainted window shows black),
# as a desktop shows the programs under measure. Sets xvfb_pid and exports DISPLAY for
# the xcb platform; stop_private_xvfb ends it.
start_private_xvfb() {
  local work=$1
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; return 1; }
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}

stop_private_xvfb() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}

# A desktop session in folder $1 as the programs under measure meet it: the private sound
# and X servers above, and a session bus with the accessibility bus up (a desktop starts
# it at login; no screen reader is on). stop_private_desktop ends it all.
start_private_desktop() {
  local work=$1
  start_private_pulse "$work"
  start_private_xvfb "$work"
  dbus-daemon --session --nofork --nopidfile --print-address=1 >"$work/bus" 2>/dev/null &
  bus_pid=$!
  for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.1; done
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
  # Asking for the accessibility bus's address starts it.
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
}

stop_private_desktop() {
  if [ -n "${bus_pid:-}" ]; then
    kill "$bus_pid" 2>/dev/null || true
    bus_pid=""
  fi
  stop_private_xvfb
  stop_private_pulse
}

# A fresh folder in $work with a private desktop in it (above), both gone when the
# script exits.
open_private_desktop() {
  work=$(mktemp -d)
  trap 'stop_private_desktop; rm -rf "$work"' EXIT
  start_private_desktop "$work"
}

le32() {
  # shellcheck disable=SC2059  # the bytes are built as escapes, then printed
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) \
    $((($1 >> 16) & 255)) $((($1 >> 24) & 255)))"
}
# A 16-bit stereo 44.1 kHz WAVE file of $2 bytes of silence, left as a hole.
sparse_wave() {
  { printf 'RIFF'; le32 $((36 + $2)); printf 'WAVEfmt '; le32 16
    printf '\x01\x00\x02\x00'; le32 44100; le32 176400; printf '\x04\x00\x10\x00'
    printf 'data'; le32 "$2"; } > "$1"
  truncate -s $((44 + $2)) "$1"
}
