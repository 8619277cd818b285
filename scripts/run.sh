#!/usr/bin/env bash
# Installs what is missing, builds what it runs (the program, the register report and the tools
# that make the sample; not the tests or the benchmarks), prepares the sample register when it
# is missing, and starts Tavelin in the sample's directory, where its Brivanto.ini is.
#   scripts/run.sh                  the window, on the sample register
#   scripts/run.sh --relatorio [ARG...]  the register report of the sample instead (its files in
#                                   the sample's directory; ARG... go to tavelin-relatorio)
#   scripts/run.sh --nova-amostra   the sample made afresh first, as it was before any press
# TAVELIN_SAMPLE_DIR names another sample directory (default ./sample).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

report=false
fresh=false
while [[ $# -gt 0 ]]; do
    case $1 in
        --relatorio) report=true; shift; break ;;
        --nova-amostra) fresh=true; shift ;;
        -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "run.sh: unknown option $1 (see scripts/run.sh --help)" >&2; exit 2 ;;
    esac
done

scripts/install-deps.sh
TAVELIN_BUILD_TARGETS="Tavelin tavelin-relatorio paradox-make paradox-sample-rows" \
    scripts/build.sh
build_dir=$(cd "${TAVELIN_BUILD_DIR:-build}" && pwd)

sample=${TAVELIN_SAMPLE_DIR:-$root/sample}
if $fresh; then
    # Only what the sample maker writes, and the journal a stopped pass may have left.
    rm -f "$sample/Cad_Clientes.DB" "$sample/Cad_Clientes.PX" "$sample/Cad_Clientes.DB-journal" \
        "$sample/Brivanto.ini"
fi
if [[ ! -f "$sample/Brivanto.ini" ]]; then
    TAVELIN_BUILD_DIR=$build_dir tools/sample/make-sample-register.sh "$sample"
fi
cd "$sample"
if $report; then
    exec "$build_dir/tavelin-relatorio" "$@"
fi
exec "$build_dir/Tavelin"
