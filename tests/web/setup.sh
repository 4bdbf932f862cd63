#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs playwright-core (the browser driver, without browsers of its own:
# the test drives Debian's chromium) into tests/web/node_modules, and npm
# first when it is missing. (npm is not among scripts/install-deps' packages:
# a Node.js that brings its own npm conflicts with Debian's npm package.)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -f "$here/node_modules/playwright-core/package.json" ]; then exit 0; fi
if ! command -v npm >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "installing: npm" >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq npm >&2
fi
cd "$here"
npm install --no-audit --no-fund --loglevel=error >&2
