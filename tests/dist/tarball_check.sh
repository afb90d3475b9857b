#!/usr/bin/env bash
# The source tarball: made again from its own extracted contents (no git there) it is the same
# bytes, it holds nothing from build/ and every file belongs to root with a fixed date, and a
# version that VERSION and the manual page disagree on is refused before anything is made.
#
# usage: tarball_check.sh SOURCE_DIR WORKDIR
set -euo pipefail
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work/one" "$work/extracted"
fail() {
  echo "FAIL: $*"
  exit 1
}

tarball=$("$src/packaging/dist" "$work/one")
version=$(head -n 1 "$src/VERSION")
[[ $(basename "$tarball") == "tinystage-$version.tar.xz" ]] || fail "named $(basename "$tarball")"
listing=$(tar -tvJf "$tarball")
if grep -E " tinystage-$version/(build|\.git)(/| |$)" <<<"$listing"; then fail "it holds build/ or .git"; fi
grep -q " tinystage-$version/VERSION$" <<<"$listing" || fail "no VERSION in it"
[[ -z $(awk '$2 != "0/0"' <<<"$listing") ]] || fail "files not owned by 0/0"
[[ $(awk '{print $4, $5}' <<<"$listing" | sort -u | wc -l) -eq 1 ]] || fail "files of more than one date"

tar -xJf "$tarball" -C "$work/extracted"
tree=$work/extracted/tinystage-$version
again=$("$tree/packaging/dist" "$work/again")
cmp "$tarball" "$again" || fail "the tarball made from its own contents differs"

echo "9.9.9" >"$tree/VERSION"
if said=$("$tree/packaging/dist" "$work/refused" 2>&1); then fail "a VERSION the manual page disagrees with was accepted"; fi
[[ $said == *"versions differ: VERSION 9.9.9"*"manual page $version"* ]] || fail "the refusal says: $said"
[[ ! -e $work/refused/tinystage-9.9.9.tar.xz ]] || fail "a refused version still made a tarball"
echo "reproducible from its own contents, nothing from build/, a disagreeing version refused"
