#!/usr/bin/env bash
# An .ASC written below -o onto a file system that keeps whole seconds only
# (ext2 with 128-byte inodes; FAT keeps two) is not older than its trace,
# whose time has a fraction of a second: the next -u run leaves it alone.
# The file system is an image in a temporary folder, mounted in a mount
# namespace of the test's own, so the machine's mounts never change.
# Usage: coarse_times_test.sh DAT2ASC TRACE   (exit 77: skipped)
set -euo pipefail
dat2asc=$1 trace=$2
skip() { echo "coarse_times_test: SKIPPED: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "mounting a file system needs root"
command -v mkfs.ext2 >/dev/null || skip "no mkfs.ext2 (e2fsprogs)"
command -v unshare >/dev/null || skip "no unshare (util-linux)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
truncate -s 8M "$work/image"
mkfs.ext2 -q -F -I 128 "$work/image" >/dev/null
mkdir "$work/mnt" "$work/in"
cp "$trace" "$work/in/TR2A.DAT"
touch -d '2024-01-02 03:04:05.7' "$work/in/TR2A.DAT"

status=0
unshare --mount --propagation private bash -s "$dat2asc" "$work" <<'INNER' || status=$?
set -euo pipefail
dat2asc=$1 work=$2
mount -o loop "$work/image" "$work/mnt" 2>/dev/null || exit 77
trap 'umount "$work/mnt"' EXIT
cd "$work/in"
"$dat2asc" -o "$work/mnt/out" TR2A.DAT
trace_time=$(stat -c %.9Y TR2A.DAT) asc_time=$(stat -c %.9Y "$work/mnt/out/TR2A.ASC")
echo "trace $trace_time, .ASC $asc_time"
again=$("$dat2asc" -u -v -o "$work/mnt/out" TR2A.DAT)
[ "$again" = "TR2A.DAT: up to date" ] || { echo "the second -u run said: $again" >&2; exit 1; }
INNER
[ "$status" -ne 77 ] || skip "no loop device to mount the image"
[ "$status" -eq 0 ] || { echo "coarse_times_test: failed" >&2; exit 1; }
echo "coarse_times_test: passed"
