#!/usr/bin/env bash
# Whole-program measures of big folders: the real executable under Xvfb, with a private
# pulseaudio server and a private configuration folder, timed from outside by
# sonelka_paint_probe. For each folder size, in interleaved runs:
#   find_ms          `find DIR -iname '*.wav' | sort -f > /dev/null`, the yardstick
#   start            start to first paint and peak RSS, nothing selected
#   start_selected   the same with every WAVE file in the saved selection, then the
#                    exit (the player's close box), which saves that selection again
#   ctrl_a           a start with nothing selected, then Ctrl+A until the list changes
#   floor            the Qt floor (sonelka_qt_floor: a bare window, a label and a slider)
#                    to its first paint and its peak RSS then
# Every file is a hard link to one short silent WAVE file, plus one other file a five.
#
# usage: bench/measure_playlist.sh BUILD_DIR [SONELKA...]
#   BUILD_DIR holds bench/sonelka_paint_probe (-DSONELKA_BENCH=ON); the programs to
#   measure default to BUILD_DIR/src/sonelka (give an older build to compare).
#   SIZES (default "10000 100000"), RUNS (default 5) and PROBE_TIMEOUT_S (default 120)
#   come from the environment. Prints one line a measure and the medians.
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [SONELKA...]}
shift
probe="$build/bench/sonelka_paint_probe"
floor="$build/bench/sonelka_qt_floor"
for tool in "$probe" "$floor"; do
  [ -x "$tool" ] || { echo "no $tool: build the sonelka_paint_probe and sonelka_qt_floor targets" >&2; exit 2; }
done
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=("$build/src/sonelka")
sizes=${SIZES:-10000 100000}
runs=${RUNS:-5}
timeout_s=${PROBE_TIMEOUT_S:-120}

work=$(mktemp -d)
# shellcheck source=bench/bench_tools.sh
. "$(dirname "$0")/bench_tools.sh"
cleanup() {
  stop_private_xvfb
  stop_private_pulse
  rm -rf "$work"
}
trap cleanup EXIT
start_private_pulse "$work"
start_private_xvfb "$work"

sparse_wave "$work/track.wav" 17640

# make_folder N: a folder of N WAVE names (mixed case, not in order) and N/5 others, hard
# links to copies of one short WAVE file (a file takes at most 65,000 links).
make_folder() {
  local folder="$work/music$1"
  mkdir -p "$folder"
  perl -e 'my ($n, $dir, $template) = @ARGV;
    open(my $in, "<:raw", $template) or die "$template: $!";
    my $bytes = do { local $/; <$in> };
    my $source;
    for my $i (0 .. $n + $n / 5) {
      if ($i % 50000 == 0) {
        $source = "$dir/../source$i.wav";
        open(my $out, ">:raw", $source) or die "$source: $!";
        print $out $bytes;
        close $out;
      }
      my $key = ($i * 7919) % $n;
      my $name = $i < $n ? sprintf("Track %d %d.%s", $key % 97, $key, $i % 3 ? "wav" : "WAV") : "notes $i.txt";
      link $source, "$dir/$name" or die "link: $!";
    }' "$1" "$folder" "$work/track.wav"
  [ "$(find "$folder" -iname '*.wav' | wc -l)" = "$1" ] || { echo "could not make $folder" >&2; exit 1; }
  echo "$folder"
}

# make_config FOLDER SELECTED: a configuration folder starting in FOLDER, with the saved
# selection holding every WAVE name when SELECTED is 1.
make_config() {
  local config="$work/config-$(basename "$1")-$2"
  local data="$config/tavur/sonelka"
  mkdir -p "$data"
  printf '[OPTIONS]\r\nDirectry=%s\r\nDirList.Show=-1\r\nDirInput.Show=0\r\nTxtList.Show=0\r\nGrpDsp.Show=0\r\nPopupWaveStart=False\r\n' \
    "$1" > "$data/SONELKA.INI"
  : > "$data/DIRHSTRY.TXT"
  if [ "$2" = 1 ]; then
    mkdir -p "$data/DIRLIST$1"
    find "$1" -iname '*.wav' -printf '%f\r\n' > "$data/DIRLIST$1/dirlist.txt"
  fi
  echo "$config"
}

# The entry the start loads, which names the player window.
first_entry() {
  find "$1" -iname '*.wav' -printf '%f\n' | perl -e 'print((sort { lc($a) cmp lc($b) or $a cmp $b } <STDIN>)[0])' | tr -d '\n'
}

# probe CONFIG PROGRAM PROBE_ARGS...: runs the program on a fresh copy of CONFIG.
probe() {
  local config=$1 program=$2
  shift 2
  rm -rf "$work/config" "$work/home/.cache"
  cp -a "$config" "$work/config"
  PROBE_TIMEOUT_MS=$((timeout_s * 1000)) XDG_CONFIG_HOME="$work/config" HOME="$work/home" timeout -s KILL $((timeout_s + 5)) \
    "$probe" "$@" -- "$program" 2>>"$work/probe.log" || echo "failed (over ${timeout_s} s or an error)"
}

results="$work/results"
: > "$results"
for n in $sizes; do
  folder=$(make_folder "$n")
  plain=$(make_config "$folder" 0)
  selected=$(make_config "$folder" 1)
  player=$(first_entry "$folder")
  for run in $(seq "$runs"); do
    start_ns=$(date +%s%N)
    find "$folder" -iname '*.wav' | sort -f > /dev/null
    end_ns=$(date +%s%N)
    echo "$n floor - $(PROBE_TIMEOUT_MS=$((timeout_s * 1000)) timeout -s KILL $((timeout_s + 5)) \
      "$probe" floor -- "$floor" idle 60 2>>"$work/probe.log" || echo failed)" >> "$results"
    echo "$n find - $(awk -v ns=$((end_ns - start_ns)) 'BEGIN { printf "find_ms=%.1f", ns / 1e6 }')" >> "$results"
    for program in "${programs[@]}"; do
      echo "$n start $program $(probe "$plain" "$program" "$folder")" >> "$results"
      echo "$n start_selected $program $(probe "$selected" "$program" --close "$player" "$folder")" >> "$results"
      echo "$n ctrl_a $program $(probe "$plain" "$program" --ctrl-a "$folder")" >> "$results"
    done
    echo "size $n, run $run done" >&2
  done
  rm -rf "$folder"
done

cat "$results"
echo
echo "medians (size, measure, program: figures)"
perl -e 'my %v;
  while (<STDIN>) {
    my ($n, $what, $program, @fields) = split;
    for (@fields) { push @{$v{"$n $what $program"}{$1}}, $2 if /^(\w+)=([\d.]+)$/ }
  }
  for my $key (sort keys %v) {
    my @parts;
    for my $field (sort keys %{$v{$key}}) {
      my @s = sort { $a <=> $b } @{$v{$key}{$field}};
      push @parts, "$field=" . $s[$#s / 2] . " (of " . @s . ")";
    }
    print "$key: @parts\n";
  }' < "$results"
