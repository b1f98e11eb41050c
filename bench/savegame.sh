#!/usr/bin/env bash
# The savegame record reader against bare expat on the same large farms.xml.
set -euo pipefail
cd "$(dirname "$0")/.."
build/bin/savegame_bench
