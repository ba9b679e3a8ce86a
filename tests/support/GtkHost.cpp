// plusitem-gtk-host PLUGIN [OPTIONS]: a GTK 3 host. One window with one large "open" button; the
// dialogs run from the GTK main loop as a button's handler would run them, so the host's own loop
// goes on dispatching (through GLib) while a dialog is up. Clicks on the button and keys on the
// window are counted as the host's input. Options and output are HostHarness.h's; with --locale
// the host keeps the environment's locale that gtk_init takes, but numbers in C (LC_NUMERIC).

#include <gtk/gtk.h>

#include <string>

#include "HostHarness.h"

namespace {

namespace host = plusitem::test::host;

struct Host {
    host::Options options;
    host::Plugin* plugin = nullptr;
    int input = 0;
};

void countClick(GtkButton*, gpointer data) {
    ++static_cast<Host*>(data)->input;
}

gboolean countKey(GtkWidget*, GdkEventKey*, gpointer data) {
    ++static_cast<Host*>(data)->input;
    return FALSE;
}

gboolean nestedShow(gpointer data) {
    const auto* h = static_cast<Host*>(data);
    host::say("nested " + std::to_string(h->plugin->show()));
    return G_SOURCE_REMOVE;
}

// What the host's loop still has to deliver, delivered: a click made during the dialog would
// act now.
void drainEvents() {
    for (int i = 0; i < 10; ++i) {
        while (gtk_events_pending()) {
            gtk_main_iteration();
        }
        g_usleep(30000);
    }
}

gboolean runDialogs(gpointer data) {
    auto* h = static_cast<Host*>(data);
    if (h->options.firstThread) {
        host::say("first-thread " + std::to_string(h->plugin->showFromThread()));
    }
    for (int n = 1; n <= h->options.dialogs; ++n) {
        if (h->options.nested && n == 1) {
            g_timeout_add(1500, nestedShow, h);
        }
        host::report(h->options, "before " + std::to_string(n));
        h->input = 0;
        const std::int32_t shown = h->plugin->show();
        host::report(h->options, "after " + std::to_string(n));
        host::say(host::dialogLine(n, shown));
        drainEvents();
        host::say("input " + std::to_string(h->input));
    }
    if (h->options.thread) {
        host::say("thread " + std::to_string(h->plugin->showFromThread()));
    }
    host::say(std::string("ITEM_ID: ") + h->plugin->newId());
    if (h->options.waitTerm) {
        host::say("waiting");  // in GTK's own loop
    } else {
        gtk_main_quit();
    }
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    host::listDescriptorsIfAsked(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: plusitem-gtk-host PLUGIN [OPTIONS]\n");
        return 2;
    }
    Host h;
    h.options = host::parseOptions(argc, argv, 2);
    gtk_init(nullptr, nullptr);  // takes the environment's locale
    if (h.options.showLocale) {
        // Numbers read and written the C way, as many GTK programs keep them.
        setlocale(LC_NUMERIC, "C");
    }
    host::setOwnSignals();
    host::prepareProbes(h.options);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "till");
    gtk_window_set_default_size(GTK_WINDOW(window), 1000, 700);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    GtkWidget* open = gtk_button_new_with_label("open");
    gtk_container_add(GTK_CONTAINER(window), open);
    g_signal_connect(open, "clicked", G_CALLBACK(countClick), &h);
    g_signal_connect(window, "key-press-event", G_CALLBACK(countKey), &h);
    gtk_widget_show_all(window);
    gtk_window_present(GTK_WINDOW(window));

    host::report(h.options, "start");
    host::Plugin plugin(argv[1]);
    h.plugin = &plugin;
    host::report(h.options, "loaded");
    g_timeout_add(300, runDialogs, &h);  // once the window is on the screen
    gtk_main();
    plugin.unload();
    host::report(h.options, "unloaded");
    host::finish(h.options);
    return 0;
}
