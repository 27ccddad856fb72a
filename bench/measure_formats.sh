#!/usr/bin/env bash
# CPU (user + system, whole process, microseconds) while playing 60 s of the same tone as
# WAVE, FLAC, Ogg Vorbis, Opus and MP3: the whole program (sonelka_program_probe: start-up,
# windows shown on a private X server, the real transport, the other formats on, a folder
# holding the one file) against paplay playing the same file, which reads it through
# libsndfile too. The program reports the whole process's CPU over the playing span
# (getrusage, the clock wait4 reads); paplay's is its whole run from wait4. All run in
# turn on one private pulseaudio server with a null sink (a plain sink, which rewinds),
# the formats interleaved within each of ROUNDS rounds (default 3).
#
# The goal for a format: the program at most paplay's figure for that file plus what the
# program costs over paplay with WAVE (its windows and transport), round by round.
#
# usage: bench/measure_formats.sh BUILD_DIR   (configured with -DSONELKA_BENCH=ON and
#        built: cmake --build BUILD_DIR --target sonelka_program_probe sonelka_write_tone
#        sonelka_cpu_time); SECONDS_PLAYED (default 60) from the environment;
#        EARLIER_PROBE: another build's sonelka_program_probe, measured in the same rounds.
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR}
probe="$build/bench/sonelka_program_probe"
writer="$build/bench/sonelka_write_tone"
clock="$build/bench/sonelka_cpu_time"
for tool in "$probe" "$writer" "$clock"; do
  [ -x "$tool" ] || { echo "no $tool: build the sonelka_program_probe, sonelka_write_tone and sonelka_cpu_time targets" >&2; exit 2; }
done

# shellcheck source=bench/bench_tools.sh
. "$(dirname "$0")/bench_tools.sh"
open_private_desktop

seconds=${SECONDS_PLAYED:-60}
formats=(wav flac ogg opus mp3)
for format in "${formats[@]}"; do
  mkdir -p "$work/$format/music" "$work/$format/config/tavur/sonelka"
  "$writer" "$format" "$seconds" "$work/$format/music/tone.$format"
  printf '[OPTIONS]\r\nDirectry=%s\r\nOtherFormats=True\r\n' "$work/$format/music" \
    > "$work/$format/config/tavur/sonelka/SONELKA.INI"
done

# cpu NAME COMMAND...: appends "NAME cpu_s" of the span the command reports, else of its
# whole run from wait4.
cpu() {
  local name=$1
  shift
  "$clock" "$@" >"$work/out" 2>"$work/cpu" || { echo "failed: $*" >&2; cat "$work/cpu" "$work/out" >&2; exit 1; }
  if grep -q '^process cpu_s=' "$work/out"; then
    echo "$name $(sed -n 's/^process cpu_s=//p' "$work/out")" >> "$work/results"
  else
    echo "$name $(grep -o 'cpu_s=[0-9.]*' "$work/cpu" | cut -d= -f2)" >> "$work/results"
  fi
}

: > "$work/results"
for round in $(seq "${ROUNDS:-3}"); do
  for format in "${formats[@]}"; do
    cpu "program_$format" env XDG_CONFIG_HOME="$work/$format/config" QT_QPA_PLATFORM=xcb \
      XDG_RUNTIME_DIR="$work/run" "$probe" play 0
    cpu "paplay_$format" paplay "$work/$format/music/tone.$format"
    if [ -n "${EARLIER_PROBE:-}" ]; then
      cpu "earlier_$format" env XDG_CONFIG_HOME="$work/$format/config" QT_QPA_PLATFORM=xcb \
        XDG_RUNTIME_DIR="$work/run" "$EARLIER_PROBE" play 0
    fi
  done
  echo "round $round done" >&2
done

echo "== ${seconds} s of a 440 Hz stereo tone: CPU s, whole process, ${ROUNDS:-3} rounds (medians; the rounds in brackets)"
perl -e 'my %v; while (<STDIN>) { my ($k, $x) = split; push @{$v{$k}}, $x }
  sub median { my @s = sort { $a <=> $b } @_; return $s[$#s / 2] }
  my @rounds = 0 .. $#{$v{program_wav}};
  my @windows = map { $v{program_wav}[$_] - $v{paplay_wav}[$_] } @rounds;
  sub figures { my @x = @_; return sprintf "%.4f (%s)", median(@x), join(" ", map { sprintf "%.4f", $_ } @x) }
  printf "%-5s %-40s %-40s %8s %8s %s\n", "", "program", "paplay", "over", "goal", "met in rounds";
  for my $f (qw(wav flac ogg opus mp3)) {
    my @over = map { $v{"program_$f"}[$_] - $v{"paplay_$f"}[$_] } @rounds;
    my $met = grep { $over[$_] <= $windows[$_] } @rounds;
    printf "%-5s %-40s %-40s %8.4f %8.4f %d/%d\n", $f, figures(@{$v{"program_$f"}}), figures(@{$v{"paplay_$f"}}),
      median(@over), median(map { $v{"paplay_$f"}[$_] + $windows[$_] } @rounds), $met, scalar @rounds }
  if ($v{earlier_wav}) {
    printf "earlier build, less paplay (its goal: paplay plus its own cost over paplay with WAVE):\n";
    my @earlierWindows = map { $v{earlier_wav}[$_] - $v{paplay_wav}[$_] } @rounds;
    for my $f (qw(wav flac ogg opus mp3)) {
      my @over = map { $v{"earlier_$f"}[$_] - $v{"paplay_$f"}[$_] } @rounds;
      my $met = grep { $over[$_] <= $earlierWindows[$_] } @rounds;
      printf "%-5s %-40s %8.4f met in %d/%d\n", $f, figures(@{$v{"earlier_$f"}}), median(@over), $met, scalar @rounds }
  }
  print "over: the program less paplay, round by round; goal: paplay plus the program over paplay with WAVE\n"' \
  < "$work/results"
