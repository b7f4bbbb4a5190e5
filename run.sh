#!/usr/bin/env bash
# Installs what is missing, builds and starts the gallery. Without a display it runs the
# gallery on a virtual X server and saves a screenshot of its main window as gallery.png.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
gallery=build/default/app/Vantrel
if [[ ! -x $gallery ]]; then
    echo "The gallery program is not built yet: there is nothing to start." >&2
    exit 1
fi
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$gallery"
fi
exec ./tools/run-on-xvfb.sh "$gallery" gallery.png
