/* sched-apply: gives the Linux tasks of the lab's Wine threads the scheduling that Escalona.exe
 * asks for on standard input, one request a line:
 *
 *   bridge PID STARTTIME                      every task of PID: SCHED_RR 32
 *   server PID STARTTIME                      the same, for the prefix's Wine server, which does the
 *                                             kernel's work for the lab's threads
 *   set PID TID STARTTIME rr PRIORITY         task TID of PID: SCHED_RR PRIORITY, 1 to 31
 *   set PID TID STARTTIME other 0             task TID of PID: SCHED_OTHER, nice 0
 *
 * STARTTIME is field 22 of the task's stat (of the process's, for bridge), so that a number that
 * Linux has given out again is never touched. Lines end in LF, with or without a CR before it;
 * lines that begin with '#' and empty lines are skipped; a line not understood, a last line
 * without its LF (it may have been cut short) or a request that fails a check changes nothing.
 *
 * The program carries the CAP_SYS_NICE file capability so that any local user may run it; with
 * it, it could change any task of the machine. It therefore trusts no line: a task is changed only
 * when it is a task of the process named, started when the line says, belongs to the real user
 * who runs this program and runs in this program's own Wine prefix (WINEPREFIX, compared as real
 * paths). Each request's checks read the task's files through one open folder of the task, so
 * that they all speak of one task even if it ends meanwhile; the change follows them at once.
 *
 * Exit codes: 0 at the end of the input, 1 a failure of its own (the status file not written, the
 * input unreadable), 2 bad arguments or no usable WINEPREFIX, 3 no privilege for real-time
 * scheduling, 4 the kernel refuses it although the privilege is held. */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <signal.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

enum {
  kBridgePriority = 32,
  kMaxLabPriority = 31,
  kMaxLine = 256,
  kCapSysNice = 23,
};

enum {
  kExitEnd = 0,
  kExitFailed = 1,
  kExitUsage = 2,
  kExitNoPrivilege = 3,
  kExitKernelRefuses = 4,
};

/* What became of one request. */
enum outcome { kApplied, kVanished, kRefused, kFailed };

static const char kStatusName[] = "linux-priorities.status";

/* The real path of this program's WINEPREFIX. */
static char own_prefix[PATH_MAX];

static unsigned not_understood, refused, failed;

/* The whole of a file of /proc, read through the folder DIRFD, NUL-terminated, in a buffer that
 * the caller frees; NULL with errno set when it cannot be read. */
static char *read_all_at(int dirfd, const char *name, size_t *length) {
  int fd = openat(dirfd, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return NULL;
  size_t size = 4096, used = 0;
  char *buffer = malloc(size);
  while (buffer != NULL) {
    if (used + 1 == size) {
      char *larger = realloc(buffer, size * 2);
      if (larger == NULL) {
        free(buffer);
        buffer = NULL;
        errno = ENOMEM;
        break;
      }
      buffer = larger;
      size *= 2;
    }
    ssize_t got = read(fd, buffer + used, size - used - 1);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int saved = errno;
      free(buffer);
      buffer = NULL;
      errno = saved;
      break;
    }
    if (got == 0) {
      buffer[used] = '\0';
      if (length != NULL) *length = used;
      break;
    }
    used += (size_t)got;
  }
  int saved = errno;
  close(fd);
  errno = saved;
  return buffer;
}

/* A decimal number of digits alone, at most MAX. */
static bool parse_number(const char *text, unsigned long long max, unsigned long long *value) {
  if (text == NULL || *text == '\0' || strlen(text) > 20) return false;
  for (const char *c = text; *c != '\0'; ++c)
    if (*c < '0' || *c > '9') return false;
  errno = 0;
  char *end = NULL;
  unsigned long long parsed = strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || parsed > max) return false;
  *value = parsed;
  return true;
}

/* Field 22 of a stat line, the start time. The fields are counted after the last ')', since the
 * program's name before it may hold blanks and parentheses: the field after it is field 3. */
