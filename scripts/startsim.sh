# Sourced by ./run. start_sim PROGRAM ARGS... starts the simulated unit in the
# background and returns 0 once it says it listens, with its process ID in
# SIM_PID; what it says later goes to stderr. When it ends first (a port it
# cannot listen on, a bad argument, --help), its own messages go to stderr
# and start_sim returns 1 with the unit's exit status in SIM_STATUS; a unit
# still silent after NORVANTA_SIM_START_SECONDS (default 10) is stopped, with
# SIM_STATUS 1. stop_sim ends the unit that start_sim started.

start_sim() {
  SIM_PID=
  SIM_STATUS=1
  local dir fifo out line= left status
  dir="$(mktemp -d)" || return 1
  fifo="$dir/out"
  if ! mkfifo "$fifo"; then
    rm -rf "$dir"
    return 1
  fi
  "$@" >"$fifo" 2>&1 &
  SIM_PID=$!
  exec {out}<"$fifo"
  rm -rf "$dir"

  local deadline=$((SECONDS + ${NORVANTA_SIM_START_SECONDS:-10}))
  while left=$((deadline - SECONDS)); ((left > 0)); do
    if IFS= read -r -t "$left" -u "$out" line; then
      if [[ $line == *" listening on "* ]]; then
        printf '%s\n' "$line"
        # Keeps reading, or the unit's next message would find the pipe closed.
        cat <&"$out" >&2 &
        exec {out}<&-
        return 0
      fi
      printf '%s\n' "$line" >&2
    else
      status=$?
      [[ -z $line ]] || printf '%s\n' "$line" >&2
      if ((status > 128)); then
        break # timed out
      fi
      exec {out}<&-
      status=0
      wait "$SIM_PID" || status=$?
      SIM_PID=
      SIM_STATUS=$status
      return 1
    fi
  done
  exec {out}<&-
  printf '%s\n' "The simulated unit did not say it listens within ${NORVANTA_SIM_START_SECONDS:-10} s; stopped it." >&2
  stop_sim
  return 1
}

stop_sim() {
  if [[ -n ${SIM_PID-} ]]; then
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
    SIM_PID=
  fi
}
