# Sourced by the scripts that drive a window. start_display [WIDTHxHEIGHT] starts an Xvfb of its
# own on the first free display number with the openbox window manager and exports DISPLAY;
# stop_display ends both.
start_display() {
  local number=90
  while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
  Xvfb ":$number" -screen 0 "${1:-1280x900}x24" -nolisten tcp > /dev/null 2>&1 &
  display_server=$!
  export DISPLAY=":$number"
  for _ in $(seq 100); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.05; done
  openbox > /dev/null 2>&1 &
  window_manager=$!
  sleep 0.5
}

stop_display() {
  kill "${window_manager:-}" "${display_server:-}" 2> /dev/null || true
}
