#!/usr/bin/env bash
# A small routed network of namespaces in 198.18.0.0/15 for trying autodiscovery for real.
#
#   netns_topology.sh up [DIR]   build it (DIR holds the agents' files; default a new temp folder)
#   netns_topology.sh down       remove everything "up" made; safe to repeat, safe after a failed up
#
# Run as root. "up" prints nothing but errors and exits 0 when every agent answers.
# NETNS_TRACE=1 prints each step with a time stamp.
#
#   root namespace  tl-root0 198.18.0.1/30 ---- 198.18.0.2/30 eth-root  r1  (the seed)
#
#   bridge tl-sw (198.18.1.0/24):  r1 lan0 .1   r2 lan0 .2   r3 lan0 .3   h1 eth0 .10 (ping only)
#                                  r4 lan-down .4 (administratively down)
#   r2 to-r4 198.18.2.1/29 ---- 198.18.2.2/29 to-r2 r4
#   r3 to-r4 198.18.2.9/30 ---- 198.18.2.10/30 to-r3 r4
#   r2 ll0 169.254.7.2/16 and r3 ll0 169.254.7.3/16     (stub interfaces: link-local, never merged)
#   r3 bad0 192.0.0.2/31 and r4 bad0 192.0.0.3/31        (stub interfaces: invalid addresses)
#
# Agents: r1, r2, r3 answer community "public"; r4 answers only "private"; h1 has no agent.
# Every router forwards and has static routes, so the root namespace reaches every subnet
# through r1. Each router pings its neighbours once, so the ARP tables hold them.
set -u
[ -n "${NETNS_TRACE:-}" ] && { PS4='+ $(date +%s.%N) '; set -x; }

P=tl-
ROUTERS="r1 r2 r3 r4"
NAMESPACES="r1 r2 r3 r4 h1 sw"
STATE=/run/topolumina-netns

ns() { echo "${P}$1"; }
in_ns() { local n=$1; shift; ip netns exec "$(ns "$n")" "$@"; }

CLEANUP=0
fail() {
  echo "netns_topology: $*" >&2
  # A failed "up" leaves nothing behind.
  [ "$CLEANUP" -eq 1 ] && down
  exit 1
}

down() {
  # Agents first (their pid files name them), then the namespaces: deleting a namespace takes
  # its veth ends, dummies and bridge with it. The root end of the seed link goes last.
  local dir=""
  [ -f "$STATE/dir" ] && dir=$(cat "$STATE/dir")
  local pids=""
  if [ -n "$dir" ] && [ -d "$dir" ]; then
    for r in $ROUTERS; do
      local pid
      pid=$(cat "$dir/$r/snmpd.pid" 2>/dev/null)
      if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then pids="$pids $pid"; fi
    done
  fi
  # Wait for them together; an agent that exited but is not yet reaped counts as gone.
  for _ in $(seq 50); do
    local alive=""
    for pid in $pids; do
      local st
      st=$(ps -o stat= -p "$pid" 2>/dev/null)
      [ -n "$st" ] && [ "${st#Z}" = "$st" ] && alive="$alive $pid"
    done
    pids=$alive
    [ -z "$pids" ] && break
    sleep 0.1
  done
  for pid in $pids; do kill -9 "$pid" 2>/dev/null; done
  # Any other process still inside one of our namespaces (an agent whose pid file was lost).
  for n in $NAMESPACES; do
    if ip netns list 2>/dev/null | grep -qw "$(ns "$n")"; then
      for pid in $(ip netns pids "$(ns "$n")" 2>/dev/null); do kill -9 "$pid" 2>/dev/null; done
      ip netns del "$(ns "$n")" 2>/dev/null
    fi
  done
  # The root end of the seed link, and a veth an interrupted "up" left with its temporary name.
  for l in $(ip -o link show 2>/dev/null | awk -F': ' '{print $2}' | sed 's/@.*//' | grep "^$P"); do
    ip link del "$l" 2>/dev/null
  done
  if [ -n "$dir" ] && [ -f "$STATE/made-dir" ]; then rm -rf "$dir"; fi
  rm -rf "$STATE"
  return 0
}

