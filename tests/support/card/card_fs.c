/*
 * A read-only mirror of one folder that behaves as a memory card does: one
 * that fails (reads that fail from a byte offset on, files or folders that
 * are suddenly not there, the whole card gone) and one in a slow reader
 * (reads served no faster than a rate shared by all readers). The card
 * tests mount it under the real viewer and switch a failure on at the
 * moment they choose; the start-up benchmark mounts it slow.
 *
 * Usage: card_fs [--control=FILE] [--log=FILE] [--rate=MB_PER_S] SOURCE
 *                MOUNTPOINT [fuse options...]
 *   e.g. card_fs --control=/tmp/t/control /tmp/t/src /tmp/t/card -f
 *        card_fs --rate=40 /tmp/src /tmp/card -o allow_other
 *
 * The control file (outside the mount) holds one rule a line; it is read
 * again whenever it changed, so a test writes it (best by rename) to switch
 * failures on or off while files are open:
 *
 *   fail EIO|ENXIO OFFSET PATH|*   reads of PATH (or of every file) at or
 *                                  past OFFSET fail with that error; a read
 *                                  across OFFSET returns the bytes before it
 *   vanish PATH                    PATH and all below it are not there
 *                                  (ENOENT); files already open read on, as
 *                                  after an unlink
 *   pull                           the card is gone: every call fails with
 *                                  ENXIO, also on files already open
 *
 * PATH is as seen from the mount's root ("/Camera/normal/A.MP4"). Unmount
 * with `fusermount3 -u MOUNTPOINT`, or `-uz` while files are open. Every
 * call that would change the card is refused with EROFS and noted in the
 * log ("refused ..."), so a test can tell that nothing tried to write.
 * With a control file, reads bypass the page cache (direct I/O) and no
 * name is kept, so each call reaches the rules; without one the kernel
 * keeps what was read like any file system's pages, and a fresh mount
 * starts cold.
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

#define MAX_RULES 32

enum RuleKind { RULE_FAIL, RULE_VANISH, RULE_PULL };

struct Rule {
    enum RuleKind kind;
    int error;
    int64_t offset;
    char path[PATH_MAX];  /* "*": every file */
};

static char source[PATH_MAX];
static char controlPath[PATH_MAX];
static FILE* logFile;

static pthread_mutex_t rulesLock = PTHREAD_MUTEX_INITIALIZER;
static struct Rule rules[MAX_RULES];
static int ruleCount;
static struct timespec controlTime;
static off_t controlSize = -1;
static ino_t controlInode;

static void Note(const char* what, const char* path)
{
    if (!logFile)
        return;
    fprintf(logFile, "%s %s\n", what, path);
    fflush(logFile);
}

static int ParseError(const char* name)
{
    if (strcmp(name, "EIO") == 0)
        return EIO;
    if (strcmp(name, "ENXIO") == 0)
        return ENXIO;
    return 0;
}

/* Reads the control file again when it changed; called with the lock. */
static void LoadRules(void)
{
    if (!controlPath[0])
        return;
    struct stat st;
    if (stat(controlPath, &st) != 0) {
        if (controlSize != -1)
            ruleCount = 0;
        controlSize = -1;
        return;
    }
    if (st.st_size == controlSize && st.st_ino == controlInode && st.st_mtim.tv_sec == controlTime.tv_sec &&
        st.st_mtim.tv_nsec == controlTime.tv_nsec)
        return;
    FILE* f = fopen(controlPath, "r");
    if (!f)
        return;
    controlSize = st.st_size;
    controlInode = st.st_ino;
    controlTime = st.st_mtim;
    ruleCount = 0;
    char line[PATH_MAX + 64];
    while (ruleCount < MAX_RULES && fgets(line, sizeof line, f)) {
        struct Rule r;
        memset(&r, 0, sizeof r);
        char word[16], error[16];
        long long offset = 0;
        if (sscanf(line, "fail %15s %lld %4095s", error, &offset, r.path) == 3 && ParseError(error)) {
            r.kind = RULE_FAIL;
            r.error = ParseError(error);
            r.offset = offset;
        } else if (sscanf(line, "vanish %4095s", r.path) == 1) {
            r.kind = RULE_VANISH;
        } else if (sscanf(line, "%15s", word) == 1 && strcmp(word, "pull") == 0) {
            r.kind = RULE_PULL;
        } else {
            continue;
        }
        rules[ruleCount++] = r;
    }
    fclose(f);
    Note("rules", controlPath);
}

