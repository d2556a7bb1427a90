#!/usr/bin/env bash
# check-package.sh DEB - the Debian package checked as a user gets it, with
# nothing installed on the machine:
#
#   1. its control fields, conffiles and file list (dpkg-deb);
#   2. lintian: no error and no warning (an override in the package,
#      packaging/lintian-overrides, carries its reason);
#   3. installed into a scratch root with a dpkg database of its own, its
#      maintainer scripts run there (they act on no running system when
#      DPKG_ROOT is set); the README installed speaks of no build tree and
#      its pictures are there; the maintainer scripts, run again in a mount
#      namespace that shows a running systemd, enable and start nothing;
#   4. from that root: `paragon --version`, one status read of the
#      simulated radio, and the service: the command line of the installed
#      unit run as the unit gives it, under the unit's address-family rule
#      (a seccomp filter, tools/restrict_families.cpp, built here), with
#      the installed settings file turned to the simulated radio, and a
#      network client reading the frequency through it; as root, inside a
#      network namespace made here, with the browser remote on every
#      interface and a browser's request from another namespace, by the
#      address, over HTTPS checked against the service's certificate;
#      SIGTERM must end it with status 0; `systemd-analyze verify` on the
#      unit where it is installed, and its `security` exposure at most 2.5;
#   5. purged from the scratch root: the settings, state and log gone.
#
# Needs dpkg-deb, lintian, a C++ compiler (c++) and, when not run as root,
# fakeroot; as root, ip (iproute2) and curl for the page beyond loopback.
set -euo pipefail
source_dir=$(realpath "$(dirname "$0")/..")

deb=${1:?usage: check-package.sh DEB}
[ -f "$deb" ] || { echo "check-package: no file $deb" >&2; exit 2; }
deb=$(realpath "$deb")

# Every lintian error and warning fails the check: each is something a
# reviewer of the package would send back. What is to be let through goes
# into packaging/lintian-overrides, with its reason, so that lintian itself
# shows it as overridden wherever the package is checked.

work=$(mktemp -d)
server_pid=""
namespaces=()
cleanup() {
    if [ -n "$server_pid" ]; then kill -KILL "$server_pid" 2>/dev/null || true; fi
    for ns in "${namespaces[@]}"; do ip netns delete "$ns" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "check-package: $*" >&2
    failures=$((failures + 1))
}

# 1. The control fields and the files.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = paragon ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = hamradio ] || fail "Section is '$(field Section)', not hamradio"
[ "$(field Priority)" = optional ] || fail "Priority is '$(field Priority)', not optional"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\.[a-z]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is no name and address"
[[ "$(field Version)" =~ ^[0-9.]+-[0-9]+$ ]] || fail "Version '$(field Version)' has no Debian revision"
[[ "$(field Depends)" == *libncursesw6* ]] || fail "Depends lacks the ncurses library: '$(field Depends)'"
field Description | grep -q "browser remote" || fail "the package's description does not mention the browser remote"
[ "$(dpkg-deb --info "$deb" conffiles)" = /etc/paragon/serve.conf ] ||
    fail "the conffiles are not exactly /etc/paragon/serve.conf"

dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's#^\./#/#' >"$work/contents"
for f in /usr/bin/paragon /usr/bin/paragon-sim /usr/share/paragon/paragon.bsv \
         /usr/share/man/man1/paragon.1.gz /usr/share/man/man1/paragon-sim.1.gz \
         /usr/share/doc/paragon/README.md.gz /usr/share/doc/paragon/copyright \
         /usr/share/doc/paragon/changelog.Debian.gz \
         /lib/systemd/system/paragon.service /etc/paragon/serve.conf; do
    grep -qxF "$f" "$work/contents" || fail "the package lacks $f"
done

# 2. lintian, as a reviewer runs it.
lintian --allow-root --display-info --fail-on none "$deb" >"$work/lintian" 2>&1 || true
sed 's/^/  lintian: /' "$work/lintian"
while read -r level _ tag _; do
    case "$level" in
        E:) fail "lintian error: $tag" ;;
        W:) fail "lintian warning: $tag" ;;
    esac
done <"$work/lintian"

