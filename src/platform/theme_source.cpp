/*
 * Answers whether the desktop wants a light theme by asking two sources in turn. Each helper gives
 * an empty optional when it has no answer, which passes the question on, and light is the last
 * resort. The calls are synchronous, so the calling thread waits for them.
 */
#include "platform/theme_source.hpp"

#include <gio/gio.h>

#include <cstring>
#include <optional>

namespace zolm::platform {

namespace {

// The portal's org.freedesktop.appearance color-scheme: 0 no preference, 1 dark, 2 light.
std::optional<bool> portal_light() {
    GError* raw_error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error);
    if (!bus) {
        g_clear_error(&raw_error);
        return std::nullopt;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.freedesktop.portal.Settings", "Read",
        g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, 500, nullptr, &raw_error);
    g_object_unref(bus);
    if (!reply) {
        g_clear_error(&raw_error);
        return std::nullopt;
    }
    GVariant* boxed = nullptr;
    g_variant_get(reply, "(v)", &boxed);
    // Some portals wrap the value once more.
    while (boxed && g_variant_is_of_type(boxed, G_VARIANT_TYPE_VARIANT)) {
        // g_variant_get_variant returns a new reference, so the outer box is released before the
        // inner value takes its place.
        GVariant* inner = g_variant_get_variant(boxed);
        g_variant_unref(boxed);
        boxed = inner;
    }
    // Stays empty for 0 or an unknown value, so GNOME's setting is asked next: 0 here with
    // prefer-dark there ends as a dark theme.
    std::optional<bool> light;
    if (boxed && g_variant_is_of_type(boxed, G_VARIANT_TYPE_UINT32)) {
        const guint32 scheme = g_variant_get_uint32(boxed);
        if (scheme == 1) light = false;
        if (scheme == 2) light = true;
    }
    if (boxed) g_variant_unref(boxed);
    g_variant_unref(reply);
    return light;
}

std::optional<bool> gnome_light() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return std::nullopt;
    // GLib aborts the program when g_settings_new names a schema that is not installed, or when a
    // key the schema lacks is read, so both are looked up first.
    GSettingsSchema* schema =
        g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    if (!schema) return std::nullopt;
    const bool has_key = g_settings_schema_has_key(schema, "color-scheme");
    g_settings_schema_unref(schema);
    if (!has_key) return std::nullopt;
    GSettings* settings = g_settings_new("org.gnome.desktop.interface");
    gchar* scheme = g_settings_get_string(settings, "color-scheme");
    const bool dark = scheme && std::strcmp(scheme, "prefer-dark") == 0;
    g_free(scheme);
    g_object_unref(settings);
    return !dark;
}

}  // namespace

bool desktop_prefers_light_theme() {
    if (auto light = portal_light()) return *light;
    if (auto light = gnome_light()) return *light;
    return true;
}

}  // namespace zolm::platform
