#!/usr/bin/env bash
# Whole-process measures of playback through the real transport, on a private pulseaudio
# server with a null sink that this script starts and stops:
#   - peak resident memory while playing a 1 MB and a 1 GB file (5 s each): streaming
#     must keep them equal;
#   - CPU time (user + system) for 60 s of playback, against paplay.
# The 1 GB file is sparse (a header and a hole) and is deleted at the end.
#
# usage: bench/measure_playback.sh BUILD_DIR     (configured with -DSONELKA_BENCH=ON and
#        sonelka_play_file built: cmake --build BUILD_DIR --target sonelka_play_file)
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR}
player="$build/bench/sonelka_play_file"
[ -x "$player" ] || { echo "no $player: build the sonelka_play_file target" >&2; exit 2; }

work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
printf 'autospawn = no\n' > "$work/client.conf"
HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config" \
  pulseaudio -n --daemonize=no --system=no --exit-idle-time=-1 --disable-shm=yes \
  --use-pid-file=no --realtime=no --high-priority=no --no-cpu-limit=yes \
  --log-target=file:"$work/pulseaudio.log" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$work/native" \
  --load="module-null-sink sink_name=sonelka_a norewinds=1" &
server_pid=$!
export PULSE_SERVER="unix:$work/native" PULSE_CLIENTCONFIG="$work/client.conf" PULSE_COOKIE="$work/cookie"
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null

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

# Runs the command; leaves "peak_rss_kib user_s system_s" in $work/time.
measure() {
  if ! /usr/bin/time -f '%M %U %S' -o "$work/time" "$@" >/dev/null 2>"$work/stderr"; then
    echo "failed: $*" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
}

sparse_wave "$work/small.wav" $((1 << 20))
sparse_wave "$work/big.wav" $((1 << 30))
measure "$player" "$work/small.wav" 5
read -r small_rss _ _ < "$work/time"
measure "$player" "$work/big.wav" 5
read -r big_rss _ _ < "$work/time"
rm -f "$work/big.wav"
echo "peak RSS playing 1 MB file:  ${small_rss} KiB"
echo "peak RSS playing 1 GB file:  ${big_rss} KiB"

sox -n -r 44100 -c 2 -b 16 "$work/tone60.wav" synth 60 sine 440 vol 0.5
measure "$player" "$work/tone60.wav"
read -r _ ours_user ours_system < "$work/time"
measure paplay "$work/tone60.wav"
read -r _ paplay_user paplay_system < "$work/time"
echo "CPU for 60 s, sonelka_play_file: user ${ours_user} s, system ${ours_system} s"
echo "CPU for 60 s, paplay:            user ${paplay_user} s, system ${paplay_system} s"
