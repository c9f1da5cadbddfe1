// The Windows window itself, driven through messages as the system would deliver them: it needs
// a display (under Wine, the test script's own Xvfb).

#include "converter.hpp"
#include "native_path.hpp"
#include "test_support.hpp"
#include "windows_text.hpp"
#include "windows_window.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <shellapi.h>
#include <shlobj.h>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

std::vector<std::string> boxes_seen;
int folder_dialogs_seen = 0;
std::wstring folder_to_choose; // empty: cancel

// Answers the folder dialog (titled "...", as the choosers are) soon after it opens: types the
// folder to choose into its name box and presses its button, or cancels it.
void CALLBACK answer_folder_dialog(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = FindWindowW(L"#32770", L"...");
    if (!dialog) return;
    ++folder_dialogs_seen;
    HWND name = FindWindowExW(dialog, nullptr, L"Edit", nullptr);
    if (folder_to_choose.empty() || !name) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    SetWindowTextW(name, folder_to_choose.c_str());
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

// Closes every "Warning" box soon after it opens, noting its text.
void CALLBACK close_warning_boxes(HWND, UINT, UINT_PTR, DWORD) {
    if (HWND box = FindWindowW(L"#32770", L"Warning")) {
        wchar_t text[512] = {};
        GetDlgItemTextW(box, 0xFFFF, text, 512);
        boxes_seen.push_back(utf8_from_wide(text));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
}

class WindowsWindow : public ::testing::Test {
  protected:
    temp_folder folder;
    windows_window window{GetModuleHandleW(nullptr), program_folder()};
    UINT_PTR timer = SetTimer(nullptr, 0, 20, close_warning_boxes);

    WindowsWindow() {
        // The quit message of the last test's window is not for this one's pumps.
        drop_quit_message();
        boxes_seen.clear();
        window.show(SW_SHOWNORMAL);
    }
    ~WindowsWindow() override { KillTimer(nullptr, timer); }

    static void drop_quit_message() {
        for (MSG m; PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);)
            ;
    }

    HWND of(control which) { return window.control_handle(which); }
    void set_text(control which, const std::string& text) {
        SetWindowTextW(of(which), wide_from_utf8(text).c_str());
    }
    std::string text(control which) {
        std::wstring t(std::size_t(GetWindowTextLengthW(of(which))), L'\0');
        GetWindowTextW(of(which), t.data(), int(t.size() + 1));
        return utf8_from_wide(t);
    }
    // The pane as the user reads it, line breaks as LF.
    std::string pane() {
        std::string t = text(control::status_pane);
        std::erase(t, '\r');
        return t;
    }
    void click(control which) { SendMessageW(of(which), BM_CLICK, 0, 0); }
    // Where a control is inside the window.
    RECT place_of(control which) {
        RECT r{};
        GetWindowRect(of(which), &r);
        MapWindowPoints(nullptr, window.handle(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // Files dropped on the window as Explorer hands them over: a DROPFILES header and the wide
    // names, doubly terminated.
    void drop(const std::wstring& path) {
        const std::size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
        HGLOBAL memory = GlobalAlloc(GHND, bytes);
        auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
        header->pFiles = sizeof(DROPFILES);
        header->fWide = TRUE;
        std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), path.c_str(),
                    path.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
        SendMessageW(window.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    }
    // A key pressed and released in a control, as the message loop would hand it on.
    void key(control which, WPARAM virtual_key) {
        for (const UINT message : {WM_KEYDOWN, WM_KEYUP}) {
            MSG m{};
            m.hwnd = of(which);
            m.message = message;
            m.wParam = virtual_key;
            m.lParam = 1;
            if (!window.handle_dialog_keys(m)) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
        }
        window.model().pump_events();
    }
    // Whether the pane shows the last line that starts with start (not its first line) and every
    // line after it, also the empty one after the last line break.
    bool in_view_to_the_end(const std::string& start) {
        // In the lines the pane shows, long ones wrapped.
        const HWND pane = of(control::status_pane);
        std::wstring shown(std::size_t(GetWindowTextLengthW(pane)), L'\0');
        GetWindowTextW(pane, shown.data(), int(shown.size() + 1));
        const std::size_t at = shown.rfind(L"\r\n" + wide_from_utf8(start));
        if (at == std::wstring::npos) return false;
        const auto wanted = std::size_t(SendMessageW(pane, EM_LINEFROMCHAR, at + 2, 0));
        const auto count = std::size_t(SendMessageW(pane, EM_GETLINECOUNT, 0, 0));
        RECT lines{};
        SendMessageW(pane, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&lines));
        HDC dc = GetDC(pane);
        const HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(pane, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(pane, dc);
        const std::size_t first = std::size_t(SendMessageW(pane, EM_GETFIRSTVISIBLELINE, 0, 0));
        const std::size_t fit = std::size_t((lines.bottom - lines.top) / metrics.tmHeight);
        return first <= wanted && count <= first + fit;
    }
    std::string example_in_folder(const std::string& folder_name) {
        std::filesystem::create_directories(path_of(folder / folder_name));
        const std::string path = folder / (folder_name + "\\f.obs");
        std::filesystem::copy_file(std::string(TESSIVANE_SOURCE_DIR) + "/examples/flight_0507.obs",
                                   path_of(path));
        return path;
    }
    std::vector<std::string> files_beside(const std::string& path) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_of(path).parent_path()))
            names.push_back(utf8_from_wide(entry.path().filename().wstring()));
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST_F(WindowsWindow, StartsAsTheLinuxWindowDoesWithTheFocusInTheObservationField) {
    wchar_t title[64] = {};
    GetWindowTextW(window.handle(), title, 64);
    EXPECT_EQ(utf8_from_wide(title), "Tessivane");
    RECT client{};
    GetClientRect(window.handle(), &client);
    const int dpi = int(GetDpiForWindow(window.handle()));
    EXPECT_EQ(client.right, MulDiv(580, dpi, 96));
    EXPECT_EQ(client.bottom, MulDiv(400, dpi, 96));
    EXPECT_EQ(text(control::observation_field), "please select RINEX file");
    EXPECT_EQ(text(control::record_field), "please select DJI flight record file");
    EXPECT_EQ(text(control::photos_field), "no photos folder (optional)");
    EXPECT_EQ(text(control::offset_field), "0");
    EXPECT_EQ(text(control::record_check), "get events from DJI Flight Record file");
    EXPECT_EQ(pane(), ""); // the converter is built beside the tests
    EXPECT_EQ(GetFocus(), of(control::observation_field));
    // Tab goes in the Linux window's order; the record time, usable only with the box ticked,
    // once it is.
    click(control::record_check);
    SetFocus(of(control::observation_field));
    const control order[] = {control::observation_chooser,
                             control::record_check,
                             control::record_time_choice,
                             control::record_field,
                             control::record_chooser,
                             control::photos_field,
                             control::photos_chooser,
                             control::offset_field,
                             control::status_pane,
                             control::execute,
                             control::exit};
    control from = control::observation_field;
    for (const control next : order) {
        key(from, VK_TAB);
        EXPECT_EQ(GetFocus(), of(next)) << int(next);
        from = next;
    }
}

// The pane is the run's report: typed and pasted text changes nothing; its text is selected and
// copied, on the grey it always had.
TEST_F(WindowsWindow, ThePaneTakesNoTypingButItsTextIsCopied) {
    window.model().append_status("processing finished\n");
    const HWND pane = of(control::status_pane);
    SetFocus(pane);
    for (const wchar_t typed : {L'x', L'\r'})
        SendMessageW(pane, WM_CHAR, typed, 1);
    OpenClipboard(window.handle());
    EmptyClipboard();
    const wchar_t pasted[] = L"pasted";
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof pasted);
    std::memcpy(GlobalLock(memory), pasted, sizeof pasted);
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    SendMessageW(pane, WM_PASTE, 0, 0);
    EXPECT_EQ(this->pane(), "processing finished\n");
    EXPECT_EQ(window.model().pane(), "processing finished\n");

    SendMessageW(pane, EM_SETSEL, 0, -1);
    SendMessageW(pane, WM_COPY, 0, 0);
    OpenClipboard(window.handle());
    const auto* copied = static_cast<const wchar_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
    EXPECT_EQ(utf8_from_wide(copied ? copied : L""), "processing finished\r\n");
    GlobalUnlock(GetClipboardData(CF_UNICODETEXT));
    CloseClipboard();

    const auto dc = HDC(GetDC(window.handle()));
    const auto colour =
        HBRUSH(SendMessageW(window.handle(), WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(pane)));
    EXPECT_EQ(GetBkColor(dc), RGB(217, 217, 217));
    EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
    LOGBRUSH brush{};
    GetObjectW(colour, sizeof brush, &brush);
    EXPECT_EQ(brush.lbColor, RGB(217, 217, 217));
    ReleaseDC(window.handle(), dc);
}

TEST_F(WindowsWindow, ARunOnAUnicodePathFromTheButtons) {
    const std::string input = example_in_folder("Flug M\xc3\xbcller");
    set_text(control::observation_field, input);
    set_text(control::offset_field, "250");
    SetFocus(of(control::execute));
    click(control::execute);
    EXPECT_EQ(pane(), "processing started\n loading RINEX file, please be patient\n"
                      "time marks, valid: 4, invalid: 2\ntime offset [ms]: 250\n"
                      "moving events: 100%\nwriting output file\nprocessing finished\n");
    EXPECT_EQ(files_beside(input),
              (std::vector<std::string>{"f.obs", "f_250ms_offset.obs", "f_backup.obs"}));
    EXPECT_EQ(GetFocus(), of(control::execute));
    EXPECT_TRUE(IsWindowEnabled(of(control::observation_field)));
    EXPECT_TRUE(boxes_seen.empty());
}

TEST_F(WindowsWindow, WarningsAreBoxesAndKeysDoWhatWindowsUsersExpect) {
    // Enter in a field starts no run, Escape does not end the program.
    key(control::observation_field, VK_RETURN);
    key(control::offset_field, VK_ESCAPE);
    EXPECT_TRUE(IsWindow(window.handle()));
    EXPECT_EQ(pane(), "");
    // Space on a focused button presses it once.
    SetFocus(of(control::execute));
    key(control::execute, VK_SPACE);
    EXPECT_EQ(boxes_seen, std::vector<std::string>{"please select observation file"});
    EXPECT_EQ(pane(), "");
}

TEST_F(WindowsWindow, ExitOrTheCloseBoxDuringARunLeavesNoOutputAndNoHiddenFile) {
    for (const bool close_box : {false, true}) {
        windows_window second(GetModuleHandleW(nullptr), program_folder());
        second.show(SW_SHOWNORMAL);
        const std::string input = example_in_folder(close_box ? "close" : "exit");
        SetWindowTextW(second.control_handle(control::observation_field),
                       wide_from_utf8(input).c_str());
        // Handled at the run's first pump.
        if (close_box)
            PostMessageW(second.handle(), WM_CLOSE, 0, 0);
        else
            PostMessageW(second.control_handle(control::exit), BM_CLICK, 0, 0);
        SendMessageW(second.control_handle(control::execute), BM_CLICK, 0, 0);
        EXPECT_FALSE(IsWindow(second.handle())) << close_box;
        EXPECT_EQ(files_beside(input), std::vector<std::string>{"f.obs"}) << close_box;
        drop_quit_message();
    }
}

TEST_F(WindowsWindow, DroppedFilesFillTheFieldForTheirKind) {
    drop(L"C:\\Daten\\Flug M\u00fcller\\f.obs");
    EXPECT_EQ(text(control::observation_field), "C:\\Daten\\Flug M\xc3\xbcller\\f.obs");
    EXPECT_EQ(SendMessageW(of(control::record_check), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    drop(L"C:\\Daten\\log.txt");
    EXPECT_EQ(text(control::record_field), "C:\\Daten\\log.txt");
    EXPECT_EQ(SendMessageW(of(control::record_check), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(window.model().flight_record_mode());
}

TEST_F(WindowsWindow, ThePhotosRowIsBelowTheRecordRowAndItsChooserAsksForAFolder) {
    const RECT record = place_of(control::record_field);
    const RECT record_button = place_of(control::record_chooser);
    const RECT photos = place_of(control::photos_field);
    const RECT photos_button = place_of(control::photos_chooser);
    const RECT offset = place_of(control::offset_field);
    // The record row's twin, right below it and above the offset.
    EXPECT_EQ(photos.left, record.left);
    EXPECT_EQ(photos.right, record.right);
    EXPECT_EQ(photos.bottom - photos.top, record.bottom - record.top);
    EXPECT_EQ(photos_button.left, record_button.left);
    EXPECT_EQ(photos_button.right, record_button.right);
    EXPECT_GE(photos.top, std::max(record.bottom, record_button.bottom));
    EXPECT_GE(photos_button.top, std::max(record.bottom, record_button.bottom));
    EXPECT_GE(offset.top, std::max(photos.bottom, photos_button.bottom));
    RECT client{};
    GetClientRect(window.handle(), &client);
    EXPECT_LE(place_of(control::exit).bottom, client.bottom);

    // Typed text reaches the model; the chooser opens a folder dialog: cancelling it keeps the
    // folder, a folder chosen in it fills the field.
    set_text(control::photos_field, "C:\\Fotos");
    EXPECT_EQ(window.model().photos_folder(), "C:\\Fotos");
    const std::string chosen = folder / "Bilder";
    std::filesystem::create_directories(path_of(chosen));
    folder_dialogs_seen = 0;
    const UINT_PTR answerer = SetTimer(nullptr, 0, 50, answer_folder_dialog);
    folder_to_choose.clear();
    click(control::photos_chooser);
    EXPECT_EQ(text(control::photos_field), "C:\\Fotos");
    folder_to_choose = wide_from_utf8(chosen);
    click(control::photos_chooser);
    KillTimer(nullptr, answerer);
    EXPECT_EQ(folder_dialogs_seen, 2);
    // The dialog's own spelling of the folder: backslashes.
    std::error_code not_there;
    EXPECT_TRUE(std::filesystem::equivalent(path_of(text(control::photos_field)), path_of(chosen),
                                            not_there))
        << text(control::photos_field);
    EXPECT_EQ(window.model().photos_folder(), text(control::photos_field));
    EXPECT_TRUE(boxes_seen.empty());

    // A folder dropped on the window fills the field and leaves the check box.
    const std::string photos_folder = folder / "Fotos M\xc3\xbcller";
    std::filesystem::create_directories(path_of(photos_folder));
    drop(wide_from_utf8(photos_folder));
    EXPECT_EQ(text(control::photos_field), photos_folder);
    EXPECT_EQ(SendMessageW(of(control::record_check), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(WindowsWindow, ThePathFieldsAndThePaneGrowWithTheWindowAndNothingElseDoes) {
    const control fields[] = {control::observation_field, control::record_field,
                              control::photos_field};
    const control fixed[] = {control::observation_chooser,
                             control::record_check,
                             control::record_time_choice,
                             control::record_chooser,
                             control::photos_chooser,
                             control::offset_field,
                             control::execute,
                             control::exit};
    const auto places = [&] {
        std::map<control, RECT> all;
        for (const control c : fields)
            all[c] = place_of(c);
        for (const control c : fixed)
            all[c] = place_of(c);
        all[control::status_pane] = place_of(control::status_pane);
        return all;
    };
    const auto width = [](const RECT& r) { return r.right - r.left; };
    const auto height = [](const RECT& r) { return r.bottom - r.top; };
    const auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    std::map<control, RECT> start = places();
    RECT frame{};
    GetWindowRect(window.handle(), &frame);
    const int across = 520, down = 360;
    SetWindowPos(window.handle(), nullptr, 0, 0, frame.right - frame.left + across,
                 frame.bottom - frame.top + down, SWP_NOMOVE | SWP_NOZORDER);
    std::map<control, RECT> grown = places();
    for (const control c : fields) {
        EXPECT_EQ(grown[c].left, start[c].left) << int(c);
        EXPECT_EQ(grown[c].top, start[c].top) << int(c);
        EXPECT_EQ(width(grown[c]), width(start[c]) + across) << int(c);
        EXPECT_EQ(height(grown[c]), height(start[c])) << int(c);
    }
    const RECT pane = grown[control::status_pane], pane_before = start[control::status_pane];
    EXPECT_EQ(pane.left, pane_before.left);
    EXPECT_EQ(pane.top, pane_before.top);
    EXPECT_EQ(width(pane), width(pane_before) + across);
    EXPECT_EQ(height(pane), height(pane_before) + down);
    for (const control c : fixed) {
        EXPECT_EQ(width(grown[c]), width(start[c])) << int(c);
        EXPECT_EQ(height(grown[c]), height(start[c])) << int(c);
    }
    // The choosers stay beside their fields and the record time at the pane's right end; the
    // buttons stay below the pane; the check box and the offset where they were.
    for (const control c : {control::observation_chooser, control::record_chooser,
                            control::photos_chooser, control::record_time_choice}) {
        EXPECT_EQ(grown[c].left, start[c].left + across) << int(c);
        EXPECT_EQ(grown[c].top, start[c].top) << int(c);
    }
    // Execute and Exit keep their place below the pane's right end.
    for (const control c : {control::execute, control::exit}) {
        EXPECT_EQ(grown[c].left, start[c].left + across) << int(c);
        EXPECT_EQ(pane.right - grown[c].left, pane_before.right - start[c].left) << int(c);
        EXPECT_EQ(grown[c].top, start[c].top + down) << int(c);
        EXPECT_GE(grown[c].top, pane.bottom) << int(c);
    }
    EXPECT_TRUE(same(grown[control::offset_field], start[control::offset_field]));
    EXPECT_TRUE(same(grown[control::record_check], start[control::record_check]));

    // Maximised it grows the same way; back at the start size all is as it was.
    ShowWindow(window.handle(), SW_MAXIMIZE);
    RECT client{};
    GetClientRect(window.handle(), &client);
    const int dpi = int(GetDpiForWindow(window.handle()));
    EXPECT_EQ(width(place_of(control::observation_field)),
              width(start[control::observation_field]) + client.right - MulDiv(580, dpi, 96));
    ShowWindow(window.handle(), SW_RESTORE);
    SetWindowPos(window.handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    const std::map<control, RECT> back = places();
    for (const auto& [c, r] : start)
        EXPECT_TRUE(same(back.at(c), r)) << int(c);
}

TEST_F(WindowsWindow, TheRecordTimeChoiceIsUsableOnlyWithTheCheckBoxTicked) {
    EXPECT_FALSE(IsWindowEnabled(of(control::record_time_choice)));
    click(control::record_check);
    EXPECT_TRUE(IsWindowEnabled(of(control::record_time_choice)));
    click(control::record_check);
    EXPECT_FALSE(IsWindowEnabled(of(control::record_time_choice)));
    drop(L"C:\\Daten\\log.csv");
    EXPECT_TRUE(IsWindowEnabled(of(control::record_time_choice)));
}

TEST_F(WindowsWindow, APhotoRunNamesItsTableAndMarksAndWarnsWhenNoPhotoFits) {
    const std::string examples = std::string(TESSIVANE_SOURCE_DIR) + "/examples";
    const std::string flight = example_in_folder("Fotoflug");
    // The photo flight's own observation file, beside the first example.
    const std::string photo_flight = folder / "Fotoflug\\photo_flight.obs";
    std::filesystem::copy_file(path_of(examples + "/photo_flight.obs"), path_of(photo_flight));
    set_text(control::photos_field, examples + "/photo_flight_photos");
    set_text(control::observation_field, photo_flight);
    click(control::execute);
    EXPECT_NE(pane().find(
                  "processing finished\n"
                  "photos: 99, matched: 99, ambiguous: 0, without mark: 0, marks without photo: 2\n"
                  "photo table written: photo_flight_photos.csv\n"
                  "no photo for marks: 1, 50\n"
                  "camera clock: "),
              std::string::npos)
        << pane();
    EXPECT_TRUE(pane().ends_with("then choose that .pos in the geotag row and press Geotag\n"))
        << pane();
    // At the start size the pane's last lines fill it, the camera clock among them.
    EXPECT_TRUE(in_view_to_the_end("camera clock: ")) << pane();
    // Another observation file leaves the photos out, and the pane says so.
    set_text(control::observation_field, flight);
    EXPECT_EQ(text(control::photos_field), "no photos folder (optional)");
    EXPECT_TRUE(pane().ends_with("photos folder " + examples +
                                 "/photo_flight_photos left out: it was chosen for " +
                                 photo_flight + "\n"))
        << pane();
    // The same photos chosen again with another day's flight: a warning line after the outputs,
    // no box.
    set_text(control::photos_field, examples + "/photo_flight_photos");
    click(control::execute);
    EXPECT_TRUE(pane().ends_with("photo table written: f_photos.csv\n"
                                 "no photo for marks: 1, 2, 4, 5\n"
                                 "WARNING: no photo matched a time mark: are the photos of this "
                                 "flight?\n"))
        << pane();
    EXPECT_EQ(files_beside(flight),
              (std::vector<std::string>{"f.obs", "f_0ms_offset.obs", "f_backup.obs", "f_photos.csv",
                                        "photo_flight.obs", "photo_flight_0ms_offset.obs",
                                        "photo_flight_backup.obs", "photo_flight_photos.csv"}));
    EXPECT_TRUE(boxes_seen.empty());
}

TEST_F(WindowsWindow, TheGeotagRowLiesBelowTheRunsControlsAndGeotagsAfterARun) {
    // Below Exit, inside the window's start size, the field as far left as the path fields.
    const RECT exit = place_of(control::exit);
    RECT client{};
    GetClientRect(window.handle(), &client);
    for (const control c : {control::pos_field, control::pos_chooser, control::geotag_output_choice,
                            control::geotag}) {
        const RECT r = place_of(c);
        EXPECT_GT(r.top, exit.bottom) << int(c);
        EXPECT_LE(r.bottom, client.bottom) << int(c);
        EXPECT_LE(r.right, client.right) << int(c);
    }
    EXPECT_EQ(place_of(control::pos_field).left, place_of(control::observation_field).left);
    EXPECT_EQ(text(control::pos_field), "please select positioning result (.pos)");
    EXPECT_EQ(text(control::geotag), "Geotag");
    EXPECT_EQ(SendMessageW(of(control::geotag_output_choice), CB_GETCOUNT, 0, 0), 6);
    EXPECT_FALSE(IsWindowEnabled(of(control::geotag)));

    // The example flight in a folder of a Unicode name: a run, then the copies of its photos.
    const std::string examples = std::string(TESSIVANE_SOURCE_DIR) + "/examples";
    const std::string flight = folder / "Flug M\xc3\xbcller";
    std::filesystem::create_directories(path_of(flight));
    for (const char* name : {"photo_flight.obs", "photo_flight_events.pos"})
        std::filesystem::copy_file(path_of(examples + "/" + name), path_of(flight + "\\" + name));
    set_text(control::observation_field, flight + "\\photo_flight.obs");
    set_text(control::photos_field, examples + "/photo_flight_photos");
    EXPECT_FALSE(IsWindowEnabled(of(control::geotag)));
    click(control::execute);
    set_text(control::pos_field, flight + "\\photo_flight_events.pos");
    EXPECT_TRUE(IsWindowEnabled(of(control::geotag)));
    SendMessageW(of(control::geotag_output_choice), CB_SETCURSEL, 2, 0);
    SendMessageW(window.handle(), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(of(control::geotag_output_choice)), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(of(control::geotag_output_choice)));
    EXPECT_EQ(window.model().geotag_format(), "exif");
    click(control::geotag);
    const std::string copies = flight + "\\photo_flight_events_geotagged";
    EXPECT_EQ(pane(),
              "geotagging started\n"
              "time marks of the last run's output: " +
                  flight +
                  "\\photo_flight_0ms_offset.obs\n"
                  "DJI_0034.JPG: its mark 35 at 2024-09-12 10:30:03.4738550 was not solved\n"
                  "DJI_0065.JPG: its mark 67 at 2024-09-12 10:31:17.5223650 was not solved\n"
                  "heights: above the WGS84 ellipsoid (not above sea level)\n"
                  "geotagged copies of 97 photos written to " +
                  copies +
                  "; their heights are ellipsoidal (WGS-84), as the .pos gives them, "
                  "where Exif readers say \"Above Sea Level\"\n"
                  "positions given: 97 of 99 photos\n"
                  "no position: DJI_0034.JPG, DJI_0065.JPG\n");
    EXPECT_TRUE(in_view_to_the_end("geotagged copies of 97 photos written to "));
    std::size_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path_of(copies)))
        written += entry.path().extension() == L".JPG";
    EXPECT_EQ(written, 97u);

    // The reference CSV, with the platform's line ends, beside the .pos.
    SendMessageW(of(control::geotag_output_choice), CB_SETCURSEL, 0, 0);
    SendMessageW(window.handle(), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(of(control::geotag_output_choice)), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(of(control::geotag_output_choice)));
    click(control::geotag);
    const std::string csv = read_bytes(flight + "\\photo_flight_events_reference.csv");
    EXPECT_NE(csv.find("\r\nDJI_0001.JPG,"), std::string::npos) << csv.substr(0, 200);
    EXPECT_TRUE(boxes_seen.empty());
    EXPECT_TRUE(IsWindowEnabled(of(control::geotag)));
}

namespace {

// The width of a text in a control's font.
int text_width_in(HWND control_window, const std::string& text) {
    const HDC dc = GetDC(control_window);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control_window, WM_GETFONT, 0, 0)));
    const std::wstring wide = wide_from_utf8(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control_window, dc);
    return size.cx;
}

} // namespace

// The .pos field is as wide as the path fields: its placeholder shows whole. A long path shows
// its end, the file's name, in every path field.
TEST_F(WindowsWindow, ThePosFieldShowsItsWholePlaceholderAndLongPathsTheirEnd) {
    const HWND pos = of(control::pos_field);
    RECT inside{};
    GetClientRect(pos, &inside);
    EXPECT_LE(text_width_in(pos, text(control::pos_field)), inside.right - 4);
    EXPECT_EQ(place_of(control::pos_field).right, place_of(control::observation_field).right);
    const std::string long_folder =
        "C:\\Daten\\Befliegungen 2024\\Baustelle Nord\\Flug M\xc3\xbcller am Nachmittag\\"
        "Empfaenger\\flight_0507_camera_events_with_a_long_name";
    window.model().files_dropped({long_folder + ".obs", long_folder + "_events.pos"});
    for (const control c : {control::observation_field, control::pos_field}) {
        const HWND field = of(c);
        // The first character in view is not the path's first: the field scrolled to its end.
        const LRESULT first = SendMessageW(field, EM_CHARFROMPOS, 0, MAKELPARAM(3, 3));
        EXPECT_GT(LOWORD(first), 0) << int(c);
    }
}

// The pane wraps long lines at its width, with no scroll bar across, and shows five lines.
TEST_F(WindowsWindow, ThePaneWrapsLongLinesAndShowsFiveLines) {
    const HWND pane = of(control::status_pane);
    const auto style = GetWindowLongPtrW(pane, GWL_STYLE);
    EXPECT_FALSE(style & WS_HSCROLL);
    EXPECT_FALSE(style & ES_AUTOHSCROLL);
    window.model().append_status("1\n2\n3\n4\n" + std::string(300, 'x') + "\n");
    EXPECT_GE(SendMessageW(pane, EM_GETLINECOUNT, 0, 0), 7); // the long line on 3 or more
    // Five whole lines fit in the pane's inside, and the empty one after the last line break.
    const HDC dc = GetDC(pane);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(pane, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(pane, dc);
    RECT inside{};
    SendMessageW(pane, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&inside));
    EXPECT_GE((inside.bottom - inside.top) / metrics.tmHeight, 5 + 1);
}

TEST_F(WindowsWindow, TheLeverArmFieldSitsInTheGeotagRowAndForwardsItsText) {
    RECT client{};
    GetClientRect(window.handle(), &client);
    const RECT arm = place_of(control::lever_arm_field);
    EXPECT_GT(arm.top, place_of(control::exit).bottom);
    EXPECT_LE(arm.bottom, client.bottom);
    // Below the .pos field and its chooser, left of the output choice, covering none.
    EXPECT_GT(arm.top, place_of(control::pos_chooser).bottom - 1);
    EXPECT_GT(arm.top, place_of(control::pos_field).bottom - 1);
    EXPECT_LT(arm.right, place_of(control::geotag_output_choice).left + 1);
    EXPECT_GT(place_of(control::pos_chooser).left, place_of(control::pos_field).right - 1);
    EXPECT_EQ(text(control::lever_arm_field), "lever arm F,R,D [m]");
    set_text(control::lever_arm_field, "0.05,0,0.12");
    EXPECT_EQ(window.model().lever_arm_text(), "0.05,0,0.12");
    // Tab goes from the .pos chooser to it.
    EXPECT_EQ(GetNextDlgTabItem(window.handle(), of(control::pos_chooser), FALSE),
              of(control::lever_arm_field));
}
