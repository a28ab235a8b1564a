#!/usr/bin/env bash
# The browser test from a clean clone: the web build (scripts/web, whose
# libraries come from the cache when built before), puppeteer-core as
# package-lock.json pins it, then the test in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/web --build-only
cd tests/web
npm ci --no-audit --no-fund --loglevel=error
node --test --test-concurrency=1 web.test.mjs
