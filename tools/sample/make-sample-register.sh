#!/usr/bin/env bash
# Creates the sample client register in OUTDIR: Cad_Clientes.DB/.PX (a keyed Paradox 7 table
# with columns Cliente A4 key, CGC A20, Tipo A1, Nome A40) and a Brivanto.ini whose [BDados]
# section points the program at it. The rows are the same for the same --rows and --seed.
#
# usage: tools/sample/make-sample-register.sh [--rows N] [--seed S] [--block-size KIB] OUTDIR
#   --rows N          rows of the register (default 3000; above 9999 the client codes are
#                     4 characters of 0-9A-Z, up to 1,679,615 rows, e.g. 1000000 for benchmarks)
#   --seed S          seed of the generator (default 1)
#   --block-size KIB  block size of the table (default 2)
# The tools are taken from $TAVELIN_BUILD_DIR, else ./build beside this script's folder.
set -euo pipefail

rows=3000
seed=1
block_size=2
out=
while [[ $# -gt 0 ]]; do
    case $1 in
        --rows) rows=$2; shift 2 ;;
        --seed) seed=$2; shift 2 ;;
        --block-size) block_size=$2; shift 2 ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "make-sample-register: unknown option $1" >&2; exit 2 ;;
        *) [[ -z $out ]] || { echo "make-sample-register: one OUTDIR only" >&2; exit 2; }
           out=$1; shift ;;
    esac
done
if [[ -z $out ]]; then
    echo "usage: $0 [--rows N] [--seed S] [--block-size KIB] OUTDIR" >&2
    exit 2
fi

build_dir=${TAVELIN_BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}
for tool in paradox-make paradox-sample-rows; do
    if [[ ! -x $build_dir/$tool ]]; then
        echo "make-sample-register: $build_dir/$tool is missing; build the project first" >&2
        exit 1
    fi
done

mkdir -p "$out"
out=$(cd "$out" && pwd)
"$build_dir/paradox-sample-rows" --rows "$rows" --seed "$seed" |
    "$build_dir/paradox-make" --block-size "$block_size" "$out" Cad_Clientes \
        'Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40'

# The settings file, in the line endings of the Windows program it belongs to.
printf '[BDados]\r\nTipo=Standard\r\nCaminho=%s\r\n' "$out" > "$out/Brivanto.ini.new"
mv "$out/Brivanto.ini.new" "$out/Brivanto.ini"
echo "sample register ready in $out"
