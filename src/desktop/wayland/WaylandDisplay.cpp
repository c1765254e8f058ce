/*
 * Connects to the compositor, collects its globals and outputs, and copies an output's pixels into
 * a QImage. Listener callbacks fill the output list while connect makes its round trips, and later
 * dispatches keep it current. copyOutput waits twice, first for the compositor's description of
 * the frame and then for the finished copy. The pixels lie in shared memory that the buffer and
 * the returned image own together, and that ownership decides whether the next copy may reuse the
 * buffer.
 */
#include "WaylandDisplay.h"

#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <QTransform>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

using namespace Qt::StringLiterals;

namespace glintfold::wayland {

namespace {

WaylandDisplay* self(void* data) {
    return static_cast<WaylandDisplay*>(data);
}

// libwayland keeps a pointer to a listener table, not a copy of it, so the tables in this
// namespace are constants that outlive the proxies.
const wl_registry_listener registryListener = {
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
        self(data)->addGlobal(registry, name, interface, version);
    },
    [](void* data, wl_registry*, std::uint32_t name) { self(data)->removeGlobal(name); },
};

// Entries follow the protocol's event order: geometry, mode, done, scale, name, description. Name
// and description belong to version 4, the highest addGlobal binds, so the table has a handler for
// each event that can arrive.
const wl_output_listener outputListener = {
    // geometry: the physical position is superseded by xdg-output's logical one
    [](void* data, wl_output* o, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
       const char* make, const char* model, std::int32_t transform) {
        if (Output* out = self(data)->outputOf(o)) {
            // A QRect is null while its size is 0 by 0, so the physical position counts only until
            // a logical size is known.
            if (out->logical.isNull())
                out->logical.moveTo(x, y);
            out->make = QString::fromUtf8(make);
            out->model = QString::fromUtf8(model);
            out->transform = transform;
        }
    },
    [](void* data, wl_output* o, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
        // An output may announce modes it is not using; those are passed over.
        if (Output* out = self(data)->outputOf(o); out && (flags & WL_OUTPUT_MODE_CURRENT))
            out->mode = QSize(width, height);
    },
    [](void*, wl_output*) {},
    [](void* data, wl_output* o, std::int32_t factor) {
        // connect divides the mode by this factor, so it must not fall below 1.
        if (Output* out = self(data)->outputOf(o))
            out->scale = std::max(1, factor);
    },
    [](void* data, wl_output* o, const char* name) {
        if (Output* out = self(data)->outputOf(o))
            out->name = QString::fromUtf8(name);
    },
    [](void*, wl_output*, const char*) {},
};

const zxdg_output_v1_listener xdgOutputListener = {
    [](void* data, zxdg_output_v1* o, std::int32_t x, std::int32_t y) {
        if (Output* out = self(data)->outputOf(o))
            out->logical.moveTo(x, y);
    },
    [](void* data, zxdg_output_v1* o, std::int32_t width, std::int32_t height) {
        if (Output* out = self(data)->outputOf(o))
            out->logical.setSize(QSize(width, height));
    },
    [](void*, zxdg_output_v1*) {},
    [](void* data, zxdg_output_v1* o, const char* name) {
        // Fills the gap when wl_output is older than version 4 and sends no name; a name already
        // there stays.
        if (Output* out = self(data)->outputOf(o); out && out->name.isEmpty())
            out->name = QString::fromUtf8(name);
    },
    [](void*, zxdg_output_v1*, const char*) {},
};

// A screen copy in flight: what the compositor said about it.
struct Frame {
    // Lives on copyOutput's stack while the listener writes to it, so the request has to be
    // destroyed before that function returns.
    std::uint32_t format = 0, width = 0, height = 0, stride = 0;
    bool described = false, yInverted = false, ready = false, failed = false;
};

Frame& frameOf(void* data) {
    return *static_cast<Frame*>(data);
}

const zwlr_screencopy_frame_v1_listener frameListener = {
    [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width, std::uint32_t height,
       std::uint32_t stride) {
        Frame& f = frameOf(data);
        // Assigning a whole Frame also sets yInverted, ready and failed back to false. The flags
        // and ready events follow later, once a copy has been asked for.
        f = Frame{format, width, height, stride, true};
    },
    [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
        frameOf(data).yInverted = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
    },
    [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
        frameOf(data).ready = true;
    },
    [](void* data, zwlr_screencopy_frame_v1*) { frameOf(data).failed = true; },
};

// How the compositor's 32-bit formats lie in memory (little-endian): which byte is red, and whether
// the fourth byte means anything.
struct Layout {
    int red;
    bool alpha;
};
// XRGB8888 is the number 0xXXRRGGBB, so little-endian memory holds blue, green, red, unused, and
// red is byte 2. XBGR8888 holds red first, at byte 0. Any other format gives nothing, and
// copyOutput then refuses the frame.
std::optional<Layout> layoutOf(std::uint32_t format) {
    switch (format) {
    case WL_SHM_FORMAT_XRGB8888:
        return Layout{2, false};
    case WL_SHM_FORMAT_ARGB8888:
        return Layout{2, true};
    case WL_SHM_FORMAT_XBGR8888:
        return Layout{0, false};
    case WL_SHM_FORMAT_ABGR8888:
        return Layout{0, true};
    default:
        return std::nullopt;
    }
}

} // namespace

