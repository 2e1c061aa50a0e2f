#!/usr/bin/env bash
# Runs two builds' benchmarks side by side: usage
#   bench/affiancati.sh BUILD_A BUILD_B [CASE...]
# BUILD_A and BUILD_B are build directories configured with -DQG_BUILD_BENCH=ON (A: the commit
# before a change, B: with it); their bench programs are built here when missing or out of date.
# One throw-away PostgreSQL cluster on a loopback port with its default durability (fsync on)
# serves both. Each case runs on SQLite and on PostgreSQL, as processes of A and of B in turn
# (A B A B ..., $COPPIE pairs, default 5) on the same data, then a table prints per case, engine
# and measure the median of each side, B/A and the worst pair's B/A.
#
# A CASE is
#   PART:N           a part of bench_finestra_documento on the company of N invoices it generates
#                    (generated once by A, brought up to date by A then B, shared by both sides):
#                    salva-annulla ("Salva" and "Annulla" of the invoice window), apertura (the
#                    company's opening through the login), backup ("Backup database ditta"),
#                    elimina, modifica;
#   PROGRAM[:FILTER] a Google Benchmark program (bench_...) with a --benchmark_filter; each run is
#                    one process of it, its own data included, the real times compared.
# Default: salva-annulla:10000 salva-annulla:200000 apertura:10000 apertura:200000 backup:200000.
# COPPIE=N sets the pairs; MOTORI="sqlite pg" the engines of the PART cases; DATI=DIR keeps the
# cluster and the generated companies in DIR for the next run (which then only updates them);
# COPIE=1 gives B a copy of each generated company of its own, made before either side updates it,
# so that neither side measures on a company the other's update changed (a trigger, an index).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  sed -n '2,20p' "$0" >&2
  exit 2
fi
build_a=$(realpath "$1")
build_b=$(realpath "$2")
shift 2
casi=("$@")
[ ${#casi[@]} -gt 0 ] || casi=(salva-annulla:10000 salva-annulla:200000 apertura:10000 apertura:200000 backup:200000)
coppie=${COPPIE:-5}
motori=(${MOTORI:-sqlite pg})
inizio=$(date +%s)

# The programs the cases need, built in each directory.
programmi=()
for c in "${casi[@]}"; do
  case "$c" in
    bench_*) programmi+=("${c%%:*}") ;;
    *) programmi+=(bench_finestra_documento) ;;
  esac
done
mapfile -t programmi < <(printf '%s\n' "${programmi[@]}" | sort -u)
for d in "$build_a" "$build_b"; do
  cmake --build "$d" -j4 --target "${programmi[@]}" >/dev/null
done

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
lavoro=$(mktemp -d /tmp/quintaris-affiancati.XXXXXX)
# The cluster, the program folder and the list of generated companies: thrown away at the end,
# or kept in $DATI and found there by the next run, which then skips the generation.
dati=${DATI:-$lavoro/dati}
mkdir -p "$dati"
dati=$(realpath "$dati")
pgdir=$dati/pg
# The server's user reaches its own folder inside.
chmod 711 "$lavoro" "$dati"
mkdir -p "$pgdir" "$dati/programma"
touch "$dati/ditte"
porta=$(( 40000 + RANDOM % 20000 ))
utente_pg=postgres
esegui_pg() { "$@"; }
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || useradd --system --no-create-home postgres
  chown postgres "$pgdir"
  esegui_pg() { runuser -u postgres -- "$@"; }
else
  utente_pg=$(id -un)
fi
ferma() {
  esegui_pg "$pgbin/pg_ctl" -D "$pgdir/data" -m fast stop >/dev/null 2>&1 || true
  rm -rf "$lavoro"
}
trap ferma EXIT
[ -f "$pgdir/data/PG_VERSION" ] ||
  esegui_pg "$pgbin/initdb" -D "$pgdir/data" -U "$utente_pg" --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
esegui_pg "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/log" -w \
  -o "-p $porta -k $pgdir -c listen_addresses=127.0.0.1" start >/dev/null

export QUINTARIS_TEST_PG="127.0.0.1:$porta"
export QUINTARIS_TEST_PG_USER="$utente_pg"
export QT_QPA_PLATFORM=offscreen
# The program folder of every bench_finestra_documento process: the SQLite companies, the
# settings database the login reads.
export QG_BENCH_CARTELLA="$dati/programma"
risultati=$lavoro/risultati   # lines: case engine side pair measure value
: >"$risultati"
esito=0

# Company of N invoices on an engine: generated once by A (or found in $DATI), then brought up to
# date by A and by B (each build's own update done before any measure).
declare -A ditte pronte
while read -r chiave nome; do
  [ -n "$chiave" ] && ditte[$chiave]=$nome
