#!/usr/bin/env bash
# Whole-process measures of playback through the real transport, on a private pulseaudio
# server with a null sink that this script starts and stops:
#   - peak resident memory while playing a 1 MB and a 1 GB file (5 s each): streaming
#     must keep them equal;
#   - CPU time (user + system) for 60 s of playback, against paplay;
#   - the whole program (sonelka_program_probe) playing 20 s, net of the program standing
#     idle as long, against the Qt floor (sonelka_qt_floor: a label and a slider set once
#     a second, net of the floor standing idle) and paplay, whole-process CPU from wait4
#     at microseconds, on the plain server and with a 25 ms client connected; the program
#     also with its accessibility bridge up, as when a screen reader starts (no client
#     registers for the events), and with its volume window shown in master mode;
#   - wake-ups of the whole program standing still for 15 s, before any Play (also with
#     the text window shown on the track's companion text) and after a track's end.
# The program and the floor show their windows on a private X server (xcb, as on a
# desktop) with a private session bus, where no assistive technology is registered.
# The 1 GB file is sparse (a header and a hole) and is deleted at the end.
#
# usage: bench/measure_playback.sh BUILD_DIR     (configured with -DSONELKA_BENCH=ON and
#        built: cmake --build BUILD_DIR --target sonelka_play_file sonelka_program_probe
#        sonelka_qt_floor sonelka_cpu_time); ROUNDS (default 3) from the environment, and
#        EARLIER_PROBE: another build's sonelka_program_probe, measured in the same rounds.
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR}
player="$build/bench/sonelka_play_file"
probe="$build/bench/sonelka_program_probe"
floor="$build/bench/sonelka_qt_floor"
clock="$build/bench/sonelka_cpu_time"
for tool in "$player" "$probe" "$floor" "$clock"; do
  [ -x "$tool" ] || { echo "no $tool: build the sonelka_play_file, sonelka_program_probe, sonelka_qt_floor and sonelka_cpu_time targets" >&2; exit 2; }
done

# shellcheck source=bench/bench_tools.sh
. "$(dirname "$0")/bench_tools.sh"
open_private_desktop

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

