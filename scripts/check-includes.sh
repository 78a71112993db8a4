#!/usr/bin/env bash
# Checks every #include of the host and of the plug-in sources against the
# layering: which host module may include which, and what a plug-in may see.
# Prints each include outside the rules and exits 1 if there is any.
#
#   scripts/check-includes.sh
#
# Host modules live in host/openzinnor/<module>/ and include each other as
# "module/Header.h". A module may include its own headers, the SDK
# (<Foundation/...>, <OpenZinnor/...>), system and third-party headers, and the
# modules listed for it below. The list is in layer order: a module names only
# modules above it in the list, so there can be no include cycle between them.
# A new module gets a line here before its first include.
set -euo pipefail
cd "$(dirname "$0")/.."

# module: the modules it may include. "top" stands for the files directly in
# host/openzinnor/ (Host.cpp, Host.h, HostState.h), which put the modules together.
read -r -d '' MATRIX <<'EOF' || true
base:
lang: base
dg: base
plugin: base dg
anim: base dg plugin
geometry: base dg
dag: base dg plugin geometry
deform: base dg plugin geometry dag
ik: base dg plugin geometry dag
select: base dg geometry dag
io: base dg plugin geometry dag
render: base dg geometry dag
view: base dg geometry dag select render
command: base lang dg plugin anim geometry dag deform ik select io render view
api: base lang dg plugin anim geometry dag deform ik select io view command
top: base lang dg plugin anim geometry dag deform ik select io render view command api
EOF

# Besides, the host's state and its facade (HostState.h, which holds every
# module, and Host.h) are reached from the implementation files of these
# modules only, never from a header, so that no header of a module depends on them.
STATE_USERS="command api"

# The plug-in folders (one source file per deliverable, shared helpers beside).
PLUGIN_DIRS="frame shaders textures utilities nodes solvers tools commands blinddata tests/plugins
examples/plugin-template"

problems=0
report() {
    echo "$1: includes $2: $3"
    problems=$((problems + 1))
}

declare -A allowed
order=()
while read -r line; do
    [ -z "$line" ] && continue
    module=${line%%:*}
    deps=${line#*:}
    for dep in $deps; do
        known=no
        for earlier in "${order[@]}"; do [ "$earlier" = "$dep" ] && known=yes; done
        if [ "$known" = no ]; then
            echo "check-includes.sh: '$module' may include '$dep', which is not listed before it"
            exit 2
        fi
    done
    allowed[$module]=" $deps "
    order+=("$module")
done <<<"$MATRIX"

modules=$(ls host/openzinnor | grep -v '\.' || true)

# The includes of a file, one a line: "quote NAME" or "angle NAME".
includes() {
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/quote \1/p;
            s/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/angle \1/p' "$1"
}

# The module a host-internal header belongs to ("top" for HostState.h and
# Host.h), or nothing for any other header.
hostModuleOf() {
    local name=$1
    case "$name" in
        HostState.h | Host.h) echo top; return ;;
    esac
    local first=${name%%/*}
    [ "$first" = "$name" ] && return
    for m in $modules; do
        if [ "$m" = "$first" ]; then echo "$m"; return; fi
    done
}

isSdk() {
    case "$1" in Foundation/* | OpenZinnor/*) return 0 ;; esac
    return 1
}

# --- host modules, the top-level files, the application and Foundation ------------

for m in $modules; do
    if [ -z "${allowed[$m]+set}" ]; then
        echo "host/openzinnor/$m: a module that is not in the matrix of scripts/check-includes.sh"
        problems=$((problems + 1))
    fi
done

checkHostFile() {
    local file=$1 module=$2
    while read -r kind name; do
        isSdk "$name" && continue
        local target
        target=$(hostModuleOf "$name")
        if [ -z "$target" ]; then
            if [ "$kind" = quote ]; then
                report "$file" "\"$name\"" "not a host module header (write \"module/Header.h\")"
            fi
            continue  # a system or third-party header
        fi
        [ "$target" = "$module" ] && continue
        if { [ "$name" = HostState.h ] || [ "$name" = Host.h ]; } &&
            [[ " $STATE_USERS " == *" $module "* ]] && [[ "$file" == *.cpp ]]; then
            continue
        fi
        if [ "$name" = HostState.h ] || [ "$name" = Host.h ]; then
            report "$file" "\"$name\"" "the host's state is for the .cpp files of: $STATE_USERS"
            continue
        fi
        case "${allowed[$module]:- }" in
            *" $target "*) ;;
            *) report "$file" "\"$name\"" "module '$module' may not include '$target'" ;;
        esac
    done < <(includes "$file")
}

for m in $modules; do
    for f in host/openzinnor/"$m"/*.h host/openzinnor/"$m"/*.cpp; do
        [ -e "$f" ] && checkHostFile "$f" "$m"
    done
done
for f in host/openzinnor/*.h host/openzinnor/*.cpp; do
    [ -e "$f" ] && checkHostFile "$f" top
done

# The application and Foundation see the SDK only (the application runs the
# host through ZApplication).
for f in host/app/*.cpp host/app/*.h host/foundation/*.cpp host/foundation/*.h; do
    [ -e "$f" ] || continue
    while read -r kind name; do
        isSdk "$name" && continue
        # The application's own headers, beside its sources.
        [[ "$f" == host/app/* ]] && [ "$kind" = quote ] && [ -e "host/app/$name" ] && continue
        if [ "$kind" = quote ] || [ -n "$(hostModuleOf "$name")" ]; then
            report "$f" "$name" "the application and Foundation see the SDK headers only"
        fi
    done < <(includes "$f")
done

# --- plug-ins ---------------------------------------------------------------------

# What a plug-in may include besides the SDK: the frame's headers and the
# headers of the shared helpers named in deliverables.txt.
pluginHeaders=" "
for h in frame/*.h; do pluginHeaders+="$h "; done
while read -r _ _ helpers _; do
    [ "$helpers" = "-" ] && continue
    for source in ${helpers//,/ }; do pluginHeaders+="${source%.cpp}.h "; done
done < <(grep -v '^[[:space:]]*#' deliverables.txt | grep -v '^[[:space:]]*$')

checkPluginFile() {
    local file=$1 dir
    dir=$(dirname "$file")
    while read -r kind name; do
        isSdk "$name" && continue
        if [ "$kind" = angle ]; then
            # System headers are fine; the host's and the tree's own are not.
            if [ -n "$(hostModuleOf "$name")" ] || [ -e "$name" ] || [[ "$name" == host/* ]]; then
                report "$file" "<$name>" "a plug-in sees only the SDK, the frame and the shared helpers"
            fi
            continue
        fi
        # A quoted name is found beside the file first, then on the include path.
        local resolved=$name
        if [[ "$name" != */* ]] && [ -e "$dir/$name" ]; then resolved="$dir/$name"; fi
        case "$pluginHeaders" in
            *" $resolved "*) ;;
            *) report "$file" "\"$name\"" "a plug-in sees only the SDK, the frame and the shared helpers" ;;
        esac
    done < <(includes "$file")
}

for d in $PLUGIN_DIRS; do
    [ -d "$d" ] || continue
    while IFS= read -r f; do
        checkPluginFile "$f"
    done < <(find "$d" -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
done

if [ "$problems" -gt 0 ]; then
    echo "check-includes.sh: $problems include(s) outside the layering"
    exit 1
fi
echo "check-includes.sh: every include keeps to the layering"
