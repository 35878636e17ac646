# Sourced by the bench scripts: copies the built program folder BIN into TMP/prog, so that a
# run's logs, chunk files and segment set stay out of the build, and gives the run settings
# of its own in TMP.
#   bench_program_folder BIN TMP
bench_program_folder() {
  mkdir -p "$2/prog"
  cp "$1"/velloran "$1"/velloran.portable "$1"/segjoin "$1"/libgrellon.so* "$1"/*.wav "$1"/*.txt "$2/prog/"
  export VELLORAN_REGISTRY="$2/registry.reg" SEGJOIN_TRACE_INI="$2/trace.ini"
}
