#!/usr/bin/env bash
# Installs what is missing, builds, lays out the demo installation folder and
# starts the reader in it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
demo=build/demo
if [ ! -x "$demo/pendrik" ]; then
  echo "The reader is not built yet: the demo tree is in $demo." >&2
  exit 1
fi
cd "$demo"
exec ./pendrik
