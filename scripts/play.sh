#!/usr/bin/env bash
# Sets up, builds and starts Zembrit with a local logon in the demo
# installation (a copy of examples/ under build/demo, where the game keeps its
# files).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
demo=build/demo
mkdir -p "$demo"
cp -r examples/. "$demo/"
cd "$demo"
exec ../zembrit zembrit.cfg /L
