// A small window that offers a file for dragging, as a file manager would:
//   drag_source FILE X Y
// shows a window at X, Y (screen) titled "drag_source"; a drag that starts
// on it with the left button carries FILE as a URI list. The window tests
// start it and drag from it with real pointer input, so that the drop reaches
// the reader through the X server's drag-and-drop protocol.
#include <gtk/gtk.h>

#include <cstdlib>

namespace {

const char* g_uri = nullptr;

void DataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  const char* uris[] = {g_uri, nullptr};
  gtk_selection_data_set_uris(data, const_cast<gchar**>(uris));
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 4) return 2;
  g_autoptr(GFile) file = g_file_new_for_commandline_arg(argv[1]);
  g_autofree char* uri = g_file_get_uri(file);
  g_uri = uri;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drag_source");
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 60);
  gtk_window_move(GTK_WINDOW(window), atoi(argv[2]), atoi(argv[3]));
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag me"));
  gtk_container_add(GTK_CONTAINER(window), box);
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(targets, 0);
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_source_set_target_list(box, targets);
  gtk_target_list_unref(targets);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(DataGet), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