# veth NAME_A NS_A NAME_B NS_B ADDR_A ADDR_B: a link between two namespaces ("" = root).
veth() {
  local a=$1 nsa=$2 b=$3 nsb=$4 addra=$5 addrb=$6
  TMPN=$((TMPN + 1))
  local ta="${P}$$a$TMPN" tb="${P}$$b$TMPN"
  ip link add "$ta" type veth peer name "$tb" || return 1
  place "$ta" "$nsa" "$a" "$addra" || return 1
  place "$tb" "$nsb" "$b" "$addrb" || return 1
}

# place TEMPNAME NS NAME ADDR: moves an interface into a namespace, renames it, addresses it.
place() {
  local t=$1 n=$2 name=$3 addr=$4
  if [ -z "$n" ]; then
    ip link set "$t" name "$name" || return 1
    [ -n "$addr" ] && { ip addr add "$addr" dev "$name" || return 1; }
    ip link set "$name" up
  else
    ip link set "$t" netns "$(ns "$n")" || return 1
    in_ns "$n" ip link set "$t" name "$name" || return 1
    [ -n "$addr" ] && { in_ns "$n" ip addr add "$addr" dev "$name" || return 1; }
    in_ns "$n" ip link set "$name" up
  fi
}

# An interface with nothing behind it (ifb: always up, no ARP) for addresses discovery must ignore.
stub() {
  local n=$1 name=$2 addr=$3
  in_ns "$n" ip link add "$name" type ifb || return 1
  in_ns "$n" ip addr add "$addr" dev "$name" || return 1
  in_ns "$n" ip link set "$name" up
}

agent() {
  local r=$1 community=$2 dir=$3
  mkdir -p "$dir/$r" || return 1
  cat >"$dir/$r/snmpd.conf" <<EOF
rocommunity $community
sysName $r
createUser topo-v3 SHA-256 "topolumina-auth" AES "topolumina-priv"
rouser topo-v3 priv
sysLocation Topolumina test network
EOF
  # -C: only this file; the persistent folder and the MIB path keep it away from system files.
  SNMP_PERSISTENT_DIR="$dir/$r" MIBS="" in_ns "$r" /usr/sbin/snmpd -C -c "$dir/$r/snmpd.conf" \
    -M /dev/null -Lf "$dir/$r/snmpd.log" -p "$dir/$r/snmpd.pid" udp:161
}

