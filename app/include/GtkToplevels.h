#pragma once

// The few GTK calls that find and answer the toolkit's own windows, such as
// its message boxes, the web view's print dialog or the file dialog's
// replace question, which wx gives no handle to. wx loads GTK; these
// declarations spare the client its development headers. A GList node is
// laid out as GTK's own.
extern "C" {
struct GtkListNode {
    void* data;
    GtkListNode* next;
    GtkListNode* prev;
};
GtkListNode* gtk_window_list_toplevels();
void g_list_free(GtkListNode* list);
int g_type_check_instance_is_a(void* instance, unsigned long type);
int gtk_widget_get_visible(void* widget);
void gtk_dialog_response(void* dialog, int response);
}
