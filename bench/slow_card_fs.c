/*
 * A read-only mirror of one folder whose reads are served no faster than a
 * given rate, shared by all readers: a memory card in a slow USB reader.
 * The benchmarks mount it for the programs under test, which then compete
 * for the same bandwidth, as a player and a telemetry pass do on a card.
 *
 * Usage: slow_card_fs SOURCE MOUNTPOINT MB_PER_S [fuse options...]
 *   e.g. slow_card_fs /tmp/src /tmp/card 40 -f -o allow_other
 *
 * The kernel keeps what was read in its page cache like any file system's
 * pages; a fresh mount (or dropping the caches) starts cold.
 */
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse3/fuse.h>
#include <limits.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static char source[PATH_MAX];
static double bytesPerNs;

/* The time at which the medium is free again: each read books its share of
 * the bandwidth after the reads before it and waits until it is served. */
static pthread_mutex_t bookLock = PTHREAD_MUTEX_INITIALIZER;
static int64_t freeAtNs;

static int64_t NowNs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

static void Throttle(size_t bytes)
{
    pthread_mutex_lock(&bookLock);
    const int64_t now = NowNs();
    if (freeAtNs < now)
        freeAtNs = now;
    freeAtNs += (int64_t)((double)bytes / bytesPerNs);
    const int64_t until = freeAtNs;
    pthread_mutex_unlock(&bookLock);
    struct timespec ts = {(time_t)(until / 1000000000), (long)(until % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, NULL) == EINTR) {
    }
}

static int Full(const char* path, char* out)
{
    if (snprintf(out, PATH_MAX, "%s%s", source, path) >= PATH_MAX)
        return -ENAMETOOLONG;
    return 0;
}

static int GetAttr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    (void)fi;
    char full[PATH_MAX];
    int r = Full(path, full);
    if (r)
        return r;
    if (lstat(full, st) != 0)
        return -errno;
    st->st_mode &= ~(mode_t)0222;
    return 0;
}

static int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* fi,
                   enum fuse_readdir_flags flags)
{
    (void)offset;
    (void)fi;
    (void)flags;
    char full[PATH_MAX];
    int r = Full(path, full);
    if (r)
        return r;
    DIR* dir = opendir(full);
    if (!dir)
        return -errno;
    struct dirent* e;
    while ((e = readdir(dir)) != NULL)
        if (fill(buf, e->d_name, NULL, 0, 0))
            break;
    closedir(dir);
    return 0;
}

static int Open(const char* path, struct fuse_file_info* fi)
{
    if ((fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    char full[PATH_MAX];
    int r = Full(path, full);
    if (r)
        return r;
    const int fd = open(full, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    fi->keep_cache = 1;
    return 0;
}

static int Read(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info* fi)
{
    (void)path;
    const ssize_t got = pread((int)fi->fh, buf, size, offset);
    if (got < 0)
        return -errno;
    Throttle((size_t)got);
    return (int)got;
}

static int Release(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    close((int)fi->fh);
    return 0;
}

static const struct fuse_operations operations = {
    .getattr = GetAttr,
    .readdir = ReadDir,
    .open = Open,
    .read = Read,
    .release = Release,
};

int main(int argc, char** argv)
{
    if (argc < 4 || !realpath(argv[1], source) || atof(argv[3]) <= 0) {
        fprintf(stderr, "usage: slow_card_fs SOURCE MOUNTPOINT MB_PER_S [fuse options...]\n");
        return 2;
    }
    bytesPerNs = atof(argv[3]) * 1e6 / 1e9;
    /* fuse_main gets the program name, the mount point and the options. */
    char* args[64];
    int n = 0;
    args[n++] = argv[0];
    args[n++] = argv[2];
    for (int i = 4; i < argc && n < 63; ++i)
        args[n++] = argv[i];
    args[n] = NULL;
    return fuse_main(n, args, &operations, NULL);
}
