// The common print dialog on a display: GTK's print dialog, served by the thread's message
// waits (which serve GLib's main context) until answered; the chosen printer's context prints
// through a GTK print job on its Cairo surface.
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Platform/Controls/DisplayPrintDialog.h"
#include "Platform/Gdi/PrintJobs.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/DisplayServices.h"
#include "Platform/Window/UiScript.h"

namespace vemo::platform::controls::detail {
namespace {

namespace printing = vemo::platform::gdi::printing;

// Serves the thread's messages until done() holds; a WM_QUIT met meanwhile is posted again
// and ends the wait (false).
template <class Done>
bool ServeUntil(Done done) {
    // The condition is tested before each message, so a wait whose answer is already there returns
    // true without taking anything from the queue.
    while (!done()) {
        MSG m;
        if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                // PM_REMOVE has taken the WM_QUIT off the queue, so it is posted again with the
                // same exit code. Without that the message loop further out would never see it and
                // would go on running.
                PostQuitMessage(static_cast<int>(m.wParam));
                return false;
            }
            TranslateMessage(&m);
            DispatchMessageW(&m);
        } else {
            // The wait is capped at 10 ms because done() can turn true with no message arriving,
            // for instance when it tests a deadline. At idle it is therefore tested about a
            // hundred times a second.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    return true;
}

// What a chosen printer prints with, held by its context's job maker.
struct ChosenPrinter {
    // Each pointer owns one reference, given back in the destructor. The fields are filled one
    // after another, so any of them may still be null there.
    GtkPrinter* printer = nullptr;
    GtkPrintSettings* settings = nullptr;
    GtkPageSetup* setup = nullptr;
    ~ChosenPrinter() {
        if (printer) g_object_unref(printer);
        if (settings) g_object_unref(settings);
        if (setup) g_object_unref(setup);
    }
};

// One print job on the chosen printer: Start makes the job and hands out its surface, Finish sends
// it, and Abort or the destructor gives it up. The shared ChosenPrinter keeps printer, settings
// and page setup alive after the dialog is gone.
class GtkJob final : public printing::PrintJob {
public:
    explicit GtkJob(std::shared_ptr<ChosenPrinter> chosen) : m_chosen(std::move(chosen)) {}
    ~GtkJob() override { Drop(); }

    cairo_surface_t* Start(const std::wstring& title, const std::wstring& output) override {
        // The output file belongs to this job alone, so it is set on a copy. The shared settings
        // stay as the dialog left them for the next job from the same context.
        GtkPrintSettings* settings = gtk_print_settings_copy(m_chosen->settings);
        if (!output.empty()) {
            // A path that has no URI form, such as a relative one, gives null here, and the job
            // keeps whatever destination the dialog's settings carry.
            if (gchar* uri = g_filename_to_uri(vemo::text::WideToUtf8(output).c_str(), nullptr, nullptr)) {
                gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
                g_free(uri);
            }
        }
        m_job = gtk_print_job_new(vemo::text::WideToUtf8(title).c_str(), m_chosen->printer, settings, m_chosen->setup);
        g_object_unref(settings);
        GError* error = nullptr;
        // The surface is owned by the job: it is not destroyed here, and it is gone once Drop
        // releases the job. On failure the job is dropped at once, so a later Finish finds no job
        // and returns false.
        cairo_surface_t* surface = gtk_print_job_get_surface(m_job, &error);
        g_clear_error(&error);
        if (!surface) Drop();
        m_surface = surface;
        return surface;
    }

    bool Finish() override {
        if (!m_job || !m_surface) return false;
        // Finishing the surface writes out what Cairo still holds. It has to come before the send,
        // which passes on the data spooled so far.
        cairo_surface_finish(m_surface);
        struct Sent {
            bool done = false, ok = false;
        } sent;
        gtk_print_job_send(
            m_job,
            +[](GtkPrintJob*, gpointer data, const GError* error) {
                auto* s = static_cast<Sent*>(data);
                s->ok = error == nullptr;
                s->done = true;
            },
            &sent, nullptr);
        ServeUntil([&] { return sent.done; });
        // A WM_QUIT met before GTK is done leaves the job to finish with the main context.
        const bool ok = sent.done && sent.ok;
        if (sent.done) Drop();
        else m_job = nullptr;
        return ok;
    }

