#!/bin/sh
# The README's commands where make itself is missing, as on a minimal Debian: installs make
# first (with sudo when not run as root), then runs it with the arguments given, so
# `./make.sh run` and `./make.sh test` do what `make run` and `make test` do.
set -eu
cd "$(dirname "$0")"
if ! command -v make >/dev/null 2>&1; then
    if [ "$(id -u)" = 0 ]; then
        sudo=
    elif command -v sudo >/dev/null 2>&1; then
        sudo=sudo
    else
        echo "make.sh: make is missing, and installing it needs root (or sudo)" >&2
        exit 1
    fi
    $sudo apt-get update
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y make
fi
exec make "$@"
