#!/bin/bash
# Times a headless batch run of the built program reading the largest PDB file and the
# largest CIF cell through to the bonded model, next to gemmi reading the same files
# (PDB: the structure; CIF: the structure and the atoms of one unit cell).
#   bash bench/converters_bench.sh <build folder> [runs]
# Best of N wall-clock runs (hyperfine when installed). gemmi is skipped when
# /usr/bin/python3 cannot import it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: bash bench/converters_bench.sh <build folder> [runs]}" && pwd)
runs=${2:-5}
program="$build/gittron"
data=${GITTRON_SHARED_DATA:-/work/shared/data}
pdb="$data/pdb/4JSV_22194-atoms.pdb"
cif="$data/cif/zeolite-PAU_big-cell.cif"
[ -x "$program" ] || { echo "no program: $program" >&2; exit 1; }
for f in "$pdb" "$cif"; do [ -f "$f" ] || { echo "missing: $f" >&2; exit 1; }; done

work=$(mktemp -d /tmp/gittron-convbench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# Prepares <folder> with the start-up file, the structure file and the input lines.
# $1 folder, $2 file, $3 format argument of "USE XTALDATAF".
prepare() {
    mkdir -p "$1"
    cp "$root/data/gtn99.ini" "$2" "$1/"
    printf 'USE XTALDATAF %s "%s"\nY\nQ\n' "$3" "$(basename "$2")" >"$1/input.txt"
}

# One headless run of the program in <folder>; fails when the model was not built.
run_program() {
    (cd "$1" && rm -f gtn99.pro gtn99.sct gtn99.sto gtn99.cnv &&
        env -u DISPLAY "$program" -u"$1/" <input.txt >out.txt 2>err.txt)
    grep -q "End of  Data Processing" "$1/out.txt"
}

now() { date +%s.%N; }

# Best wall-clock seconds of $runs runs of the command.
best_of() {
    local best="" t0 t1 d
    for ((k = 0; k < runs; ++k)); do
        t0=$(now)
        "$@" >/dev/null
        t1=$(now)
        d=$(echo "$t1 - $t0" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$d < $best" | bc -l)" = 1 ]; then best=$d; fi
    done
    printf '%.3f' "$best"
}

have_gemmi=0
/usr/bin/python3 -c 'import gemmi' 2>/dev/null && have_gemmi=1
have_hyperfine=0
command -v hyperfine >/dev/null && have_hyperfine=1

gemmi_pdb() {
    /usr/bin/python3 -c 'import sys, gemmi; st = gemmi.read_structure(sys.argv[1]); print(st[0].count_atom_sites())' "$1"
}
# The space group from the file's operators (gemmi does not know every symbol spelling),
# then the sites of one cell.
gemmi_cif_code='
import sys, gemmi
s = gemmi.read_small_structure(sys.argv[1])
b = gemmi.cif.read(sys.argv[1]).sole_block()
ops = list(b.find_values("_space_group_symop_operation_xyz")) or list(b.find_values("_symmetry_equiv_pos_as_xyz"))
if ops:
    sg = gemmi.find_spacegroup_by_ops(gemmi.GroupOps([gemmi.Op(gemmi.cif.as_string(o)) for o in ops]))
    if sg is not None:
        s.spacegroup_hm = sg.hm
s.setup_cell_images()
print(len(s.get_all_unit_cell_sites()))
'
gemmi_cif() {
    /usr/bin/python3 -c "$gemmi_cif_code" "$1"
}

prepare "$work/pdb" "$pdb" 5
prepare "$work/cif" "$cif" 6
run_program "$work/pdb" || { echo "program failed on $pdb" >&2; exit 1; }
run_program "$work/cif" || { echo "program failed on $cif" >&2; exit 1; }
echo "program ($build), $runs runs each:"
grep -h -E "atoms \+|bonds \+" "$work/pdb/out.txt" | sed 's/^/  pdb: /'
grep -h -E "atoms \+|bonds \+" "$work/cif/out.txt" | sed 's/^/  cif: /'
[ "$have_gemmi" = 1 ] && echo "gemmi: pdb $(gemmi_pdb "$pdb") atoms, cif $(gemmi_cif "$cif") sites in the cell"

if [ "$have_hyperfine" = 1 ]; then
    export program
    cmds=("cd $work/pdb && env -u DISPLAY $program -u$work/pdb/ <input.txt >out.txt"
          "cd $work/cif && env -u DISPLAY $program -u$work/cif/ <input.txt >out.txt")
    if [ "$have_gemmi" = 1 ]; then
        cmds+=("/usr/bin/python3 -c 'import gemmi; gemmi.read_structure(\"$pdb\")'"
               "/usr/bin/python3 -c '$gemmi_cif_code' $cif")
    fi
    hyperfine --warmup 1 --runs "$runs" "${cmds[@]}"
    exit 0
fi

printf '%-44s %10s\n' "best of $runs (seconds, wall clock)" "time"
printf '%-44s %10s\n' "gittron  $(basename "$pdb")" "$(best_of run_program "$work/pdb")"
printf '%-44s %10s\n' "gittron  $(basename "$cif")" "$(best_of run_program "$work/cif")"
if [ "$have_gemmi" = 1 ]; then
    printf '%-44s %10s\n' "gemmi    $(basename "$pdb")" "$(best_of gemmi_pdb "$pdb")"
    printf '%-44s %10s\n' "gemmi    $(basename "$cif") (cell)" "$(best_of gemmi_cif "$cif")"
    printf '%-44s %10s\n' "python3 + import gemmi alone" "$(best_of /usr/bin/python3 -c 'import gemmi')"
else
    echo "gemmi: not importable by /usr/bin/python3, skipped"
fi
