/* two_threads IDS_FILE: a process of two tasks that do nothing, for the applier's tests. It writes
 * "PID TID" (its own number and its second task's) to IDS_FILE, whole, once both tasks exist;
 * SIGUSR1 ends the second task, SIGTERM the process. */
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

static int wake[2];
static pid_t second_tid;
static pthread_mutex_t started = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t started_cond = PTHREAD_COND_INITIALIZER;

static void *second(void *unused) {
  (void)unused;
  pthread_mutex_lock(&started);
  second_tid = (pid_t)syscall(SYS_gettid);
  pthread_cond_signal(&started_cond);
  pthread_mutex_unlock(&started);
  char byte;
  while (read(wake[0], &byte, 1) < 0) {
  }
  return NULL;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: two_threads IDS_FILE\n");
    return 2;
  }
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGUSR1);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, NULL);
  pthread_t thread;
  if (pipe(wake) != 0 || pthread_create(&thread, NULL, second, NULL) != 0) return 1;
  pthread_mutex_lock(&started);
  while (second_tid == 0) pthread_cond_wait(&started_cond, &started);
  pthread_mutex_unlock(&started);

  char temporary[4096];
  snprintf(temporary, sizeof temporary, "%s.tmp", argv[1]);
  FILE *ids = fopen(temporary, "w");
  if (ids == NULL || fprintf(ids, "%d %d\n", (int)getpid(), (int)second_tid) < 0 || fclose(ids) != 0 ||
      rename(temporary, argv[1]) != 0)
    return 1;

  for (int joined = 0;;) {
    int signal = 0;
    if (sigwait(&signals, &signal) != 0) return 1;
    if (signal == SIGTERM) return 0;
    if (!joined && write(wake[1], "x", 1) == 1) joined = pthread_join(thread, NULL) == 0;
  }
}
