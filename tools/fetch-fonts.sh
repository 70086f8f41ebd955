#!/usr/bin/env bash
# The outlined Material Icons font is not packaged by Debian; take it from the npm registry once.
set -euo pipefail
cd "$(dirname "$0")/.."
dest=.cache/fonts
[ -f "$dest/material-icons-outlined.woff" ] && exit 0
mkdir -p "$dest"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && npm pack --silent material-icons@1.13.14 >/dev/null && tar xzf material-icons-1.13.14.tgz)
cp "$tmp/package/iconfont/material-icons-outlined.woff" "$tmp/package/LICENSE" "$dest/"