up() {
  [ "$(id -u)" -eq 0 ] || fail "must run as root"
  command -v ip >/dev/null || fail "ip (iproute2) is missing"
  [ -x /usr/sbin/snmpd ] || fail "snmpd is missing"
  command -v ping >/dev/null || fail "ping (iputils-ping) is missing"
  down
  CLEANUP=1
  TMPN=0
  mkdir -p "$STATE" || fail "cannot make $STATE"
  local dir=${1:-}
  if [ -z "$dir" ]; then
    dir=$(mktemp -d /tmp/topolumina-netns-XXXXXX) || fail "cannot make a temp folder"
    touch "$STATE/made-dir"
  else
    mkdir -p "$dir" || fail "cannot make $dir"
    dir=$(cd "$dir" && pwd)
  fi
  echo "$dir" >"$STATE/dir"

  for n in $NAMESPACES; do
    ip netns add "$(ns "$n")" || fail "cannot add namespace $(ns "$n")"
    in_ns "$n" ip link set lo up
    # Replies may come back another way than the request went (r4 answers through r2).
    in_ns "$n" sysctl -qw net.ipv4.conf.all.rp_filter=0 net.ipv4.conf.default.rp_filter=0
    # A /24 sweep leaves some 250 failed entries; keep the learned ones from being collected.
    in_ns "$n" sysctl -qw net.ipv4.neigh.default.gc_thresh1=4096 2>/dev/null
  done
  for r in $ROUTERS; do in_ns "$r" sysctl -qw net.ipv4.ip_forward=1; done

  # The switch of the /24.
  in_ns sw ip link add br0 type bridge forward_delay 0 stp_state 0 || fail "cannot add bridge"
  in_ns sw ip link set br0 up
  local port=0
  lan() {
    local n=$1 name=$2 addr=$3
    port=$((port + 1))
    veth "$name" "$n" "p$port" sw "$addr" "" || return 1
    in_ns sw ip link set "p$port" master br0
  }
  lan r1 lan0 198.18.1.1/24 || fail "cannot link r1 to the bridge"
  lan r2 lan0 198.18.1.2/24 || fail "cannot link r2 to the bridge"
  lan r3 lan0 198.18.1.3/24 || fail "cannot link r3 to the bridge"
  lan h1 eth0 198.18.1.10/24 || fail "cannot link h1 to the bridge"
  lan r4 lan-down 198.18.1.4/24 || fail "cannot link r4 to the bridge"
  in_ns r4 ip link set lan-down down

  veth tl-root0 "" eth-root r1 198.18.0.1/30 198.18.0.2/30 || fail "cannot link root to r1"
  veth to-r4 r2 to-r2 r4 198.18.2.1/29 198.18.2.2/29 || fail "cannot link r2 to r4"
  veth to-r4 r3 to-r3 r4 198.18.2.9/30 198.18.2.10/30 || fail "cannot link r3 to r4"
  stub r2 ll0 169.254.7.2/16 || fail "cannot add r2 ll0"
  stub r3 ll0 169.254.7.3/16 || fail "cannot add r3 ll0"
  stub r3 bad0 192.0.0.2/31 || fail "cannot add r3 bad0"
  stub r4 bad0 192.0.0.3/31 || fail "cannot add r4 bad0"

  ip route add 198.18.0.0/15 via 198.18.0.2 dev tl-root0 || fail "cannot route root to r1"
  in_ns r1 ip route add 198.18.2.0/29 via 198.18.1.2 || fail "r1 routes"
  in_ns r1 ip route add 198.18.2.8/30 via 198.18.1.3 || fail "r1 routes"
  in_ns r2 ip route add 198.18.0.0/15 via 198.18.1.1 || fail "r2 routes"
  in_ns r2 ip route add 198.18.2.8/30 via 198.18.1.3 || fail "r2 routes"
  in_ns r3 ip route add 198.18.0.0/15 via 198.18.1.1 || fail "r3 routes"
  in_ns r3 ip route add 198.18.2.0/29 via 198.18.1.2 || fail "r3 routes"
  in_ns r4 ip route add 198.18.0.0/15 via 198.18.2.1 || fail "r4 routes"
  in_ns h1 ip route add 198.18.0.0/15 via 198.18.1.1 || fail "h1 routes"

  agent r1 public "$dir" || fail "cannot start the agent of r1"
  agent r2 public "$dir" || fail "cannot start the agent of r2"
  agent r3 public "$dir" || fail "cannot start the agent of r3"
  agent r4 private "$dir" || fail "cannot start the agent of r4"

  # One ping to each neighbour fills both ends' ARP tables.
  local pairs="root:198.18.0.2 r1:198.18.1.2 r1:198.18.1.3 r1:198.18.1.10 r2:198.18.1.3
               r2:198.18.1.10 r3:198.18.1.10 r2:198.18.2.2 r3:198.18.2.10"
  for p in $pairs; do
    local from=${p%%:*} to=${p#*:}
    if [ "$from" = root ]; then
      ping -q -c 1 -W 1 "$to" >/dev/null || fail "root cannot ping $to"
    else
      in_ns "$from" ping -q -c 1 -W 1 "$to" >/dev/null || fail "$from cannot ping $to"
    fi
  done

  # Ready when every agent answers its community from the root namespace.
  local agents="198.18.0.2:public 198.18.1.2:public 198.18.1.3:public 198.18.2.2:private"
  for a in $agents; do
    local addr=${a%%:*} community=${a#*:} ok=0
    for _ in $(seq 50); do
      if command -v snmpget >/dev/null; then
        MIBS="" snmpget -v2c -c "$community" -On -t 0.2 -r 0 -M /dev/null "$addr" \
          .1.3.6.1.2.1.1.5.0 >/dev/null 2>&1 && { ok=1; break; }
      else
        # Without the command-line tools, wait for the agent's socket instead.
        ip netns exec "$(ns_of "$addr")" ss -lun 2>/dev/null | grep -q ':161 ' && { ok=1; break; }
      fi
      sleep 0.1
    done
    [ $ok -eq 1 ] || fail "the agent at $addr does not answer"
  done
  return 0
}

ns_of() {
  case $1 in
    198.18.0.2) ns r1 ;;
    198.18.1.2) ns r2 ;;
    198.18.1.3) ns r3 ;;
    *) ns r4 ;;
  esac
}

case "${1:-}" in
  up)
    shift
    up "$@"
    ;;
  down) down ;;
  *)
    echo "usage: $0 up [DIR] | down" >&2
    exit 2
    ;;
esac
