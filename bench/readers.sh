#!/usr/bin/env bash
# The readers of outside input on hostile shapes at n and 4n: the time ratio shows linear time.
set -euo pipefail
cd "$(dirname "$0")/.."
build/bin/readers_bench
