# Sourced by ./run, ./test and .ci/run: installs the Debian packages that are missing.

# Installs those of the named packages that are not installed, through apt-get (with sudo when
# not root), printing the one command it runs on standard error; apt's own output is shown there
# only when the install fails, so that nothing of it reaches standard output (the listing that
# ./run gives). Where there is no apt-get, says what to install by hand and fails.
install_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  ((${#missing[@]} == 0)) && return 0
  if ! command -v apt-get >/dev/null; then
    echo "$0: install these by hand (Debian's names for them): ${missing[*]}" >&2
    return 1
  fi
  local as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "$0: as root, run: apt-get update && apt-get install -y ${missing[*]}" >&2
      return 1
    fi
    as_root=(sudo)
  fi
  # The package lists of a fresh machine are empty, or old: they are brought up to date first.
  local command="apt-get update -qq && apt-get install -y -qq --no-install-recommends ${missing[*]}"
  echo "+ ${as_root[*]}${as_root[*]:+ }sh -c '$command'" >&2
  local log
  log="$(mktemp)"
  if ! DEBIAN_FRONTEND=noninteractive "${as_root[@]}" sh -c "$command" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}
