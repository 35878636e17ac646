/* A C program that includes grellon.h and links libgrellon: one call of each family. */
#include "grellon.h"

#include <stdio.h>
#include <string.h>

/* Failures are counted instead of ending the run, so one run reports every failed check. */
static int failures = 0;

static void check(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "c_api_test: %s failed\n", what);
        ++failures;
    }
}

int main(void) {
    check(TracePrintf(NULL, 1, "c_api_test %d\n", 1) == 0, "TracePrintf");

    char* block = (char*)MemAllocEx(NULL, 10, 0, __FILE__, __LINE__);
    check(block != NULL && block[9] == 0, "MemAllocEx");
    if (block) {
        HMEMHEAP heap;
        /* The header in front of the block begins with its heap handle. MemSize takes the header's
           address, so its result includes the header: 10 + MEM_HEADER_SIZE. */
        memcpy(&heap, block - MEM_HEADER_SIZE, sizeof heap);
        check(MemSize(heap, block - MEM_HEADER_SIZE) == 10 + MEM_HEADER_SIZE, "MemSize");
        check(MemFreeEx(NULL, block, __FILE__, __LINE__) == NULL, "MemFreeEx");
    }

    char digits[40];
    /* 255 is 15 * 16 + 15, hence two lowercase digits. */
    check(strcmp(StrItoA(255, digits, 16), "ff") == 0, "StrItoA");

    check(TraceTerm(NULL) == 0, "TraceTerm");
    return failures == 0 ? 0 : 1;
}
