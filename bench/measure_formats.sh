#!/usr/bin/env bash
# CPU (user + system, whole process, from wait4 at microseconds) while playing 60 s of the
# same tone as WAVE, FLAC, Ogg Vorbis, Opus and MP3: the program's transport
# (sonelka_play_file, the other formats on) against paplay playing the same file, which
# reads it through libsndfile too. Each pair runs in the same round on a private
# pulseaudio server with a null sink; the medians of ROUNDS rounds (default 3) are printed.
#
# usage: bench/measure_formats.sh BUILD_DIR   (configured with -DSONELKA_BENCH=ON and
#        built: cmake --build BUILD_DIR --target sonelka_play_file sonelka_write_tone
#        sonelka_cpu_time); SECONDS_PLAYED (default 60) from the environment.
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR}
player="$build/bench/sonelka_play_file"
writer="$build/bench/sonelka_write_tone"
clock="$build/bench/sonelka_cpu_time"
for tool in "$player" "$writer" "$clock"; do
  [ -x "$tool" ] || { echo "no $tool: build the sonelka_play_file, sonelka_write_tone and sonelka_cpu_time targets" >&2; exit 2; }
done

# shellcheck source=bench/bench_tools.sh
. "$(dirname "$0")/bench_tools.sh"
work=$(mktemp -d)
trap 'stop_private_pulse; rm -rf "$work"' EXIT
start_private_pulse "$work"

seconds=${SECONDS_PLAYED:-60}
formats=(wav flac ogg opus mp3)
for format in "${formats[@]}"; do
  "$writer" "$format" "$seconds" "$work/tone.$format"
done

# cpu NAME COMMAND...: appends "NAME cpu_s" of the command's whole run.
cpu() {
  local name=$1
  shift
  "$clock" "$@" >/dev/null 2>"$work/cpu" || { echo "failed: $*" >&2; cat "$work/cpu" >&2; exit 1; }
  echo "$name $(grep -o 'cpu_s=[0-9.]*' "$work/cpu" | cut -d= -f2)" >> "$work/results"
}

: > "$work/results"
for round in $(seq "${ROUNDS:-3}"); do
  for format in "${formats[@]}"; do
    cpu "sonelka_$format" "$player" "$work/tone.$format"
    cpu "paplay_$format" paplay "$work/tone.$format"
  done
  echo "round $round done" >&2
done

echo "== ${seconds} s of a 440 Hz stereo tone: CPU s of the whole run, medians of ${ROUNDS:-3} rounds"
perl -e 'my %v; while (<STDIN>) { my ($k, $x) = split; push @{$v{$k}}, $x }
  sub median { my @s = sort { $a <=> $b } @{$v{$_[0]}}; return $s[$#s / 2] }
  printf "%-6s %10s %10s %8s\n", "format", "sonelka", "paplay", "ratio";
  for my $f (qw(wav flac ogg opus mp3)) {
    my ($s, $p) = (median("sonelka_$f"), median("paplay_$f"));
    printf "%-6s %10.4f %10.4f %8.2f\n", $f, $s, $p, $p > 0 ? $s / $p : 0 }' < "$work/results"