# The whole program, started on a folder holding one file, against the Qt floor and
# paplay, each run alone in turn. The program and the floor report the whole process's
# CPU over the measured span (getrusage, the clock wait4 reads, microseconds; start-up
# left out); paplay's is its whole run from wait4. "net" is the playing (or ticking) span
# less the same program standing idle as long.
program_home() {
  mkdir -p "$work/$1/music" "$work/$1/config/tavur/sonelka"
  sox -n -r 44100 -c 2 -b 16 "$work/$1/music/tone.wav" synth "$2" sine 440 vol 0.5
  printf '[OPTIONS]\r\nDirectry=%s\r\n' "$work/$1/music" > "$work/$1/config/tavur/sonelka/SONELKA.INI"
}
# cpu NAME COMMAND...: prints "NAME cpu_s" of the span the command reports, else of its
# whole run from wait4.
cpu() {
  local name=$1
  shift
  "$clock" "$@" >"$work/out" 2>"$work/cpu" || { echo "failed: $*" >&2; cat "$work/cpu" "$work/out" >&2; exit 1; }
  if [ "$name" = program_a11y ] && ! grep -q '^accessibility active=1' "$work/out"; then
    echo "the accessibility bridge did not come up" >&2
    exit 1
  fi
  if grep -q '^process cpu_s=' "$work/out"; then
    echo "$name $(sed -n 's/^process cpu_s=//p' "$work/out")"
  else
    echo "$name $(grep -o 'cpu_s=[0-9.]*' "$work/cpu" | cut -d= -f2)"
  fi
}
qt_env=(QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/run")
program_home long 20
program_home short 3
program_home volume 20
program_home text 3
printf 'words\r\n' > "$work/text/music/tone.TXT"
printf 'TxtList.Show=-1\r\n' >> "$work/text/config/tavur/sonelka/SONELKA.INI"
printf 'VolumeUse=-1\r\nVolumeAuto=True\r\nVolumeActivate=False\r\n' >> "$work/volume/config/tavur/sonelka/SONELKA.INI"
rounds=${ROUNDS:-3}
# playing_rounds LABEL: the rounds on the server as it stands; prints the medians.
playing_rounds() {
  local results="$work/rounds-$1"
  : > "$results"
  for round in $(seq "$rounds"); do
    {
      cpu program_play env XDG_CONFIG_HOME="$work/long/config" "${qt_env[@]}" "$probe" play 0
      cpu program_idle env XDG_CONFIG_HOME="$work/long/config" "${qt_env[@]}" "$probe" idle 20
      cpu program_a11y env XDG_CONFIG_HOME="$work/long/config" "${qt_env[@]}" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        "$probe" play 0
      cpu program_volume env XDG_CONFIG_HOME="$work/volume/config" "${qt_env[@]}" "$probe" play 0
      cpu floor_tick env "${qt_env[@]}" "$floor" tick 20
      cpu floor_idle env "${qt_env[@]}" "$floor" idle 20
      cpu paplay paplay "$work/long/music/tone.wav"
      if [ -n "${EARLIER_PROBE:-}" ]; then
        cpu earlier_play env XDG_CONFIG_HOME="$work/long/config" "${qt_env[@]}" "$EARLIER_PROBE" play 0
        cpu earlier_idle env XDG_CONFIG_HOME="$work/long/config" "${qt_env[@]}" "$EARLIER_PROBE" idle 20
        cpu earlier_volume env XDG_CONFIG_HOME="$work/volume/config" "${qt_env[@]}" "$EARLIER_PROBE" play 0
      fi
    } >> "$results"
    echo "round $round on the $1 server done" >&2
  done
  echo "== 20 s of 16-bit stereo 44.1 kHz, $1 server: CPU s over the span, whole process (getrusage; paplay: its run from wait4), $rounds rounds"
  perl -e 'my %v; while (<STDIN>) { my ($k, $x) = split; push @{$v{$k}}, $x }
    my %m; for my $k (keys %v) { my @s = sort { $a <=> $b } @{$v{$k}}; $m{$k} = $s[$#s / 2];
      printf "%-13s median %.4f  (%s)\n", $k, $m{$k}, join(" ", map { sprintf "%.4f", $_ } @{$v{$k}}) }
    # net NAME IDLE: the median of NAME less IDLE, round by round.
    sub net { my ($busy, $idle) = @v{@_}; my @n = sort { $a <=> $b } map { $busy->[$_] - $idle->[$_] } 0 .. $#$busy;
      return $n[$#n / 2] }
    my ($p, $a, $vw, $f) = (net("program_play", "program_idle"), net("program_a11y", "program_idle"),
      net("program_volume", "program_idle"), net("floor_tick", "floor_idle"));
    printf "program net   median %.4f\nprogram a11y net median %.4f\nprogram volume window net median %.4f\nfloor net     median %.4f\n",
      $p, $a, $vw, $f;
    printf "program net / floor net %.2f, / paplay %.2f\n", $f > 0 ? $p / $f : 0, $p / $m{paplay};
    if ($v{earlier_play}) { my $e = net("earlier_play", "earlier_idle");
      my $ev = net("earlier_volume", "earlier_idle");
      printf "earlier net   median %.4f, / floor net %.2f\n", $e, $f > 0 ? $e / $f : 0;
      printf "earlier volume window net median %.4f, / floor net %.2f\n", $ev, $f > 0 ? $ev / $f : 0 }' < "$results"
}
playing_rounds plain
# A client with a 25 ms buffer keeps the sink awake at short latency, as a desktop with
# another player or a call running does.
pacat --latency-msec=25 --raw /dev/zero &
loader=$!
sleep 1
playing_rounds loaded
kill "$loader"
wait "$loader" 2>/dev/null || true

echo "== standing still for 15 s before any Play"
env XDG_CONFIG_HOME="$work/short/config" "${qt_env[@]}" "$probe" idle 15
echo "== standing still for 15 s before any Play, the text window shown"
env XDG_CONFIG_HOME="$work/text/config" "${qt_env[@]}" "$probe" idle 15
if [ -n "${EARLIER_PROBE:-}" ]; then
  echo "== the earlier build, the same"
  env XDG_CONFIG_HOME="$work/text/config" "${qt_env[@]}" "$EARLIER_PROBE" idle 15
fi
echo "== standing still for 15 s after a track's end"
env XDG_CONFIG_HOME="$work/short/config" "${qt_env[@]}" "$probe" ended 15
