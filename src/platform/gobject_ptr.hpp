#pragma once
// Owning handles for GLib and GObject values, so that no early return or exception leaks one.
// Internal to the platform layer: the public headers stay free of GTK.

#include <memory>

#include <glib-object.h>

namespace zolm::platform {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};

template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns (a "transfer full" return value).
template <class T>
GObjectPtr<T> adopt(T* object) {
    return GObjectPtr<T>(object);
}

// Adds a reference of our own (for "transfer none" values and floating references).
template <class T>
GObjectPtr<T> retain(T* object) {
    return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr);
}

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GErrorFree {
    void operator()(GError* error) const {
        if (error) g_error_free(error);
    }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GBytesUnref {
    void operator()(GBytes* bytes) const {
        if (bytes) g_bytes_unref(bytes);
    }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

struct GSourceUnref {
    void operator()(GSource* source) const {
        if (source) g_source_unref(source);
    }
};
using GSourcePtr = std::unique_ptr<GSource, GSourceUnref>;

struct GMainContextUnref {
    void operator()(GMainContext* context) const {
        if (context) g_main_context_unref(context);
    }
};
using GMainContextPtr = std::unique_ptr<GMainContext, GMainContextUnref>;

struct GMainLoopUnref {
    void operator()(GMainLoop* loop) const {
        if (loop) g_main_loop_unref(loop);
    }
};
using GMainLoopPtr = std::unique_ptr<GMainLoop, GMainLoopUnref>;

struct GUriUnref {
    void operator()(GUri* uri) const {
        if (uri) g_uri_unref(uri);
    }
};
using GUriPtr = std::unique_ptr<GUri, GUriUnref>;

// Hands a heap value to GLib as callback data: GLib frees it through this destroy notify.
template <class T>
void destroy_boxed(gpointer data) {
    std::unique_ptr<T> owned(static_cast<T*>(data));
}

}  // namespace zolm::platform