// A memory file, mapped: the pixels of a screen copy, shared by the compositor's buffer and the image
// made of them, and let go of when both are done with it.
struct SharedMemory {
    int fd = -1;
    void* memory = MAP_FAILED;
    std::size_t size = 0;

    SharedMemory() = default;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    // Runs for half-made objects too: if make fails after opening the file, memory is still
    // MAP_FAILED and just the descriptor is closed.
    ~SharedMemory() {
        if (memory != MAP_FAILED)
            ::munmap(memory, size);
        if (fd >= 0)
            ::close(fd);
    }

    static std::shared_ptr<SharedMemory> make(std::size_t size) {
        auto m = std::make_shared<SharedMemory>();
        m->size = size;
        m->fd = ::memfd_create("glintfold-screen", MFD_CLOEXEC);
        // A new memory file has length 0, and touching a mapped page past the end of a file raises
        // SIGBUS, so it gets its size before it is mapped.
        if (m->fd < 0 || ::ftruncate(m->fd, off_t(size)) != 0)
            return nullptr;
        // Its pages made at once: touched one by one, a 4K screen's 8,000 pages cost a cold capture
        // a fifth of a second in faults.
        m->memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, m->fd, 0);
        return m->memory == MAP_FAILED ? nullptr : m;
    }
};

// A wl_shm buffer over shared memory, for the next copy of the same size while no image holds the
// memory.
struct WaylandDisplay::Buffer {
    std::shared_ptr<SharedMemory> memory;
    wl_shm_pool* pool = nullptr;
    wl_buffer* buffer = nullptr;
    std::uint32_t format = 0, width = 0, height = 0, stride = 0;

    ~Buffer() {
        if (buffer)
            wl_buffer_destroy(buffer);
        if (pool)
            wl_shm_pool_destroy(pool);
    }

    // A use count of 1 means that this Buffer alone holds the memory. While an image from
    // copyOutput still uses it the count is higher, and a new copy into it would change that
    // picture under its owner. Format, size and stride must match as well, since the compositor
    // accepts only a buffer of the kind it described.
    [[nodiscard]] bool fits(const Frame& f) const {
        return buffer && memory.use_count() == 1 && f.format == format && f.width == width &&
               f.height == height && f.stride == stride;
    }

