# Reads a window probe's log ("<event> <nanoseconds>" lines, "pane <text>", and the waiter's
# "ended <nanoseconds>") and reports the run's length, its longest time without a repaint and
# where in the run it ended, and the times from the Exit click to the window's hiding and to the
# process's end.
$1 == "run-start" && !start { start = $2; last = $2 }
$1 == "paint" && start && !stop { if ($2 - last > gap) { gap = $2 - last; at = $2 }; last = $2 }
$1 == "run-end" && start && !stop { stop = $2; if ($2 - last > gap) { gap = $2 - last; at = $2 } }
$1 == "pane" && !pane { pane = substr($0, 6) }
$1 == "exit-click" { click = $2 }
$1 == "ended" { ended = $2 }
$1 == "hidden" && click && !hidden { hidden = $2 }
END {
  if (!start || !stop) { print "no whole run was seen"; exit 1 }
  how = (click && click < stop) ? "ended by Exit" : "ended"
  printf "run: %.2f s, %s with the pane at \"%s\"\n", (stop - start) / 1e9, how, pane
  printf "longest time without a repaint during the run: %d ms (ending %.2f s into the run)\n", gap / 1e6, (at - start) / 1e9
  printf "Exit click to window hidden: %d ms, to process end: %d ms\n", (hidden - click) / 1e6, (ended - click) / 1e6
}
