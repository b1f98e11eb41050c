// Ends with an access violation when given an argument, else exits 0. The
// Windows test run checks through it that a crashing test fails the run: under
// Wine's own crash debugger a crash would exit 0 and count as a pass.
int main(int argc, char**) {
    if (argc > 1) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    return 0;
}
