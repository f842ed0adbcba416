#ifndef ZEMTO_TEST_C_HOST_H
#define ZEMTO_TEST_C_HOST_H

/* The frame of a C program that loads libzemto.so the way another front end
   would: the library and its symbols, a check that counts failures, plain
   SQLite for fixture rows, and a private data folder for user 1001 that goes
   again at the end. Each program includes it once. */

#include <dlfcn.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef ZEMTO_LIBRARY_PATH
#error "ZEMTO_LIBRARY_PATH must name libzemto.so"
#endif

typedef int (*CreateDbFn)(const char*, int, const char*, int);
typedef int (*FetchFn)(char*, int);

static void* library;
static int failures;

static inline void* symbol(const char* name)
{
    void* address = dlsym(library, name);
    if (address == NULL) {
        fprintf(stderr, "missing symbol %s\n", name);
        exit(2);
    }
    return address;
}

static inline void check(int ok, const char* what)
{
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

static inline void run(const char* file, const char* sql)
{
    sqlite3* db = NULL;
    char* error = NULL;
    if (sqlite3_open(file, &db) != SQLITE_OK || sqlite3_exec(db, sql, NULL, NULL, &error) != SQLITE_OK) {
        fprintf(stderr, "fixture failed: %s\n", error ? error : file);
        exit(2);
    }
    sqlite3_close(db);
}

/* Loads the library and makes the data folder from the mkdtemp pattern
   `folder`, with the databases of user 1001 in it; exits with 2 when the
   library or the folder is not there. */
static inline void start(char* folder)
{
    library = dlopen(ZEMTO_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        exit(2);
    }
    if (mkdtemp(folder) == NULL)
        exit(2);
    /* Terminal type 7 stamps no schema version, so no configuration is needed. */
    check(((CreateDbFn)symbol("_CreateDB_01"))(folder, (int)strlen(folder), "1001", 7) == 0, "create");
}

/* Removes the data folder; the program's exit status. */
static inline int finish(const char* folder)
{
    char command[160];
    snprintf(command, sizeof command, "rm -rf '%s'", folder);
    if (system(command) != 0)
        fprintf(stderr, "could not remove %s\n", folder);
    if (failures == 0)
        printf("all checks passed\n");
    return failures == 0 ? 0 : 1;
}

#endif
