// The font configuration library that Qt loads keeps a cache it never frees; that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
