#!/usr/bin/env bash
# build.sh DIR [cmake options...] [--target T]: configures and builds one tree
# (all of it, or the one target).
set -euo pipefail
dir=$1; shift
options=(); target=()
while [ $# -gt 0 ]; do
  case $1 in
    --target) target=(--target "$2"); shift 2 ;;
    *) options+=("$1"); shift ;;
  esac
done
cd "$(dirname "$0")/.."
cmake -S . -B "$dir" "${options[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" "${target[@]}"