    static std::unique_ptr<Buffer> make(wl_shm* shm, const Frame& f) {
        auto b = std::make_unique<Buffer>();
        // Widened before multiplying, so the product is not cut to 32 bits. A stride of 7680 and a
        // height of 1080 give 8,294,400 bytes.
        b->memory = SharedMemory::make(std::size_t(f.stride) * f.height);
        if (!b->memory)
            return nullptr;
        b->pool = wl_shm_create_pool(shm, b->memory->fd, std::int32_t(b->memory->size));
        b->buffer = wl_shm_pool_create_buffer(b->pool, 0, std::int32_t(f.width), std::int32_t(f.height),
                                              std::int32_t(f.stride), f.format);
        b->format = f.format;
        b->width = f.width;
        b->height = f.height;
        b->stride = f.stride;
        return b;
    }
};

std::unique_ptr<WaylandDisplay> WaylandDisplay::connect() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return nullptr;
    // From here on an early return cleans up through the destructor, which tests the pointers and
    // so copes with a partly filled object.
    std::unique_ptr<WaylandDisplay> d(new WaylandDisplay);
    d->m_display = display;
    d->m_registry = wl_display_get_registry(display);
    wl_registry_add_listener(d->m_registry, &registryListener, d.get());
    // Globals first, then what the outputs say about themselves (two more round trips: xdg-output
    // objects are made when both the output and the manager are known).
    if (!d->roundtrip())
        return nullptr;
    // Globals come in any order. Outputs announced before the xdg-output manager could not be
    // described by addGlobal and are caught up here.
    for (Output& o : d->m_outputs)
        d->describe(o);
    if (!d->roundtrip() || !d->roundtrip())
        return nullptr;
    // A mode of 3840 by 2160 at scale 2 becomes 1920 by 1080 points.
    for (Output& o : d->m_outputs)
        if (o.logical.size().isEmpty() && o.scale > 0) // no xdg-output: the mode in points
            o.logical.setSize(o.mode / o.scale);
    return d;
}

// Proxies go before the connection they belong to: the buffer first, each xdg-output before its
// wl_output, then the globals and the registry, and the disconnect last.
WaylandDisplay::~WaylandDisplay() {
    m_buffer.reset();
    for (Output& o : m_outputs) {
        if (o.xdgOutput)
            zxdg_output_v1_destroy(o.xdgOutput);
        wl_output_destroy(o.output);
    }
    if (m_screencopy)
        zwlr_screencopy_manager_v1_destroy(m_screencopy);
    if (m_dataControl)
        zwlr_data_control_manager_v1_destroy(m_dataControl);
    // The layer shell is bound at version 1, but its destroy request exists only from version 3,
    // so just the client's proxy is released.
    if (m_layerShell)
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(m_layerShell));
    if (m_xdgOutputs)
        zxdg_output_manager_v1_destroy(m_xdgOutputs);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_shm)
        wl_shm_destroy(m_shm);
    if (m_compositor)
        wl_compositor_destroy(m_compositor);
    if (m_registry)
        wl_registry_destroy(m_registry);
    if (m_display)
        wl_display_disconnect(m_display);
}

bool WaylandDisplay::roundtrip() {
    return wl_display_roundtrip(m_display) >= 0;
}

// Sends waiting requests, blocks until events arrive and runs their listeners. Those listeners
// change the flags that dispatchUntil tests between calls.
bool WaylandDisplay::dispatchOnce() {
    return wl_display_dispatch(m_display) >= 0;
}