# 3. Installed into a scratch root. dpkg wants its database there, and its
# helper programs on the PATH.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
: >"$root/var/lib/dpkg/available"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
scratch_dpkg() {
    PATH=$PATH:/usr/sbin:/sbin "${as_root[@]}" dpkg --root="$root" --force-script-chrootless \
        --force-depends --log=/dev/null "$@"
}
if ! scratch_dpkg --install "$deb" >"$work/dpkg.log" 2>&1; then
    cat "$work/dpkg.log" >&2
    fail "dpkg cannot install the package into a scratch root"
fi
status=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${db:Status-Abbrev}' paragon 2>/dev/null || true)
[ "$status" = "ii " ] || fail "after installing into the scratch root paragon's state is '$status'"
dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Conffiles}\n' paragon | grep -q "/etc/paragon/serve.conf" ||
    fail "dpkg did not register /etc/paragon/serve.conf as a conffile"

# The copyright file names each library the programs are linked with (the
# Depends field, from the programs themselves) and carries the notice of
# what is compiled in: the JSON library's (Expat) for the browser remote.
copyright=$root/usr/share/doc/paragon/copyright
if [ -f "$copyright" ]; then
    for library in $(field Depends | tr ',' '\n' | sed 's/(.*)//; s/|.*//' | tr -d ' '); do
        grep -qw -- "$library" "$copyright" || fail "the copyright file does not name $library, which paragon is linked with"
    done
    grep -q "Niels Lohmann" "$copyright" && grep -q "^License: Expat" "$copyright" &&
        grep -q "Permission is hereby granted" "$copyright" ||
        fail "the copyright file lacks the compiled-in JSON library's notice"
else
    fail "the package installs no copyright file"
fi

# The README for the installed programs: no paths of a build tree, and every
# picture it shows is installed beside it.
doc=$root/usr/share/doc/paragon
if zcat "$doc/README.md.gz" >"$work/README.md" 2>/dev/null; then
    if grep -n 'build/' "$work/README.md" >"$work/build-paths"; then
        fail "the installed README speaks of build/ paths: $(tr '\n' ' ' <"$work/build-paths")"
    fi
    pictures=$(grep -o '!\[[^]]*\]([^)]*)' "$work/README.md" | sed 's/.*(\(.*\))/\1/' || true)
    [ -n "$pictures" ] || fail "the installed README shows no pictures"
    for picture in $pictures; do
        [ -f "$doc/$picture" ] || fail "the installed README shows $picture, which is not installed"
    done
else
    fail "the installed README is missing or not gzipped"
fi

# The maintainer scripts as they run on a machine with systemd, which only a
# private mount namespace can give here (as root): /run/systemd/system
# there, /var/lib and /var/log scratch directories, systemctl and the
# deb-systemd helpers stand-ins that write down how they were called. Never
# an enable or a start: the operator chooses those.
if unshare --mount --propagation private sh -c 'mount -t tmpfs none /run' 2>/dev/null; then
    dpkg-deb --control "$deb" "$work/control"
    mkdir -p "$work/shims"
    for helper in systemctl deb-systemd-helper deb-systemd-invoke; do
        # shellcheck disable=SC2016 # expanded by the stand-in
        printf '#!/bin/sh\necho "%s $*" >>"$CALLS"\n' "$helper" >"$work/shims/$helper"
        chmod +x "$work/shims/$helper"
    done
    # The script and its arguments | the calls it must make, in order.
    while IFS='|' read -r run expected; do
        : >"$work/calls"
        read -r -a script <<<"$run"
        # shellcheck disable=SC2016 # expanded by the inner shell
        env -u DPKG_ROOT CALLS="$work/calls" PATH="$work/shims:$PATH" \
            unshare --mount --propagation private sh -c '
                # Nothing runs on the machine'\''s own directories.
                for d in /run /var/lib /var/log; do mount -t tmpfs none "$d" || exit 1; done
                mkdir -p /run/systemd/system /var/lib/private/paragon /var/log/paragon
                ln -s private/paragon /var/lib/paragon
                sh "$@" || echo "exit status $?" >>"$CALLS"
                for d in /var/lib/paragon /var/lib/private/paragon /var/log/paragon; do
                    if [ -e "$d" ] || [ -L "$d" ]; then echo "left $d" >>"$CALLS"; fi
                done' sh "$work/control/${script[0]}" "${script[@]:1}" || fail "$run failed"
        # What the service wrote stays, but for a purge.
        [ "$run" = "postrm purge" ] || sed -i '/^left /d' "$work/calls"
        got=$(paste -sd ';' "$work/calls")
        [ "$got" = "$expected" ] || fail "$run made the calls '$got', not '$expected'"
    done <<'CASES'