/* Whether `path` is `prefix` or lies below it. */
static int Under(const char* path, const char* prefix)
{
    const size_t n = strlen(prefix);
    return strncmp(path, prefix, n) == 0 && (path[n] == '\0' || path[n] == '/' || (n == 1 && prefix[0] == '/'));
}

/* The error every call on `path` gets now (0: none); `lookup` for calls
 * that find a name, which a vanished path fails. */
static int CardError(const char* path, int lookup)
{
    pthread_mutex_lock(&rulesLock);
    LoadRules();
    int error = 0;
    for (int i = 0; i < ruleCount && !error; ++i) {
        if (rules[i].kind == RULE_PULL)
            error = ENXIO;
        else if (lookup && rules[i].kind == RULE_VANISH && Under(path, rules[i].path))
            error = ENOENT;
    }
    pthread_mutex_unlock(&rulesLock);
    return error;
}

/* The error of a read of `path` at `offset`, and how far a read may go
 * before one: `*limit` is the first failing offset, or -1. */
static int ReadError(const char* path, int64_t offset, int64_t* limit)
{
    pthread_mutex_lock(&rulesLock);
    LoadRules();
    int error = 0;
    *limit = -1;
    for (int i = 0; i < ruleCount; ++i) {
        if (rules[i].kind == RULE_PULL) {
            error = ENXIO;
            break;
        }
        if (rules[i].kind != RULE_FAIL || !(strcmp(rules[i].path, "*") == 0 || strcmp(rules[i].path, path) == 0))
            continue;
        if (offset >= rules[i].offset) {
            error = rules[i].error;
            break;
        }
        if (*limit < 0 || rules[i].offset < *limit)
            *limit = rules[i].offset;
    }
    pthread_mutex_unlock(&rulesLock);
    return error;
}

/* The slow reader: the time at which it is free again. Each read books
 * its share of the bandwidth after the reads before it and waits until it
 * is served; 0 bytes per ns: no limit. */
static double bytesPerNs;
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
    if (bytesPerNs <= 0)
        return;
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
    const int error = CardError(path, 1);
    if (error)
        return -error;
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
    int error = CardError(path, 1);
    if (error)
        return -error;
    char full[PATH_MAX];
    int r = Full(path, full);
    if (r)
        return r;
    DIR* dir = opendir(full);
    if (!dir)
        return -errno;
    struct dirent* e;
    while ((e = readdir(dir)) != NULL) {
        char child[PATH_MAX];
        if (snprintf(child, sizeof child, "%s/%s", strcmp(path, "/") == 0 ? "" : path, e->d_name) >= PATH_MAX)
            continue;
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0 && CardError(child, 1))
            continue;
        if (fill(buf, e->d_name, NULL, 0, 0))
            break;
    }
    closedir(dir);
    return 0;
}