void WaylandDisplay::addGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                               std::uint32_t version) {
    // Binding a higher version than the compositor announced is a protocol error, and a higher one
    // than wanted could bring events the listeners don't know. For wl_output, an announced 3 is
    // bound as 3 and an announced 5 as 4.
    const auto bind = [&](const wl_interface* type, std::uint32_t wanted) {
        return wl_registry_bind(registry, name, type, std::min(version, wanted));
    };
    if (std::strcmp(interface, wl_output_interface.name) == 0) {
        Output o;
        // Kept because removeGlobal is told nothing but this number.
        o.global = name;
        o.output = static_cast<wl_output*>(bind(&wl_output_interface, 4));
        wl_output_add_listener(o.output, &outputListener, this);
        m_outputs.append(o);
        if (m_xdgOutputs) // a later output, once we are running
            describe(m_outputs.last());
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        m_shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        m_compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !m_seat) {
        // The first seat announced is kept; later ones are ignored.
        m_seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 1));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        m_xdgOutputs = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
        m_screencopy =
            static_cast<zwlr_screencopy_manager_v1*>(bind(&zwlr_screencopy_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        m_layerShell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 1));
    } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
        m_dataControl =
            static_cast<zwlr_data_control_manager_v1*>(bind(&zwlr_data_control_manager_v1_interface, 1));
    }
}

void WaylandDisplay::removeGlobal(std::uint32_t name) {
    // The number of a global that is not an output matches nothing, and the call has no effect.
    // The loop ends at the first match, so removing an entry can't upset the index.
    for (qsizetype i = 0; i < m_outputs.size(); ++i) {
        if (m_outputs[i].global != name)
            continue;
        if (m_outputs[i].xdgOutput)
            zxdg_output_v1_destroy(m_outputs[i].xdgOutput);
        wl_output_destroy(m_outputs[i].output);
        m_outputs.removeAt(i);
        return;
    }
}

QTransform WaylandDisplay::shownTransform(int transform) {
    // The copy holds the output as the hardware scans it out. The user sees it turned clockwise (in
    // Qt's y-down space) by the transform's quarter turns, and for flipped-* mirrored about the
    // vertical axis after the turn. (QTransform applies the call made last to a point first.)
    QTransform shown;
    // The value 4 marks the flipped transforms, and the low two bits count quarter turns. For 5,
    // the point (0, 1) is first turned by 90 degrees to (-1, 0) and then mirrored to (1, 0).
    if (transform & 4)
        shown.scale(-1, 1);
    shown.rotate(90.0 * (transform & 3));
    return shown;
}

// Finds an output by either of its proxies. Listeners carry the WaylandDisplay instead of an
// Output pointer because the list may move its elements when it grows or shrinks; for the same
// reason the result is good only until m_outputs changes. Null means the proxy is unknown, and the
// listeners then drop the event.
Output* WaylandDisplay::outputOf(const void* proxy) {
    for (Output& o : m_outputs)
        if (o.output == proxy || o.xdgOutput == proxy)
            return &o;
    return nullptr;
}

// Harmless to call twice: an output that has its xdg-output is left alone. The answers arrive in a
// later dispatch, so the logical frame is not yet filled in on return.
void WaylandDisplay::describe(Output& output) {
    if (!m_xdgOutputs || output.xdgOutput)
        return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(m_xdgOutputs, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &xdgOutputListener, this);
}

