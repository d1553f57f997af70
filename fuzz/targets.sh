# shellcheck shell=bash disable=SC2034
# The fuzz targets, where each one's inputs come from and how long they may be, for fuzz/run.sh
# and fuzz/campaign.sh (sourced from the repository's root).

fuzz_targets=(quote_file quote_file_threads stock_list price format run range extended)

# The longest input a target reads: the price target passes over longer ones (its slow reading
# tries every prefix), the format target reads 9 bytes; the others take files of up to 70,000.
fuzz_max_len() {
  case $1 in
    price) echo 300 ;;
    format) echo 9 ;;
    *) echo 70000 ;;
  esac
}

# The corpora a target starts from: its own, and for fuzz_quote_file_threads also the seeds of
# fuzz_quote_file, whose inputs it reads alike.
fuzz_seed_dirs() {
  local dirs=("fuzz/corpus/$1")
  [ "$1" != quote_file_threads ] || dirs+=(fuzz/corpus/quote_file)
  local dir
  for dir in "${dirs[@]}"; do [ ! -d "$dir" ] || echo "$dir"; done
}

# The flags of every run of a target but its time and its corpus. The run target changes its
# directory, so findings are written by absolute path.
fuzz_flags() {
  echo "-max_len=$(fuzz_max_len "$1") -timeout=20 -rss_limit_mb=4096 -print_final_stats=1"
}

# A new scratch folder for the targets' files, in memory where the machine has it: the run
# target writes, syncs and deletes files on every input, which costs more on a disk than the
# run. The caller removes it.
fuzz_new_scratch() {
  local base=${TMPDIR:-/tmp}
  [ ! -d /dev/shm ] || [ ! -w /dev/shm ] || base=/dev/shm
  mktemp -d "$base/stockscreen-fuzz.XXXXXX"
}