static bool start_time_of(const char *stat, unsigned long long *start) {
  const char *field = strrchr(stat, ')');
  if (field == NULL) return false;
  ++field;
  for (int number = 3; number <= 22; ++number) {
    while (*field == ' ') ++field;
    if (*field == '\0') return false;
    if (number == 22) {
      char digits[21];
      size_t n = strcspn(field, " \n");
      if (n == 0 || n >= sizeof digits) return false;
      memcpy(digits, field, n);
      digits[n] = '\0';
      return parse_number(digits, ULLONG_MAX, start);
    }
    field += strcspn(field, " ");
  }
  return false;
}

/* The first number of the status line that begins with KEY ("Tgid:", "Uid:"). */
static bool status_number(const char *status, const char *key, unsigned long long *value) {
  size_t key_length = strlen(key);
  for (const char *line = status; line != NULL && *line != '\0';) {
    if (strncmp(line, key, key_length) == 0) {
      const char *digits = line + key_length;
      while (*digits == '\t' || *digits == ' ') ++digits;
      char number[21];
      size_t n = strspn(digits, "0123456789");
      if (n == 0 || n >= sizeof number) return false;
      memcpy(number, digits, n);
      number[n] = '\0';
      return parse_number(number, ULLONG_MAX, value);
    }
    line = strchr(line, '\n');
    if (line != NULL) ++line;
  }
  return false;
}

/* Whether the environment (NUL-separated entries) names this program's own prefix: its first
 * WINEPREFIX, as getenv would take it, an absolute path whose real path is ours. */
static bool same_prefix(const char *environ_entries, size_t length) {
  static const char kKey[] = "WINEPREFIX=";
  for (size_t at = 0; at < length; at += strlen(environ_entries + at) + 1) {
    const char *entry = environ_entries + at;
    if (strncmp(entry, kKey, sizeof kKey - 1) != 0) continue;
    const char *path = entry + sizeof kKey - 1;
    char real[PATH_MAX];
    return path[0] == '/' && realpath(path, real) != NULL && strcmp(real, own_prefix) == 0;
  }
  return false;
}

