// A driver library without the entry point: the loader must say which procedure it cannot find.
extern "C" int plusitemNotTheEntryPoint() {
    return 0;
}
