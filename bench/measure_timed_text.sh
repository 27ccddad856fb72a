#!/usr/bin/env bash
# The whole program (sonelka_program_probe: its windows on a private X server, the real
# transport on a private pulseaudio server with a null sink, a private session bus; all
# started and stopped by this script) playing a track whose companion text is 200 timed
# lines in CP932, against the same track with the same 200 lines without tags, rounds
# interleaved:
#   - a 60 s track, a line every 3 s (the pace of a song: 20 lines lit); the same lines
#     also with four word tags each, a word every quarter of the line (karaoke: 80 words);
#   - a 30 s track, a line every 0.15 s (all 200 lines lit, 20 times the pace).
# Then the timed text's program standing still for 15 s after the track's end (wake-ups).
#
# usage: [SONELKA_QPA=offscreen] bench/measure_timed_text.sh BUILD_DIR [ROUNDS]
#        (configured with -DSONELKA_BENCH=ON
#        and built: cmake --build BUILD_DIR --target sonelka_program_probe)
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [ROUNDS]}
rounds=${2:-5}
probe="$build/bench/sonelka_program_probe"
[ -x "$probe" ] || { echo "no $probe: build the sonelka_program_probe target" >&2; exit 2; }

# shellcheck source=bench/bench_tools.sh
. "$(dirname "$0")/bench_tools.sh"
open_private_desktop

# The tag of $2 ms between $1 and $3: [mm:ss.xx] or <mm:ss.xx>.
tag() { printf '%s%02d:%02d.%02d%s' "$1" $(($2 / 60000)) $(($2 / 1000 % 60)) $(($2 % 1000 / 10)) "$3"; }
# $1: the folder's name; $2: "timed", "words" or "plain"; $3: the track's seconds; $4: ms a line.
program_home() {
  mkdir -p "$work/$1/music" "$work/$1/config/tavur/sonelka"
  sox -n -r 44100 -c 2 -b 16 "$work/$1/music/tone.wav" synth "$3" sine 440 vol 0.5
  for n in $(seq 0 199); do
    ms=$((n * $4))
    case $2 in
      timed) tag '[' "$ms" ']'; printf '歌詞の %d 行目\r\n' "$n" ;;
      words)
        tag '[' "$ms" ']'
        tag '<' "$ms" '>'; printf '歌詞の '
        tag '<' $((ms + $4 / 4)) '>'; printf '%d ' "$n"
        tag '<' $((ms + $4 / 2)) '>'; printf '行目'
        tag '<' $((ms + $4 * 3 / 4)) '>'; printf 'です\r\n' ;;
      plain) printf '歌詞の %d 行目\r\n' "$n" ;;
    esac
  done | iconv -f UTF-8 -t CP932 > "$work/$1/music/tone.TXT"
  printf '[OPTIONS]\r\nDirectry=%s\r\n' "$work/$1/music" > "$work/$1/config/tavur/sonelka/SONELKA.INI"
}
# SONELKA_QPA=offscreen runs the program without a display: no focus, no caret blink, the
# following alone.
run_probe() {
  XDG_CONFIG_HOME="$work/$1/config" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM="${SONELKA_QPA:-xcb}" \
    "$probe" "$2" "$3"
}
program_home song-timed timed 60 3000
program_home song-words words 60 3000
program_home song-plain plain 60 3000
program_home fast-timed timed 30 150
program_home fast-plain plain 30 150
for pace in song fast; do
  echo "== $pace"
  kinds="timed plain"
  [ "$pace" = song ] && kinds="timed words plain"
  for round in $(seq "$rounds"); do
    for kind in $kinds; do
      printf 'round %d %-5s ' "$round" "$kind"
      run_probe "$pace-$kind" play 0 | grep '^total'
    done
  done
done
echo "== the timed text's program standing still for 15 s after the track's end"
run_probe song-timed ended 15