std::optional<QImage> WaylandDisplay::copyOutput(const Output& output, QString* error) {
    const auto fail = [error](const QString& why) -> std::optional<QImage> {
        // A null error is allowed, and grabScreens passes one; the reason is then dropped.
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!m_screencopy || !m_shm)
        return fail(u"이 컴포지터는 화면 복사(wlr-screencopy)를 지원하지 않습니다"_s);
    Frame frame;
    // The 0 leaves the pointer out of the picture.
    zwlr_screencopy_frame_v1* request =
        zwlr_screencopy_manager_v1_capture_output(m_screencopy, 0, output.output);
    zwlr_screencopy_frame_v1_add_listener(request, &frameListener, &frame);
    const bool described = dispatchUntil([&] { return frame.described || frame.failed; });
    const std::optional<Layout> layout = layoutOf(frame.format);
    // Format 0 is ARGB8888, so a frame that was never described would still get a layout; the
    // wait's result and the failed flag are therefore tested too. The pixel loops below need 4
    // bytes per pixel in each row, at least 7680 for a width of 1920.
    if (!described || frame.failed || !layout || frame.stride < frame.width * 4) {
        zwlr_screencopy_frame_v1_destroy(request);
        return fail(u"컴포지터가 화면을 복사해 주지 않았습니다"_s);
    }
    // Replacing the buffer destroys its Wayland objects, but an image that shares the old memory
    // keeps it mapped.
    if (!m_buffer || !m_buffer->fits(frame))
        m_buffer = Buffer::make(m_shm, frame);
    if (!m_buffer) {
        zwlr_screencopy_frame_v1_destroy(request);
        return fail(u"화면 복사용 메모리를 만들지 못했습니다"_s);
    }
    zwlr_screencopy_frame_v1_copy(request, m_buffer->buffer);
    // The pixels are complete only after the ready event, and by then the flags have arrived too.
    const bool finished = dispatchUntil([&] { return frame.ready || frame.failed; });
    zwlr_screencopy_frame_v1_destroy(request);
    if (!finished || !frame.ready)
        return fail(u"컴포지터가 화면을 복사하지 못했습니다"_s);

    // The image is made of the buffer's own memory, put in Qt's order where it is not (the fourth
    // byte set: Qt's RGB32 wants it 0xFF, and the compositor leaves it as it likes). It keeps the
    // memory alive: the next copy makes a buffer of its own while this one is in use.
    const std::shared_ptr<SharedMemory> memory = m_buffer->memory;
    auto* bits = static_cast<std::uint8_t*>(memory->memory);
    const std::size_t stride = frame.stride;
    if (frame.yInverted) {
        std::vector<std::uint8_t> row(stride);
        // Swaps rows from the outside in: of five rows, 0 trades with 4 and 1 with 3, while 2
        // stays. A height of 0 doesn't get this far, because mapping 0 bytes fails and no buffer
        // is made.
        for (std::uint32_t top = 0, bottom = frame.height - 1; top < bottom; ++top, --bottom) {
            std::memcpy(row.data(), bits + top * stride, stride);
            std::memcpy(bits + top * stride, bits + bottom * stride, stride);
            std::memcpy(bits + bottom * stride, row.data(), stride);
        }
    }
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        auto* pixels = reinterpret_cast<std::uint32_t*>(bits + std::size_t(y) * stride);
        // With red at byte 2 the colours already lie as Qt wants them, and only the top byte needs
        // setting.
        if (layout->red == 2) {
            for (std::uint32_t x = 0; x < frame.width; ++x)
                pixels[x] |= 0xFF000000u;
        } else {
            for (std::uint32_t x = 0; x < frame.width; ++x) {
                const std::uint32_t p = pixels[x];
                // Swaps red and blue and keeps green: 0x00332211, with red 0x11 in the lowest
                // byte, becomes 0xFF112233.
                pixels[x] = 0xFF000000u | (p & 0x0000FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
            }
        }
    }
    // The image wraps the mapped memory without copying it and holds a shared_ptr of its own on
    // the heap. The cleanup function deletes that pointer when the last QImage sharing these
    // pixels goes, which lowers the use count that fits looks at.
    QImage image(
        bits, int(frame.width), int(frame.height), qsizetype(stride), QImage::Format_RGB32,
        [](void* kept) { delete static_cast<std::shared_ptr<SharedMemory>*>(kept); },
        new std::shared_ptr<SharedMemory>(memory));
    if (image.isNull())
        return fail(u"화면 이미지를 만들지 못했습니다"_s);
    if (output.transform == WL_OUTPUT_TRANSFORM_NORMAL)
        return image;
    // The turned image has pixels of its own, so the shared memory is released on return and the
    // next copy can reuse the buffer. An output that isn't turned holds the memory for as long as
    // its image lives.
    return image.transformed(WaylandDisplay::shownTransform(output.transform));
}

} // namespace glintfold::wayland
