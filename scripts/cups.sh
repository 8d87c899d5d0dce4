#!/usr/bin/env bash
# A print queue for tests that print for real: starts the CUPS scheduler when
# it is not running, adds a cups-pdf queue and makes it the default printer.
# cups-pdf writes each job as a PDF (for root under /root/PDF, see the Out
# line of /etc/cups/cups-pdf.conf). "stop" removes the queue and stops the
# scheduler again when this script started it. Needs root, as CI runs.
set -u
queue=ZPB_PDF
state=${2:-/tmp/zpb-cups}
ppd=$(ls /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd /usr/share/ppd/cups-pdf/*.ppd 2>/dev/null | head -n1)

running() { lpstat -r 2>/dev/null | grep -q "is running"; }

case "${1:-}" in
  start)
    mkdir -p "$state"
    if ! running; then
      command -v cupsd >/dev/null || { echo "cupsd is not installed (scripts/deps.sh)"; exit 1; }
      setsid cupsd -f </dev/null >"$state/cupsd.out" 2>&1 &
      echo $! >"$state/pid"
      for _ in $(seq 100); do running && break; sleep 0.1; done
      running || { echo "cupsd does not answer"; tail -n 20 /var/log/cups/error_log 2>/dev/null; exit 1; }
    fi
    [ -n "$ppd" ] || { echo "no cups-pdf PPD (printer-driver-cups-pdf)"; exit 1; }
    lpadmin -p "$queue" -v cups-pdf:/ -P "$ppd" -E 2>"$state/lpadmin.err" \
      || { cat "$state/lpadmin.err"; exit 1; }
    lpadmin -d "$queue" || exit 1
    cupsenable "$queue" 2>/dev/null
    cupsaccept "$queue" 2>/dev/null
    lpstat -d
    ;;
  stop)
    lpadmin -x "$queue" 2>/dev/null
    pid=$(cat "$state/pid" 2>/dev/null)
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null
      for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      rm -f "$state/pid"
    fi
    echo "print queue removed"
    ;;
  *) echo "usage: $0 start|stop [state-dir]" >&2; exit 2 ;;
esac
exit 0