/* The open folder /proc/PID/task/TID, or -1: errno ENOENT or ESRCH when there is no such task. */
static int open_task(unsigned long long pid, unsigned long long tid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%llu/task/%llu", pid, tid);
  return open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

static bool gone(int error) { return error == ENOENT || error == ESRCH; }

/* The checks of a request, through the task's folder: a task of process PID (its thread group),
 * started at START, whose process the real user owns and which runs in our prefix. */
static enum outcome check_task(int task, unsigned long long pid, unsigned long long start) {
  char *stat = read_all_at(task, "stat", NULL);
  if (stat == NULL) return gone(errno) ? kVanished : kRefused;
  unsigned long long started = 0;
  bool same_start = start_time_of(stat, &started) && started == start;
  free(stat);
  if (!same_start) return kRefused;

  char *status = read_all_at(task, "status", NULL);
  if (status == NULL) return gone(errno) ? kVanished : kRefused;
  unsigned long long group = 0, uid = 0;
  bool ours = status_number(status, "Tgid:", &group) && group == pid &&
              status_number(status, "Uid:", &uid) && uid == (unsigned long long)getuid();
  free(status);
  if (!ours) return kRefused;

  size_t length = 0;
  char *environ_entries = read_all_at(task, "environ", &length);
  if (environ_entries == NULL) return gone(errno) ? kVanished : kRefused;
  bool in_prefix = same_prefix(environ_entries, length);
  free(environ_entries);
  return in_prefix ? kApplied : kRefused;
}

/* The scheduling change itself; nice 0 with SCHED_OTHER. */
static enum outcome change(pid_t tid, int policy, int priority) {
  struct sched_param param = {.sched_priority = priority};
  if (sched_setscheduler(tid, policy, &param) != 0) return errno == ESRCH ? kVanished : kFailed;
  if (policy == SCHED_OTHER && setpriority(PRIO_PROCESS, (id_t)tid, 0) != 0)
    return errno == ESRCH ? kVanished : kFailed;
  return kApplied;
}

/* Whether a task numbered TID exists, in whatever process. */
static bool task_exists(unsigned long long tid) {
  char path[32];
  snprintf(path, sizeof path, "/proc/%llu", tid);
  return access(path, F_OK) == 0;
}

static enum outcome set_task(unsigned long long pid, unsigned long long tid, unsigned long long start,
                             int policy, int priority) {
  int task = open_task(pid, tid);
  if (task < 0) return !gone(errno) || task_exists(tid) ? kRefused : kVanished;
  enum outcome checked = check_task(task, pid, start);
  close(task);
  return checked == kApplied ? change((pid_t)tid, policy, priority) : checked;
}

/* Every task of the bridge's or the Wine server's process, once the process itself has passed the
 * checks. A task that it starts later inherits the policy of the task that starts it. */
static enum outcome raise_process(unsigned long long pid, unsigned long long start) {
  int leader = open_task(pid, pid);
  if (leader < 0) return gone(errno) ? kVanished : kRefused;
  enum outcome checked = check_task(leader, pid, start);
  close(leader);
  if (checked != kApplied) return checked;

  char path[64];
  snprintf(path, sizeof path, "/proc/%llu/task", pid);
  DIR *tasks = opendir(path);
  if (tasks == NULL) return gone(errno) ? kVanished : kFailed;
  enum outcome result = kApplied;
  for (struct dirent *entry; (entry = readdir(tasks)) != NULL;) {
    unsigned long long tid = 0;
    if (!parse_number(entry->d_name, INT_MAX, &tid)) continue;
    if (change((pid_t)tid, SCHED_RR, kBridgePriority) == kFailed) result = kFailed;
  }
  closedir(tasks);
  return result;
}

static void count(enum outcome outcome) {
  if (outcome == kRefused) ++refused;
  if (outcome == kFailed) ++failed;
}

/* One line, without its line end. */
static void handle_line(char *line) {
  if (line[0] == '\0' || line[0] == '#') return;
  char *words[7];
  int n = 0;
  char *rest = NULL;
  for (char *word = strtok_r(line, " \t", &rest); word != NULL; word = strtok_r(NULL, " \t", &rest)) {
    if (n == 7) {
      ++not_understood;
      return;
    }
    words[n++] = word;
  }
  unsigned long long pid = 0, tid = 0, start = 0, priority = 0;
  if (n == 3 && (strcmp(words[0], "bridge") == 0 || strcmp(words[0], "server") == 0) &&
      parse_number(words[1], INT_MAX, &pid) && pid > 0 && parse_number(words[2], ULLONG_MAX, &start)) {
    count(raise_process(pid, start));
    return;
  }
  if (n != 6 || strcmp(words[0], "set") != 0 || !parse_number(words[1], INT_MAX, &pid) || pid == 0 ||
      !parse_number(words[2], INT_MAX, &tid) || tid == 0 || !parse_number(words[3], ULLONG_MAX, &start) ||
      !parse_number(words[5], ULLONG_MAX, &priority)) {
    ++not_understood;
    return;
  }
  if (strcmp(words[4], "rr") == 0) {
    if (priority < 1 || priority > kMaxLabPriority) {
      ++refused;
      return;
    }
    count(set_task(pid, tid, start, SCHED_RR, (int)priority));
  } else if (strcmp(words[4], "other") == 0) {
    if (priority != 0) {
      ++refused;
      return;
    }
    count(set_task(pid, tid, start, SCHED_OTHER, 0));
  } else {
    ++not_understood;
  }
}

/* The status file of the prefix, replaced whole: the live view reads it. */
static bool write_status(const char *text) {
  char path[PATH_MAX], temporary[PATH_MAX];
  if (snprintf(path, sizeof path, "%s/%s", own_prefix, kStatusName) >= (int)sizeof path ||
      snprintf(temporary, sizeof temporary, "%s/.%s.XXXXXX", own_prefix, kStatusName) >= (int)sizeof temporary)
    return false;
  int fd = mkstemp(temporary);
  if (fd < 0) return false;
  size_t length = strlen(text);
  bool written = fchmod(fd, 0644) == 0 && write(fd, text, length) == (ssize_t)length;
  written = close(fd) == 0 && written;
  if (written && rename(temporary, path) == 0) return true;
  unlink(temporary);
  return false;
}

static bool status_or_say(const char *text) {
  if (write_status(text)) return true;
  fprintf(stderr, "sched-apply: %s/%s could not be written: %s\n", own_prefix, kStatusName, strerror(errno));
  return false;
}

/* Whether CAP_SYS_NICE is in this program's effective set. */
static bool holds_cap_sys_nice(void) {
  int self = open("/proc/self", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (self < 0) return false;
  char *status = read_all_at(self, "status", NULL);
  close(self);
  if (status == NULL) return false;
  const char *line = strstr(status, "\nCapEff:");
  bool holds = line != NULL && (strtoull(line + 8, NULL, 16) >> kCapSysNice & 1U) != 0;
  free(status);
  return holds;
}

/* SCHED_RR 32 for this program, the test of the privilege: nothing else has changed if it fails. */
static int take_real_time(bool rebuilt) {
  struct sched_param param = {.sched_priority = kBridgePriority};
  if (sched_setscheduler(0, SCHED_RR, &param) == 0) return status_or_say("applied\n") ? -1 : kExitFailed;
  int error = errno;
  if (error == EPERM && !holds_cap_sys_nice()) {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = '\0';
    (void)write_status("not-applied cap_sys_nice\n");
    fprintf(stderr,
            "Linux priorities not applied (the race runs as under plain Wine): this needs CAP_SYS_NICE%s. "
            "To grant it %s: sudo setcap cap_sys_nice=ep %s\n",
            rebuilt ? ", which the rebuild of the applier took away" : "", rebuilt ? "again" : "once", self);
    return kExitNoPrivilege;
  }
  (void)write_status("not-applied refused\n");
  fprintf(stderr, "Linux priorities not applied (the race runs as under plain Wine): the kernel refuses SCHED_RR: %s\n",
          strerror(error));
  return kExitKernelRefuses;
}

int main(int argc, char **argv) {
  /* An error stream that nobody reads any more must not end the program before its exit code. */
  signal(SIGPIPE, SIG_IGN);
  bool rebuilt = argc == 2 && strcmp(argv[1], "--rebuilt") == 0;
  if (argc > 2 || (argc == 2 && !rebuilt)) {
    fprintf(stderr, "usage: sched-apply [--rebuilt] <requests\n");
    return kExitUsage;
  }
  const char *prefix = getenv("WINEPREFIX");
  if (prefix == NULL || prefix[0] == '\0') {
    fprintf(stderr, "sched-apply: no WINEPREFIX in the environment: nothing applied\n");
    return kExitUsage;
  }
  struct stat folder;
  if (realpath(prefix, own_prefix) == NULL || stat(own_prefix, &folder) != 0 || !S_ISDIR(folder.st_mode)) {
    fprintf(stderr, "sched-apply: WINEPREFIX %s is not a folder: nothing applied\n", prefix);
    return kExitUsage;
  }
  int refusal = take_real_time(rebuilt);
  if (refusal >= 0) return refusal;

  char *line = NULL;
  size_t capacity = 0;
  ssize_t length;
  while ((length = getline(&line, &capacity, stdin)) > 0) {
    /* A last line without its line end may have been cut short: it is not taken. */
    if (line[length - 1] != '\n' || length > kMaxLine) {
      ++not_understood;
      continue;
    }
    line[--length] = '\0';
    if (length > 0 && line[length - 1] == '\r') line[--length] = '\0';
    if ((size_t)length != strlen(line)) {
      ++not_understood;
      continue;
    }
    handle_line(line);
  }
  free(line);
  if (ferror(stdin)) {
    fprintf(stderr, "sched-apply: the requests could not be read: %s\n", strerror(errno));
    return kExitFailed;
  }
  if (not_understood + refused + failed > 0)
    fprintf(stderr, "sched-apply: lines not understood %u, requests refused %u, changes failed %u\n", not_understood,
            refused, failed);
  return kExitEnd;
}
