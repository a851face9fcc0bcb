#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# Warnings are errors here: this is the developers' and CI's build.
scripts/setup.sh build -DZEMBRIT_WERROR=ON
ctest --test-dir build --output-on-failure -j "$(nproc)"
