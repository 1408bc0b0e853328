file(REMOVE_RECURSE
  "libconversion.a"
)
