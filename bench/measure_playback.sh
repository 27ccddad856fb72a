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
# shellcheck source=bench/bench_tools.sh
. "$(dirname "$0")/bench_tools.sh"
cleanup() {
  stop_private_pulse
  rm -rf "$work"
}
trap cleanup EXIT
start_private_pulse "$work"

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
