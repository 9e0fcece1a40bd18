/* Loaded with LD_PRELOAD by run-benchmark.sh: fdatasync and fsync return at
   once, so that the benchmark can show what putting an output on disk before
   it takes its name costs. */
int fdatasync(int fd) {
    (void)fd;
    return 0;
}

int fsync(int fd) {
    (void)fd;
    return 0;
}
