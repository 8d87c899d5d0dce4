#!/usr/bin/env bash
# A private PulseAudio daemon with a null sink, a silent source listed first
# and a 440 Hz tone source ("zpbtone", for takes with known content) as the
# default source, so sound tests play and record for real without a sound
# card, and a recorder that took the first source listed would hear nothing.
# Clients find it through PULSE_SERVER=unix:<dir>/native, <dir> being the
# second argument (one per build folder, so two builds can test side by side).
set -u
dir=${2:-/tmp/zpb-pulse}
export PULSE_RUNTIME_PATH=$dir PULSE_STATE_PATH=$dir/state PULSE_SERVER=unix:$dir/native
case "${1:-}" in
  start)
    "$0" stop "$dir" >/dev/null 2>&1
    mkdir -p "$dir/state"
    pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit --use-pid-file=yes \
      --system=no -n \
      --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
      --load="module-null-source source_name=zpbsource" \
      --load="module-null-sink sink_name=zpbsink" \
      --load="module-null-sink sink_name=zpbtonesink" \
      --load="module-sine sink=zpbtonesink frequency=440" \
      --load="module-remap-source master=zpbtonesink.monitor source_name=zpbtone" \
      --log-target=file:$dir/log 2>>"$dir/start.err" || { cat "$dir/start.err" "$dir/log" 2>/dev/null; exit 1; }
    for _ in $(seq 50); do
      pactl info >/dev/null 2>&1 && break
      sleep 0.1
    done
    pactl set-default-sink zpbsink && pactl set-default-source zpbtone || { cat "$dir/log"; exit 1; }
    # A null sink left to itself renders two seconds at a time, so a short
    # sound would be swallowed in one gulp instead of played. A listener
    # asking for a low latency keeps it clocked like a sound card; its first
    # long cycle is over before any test plays. The tone comes through a
    # null sink too (a sine source renders in two-second blocks, which would
    # leave short takes empty), clocked the same way.
    : > "$dir/listener.pid"
    for mon in zpbsink.monitor zpbtonesink.monitor; do
      setsid parec --device=$mon --latency-msec=10 --raw >/dev/null 2>&1 </dev/null &
      echo $! >> "$dir/listener.pid"
    done
    sleep 2.2
    echo "pulseaudio up"
    ;;
  stop)
    for p in $(cat "$dir/listener.pid" 2>/dev/null); do kill "$p" 2>/dev/null; done
    rm -f "$dir/listener.pid"
    pid=$(cat "$dir/pid" 2>/dev/null)
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null
      for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null
      rm -f "$dir/pid"
    fi
    echo "pulseaudio down"
    ;;
  *) echo "usage: $0 start|stop [dir]" >&2; exit 2 ;;
esac
exit 0
