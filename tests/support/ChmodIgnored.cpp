// Loaded ahead of the C library (LD_PRELOAD) by tests: every permission change succeeds and changes
// nothing, as on the file system of a memory card or a share.
#include <sys/stat.h>
#include <sys/types.h>

extern "C" {
int chmod(const char*, mode_t) {
    return 0;
}
int fchmod(int, mode_t) {
    return 0;
}
int fchmodat(int, const char*, mode_t, int) {
    return 0;
}
}
