#!/bin/sh
# clean_test.sh SOURCE_DIR
# `make clean` removes every build folder the Makefile names (each `..._BUILD ?= folder`, the
# game's own included), so a folder added for a new command is not left behind. Reads what
# `make -n clean` would run; nothing is removed.
set -eu
cd "$1"
unset MAKEFLAGS MFLAGS MAKELEVEL

folders=$(sed -n 's/^[A-Z_]*BUILD ?= *\([^ ]*\) *$/\1/p' Makefile)
# The folders as the Makefile names them, not as the make that runs the tests was told
# (`make test BUILD=build-libcxx` hands BUILD down through the environment).
for name in $(sed -n 's/^\([A-Z_]*BUILD\) ?=.*$/\1/p' Makefile); do
  unset "$name"
done
if [ -z "$folders" ]; then
  echo "the Makefile names no build folder" >&2
  exit 1
fi
removed=$(make -n clean | tr ' ' '\n')
status=0
for folder in $folders; do
  if ! printf '%s\n' "$removed" | grep -qxF "$folder"; then
    echo "make clean leaves $folder/" >&2
    status=1
  fi
done
exit $status
