#!/usr/bin/env bash
# Fails when a library includes itself in a circle, directly or round about:
# two of its files (a header and its source count as one file), or two of its
# folders (the files directly in the library's own folder count as one folder,
# "."). The libraries are every folder of src/ (include root src/) and tools/
# (its own include root). Usage: check-include-cycles.sh [PROJECT_DIR]
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
status=0

# Reads "F path" lines (the library's files) and "I from to" lines (an include
# of from, as written), paths relative to the include root; prints every group
# of files and of folders that include each other and the includes that tie
# them, and exits 1 when there is one. show is put before every path printed;
# prefix is the library's folder below the include root ("" for its root).
read -r -d '' loops_awk <<'AWK' || true
function stem(p) { sub(/\.[A-Za-z0-9]+$/, "", p); return p }
function folder(p,    rest) {
  rest = substr(p, length(prefix) + 1)
  return prefix (index(rest, "/") ? substr(rest, 1, index(rest, "/") - 1) : ".")
}
# Tarjan's strongly connected components over graph g; comp[g, v] numbers
# the component of node v, size[g, c] counts its nodes.
function visit(g, v,    i, w) {
  order[g, v] = low[g, v] = ++counter
  stack[++depth] = v
  held[g, v] = 1
  for (i = 1; i <= out[g, v]; i++) {
    w = next_[g, v, i]
    if (!((g, w) in order)) {
      visit(g, w)
      if (low[g, w] < low[g, v]) low[g, v] = low[g, w]
    } else if (held[g, w] && order[g, w] < low[g, v]) low[g, v] = order[g, w]
  }
  if (low[g, v] == order[g, v]) {
    comps[g]++
    do {
      w = stack[depth--]
      held[g, w] = 0
      comp[g, w] = comps[g]
      size[g, comps[g]]++
    } while (w != v)
  }
}
function node(g, v) {
  if (!((g, v) in known)) { known[g, v] = 1; nodes[g, ++count[g]] = v }
}
# An edge once; the includes behind it are kept as examples.
function edge(g, a, b, why) {
  node(g, a); node(g, b)
  if (a == b) return
  if (!((g, a, b) in seen)) {
    seen[g, a, b] = 0
    next_[g, a, ++out[g, a]] = b
    edges[g, ++nedges[g]] = a SUBSEP b
  }
  if (++seen[g, a, b] <= 3) why_[g, a, b] = why_[g, a, b] "\n      " why
}
function report(g, title,    i, c, v, a, b, pair, members, lines, found) {
  for (i = 1; i <= count[g]; i++)
    if (!((g, nodes[g, i]) in order)) visit(g, nodes[g, i])
  for (i = 1; i <= count[g]; i++) {
    v = nodes[g, i]; c = comp[g, v]
    if (size[g, c] < 2) continue
    if (c in members) members[c] = members[c] ", " show v
    else members[c] = show v
  }
  for (i = 1; i <= nedges[g]; i++) {
    split(edges[g, i], pair, SUBSEP); a = pair[1]; b = pair[2]
    c = comp[g, a]
    if (size[g, c] < 2 || comp[g, b] != c) continue
    lines[c] = lines[c] "\n    " show a " -> " show b why_[g, a, b]
    if (seen[g, a, b] > 3) lines[c] = lines[c] "\n      and " seen[g, a, b] - 3 " more"
  }
  # Components in the order of their first node (the files come sorted).
  for (i = 1; i <= count[g]; i++) {
    c = comp[g, nodes[g, i]]
    if (!(c in members) || (c in done)) continue
    done[c] = 1; found = 1
    print "  " title ": " members[c] lines[c]
  }
  delete done
  return found
}
$1 == "F" { file[$2] = 1; node("file", stem($2)); node("folder", folder($2)); next }
$1 == "I" && ($3 in file) {
  edge("file", stem($2), stem($3), show $2 " includes " show $3)
  edge("folder", folder($2), folder($3), show $2 " includes " show $3)
}
END {
  bad = report("file", "files that include each other")
  bad = report("folder", "folders that include each other") || bad
  exit bad
}
AWK

# check ROOT PREFIX: the library below the include root ROOT (src or tools)
# whose files are ROOT/PREFIX.
check() {
  local dir=$1 prefix=$2 result
  local name=$dir${prefix:+/${prefix%/}}
  if result=$(cd "$root/$dir" && {
      find "./$prefix" -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort |
        sed 's/^/F /'
      find "./$prefix" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
        { xargs -0 grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' || true; } |
        sed -n 's|^\./\([^:]*\):[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*|I \1 \2|p'
    } | awk -v prefix="$prefix" -v show="$dir/" "$loops_awk"); then
    return 0
  fi
  echo "include cycle in $name:"
  printf '%s\n' "$result"
  status=1
}

for dir in "$root"/src/*/; do
  lib=$(basename "$dir")
  check src "$lib/"
done
check tools ""
if [ "$status" -eq 0 ]; then
  echo "no include cycles between files or folders of a library (src/, tools/)"
else
  echo "Break each loop where a lower file includes a higher one: move the file to the"
  echo "folder it belongs to, or let the lower side declare a hook (CONTRIBUTING.md)."
fi
exit "$status"