    void Abort() override { Drop(); }

private:
    // Both pointers are cleared together because the surface lives no longer than its job. A
    // second call, such as the destructor's after Abort, finds null and does nothing.
    void Drop() {
        if (m_job) g_object_unref(m_job);
        m_job = nullptr;
        m_surface = nullptr;
    }

    std::shared_ptr<ChosenPrinter> m_chosen;
    GtkPrintJob* m_job = nullptr;
    cairo_surface_t* m_surface = nullptr;  // the job's
};

class GtkPrintDialogImpl final : public DisplayPrintDialog {
public:
    // Fills the dialog from `choice`, waits for an answer and returns a printer context, or null
    // when nothing is to be printed. Of a scripted answer only "IDCANCEL" is told apart; any other
    // text means print with the printer that gets selected.
    HDC Choose(HWND, const std::wstring* scripted, PrintChoice* choice) override {
        GtkWidget* dialog = gtk_print_unix_dialog_new("打印", nullptr);
        auto* unix = GTK_PRINT_UNIX_DIALOG(dialog);
        // The pages and copies asked are printed here: the printer gets each sheet once.
        gtk_print_unix_dialog_set_manual_capabilities(
            unix, static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
                                                    GTK_PRINT_CAPABILITY_GENERATE_PDF));
        gtk_print_unix_dialog_set_embed_page_setup(unix, TRUE);
        GtkPrintSettings* start = gtk_print_settings_new();
        gtk_print_settings_set_n_copies(start, choice->copies);
        // A `from` of zero means no range was asked. Pages count from 1 for the caller and from 0
        // in GTK, so pages 2 to 5 become the range 1 to 4.
        if (choice->from > 0) {
            GtkPageRange range{choice->from - 1, choice->to - 1};
            gtk_print_settings_set_print_pages(start, GTK_PRINT_PAGES_RANGES);
            gtk_print_settings_set_page_ranges(start, &range, 1);
        }
        // An empty value counts as unset. Otherwise the file printer is preselected with a PDF at
        // this path as its output.
        if (const char* to = std::getenv("VEMO_PRINT_TO"); to && *to) {
            // GTK's file printer, whose name is its own translation of this one.
            gtk_print_settings_set_printer(start, g_dgettext("gtk30", "Print to File"));
            if (gchar* uri = g_filename_to_uri(to, nullptr, nullptr)) {
                gtk_print_settings_set(start, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
                g_free(uri);
            }
            gtk_print_settings_set(start, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
        }
        gtk_print_unix_dialog_set_settings(unix, start);
        g_object_unref(start);
        gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
        // Zero stands for "not answered yet". GTK's predefined responses are negative, so none of
        // them can be mistaken for it.
        int response = 0;
        g_signal_connect(dialog, "response",
                         G_CALLBACK(+[](GtkDialog*, gint id, gpointer data) { *static_cast<int*>(data) = id; }), &response);
        gtk_widget_show_all(dialog);
        vemo::platform::window::TraceUiLine({L"printchooser", L"gtk"});
        if (scripted) {
            if (*scripted == L"IDCANCEL") {
                gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
            } else {
                // The printers are found as the dialog runs: print once one is chosen.
                const gint64 until = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
                ServeUntil([&] {
                    return response || gtk_print_unix_dialog_get_selected_printer(unix) ||
                           g_get_monotonic_time() > until;
                });
                // An answer given by hand during the wait stands. Otherwise the script accepts if
                // a printer was selected in time and cancels if not, so a replay without printers
                // does not hang.
                if (!response)
                    gtk_dialog_response(GTK_DIALOG(dialog), gtk_print_unix_dialog_get_selected_printer(unix)
                                                                ? GTK_RESPONSE_OK
                                                                : GTK_RESPONSE_CANCEL);
            }
        }
        // gtk_dialog_response runs the handler above before it returns, so after a scripted answer
        // `response` is already set and this wait ends at once. A WM_QUIT counts as a cancel.
        if (!ServeUntil([&] { return response != 0; })) gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        HDC hdc = nullptr;
        GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(unix);
        if (response == GTK_RESPONSE_OK && printer) hdc = ContextOf(unix, printer, choice);
        gtk_widget_destroy(dialog);
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        return hdc;
    }

private:
    // Takes over what the dialog chose: its own references to the GTK objects, the copies and page
    // range written back to `choice`, and a printer context whose sheet matches the page setup.
    static HDC ContextOf(GtkPrintUnixDialog* unix, GtkPrinter* printer, PrintChoice* choice) {
        auto chosen = std::make_shared<ChosenPrinter>();
        chosen->printer = GTK_PRINTER(g_object_ref(printer));
        chosen->settings = gtk_print_unix_dialog_get_settings(unix);  // a new reference
        // The page setup getter only lends its object, unlike the settings getter, so a reference
        // is added to balance the one ChosenPrinter releases.
        chosen->setup = GTK_PAGE_SETUP(g_object_ref(gtk_print_unix_dialog_get_page_setup(unix)));
        GtkPrintSettings* s = chosen->settings;
        choice->copies = std::max(1, gtk_print_settings_get_n_copies(s));
        // Zero in both means no range. It stays so when all pages were asked, when the caller gave
        // no upper page limit, or when no range meets the caller's limits.
        choice->from = choice->to = 0;
        if (gtk_print_settings_get_print_pages(s) == GTK_PRINT_PAGES_RANGES && choice->max > 0) {
            gint n = 0;
            GtkPageRange* ranges = gtk_print_settings_get_page_ranges(s, &n);
            // One range for the caller: from the first page asked to the last.
            int from = 0, to = 0;
            for (gint i = 0; i < n; ++i) {
                // GTK's pages are made 1-based and cut to the caller's limits. With limits 1 to
                // 10, the ranges 1 to 3 and 7 to 19 become pages 2 to 4 and 8 to 10. The result is
                // 2 to 10, so the pages between them are included.
                const int a = std::max(choice->min, ranges[i].start + 1), b = std::min(choice->max, ranges[i].end + 1);
                if (a > b) continue;
                from = from ? std::min(from, a) : a;
                to = std::max(to, b);
            }
            g_free(ranges);
            if (from > 0) {
                choice->from = from;
                choice->to = to;
            }
        }
        // The sheets go to the printer once each, every page of them.
        gtk_print_settings_set_n_copies(s, 1);
        gtk_print_settings_set_print_pages(s, GTK_PRINT_PAGES_ALL);
        choice->printer = vemo::text::Utf8ToWide(gtk_printer_get_name(printer));
        GtkPageSetup* setup = chosen->setup;
        printing::Sheet sheet;
        sheet.width = gtk_page_setup_get_paper_width(setup, GTK_UNIT_POINTS);
        sheet.height = gtk_page_setup_get_paper_height(setup, GTK_UNIT_POINTS);
        sheet.left = gtk_page_setup_get_left_margin(setup, GTK_UNIT_POINTS);
        sheet.top = gtk_page_setup_get_top_margin(setup, GTK_UNIT_POINTS);
        sheet.right = gtk_page_setup_get_right_margin(setup, GTK_UNIT_POINTS);
        sheet.bottom = gtk_page_setup_get_bottom_margin(setup, GTK_UNIT_POINTS);
        // The job maker holds a share of `chosen`, as does each job it makes, so the GTK objects
        // are released when the last of these goes.
        return printing::CreatePrinterDC(choice->printer, sheet, [chosen] { return std::make_unique<GtkJob>(chosen); });
    }
};

}  // namespace

extern "C" DisplayPrintDialog* vemo_gtk_print_dialog() {
    // Off the display thread the caller gets null and must do without this dialog. The one
    // instance is made at the first successful call and is never deleted.
    if (!vemo::platform::window::IsDisplayThread()) return nullptr;
    static auto* d = new GtkPrintDialogImpl;
    return d;
}

}  // namespace vemo::platform::controls::detail
