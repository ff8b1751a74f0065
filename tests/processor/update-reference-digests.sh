#!/bin/sh
# Regenerates the sound lock: renders every factory preset with the build in the given
# folder (default: build), rewrites tests/processor/ReferenceDigests.txt and keeps the
# renders in <build>/reference-audio for the test's mismatch report. Where that folder
# holds the previous renders, it prints how far each changed preset moved.
#
# Run it only for a deliberate change of sound, and state its summary line in the
# commit. The digests hold for GCC 12 on x86-64 without -march or -ffast-math.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --target reference_digests
"$build/tests/reference_digests" "$here/ReferenceDigests.txt" "$build/reference-audio"
