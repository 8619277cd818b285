// A stand-in for the Firebird client library on Windows: the two entry points the driver looks
// up, doing nothing. The tests ask where the module they come from was loaded.

extern "C" __declspec(dllexport) void* fb_get_master_interface() {
    return nullptr;
}

extern "C" __declspec(dllexport) long fb_interpret(char*, unsigned, const void**) {
    return 0;
}