done <"$dati/ditte"
ditta() {
  local motore=$1 n=$2 nome t0=$SECONDS
  [ -z "${pronte[$motore/$n]:-}" ] || return 0
  if [ -z "${ditte[$motore/$n]:-}" ]; then
    nome=$("$build_a/bin/bench_finestra_documento" --genera "$motore" "$n" 2>"$lavoro/stderr" |
      sed -n 's/^DATABASE //p') || true
    [ -n "$nome" ] || { echo "generation of $n invoices on $motore failed:" >&2; tail -n 5 "$lavoro/stderr" >&2; return 1; }
    ditte[$motore/$n]=$nome
    echo "$motore/$n $nome" >>"$dati/ditte"
  fi
  nome=${ditte[$motore/$n]}
  if [ -n "${COPIE:-}" ] && [ -z "${ditte[$motore/$n/b]:-}" ]; then
    if [ "$motore" = pg ]; then
      esegui_pg "$pgbin/createdb" -h "$pgdir" -p "$porta" -U "$utente_pg" -T "$nome" "${nome}_b"
    else
      python3 -c 'import sqlite3,sys; a=sqlite3.connect(sys.argv[1]); b=sqlite3.connect(sys.argv[2]); a.backup(b); b.close()' \
        "$dati/programma/Data/$nome.sqlite" "$dati/programma/Data/${nome}_b.sqlite"
    fi
    ditte[$motore/$n/b]=${nome}_b
    echo "$motore/$n/b ${nome}_b" >>"$dati/ditte"
  fi
  for d in "$build_a" "$build_b"; do
    local propria=$nome
    [ "$d" = "$build_b" ] && [ -n "${COPIE:-}" ] && propria=${ditte[$motore/$n/b]}
    "$d/bin/bench_finestra_documento" --finestra "$motore" "$propria" "$n" --prepara >/dev/null 2>"$lavoro/stderr" ||
      { echo "update of $propria by $d failed:" >&2; tail -n 5 "$lavoro/stderr" >&2; return 1; }
  done
  echo "company $nome ($motore, $n invoices) ready in $((SECONDS - t0)) s" >&2
  pronte[$motore/$n]=1
}

# One process of side $1 (build directory $2) for case $3, pair $4.
misura() {
  local lato=$1 dir=$2 caso=$3 coppia=$4 motore=${5:-}
  case "$caso" in
    bench_*)
      local programma=${caso%%:*} filtro=.
      [[ "$caso" == *:* ]] && filtro=${caso#*:}
      local json=$lavoro/gbench.json
      if ! "$dir/bin/$programma" --benchmark_filter="$filtro" --benchmark_format=json \
          --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>"$lavoro/stderr"; then
        echo "$caso ($lato, pair $coppia) failed:" >&2; tail -n 5 "$lavoro/stderr" >&2; esito=1
      fi
      # Each benchmark's real time in ms, its name standing for engine and measure.
      python3 - "$json" "$caso" "$lato" "$coppia" >>"$risultati" <<'EOF'
import json, sys
f, caso, lato, coppia = sys.argv[1:]
scala = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
try:
    dati = json.load(open(f))
except Exception:
    sys.exit(0)
for b in dati.get("benchmarks", []):
    if b.get("run_type", "iteration") != "iteration":
        continue
    print(caso, "-", lato, coppia, b["name"], b["real_time"] * scala.get(b.get("time_unit", "ns"), 1e-6))
EOF
      ;;
    *)
      local parte=${caso%%:*} n=${caso#*:}
      local nome=${ditte[$motore/$n]}
      [ "$lato" = B ] && [ -n "${COPIE:-}" ] && nome=${ditte[$motore/$n/b]}
      local uscita
      if ! uscita=$("$dir/bin/bench_finestra_documento" --finestra "$motore" "$nome" "$n" "--$parte" 2>"$lavoro/stderr"); then
        echo "$caso $motore ($lato, pair $coppia) failed:" >&2; tail -n 5 "$lavoro/stderr" >&2; esito=1
      fi
      printf '%s\n' "$uscita" | sed -n "s/^RISULTATO \([^ ]*\) \([^ ]*\)$/$caso $motore $lato $coppia \1 \2/p" >>"$risultati"
      ;;
  esac
}

for caso in "${casi[@]}"; do
  t0=$SECONDS
  case "$caso" in
    bench_*)
      for ((i = 1; i <= coppie; i++)); do
        misura A "$build_a" "$caso" "$i"
        misura B "$build_b" "$caso" "$i"
      done ;;
    *)
      for motore in "${motori[@]}"; do
        ditta "$motore" "${caso#*:}"
        for ((i = 1; i <= coppie; i++)); do
          misura A "$build_a" "$caso" "$i" "$motore"
          misura B "$build_b" "$caso" "$i" "$motore"
        done
      done ;;
  esac
  echo "$caso: $coppie pairs in $((SECONDS - t0)) s" >&2
done

echo
echo "A = $build_a"
echo "B = $build_b"
echo "$coppie pairs, alternating A B; medians in ms (backup_MB, picco_memoria_kB as named)"
python3 - "$risultati" <<'EOF'
import sys
from collections import defaultdict
def mediana(v):
    v = sorted(v)
    return v[len(v) // 2] if v else float("nan")
valori = defaultdict(lambda: {"A": {}, "B": {}})
ordine = []
for riga in open(sys.argv[1]):
    caso, motore, lato, coppia, misura, valore = riga.split()
    k = (caso, motore, misura)
    if k not in valori:
        ordine.append(k)
    valori[k][lato][int(coppia)] = float(valore)
print(f"{'case':<24} {'engine':<7} {'measure':<34} {'A':>10} {'B':>10} {'B/A':>6} {'worst':>6} {'n':>3}")
peggiore = None
for k in ordine:
    a, b = valori[k]["A"], valori[k]["B"]
    ma, mb = mediana(a.values()), mediana(b.values())
    rapporto = mb / ma if ma > 0 else float("nan")
    # The worst pair: the highest B/A of one pair's two processes.
    coppie = [b[i] / a[i] for i in a if i in b and a[i] > 0]
    p = max(coppie) if coppie else float("nan")
    print(f"{k[0]:<24} {k[1]:<7} {k[2]:<34} {ma:>10.2f} {mb:>10.2f} {rapporto:>6.2f} {p:>6.2f} {min(len(a), len(b)):>3}")
    if k[2].endswith("_ms") and ma > 0 and (peggiore is None or rapporto > peggiore[0]):
        peggiore = (rapporto, k)
if peggiore:
    print(f"\nworst median B/A: {peggiore[0]:.2f} ({' '.join(peggiore[1])})")
EOF
echo "wall time: $(( $(date +%s) - inizio )) s"
exit $esito
