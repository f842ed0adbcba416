/* A front end that leaves while the library's threads still run. It loads
   libzemto.so with dlopen, signs in against the platform double, starts the
   heartbeat and an unread pull, lets passes run until its standard input
   ends (the test closes it once the double has seen the heartbeat), and
   then, by MODE:
     return  returns from main with the threads running;
     unload  signs out, unloads the library and goes on for a few heartbeat
             intervals before it returns.
   Usage: exiting_host MODE FOLDER ACCOUNT PASSWORD, where FOLDER holds a
   zemto.client.conf aimed at the double. Exit status 0 when every call
   answered as expected; a crash or a sanitizer report ends it otherwise. */

#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#ifndef ZEMTO_LIBRARY_PATH
#error "ZEMTO_LIBRARY_PATH must name libzemto.so"
#endif

typedef void (*InitFn)(const char*, int);
typedef int (*LoginFn)(const char*, unsigned, const char*, unsigned, const char*, unsigned, short, int*);
typedef int (*CreateDbFn)(const char*, int, const char*, int);
typedef void (*StartFn)(void);
typedef int (*RequestUnreadFn)(short);
typedef int (*LogoutFn)(int, int*);

static void* library;

static void* symbol(const char* name)
{
    void* address = dlsym(library, name);
    if (address == NULL) {
        fprintf(stderr, "missing symbol %s\n", name);
        exit(2);
    }
    return address;
}

static void pause_ms(long milliseconds)
{
    struct timespec span = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&span, &span) != 0) {
    }
}

/* Returns once standard input ends or fails: the test decides when the
   library's threads have run long enough. */
static void wait_for_release(void)
{
    char byte;
    ssize_t got;
    while ((got = read(STDIN_FILENO, &byte, 1)) > 0 || (got < 0 && errno == EINTR)) {
    }
}

/* Runs after the library's static objects were torn down (it is registered
   before the library is loaded). Real hosts do work there too; waiting a few
   heartbeat ticks makes sure the running threads meet whatever exit left. */
static void linger_after_library(void)
{
    pause_ms(350);
}

int main(int argc, char** argv)
{
    if (argc != 5 || (strcmp(argv[1], "return") != 0 && strcmp(argv[1], "unload") != 0)) {
        fprintf(stderr, "usage: exiting_host return|unload FOLDER ACCOUNT PASSWORD\n");
        return 2;
    }
    const int unload = strcmp(argv[1], "unload") == 0;
    const char* folder = argv[2];
    const char* account = argv[3];
    const char* password = argv[4];

    if (!unload)
        atexit(linger_after_library);
    library = dlopen(ZEMTO_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }

    ((InitFn)symbol("init"))(folder, (int)strlen(folder));
    int length = 0;
    if (((LoginFn)symbol("_login_01"))(account, (unsigned)strlen(account), password, (unsigned)strlen(password),
                                       "", 0, 0, &length) != 0) {
        fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    char data[4096];
    snprintf(data, sizeof data, "%s/data", folder);
    if (((CreateDbFn)symbol("_CreateDB_01"))(data, (int)strlen(data), "100001", 0) != 0) {
        fprintf(stderr, "creating the databases failed\n");
        return 1;
    }
    ((StartFn)symbol("_synchrodata"))();
    ((RequestUnreadFn)symbol("_RequestUnReadMessage"))(0);
    wait_for_release();

    if (!unload)
        return 0;

    ((LogoutFn)symbol("_logout_01"))(0, &length);
    if (dlclose(library) != 0) {
        fprintf(stderr, "dlclose: %s\n", dlerror());
        return 1;
    }
    pause_ms(500);
    return 0;
}
