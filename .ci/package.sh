#!/usr/bin/env bash
# Builds the packages of the default preset and checks them: the tool unpacked from the .deb and
# from the .tar.gz prints the same and writes the same report on the packaged example exchange as
# the build tree's tool on examples/, the manual page is the source compressed and mandoc finds
# nothing to remark in it, both packages hold the licence, the users' README and a stripped
# binary, the .tar.gz unpacks into one folder named after it, and
# `lintian -I --pedantic` finds nothing beyond the package's own overrides.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset default >/dev/null
cmake --build --preset default
cpack --preset default >/dev/null

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build/CPackConfig.cmake)
deb=build/stockscreen_${version}_$(dpkg --print-architecture).deb
tgz=build/stockscreen-$version-Linux.tar.gz
date=20261218
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "$tgz:"
tar tzf "$tgz"
echo "$deb:"
dpkg-deb -c "$deb"
dpkg-deb -f "$deb" Package Version Architecture Depends Section Maintainer

# The installed trees, each with the prefix where bin/ and share/ are.
dpkg-deb -x "$deb" "$scratch/deb"
tar xzf "$tgz" -C "$scratch"
if tar tzf "$tgz" | grep -v "^stockscreen-$version-Linux/"; then
  echo "$tgz holds entries outside its folder stockscreen-$version-Linux/"
  exit 1
fi
declare -A prefix=([deb]=$scratch/deb/usr [tgz]=$scratch/stockscreen-$version-Linux)

# Runs `tool` with the date and with --version on a copy of the exchange `examples`, in
# $scratch/run-NAME.
screen() {
  local name=$1 tool=$2 examples=$3
  cp -r "$examples" "$scratch/run-$name"
  (cd "$scratch/run-$name" && "$tool" "$date" >out && "$tool" --version >version)
}
screen build "$PWD/build/stockscreen" examples
for name in deb tgz; do
  root=${prefix[$name]}
  screen "$name" "$root/bin/stockscreen" "$root/share/doc/stockscreen/examples"
  for file in out "$date" version; do
    cmp "$scratch/run-build/$file" "$scratch/run-$name/$file"
  done
  gzip -dc "$root/share/man/man1/stockscreen.1.gz" | cmp - stockscreen.1
done
printf 'stockscreen %s\r\n' "$version" | cmp - <(head -n 1 "$scratch/run-deb/version")
grep -q '^License MIT' "$scratch/run-deb/version"
cmp LICENSE "${prefix[tgz]}/share/doc/stockscreen/LICENSE"
for name in deb tgz; do
  cmp packaging/README "${prefix[$name]}/share/doc/stockscreen/README"
done
cmp packaging/debian/copyright "${prefix[deb]}/share/doc/stockscreen/copyright"
for name in deb tgz; do
  if file "${prefix[$name]}/bin/stockscreen" | grep -q 'not stripped'; then
    echo "the $name package's binary is not stripped"
    exit 1
  fi
done
mandoc -Tlint -W style stockscreen.1
echo "the packaged tools print and write what the build tree's does" \
  "($(wc -l <"$scratch/run-build/$date") report lines)"

status=0
lintian_out=$(lintian -I --pedantic "$deb" 2>&1) || status=$?
echo "lintian -I --pedantic:"
echo "$lintian_out"
# Status 1 is lintian's own failure; 2 says that it found errors, which are looked at below.
if [ "$status" -ne 0 ] && [ "$status" -ne 2 ]; then
  echo "lintian did not run to the end (status $status)"
  exit 1
fi
if echo "$lintian_out" | grep '^[EWIPX]: '; then
  echo "lintian has remarks on $deb beyond the overrides in packaging/debian/lintian-overrides"
  exit 1
fi
