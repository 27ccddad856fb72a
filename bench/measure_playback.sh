#!/usr/bin/env bash
# Whole-process measures of playback through the real transport, on a private pulseaudio
# server with a null sink that this script starts and stops:
#   - peak resident memory while playing a 1 MB and a 1 GB file (5 s each): streaming
#     must keep them equal;
#   - CPU time (user + system) for 60 s of playback, against paplay;
#   - the whole program (sonelka_program_probe): CPU per thread playing 20 s, net of the
#     program standing idle as long, against paplay in the same run (three rounds);
#   - wake-ups of the whole program standing still for 15 s, before any Play and after a
#     track's end.
# The 1 GB file is sparse (a header and a hole) and is deleted at the end.
#
# usage: bench/measure_playback.sh BUILD_DIR     (configured with -DSONELKA_BENCH=ON and
#        built: cmake --build BUILD_DIR --target sonelka_play_file sonelka_program_probe)
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR}
player="$build/bench/sonelka_play_file"
probe="$build/bench/sonelka_program_probe"
for tool in "$player" "$probe"; do
  [ -x "$tool" ] || { echo "no $tool: build the sonelka_play_file and sonelka_program_probe targets" >&2; exit 2; }
done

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

# The whole program, started on a folder holding one file, offscreen, without the
# accessibility bridge.
program_home() {
  mkdir -p "$work/$1/music" "$work/$1/config/tavur/sonelka"
  sox -n -r 44100 -c 2 -b 16 "$work/$1/music/tone.wav" synth "$2" sine 440 vol 0.5
  printf '[OPTIONS]\r\nDirectry=%s\r\n' "$work/$1/music" > "$work/$1/config/tavur/sonelka/SONELKA.INI"
}
run_probe() {
  XDG_CONFIG_HOME="$work/$1/config" QT_QPA_PLATFORM=offscreen NO_AT_BRIDGE=1 QT_ACCESSIBILITY=0 \
    "$probe" "$2" "$3"
}
program_home long 20
program_home short 3
for round in 1 2 3; do
  echo "== round $round: 20 s of 16-bit stereo 44.1 kHz"
  run_probe long play 0 | grep -E 'sonelka-audio|^total'
  run_probe long idle 20 | grep '^total'
  measure paplay "$work/long/music/tone.wav"
  read -r _ paplay_user paplay_system < "$work/time"
  echo "paplay: user ${paplay_user} s, system ${paplay_system} s"
done
echo "== standing still for 15 s before any Play"
run_probe short idle 15
echo "== standing still for 15 s after a track's end"
run_probe short ended 15
