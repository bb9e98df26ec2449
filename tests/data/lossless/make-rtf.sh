#!/usr/bin/env bash
# Regenerates the RTF that LibreOffice writes from each flat ODT source here (report.fodt →
# report.rtf …). The other .rtf files are written by hand and have no source. LibreOffice
# computes the DATE fields' results when it converts: those lines change from day to day.
set -euo pipefail
cd "$(dirname "$0")"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
soffice -env:UserInstallation="file://$profile" --headless --convert-to rtf --outdir . ./*.fodt
