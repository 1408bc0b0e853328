file(REMOVE_RECURSE
  "libcorvane-trace.a"
)