postinst configure|deb-systemd-helper update-state paragon.service;systemctl --system daemon-reload
postinst configure 2.1.0-1|deb-systemd-helper update-state paragon.service;systemctl --system daemon-reload;deb-systemd-invoke try-restart paragon.service
prerm remove|deb-systemd-invoke stop paragon.service
prerm upgrade 2.3.0-1|
postrm remove|systemctl --system daemon-reload
postrm upgrade 2.3.0-1|systemctl --system daemon-reload
postrm purge|systemctl --system daemon-reload;deb-systemd-helper purge paragon.service
CASES
else
    echo "check-package: no mount namespace here (not root?): the maintainer scripts' systemd calls are not tried"
fi

# 4. The programs from the scratch root.
bin=$root/usr/bin/paragon
"$bin" --version || fail "paragon --version failed"
(cd / && env -u XDG_CONFIG_HOME HOME=/nonexistent "$bin" status --simulate) || fail "paragon status --simulate failed"

# The service opens the radio's serial device, whatever its name: a device
# list in the unit, or a setting that implies one, would lock it out on the
# station, where no test here can see it.
if grep -nE '^(DeviceAllow|DevicePolicy|PrivateDevices|ProtectClock)=' "$root/lib/systemd/system/paragon.service"; then
    fail "the unit restricts the devices, so the service could not open the radio's port"
fi

