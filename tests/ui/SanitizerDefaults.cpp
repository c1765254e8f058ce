// Under AddressSanitizer: Qt Quick's scene graph keeps the textures it made for images in its render
// context and frees them only when that context is invalidated, which does not happen before a test
// process ends. Those exit-time allocations are Qt's, not ours; everything else is still reported.
// The full unwinder lets the suppression see Qt's frames.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:QSGRenderContext::textureForFactory\n";
}
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
#endif
