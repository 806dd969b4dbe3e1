#!/usr/bin/env bash
# The program as a Linux desktop installs it: the desktop entry and AppStream data
# validate, an install into a DESTDIR has every file in place, and the Debian package
# names its dependencies and unpacks into a scratch root.
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() { # description, command...
  local what=$1
  shift
  if "$@" >"$work/out" 2>&1; then
    echo "ok   $what"
  else
    echo "FAIL $what"
    cat "$work/out"
    failed=$((failed + 1))
  fi
}

check "desktop entry validates" desktop-file-validate "$source_dir/app/share/org.pelravolt.PelRavolt.desktop"
check "metainfo validates" appstreamcli validate --no-net "$source_dir/app/share/org.pelravolt.PelRavolt.metainfo.xml"

DESTDIR="$work/root" cmake --install "$build_dir" --prefix /usr >/dev/null
root=$work/root
program=$(readlink -f "$root/usr/bin/pelravolt")
check "bin/pelravolt leads to the program" test -x "$program"
check "its real path holds PELRAVOLT and TEXLIVE" bash -c "[[ '${program^^}' == *PELRAVOLT* && '${program^^}' == *TEXLIVE* ]]"
for tool in veskltxmk pdfopen associate tex/xvelmont.cls; do
  check "dist/$tool beside the program" test -e "$(dirname "$program")/dist/$tool"
done
for file in applications/org.pelravolt.PelRavolt.desktop \
            icons/hicolor/scalable/apps/org.pelravolt.PelRavolt.svg \
            icons/hicolor/48x48/apps/org.pelravolt.PelRavolt.png \
            metainfo/org.pelravolt.PelRavolt.metainfo.xml; do
  check "share/$file installed" test -s "$root/usr/share/$file"
done

(cd "$build_dir" && cpack -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/*.deb)
dpkg-deb --info "$deb" >"$work/info"
for dependency in libqt6widgets6 libqscintilla2-qt6-15 libhunspell-1.7-0 hunspell-ko hunspell-en-us \
                  texlive-xetex texlive-lang-korean latexmk xdg-utils; do
  check "the package depends on $dependency" grep -q "Depends:.*$dependency" "$work/info"
done
check "the package recommends a SyncTeX viewer" grep -q "Recommends: evince | okular | zathura | qpdfview" "$work/info"
dpkg -x "$deb" "$work/unpacked"
check "the package unpacks the program" test -L "$work/unpacked/usr/bin/pelravolt"
check "the package unpacks the desktop entry" test -s "$work/unpacked/usr/share/applications/org.pelravolt.PelRavolt.desktop"

echo "$failed failed"
exit $((failed > 0))
