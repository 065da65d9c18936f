# Sourced by the tests that run the real game: a fresh work folder with its
# own settings (a window of 800 x 600 on the first run; the logo screens
# shown when the first argument is 1), the null sound driver, and a leak
# report that is kept to be read rather than ending the run (the system's GL
# driver and SDL leave blocks behind whose frames then name no module).
# A third argument, when given, is added to the settings' top dictionary
# (plist keys and values).
# Usage: prepare_game_env WORKDIR SHOW_LOGOS [EXTRA_PLIST]
prepare_game_env() {
  local work=$1 skip=$((1 - $2)) extra=${3:-}
  rm -rf "$work"
  mkdir -p "$work/config/tessarch"
  export XDG_CONFIG_HOME=$work/config
  export ALSOFT_DRIVERS=null
  cat > "$work/config/tessarch/preferences.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>settings.ini#Graphix</key>
  <dict>
    <key>AutoDetectSettings</key><integer>0</integer>
    <key>FullScreen</key><integer>0</integer>
    <key>Width</key><integer>800</integer>
    <key>Height</key><integer>600</integer>
    <key>SkipAll</key><integer>$skip</integer>
  </dict>
$extra
</dict>
</plist>
PLIST
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}abort_on_error=0"
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}exitcode=0"
}

# The lines of a game's log that tell of a fault: a missing resource, an
# error, an assertion, a text key with no record (an error for the tables,
# a warning for the formatted texts). Prints them; false when there is none.
log_faults() {
  grep -E "Resource not found|^ERROR \[|\[assert\]|Record for '.*' key not found" "$@"
}

# True when the leak report names a frame of our own code.
leaks_our_memory() {
  grep -q "LeakSanitizer" "$1" &&
    sed -n '/LeakSanitizer/,$p' "$1" | grep -Eq " in (Windows|Quarn|Tools|testsupport)::|\.\./(src|app)/"
}

# Waits up to the seconds given for the process to end; false when it still
# runs.
wait_for_exit() {
  local pid=$1 seconds=$2
  for _ in $(seq 1 $((seconds * 5))); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.2
  done
  ! kill -0 "$pid" 2>/dev/null
}
