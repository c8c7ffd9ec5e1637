/* The yardstick of the start-up benchmark: a GTK window of the program's size holding a web view
 * that loads a trivial page, nothing else. Closing the window ends it.
 *
 *   bare_window [on-demand|always|never]    the web view's hardware-acceleration policy;
 *                                           without it, WebKit's default
 */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char kPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
    "<body><h1>Bare window</h1><p>A trivial page to paint.</p></body></html>";

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    GtkWidget* view = webkit_web_view_new();
    if (argc > 1) {
        WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
        WebKitHardwareAccelerationPolicy policy = WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
        if (strcmp(argv[1], "always") == 0) policy = WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
        if (strcmp(argv[1], "never") == 0) policy = WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
        webkit_settings_set_hardware_acceleration_policy(settings, policy);
    }
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
