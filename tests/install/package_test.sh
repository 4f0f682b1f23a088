#!/usr/bin/env bash
# The installed layout and the Debian package: installs into a folder, checks
# the desktop entry, icon and file types, builds the package, unpacks it with
# dpkg -x and runs the program from there.
# Usage: package_test.sh BUILD_DIR VERSION CMAKE CPACK
set -euo pipefail
build=$1 version=$2 cmake=$3 cpack=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# cmake --install
DESTDIR="$tmp/root" "$cmake" --install "$build" --prefix /usr >/dev/null
root=$tmp/root/usr
for f in bin/plivora share/applications/plivora.desktop share/icons/hicolor/scalable/apps/plivora.svg \
         share/mime/packages/plivora.xml share/doc/plivora/samples-LICENSE.md; do
  [ -f "$root/$f" ] || fail "cmake --install did not place $f"
done
desktop-file-validate "$root/share/applications/plivora.desktop" || fail "the desktop entry is not valid"
xmllint --noout "$root/share/icons/hicolor/scalable/apps/plivora.svg" || fail "the icon is not well-formed SVG"
grep -q '^MimeType=.*application/x-plivora-project;.*audio/midi;.*application/vnd.recordare.musicxml+xml;.*application/x-musescore;' \
  "$root/share/applications/plivora.desktop" || fail "Open with: the desktop entry lacks file types"
# The file types as the system's MIME database takes them up.
mkdir -p "$tmp/mime/packages"
cp "$root/share/mime/packages/plivora.xml" "$tmp/mime/packages/"
update-mime-database "$tmp/mime" 2>"$tmp/mime.log" || { cat "$tmp/mime.log" >&2; fail "update-mime-database refused the file types"; }
grep -q '^application/x-plivora-project:\*\.accproj$' "$tmp/mime/globs" || fail "no type for .accproj"
grep -q '^application/x-plivora-player:\*\.accplay$' "$tmp/mime/globs" || fail "no type for .accplay"
# Run from the installed place, far from the build.
(cd "$tmp" && env -i PATH=/usr/bin:/bin "$root/bin/plivora" --version) | grep -qx "plivora $version" \
  || fail "the installed program does not run"

# cpack -G DEB, then dpkg -x
(cd "$build" && "$cpack" -G DEB -B "$tmp/package" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$tmp"/package/plivora_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6multimedia6 libsndfile1 libzip4 qt6-qpa-plugins; do
  echo "$depends" | grep -q "$lib" || fail "the package does not depend on $lib: $depends"
done
dpkg-deb -f "$deb" Recommends | grep -q qt6-translations-l10n || fail "Qt's translations are not recommended"
dpkg -x "$deb" "$tmp/unpacked"
(cd "$tmp" && env -i PATH=/usr/bin:/bin "$tmp/unpacked/usr/bin/plivora" --version) | grep -qx "plivora $version" \
  || fail "the packaged program does not run"
desktop-file-validate "$tmp/unpacked/usr/share/applications/plivora.desktop" || fail "the packaged desktop entry"
[ -f "$tmp/unpacked/usr/share/mime/packages/plivora.xml" ] || fail "the package lacks the file types"
echo "package and install layout: ok"
