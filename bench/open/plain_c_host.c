/* A host as plain as a host can be: loads the plug-in beside it, opens the dialog once and ends.
   No window of its own, no toolkit: what the plug-in costs to open is all there is. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(void) {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 32);
    if (n <= 0) {
        return 2;
    }
    path[n] = '\0';
    strcpy(strrchr(path, '/') + 1, "libPlus_item.so");
    void* plugIn = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (plugIn == NULL) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    int32_t (*showDlg)(void) = (int32_t(*)(void))dlsym(plugIn, "ShowDlg");
    if (showDlg == NULL) {
        return 2;
    }
    showDlg();
    return 0;
}
