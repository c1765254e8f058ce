#pragma once

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace glintfold {

// libjpeg's default error handler prints and exits the process; this one jumps back to the setjmp
// of its owner instead, and counts warnings (corrupt data, premature end) as damage.
//
//   JpegErrors errors;
//   info.err = errors.install();
//   if (setjmp(errors.jump)) { jpeg_destroy_…(&info); return failure; }
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool damaged = false;

    jpeg_error_mgr* install() {
        jpeg_std_error(&manager);
        manager.error_exit = [](j_common_ptr info) { reinterpret_cast<JpegErrors*>(info->err)->fail(info); };
        manager.emit_message = [](j_common_ptr info, int level) {
            if (level < 0)
                reinterpret_cast<JpegErrors*>(info->err)->damaged = true;
        };
        manager.output_message = [](j_common_ptr) {}; // nothing of libjpeg's is printed
        return &manager;
    }

    [[noreturn]] void fail(j_common_ptr) { std::longjmp(jump, 1); }
};

} // namespace glintfold