static int Open(const char* path, struct fuse_file_info* fi)
{
    if ((fi->flags & O_ACCMODE) != O_RDONLY || (fi->flags & O_TRUNC)) {
        Note("refused open for writing", path);
        return -EROFS;
    }
    const int error = CardError(path, 1);
    if (error)
        return -error;
    char full[PATH_MAX];
    int r = Full(path, full);
    if (r)
        return r;
    const int fd = open(full, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    if (controlPath[0])
        fi->direct_io = 1;
    else
        fi->keep_cache = 1;
    return 0;
}

static int Read(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info* fi)
{
    int64_t limit = -1;
    const int error = ReadError(path, offset, &limit);
    if (error) {
        Note(error == EIO ? "failed read EIO" : "failed read ENXIO", path);
        return -error;
    }
    if (limit >= 0 && offset + (int64_t)size > limit)
        size = (size_t)(limit - offset);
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

/* Whatever would change the card. */
static int RefuseCreate(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    (void)mode;
    (void)fi;
    Note("refused create", path);
    return -EROFS;
}

static int RefuseMkdir(const char* path, mode_t mode)
{
    (void)mode;
    Note("refused mkdir", path);
    return -EROFS;
}

static int RefuseUnlink(const char* path)
{
    Note("refused unlink", path);
    return -EROFS;
}

static int RefuseRmdir(const char* path)
{
    Note("refused rmdir", path);
    return -EROFS;
}

static int RefuseRename(const char* from, const char* to, unsigned int flags)
{
    (void)to;
    (void)flags;
    Note("refused rename", from);
    return -EROFS;
}

static int RefuseWrite(const char* path, const char* buf, size_t size, off_t offset, struct fuse_file_info* fi)
{
    (void)buf;
    (void)size;
    (void)offset;
    (void)fi;
    Note("refused write", path);
    return -EROFS;
}

static int RefuseTruncate(const char* path, off_t size, struct fuse_file_info* fi)
{
    (void)size;
    (void)fi;
    Note("refused truncate", path);
    return -EROFS;
}

static int RefuseChmod(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    (void)mode;
    (void)fi;
    Note("refused chmod", path);
    return -EROFS;
}

static int RefuseUtimens(const char* path, const struct timespec tv[2], struct fuse_file_info* fi)
{
    (void)tv;
    (void)fi;
    Note("refused utimens", path);
    return -EROFS;
}

/* Failing on command, no name or attribute is kept by the kernel: a
 * vanished file is gone at the next lookup, not a second later. */
static void* Init(struct fuse_conn_info* conn, struct fuse_config* cfg)
{
    (void)conn;
    if (controlPath[0]) {
        cfg->entry_timeout = 0;
        cfg->attr_timeout = 0;
        cfg->negative_timeout = 0;
    }
    return NULL;
}

static const struct fuse_operations operations = {
    .init = Init,
    .getattr = GetAttr,
    .readdir = ReadDir,
    .open = Open,
    .read = Read,
    .release = Release,
    .create = RefuseCreate,
    .mkdir = RefuseMkdir,
    .unlink = RefuseUnlink,
    .rmdir = RefuseRmdir,
    .rename = RefuseRename,
    .write = RefuseWrite,
    .truncate = RefuseTruncate,
    .chmod = RefuseChmod,
    .utimens = RefuseUtimens,
};

static const char* Value(const char* arg, const char* option)
{
    const size_t n = strlen(option);
    return strncmp(arg, option, n) == 0 ? arg + n : NULL;
}

int main(int argc, char** argv)
{
    int i = 1;
    const char* logPath = NULL;
    for (; i < argc && strncmp(argv[i], "--", 2) == 0; ++i) {
        const char* v;
        if ((v = Value(argv[i], "--control=")) != NULL && strlen(v) < PATH_MAX)
            strcpy(controlPath, v);
        else if ((v = Value(argv[i], "--log=")) != NULL)
            logPath = v;
        else if ((v = Value(argv[i], "--rate=")) != NULL && atof(v) > 0)
            bytesPerNs = atof(v) * 1e6 / 1e9;
        else
            break;
    }
    if (argc - i < 2 || !realpath(argv[i], source)) {
        fprintf(stderr, "usage: card_fs [--control=FILE] [--log=FILE] [--rate=MB_PER_S] SOURCE MOUNTPOINT "
                        "[fuse options...]\n");
        return 2;
    }
    if (logPath) {
        logFile = fopen(logPath, "a");
        if (!logFile) {
            perror(logPath);
            return 2;
        }
    }
    /* fuse_main gets the program name, the mount point and the options. */
    char* args[64];
    int n = 0;
    args[n++] = argv[0];
    args[n++] = argv[i + 1];
    for (int k = i + 2; k < argc && n < 63; ++k)
        args[n++] = argv[k];
    args[n] = NULL;
    return fuse_main(n, args, &operations, NULL);
}
