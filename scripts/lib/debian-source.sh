# Sourced by the scripts that build libraries from Debian's source packages
# (scripts/web/build-libs.sh, scripts/fuzz/build-openmpt.sh). The sources come
# through apt from a private list of deb-src entries made from the Debian
# mirrors apt already uses, so neither root nor a change to the system's apt
# set-up is needed. Each library is pinned by its upstream version and the
# SHA-256 of its original tarball; the Debian revision (and with it the
# patches) is whatever the mirror serves.
#
# The sourcing script sets WORK (a scratch folder), LOG (a file in it) and
# VERSIONS (the file that gets one line per package fetched), defines `die`,
# then calls debian_sources_ready once and fetch_source for each package.

# package  upstream-version  sha256-of-original-tarball  patches(debian|none)
# LuaSocket's Debian packaging tarball has been seen missing from the mirror;
# only mime.c is taken from it, which its original tarball holds.
DEBIAN_PINS="
lua5.1     5.1.5                       2640fc56a795f29d28ef15e13c34a47e223960b0240e8cb0a82d9b0738695333 debian
lzo2       2.10                        c0f892943208266f9b6543b3ae308fab6284c5c90e627931446fb49b4221a072 debian
libopenmpt 0.6.9                       479e975abb7dc0fa9cad41bdd31f255d78d43e0726546208058d3c3fcf7b6e5a debian
libstb     0.0~git20220908.8b5f1f3+ds  6949c8ff9f86d982cff1b384f1301a731cbaf3b3fa4d1728c7b48a02386d31d8 debian
luasocket  3.1.0                       35a6819789b51d94a52e6cee12f07cb17cf02927438d76c31231db06bbf31f0b none
"

# deb-src twins of the enabled Debian entries (both the one-line and the
# deb822 form); other vendors' repositories are left out, as they may have
# no sources.
make_source_list() {
  local list=$WORK/apt/sources.list.d/zub-src.sources
  : >"$list"
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk '$1 == "deb" && $0 ~ /\/debian(-security)?\/? / { $1 = "deb-src"; print }' "$file" \
      >>"$WORK/apt/sources.list.d/zub-src.list"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # deb822 stanzas are separated by blank lines.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*\/debian(-security)?\/?([ \n]|$)/ &&
         !/(^|\n)Enabled: *no/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$file" >>"$list"
  done
  [ -s "$list" ] || [ -s "$WORK/apt/sources.list.d/zub-src.list" ] ||
    die "found no Debian mirror in apt's sources"
}

# Makes the private apt set-up and reads the mirrors' source indexes.
debian_sources_ready() {
  local tool
  for tool in apt-get dpkg-source; do
    command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps.sh installs it)"
  done
  mkdir -p "$WORK/apt/lists/partial" "$WORK/apt/cache" "$WORK/apt/sources.list.d"
  APT_OPTS=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$WORK/apt/sources.list.d"
    -o "Dir::State::Lists=$WORK/apt/lists" -o "Dir::Cache=$WORK/apt/cache" -o Debug::NoLocking=1)
  [ "$(id -u)" -eq 0 ] && APT_OPTS+=(-o APT::Sandbox::User=root)
  make_source_list
  apt-get "${APT_OPTS[@]}" update >>"$LOG" 2>&1 || die "apt-get update of the source lists failed (see the log)"
}

# Downloads the original tarball of PACKAGE (and with "debian" its packaging
# and .dsc), checks the pin and unpacks the source into DIR.
fetch_source() {
  local package=$1 dir=$2
  local version sha patches
  read -r version sha patches < <(echo "$DEBIAN_PINS" | awk -v p="$package" '$1 == p { print $2, $3, $4 }')
  [ -n "$version" ] || die "$package is not pinned"
  local uris
  uris=$(apt-get "${APT_OPTS[@]}" source --print-uris "$package" 2>>"$LOG" | grep "^'") ||
    die "the mirror has no source package $package"
  local orig
  orig=$(echo "$uris" | awk -v p="${package}_${version}.orig.tar." 'index($2, p) == 1 { print $2 }')
  if [ -z "$orig" ]; then
    local found
    found=$(echo "$uris" | awk '$2 ~ /\.orig\.tar\./ { print $2 }')
    die "$package: the mirror serves ${found:-no original tarball}, pinned is version $version"
  fi
  local downloads=$WORK/downloads
  mkdir -p "$downloads"
  local uri file size hash
  while read -r uri file size hash; do
    uri=${uri//\'/}
    if [ "$file" = "$orig" ]; then
      hash=SHA256:$sha  # the pin, not the index, decides
    elif [ "$patches" != debian ]; then
      continue
    fi
    /usr/lib/apt/apt-helper download-file "$uri" "$downloads/$file" "$hash" >>"$LOG" 2>&1 ||
      die "$package: cannot download $file, or its checksum is not the expected one (see the log)"
  done <<<"$uris"
  if [ "$patches" = debian ]; then
    local dsc
    dsc=$(echo "$uris" | awk '$2 ~ /\.dsc$/ { print $2 }')
    (cd "$downloads" && dpkg-source -x "$dsc" "$dir") >>"$LOG" 2>&1 || die "$package: dpkg-source failed (see the log)"
    echo "$package $(basename "$dsc" .dsc | sed "s/^${package}_//")" >>"$VERSIONS"
  else
    mkdir -p "$dir"
    tar -xf "$downloads/$orig" -C "$dir" --strip-components=1
    echo "$package $version (original tarball only)" >>"$VERSIONS"
  fi
}