# The service: ExecStart as the unit gives it, one plain command (no prefix
# such as "-" or "+", no quoting), its program and settings file taken from
# the scratch root; the Environment= lines with %S as a scratch state root.
unit=$root/lib/systemd/system/paragon.service
mapfile -t exec_lines < <(sed -n 's/^ExecStart=//p' "$unit")
if [ ${#exec_lines[@]} -ne 1 ] || [[ "${exec_lines[0]}" =~ ^[-@+!:] ]] || [[ "${exec_lines[0]}" == *[\"\'\\%\$]* ]]; then
    fail "the unit's ExecStart is not one plain command: ${exec_lines[*]:-none}"
    exec_lines=("/bin/false")
fi
read -r -a command <<<"${exec_lines[0]}"
[ "${command[0]}" = /usr/bin/paragon ] || fail "the unit runs ${command[0]}, not /usr/bin/paragon"
command[0]=$root${command[0]}
config=""
for i in "${!command[@]}"; do
    if [ "${command[$i]}" = --config ] && [ $((i + 1)) -lt ${#command[@]} ]; then
        config=${command[$((i + 1))]}
        grep -q '^port *= */dev/' "$root$config" || fail "the installed $config names no serial port"
        # The package's own settings, turned to the simulated radio and a
        # port the system chooses.
        # The browser remote too, as its commented line turns it on.
        sed -e '/^port *=/d' -e 's/^listen *=.*/listen = 127.0.0.1:0/' -e 's/^#web *=.*/web = WEB/' \
            "$root$config" >"$work/serve.conf"
        echo "simulate = yes" >>"$work/serve.conf"
        grep -q '^listen = 127.0.0.1:0$' "$work/serve.conf" || fail "the installed $config has no listen line"
        grep -q '^web = WEB$' "$work/serve.conf" || fail "the installed $config has no commented web line"
        command[i + 1]=$work/serve.conf
    fi
done
[ "$config" = /etc/paragon/serve.conf ] || fail "the unit does not run with --config /etc/paragon/serve.conf"
service_env=(PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/nonexistent)
mkdir -p "$work/var/lib"
while read -r assignment; do
    # Plain NAME=VALUE words, as the unit has them: no quoting.
    [[ "$assignment" == *[\"\'\\]* ]] && fail "the unit's Environment= is quoted: $assignment"
    read -r -a words <<<"$assignment"
    for w in "${words[@]}"; do service_env+=("${w//%S/$work/var/lib}"); done
done < <(sed -n 's/^Environment=//p' "$unit")

# The unit's address-family rule, as a seccomp filter in front of the
# command. The filter is tried first: a rule without netlink must cost the
# address list its netlink socket.
mapfile -t family_lines < <(sed -n 's/^RestrictAddressFamilies=//p' "$unit")
families=()
if [ ${#family_lines[@]} -ne 1 ] || [[ "${family_lines[0]}" == ~* ]]; then
    fail "the unit has no one RestrictAddressFamilies= line of the families it allows: ${family_lines[*]:-none}"
else
    read -r -a families <<<"${family_lines[0]}"
fi
filter=$work/restrict-families
if ! c++ -std=c++20 -O2 -Wall -Wextra -Werror "$source_dir/tools/restrict_families.cpp" -o "$filter" 2>"$work/filter.log"; then
    cat "$work/filter.log" >&2
    fail "the address-family filter (tools/restrict_families.cpp) does not build"
    filter_run=()
else
    filter_run=("$filter" "${families[@]}" --)
    if command -v ip >/dev/null; then
        if "$filter" AF_UNIX AF_INET AF_INET6 -- ip -brief address >/dev/null 2>&1; then
            fail "the address-family filter lets a netlink socket through a rule without AF_NETLINK"
        fi
    fi
fi

# The page beyond loopback, as a phone on the station's network reaches
# it: as root, the service in a network namespace of its own, joined by a
# veth pair to another where the browser is; both namespaces are this
# check's, and gone at its end. Elsewhere on loopback alone.
served_in=()
asked_from=()
web_address=127.0.0.1
if [ "$(id -u)" -eq 0 ] && command -v ip >/dev/null && command -v curl >/dev/null &&
        ip netns add "paragon-check-$$-station" 2>/dev/null; then
    namespaces=("paragon-check-$$-station" "paragon-check-$$-phone")
    if ip netns add "${namespaces[1]}" &&
            ip -n "${namespaces[0]}" link set lo up && ip -n "${namespaces[1]}" link set lo up &&
            ip -n "${namespaces[0]}" link add lan type veth peer name lan netns "${namespaces[1]}" &&
            ip -n "${namespaces[0]}" address add 198.51.100.1/24 dev lan &&
            ip -n "${namespaces[1]}" address add 198.51.100.2/24 dev lan &&
            ip -n "${namespaces[0]}" link set lan up && ip -n "${namespaces[1]}" link set lan up; then
        served_in=(ip netns exec "${namespaces[0]}")
        asked_from=(ip netns exec "${namespaces[1]}")
        web_address=198.51.100.1
        sed -i 's/^web = WEB$/web = 0.0.0.0:0/' "$work/serve.conf"
    else
        fail "the network namespaces for the page beyond loopback cannot be made"
    fi
else
    echo "check-package: no network namespace here (not root, or no ip and curl): the page is tried on loopback only"
fi
sed -i 's/^web = WEB$/web = 127.0.0.1:0/' "$work/serve.conf"

(cd / && exec "${served_in[@]}" env -i "${service_env[@]}" "${filter_run[@]}" "${command[@]}") \
    >"$work/serve.out" 2>"$work/serve.log" &
server_pid=$!
port=""
for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/serve.log" | head -n 1)
    [ -n "$port" ] && grep -q "browser remote on " "$work/serve.log" && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$port" ]; then
    cat "$work/serve.log" >&2
    fail "the service's command line did not start listening: ${command[*]}"
else
    # A network client: the frequency, read through the service from the
    # simulated radio, which starts on 14.200 MHz.
    # shellcheck disable=SC2016 # expanded by the inner shell
    answer=$("${served_in[@]}" bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$1" || exit 0; printf "f\n" >&3
                                       IFS= read -r -t 10 answer <&3; printf "%s" "$answer"' sh "$port" || true)
    [ "$answer" = 14200000 ] || fail "the service answered 'f' with '$answer', not 14200000"
    # The page, by the address a browser is given at the start; beyond
    # loopback its certificate must name that address.
    web_url=$(sed -n 's#.*browser remote on \(https*://[^/ ,]*/\).*#\1#p' "$work/serve.log" | head -n 1)
    case "$web_url" in
        http://127.0.0.1:*/ | https://"$web_address":*/) ;;
        *) fail "the service's start gives the page as '$web_url', not at $web_address" ;;
    esac
    if grep -q "cannot be had" "$work/serve.log"; then fail "the service could not list the machine's addresses"; fi
    cert=$work/var/lib/paragon/web-cert.pem
    web_port=$(sed -n 's#.*browser remote on https*://[^ ,]*:\([0-9]*\)/.*#\1#p' "$work/serve.log" | head -n 1)
    if [ -n "$web_port" ] && [ ${#asked_from[@]} -gt 0 ]; then
        page=https://$web_address:$web_port/
        code=$("${asked_from[@]}" curl -sS --max-time 10 --cacert "$cert" -o "$work/page.html" -w '%{http_code}' \
               "$page" 2>"$work/curl.log" || true)
        [ "$code" = 200 ] || fail "the page at $page answered '$code' to a browser beyond loopback: $(cat "$work/curl.log")"
        grep -qi '<!doctype html' "$work/page.html" 2>/dev/null || fail "the page at $page is no HTML page"
    fi
    # The pairing token where the README sends the operator for it
    # (/var/lib/paragon/web-token), private, and named in the journal but
    # never written there.
    token_file=$work/var/lib/paragon/web-token
    grep -qF "pairing token kept in $token_file " "$work/serve.log" ||
        fail "the service did not name its token file as $token_file"
    if [ -f "$token_file" ]; then
        [ "$(stat -c %a "$token_file")" = 600 ] || fail "the service's token file is not mode 0600"
        token=$(tr -d '\n' <"$token_file")
        [ ${#token} -eq 32 ] || fail "the service's token file holds '$token'"
        if grep -qF "$token" "$work/serve.log"; then fail "the service's log holds the pairing token"; fi
    else
        fail "the service made no token file $token_file"
    fi
    kill -TERM "$server_pid"
    rc=""
    for _ in $(seq 100); do
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$server_pid" 2>/dev/null; then
        fail "the service did not end within 10 s of SIGTERM"
    else
        rc=0
        wait "$server_pid" || rc=$?
        server_pid=""
        [ "$rc" -eq 0 ] || fail "the service ended on SIGTERM with status $rc, not 0"
        grep -q "ending on signal 15" "$work/serve.log" || fail "the service logged no end on SIGTERM"
    fi
    sed 's/^/  service: /' "$work/serve.log"
fi

# systemd's own check of the unit, where systemd is installed (CI may have
# none), in the scratch root, where it finds the unit's program; the targets
# and slices every unit depends on are copied there from the machine's
# systemd. The manual page named in Documentation= is in the scratch root,
# where man does not look.
if command -v systemd-analyze >/dev/null && [ -f /lib/systemd/system/sysinit.target ]; then
    cp -n /lib/systemd/system/*.target /lib/systemd/system/*.slice "$root/lib/systemd/system/"
    if ! systemd-analyze verify --man=no --root="$root" /lib/systemd/system/paragon.service >"$work/verify" 2>&1 ||
            [ -s "$work/verify" ]; then
        cat "$work/verify" >&2
        fail "systemd-analyze verify finds fault with the unit"
    fi
    # Its hardening, as systemd scores it (0 best, 10 worst): the unit was
    # 2.2 with the lines that a careful network daemon's has; a lost line
    # shows here.
    if ! systemd-analyze security --offline=true --root="$root" --threshold=25 paragon.service \
            >"$work/security" 2>&1; then
        tail -n 1 "$work/security" >&2
        fail "systemd-analyze security gives the unit more exposure than 2.5: $(tail -n 1 "$work/security")"
    fi
else
    echo "check-package: no systemd here: the unit is not verified by systemd-analyze"
fi

# 5. Purged: dpkg removes the settings file, the postrm what the service
# wrote.
mkdir -p "$root/var/lib/private/paragon" "$root/var/log/paragon"
ln -s private/paragon "$root/var/lib/paragon"
if ! scratch_dpkg --purge paragon >"$work/dpkg.log" 2>&1; then
    cat "$work/dpkg.log" >&2
    fail "dpkg cannot purge the package from the scratch root"
fi
for f in /etc/paragon/serve.conf /usr/bin/paragon /lib/systemd/system/paragon.service \
         /var/lib/private/paragon /var/lib/paragon /var/log/paragon; do
    if [ -e "$root$f" ] || [ -L "$root$f" ]; then fail "after a purge $f is still there"; fi
done

if [ "$failures" -ne 0 ]; then
    echo "check-package: $deb: $failures fault(s) (above)" >&2
    exit 1
fi
echo "check-package: $deb is clean"
