#include "windows_window.hpp"

#include "window_layout.hpp"
#include "windows_text.hpp"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace tessivane {

namespace {

constexpr wchar_t class_name[] = L"TessivaneWindow";

// The pane's text as the edit control holds it: CR LF for every line break.
std::wstring pane_text_of(std::string_view text) {
    std::string with_cr;
    for (char c : text) {
        if (c == '\n') with_cr += '\r';
        with_cr += c;
    }
    return wide_from_utf8(with_cr);
}

} // namespace

windows_window::windows_window(HINSTANCE instance, std::string script_path) : instance_(instance) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    window_class.hIconSm = window_class.hIcon;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = class_name;
    RegisterClassExW(&window_class); // fails harmlessly when a second window registers again
    pane_brush_ = CreateSolidBrush(RGB(217, 217, 217));
    window_ =
        CreateWindowExW(0, class_name, L"Tessivane", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                        CW_USEDEFAULT, CW_USEDEFAULT, 580, 400, nullptr, nullptr, instance, this);
    if (!window_) throw std::runtime_error("cannot create the window");
    dpi_ = GetDpiForWindow(window_);
    if (dpi_ == 0) dpi_ = 96;
    // 580 x 400 of room inside the frame, at 96 DPI.
    RECT size{0, 0, MulDiv(start_width, int(dpi_), 96), MulDiv(start_height, int(dpi_), 96)};
    AdjustWindowRectExForDpi(&size, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, FALSE, 0, dpi_);
    SetWindowPos(window_, nullptr, 0, 0, size.right - size.left, size.bottom - size.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    make_fonts();
    create_controls();
    lay_out();
    DragAcceptFiles(window_, TRUE);
    model_ =
        std::make_unique<window_model>(static_cast<window_face&>(*this), std::move(script_path));
}

windows_window::~windows_window() {
    if (IsWindow(window_)) DestroyWindow(window_);
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(label_font_),
                           static_cast<HGDIOBJ>(bold_font_), static_cast<HGDIOBJ>(button_font_),
                           static_cast<HGDIOBJ>(pane_brush_)})
        if (object) DeleteObject(object);
}

void windows_window::show(int how) {
    ShowWindow(window_, how);
    UpdateWindow(window_);
    SetFocus(controls_.at(control::observation_field));
}

bool windows_window::handle_dialog_keys(MSG& message) {
    return IsWindow(window_) && IsDialogMessageW(window_, &message);
}

LRESULT CALLBACK windows_window::window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<windows_window*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    }
    auto* self = reinterpret_cast<windows_window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, w, l);
    return self->on_message(message, w, l);
}

LRESULT CALLBACK windows_window::field_procedure(HWND field, UINT message, WPARAM w, LPARAM l,
                                                 UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<windows_window*>(data);
    if (message == WM_GETDLGCODE && field == self->controls_.at(control::status_pane)) {
        // Tab leaves the pane for the next control, as in every field.
        return DefSubclassProc(field, message, w, l) & ~(DLGC_WANTTAB | DLGC_WANTALLKEYS);
    }
    const LRESULT result = DefSubclassProc(field, message, w, l);
    if (message == WM_LBUTTONUP && self->model_) {
        if (const auto which = self->control_of(field)) {
            DWORD start = 0, end = 0;
            SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                         reinterpret_cast<LPARAM>(&end));
            self->model_->field_clicked(*which, start != end);
        }
    }
    return result;
}

LRESULT windows_window::on_message(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_COMMAND:
        on_command(LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l));
        return 0;
    case WM_DRAWITEM:
        draw_exit_button(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
        return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(l) == controls_[control::status_pane]) {
            // Read-only, the pane asks as a static control would; its text stays the edit's.
            SetTextColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(reinterpret_cast<HDC>(w), RGB(217, 217, 217));
            return reinterpret_cast<LRESULT>(pane_brush_);
        }
        break;
    case WM_DROPFILES: {
        const auto drop = reinterpret_cast<HDROP>(w);
        std::vector<std::string> paths;
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            std::wstring path(DragQueryFileW(drop, i, nullptr, 0), L'\0');
            DragQueryFileW(drop, i, path.data(), UINT(path.size() + 1));
            paths.push_back(utf8_from_wide(path));
        }
        DragFinish(drop);
        if (model_) model_->files_dropped(paths);
        return 0;
    }
    case WM_DPICHANGED: {
        dpi_ = HIWORD(w);
        make_fonts();
        const RECT* suggested = reinterpret_cast<const RECT*>(l);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        lay_out();
        return 0;
    }
    case WM_SIZE:
        // Not before the controls are there: the window is sized once before they are made.
        if (model_ && w != SIZE_MINIMIZED) {
            lay_out();
            // Under Wine with a window manager the moved buttons are otherwise left blank until
            // the window is shown anew: every control is drawn again where it now is.
            RedrawWindow(window_, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
        }
        return 0;
    case WM_CLOSE:
        // The close box during a run behaves as Exit.
        if (!model_ || model_->close_requested()) DestroyWindow(window_);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window_, message, w, l);
}

void windows_window::on_command(int id, int code, HWND from) {
    if (!model_) return;
    // Enter (IDOK) and Escape (IDCANCEL) from the keyboard handling do nothing: Enter in a field
    // starts no run, and Escape does not end the program.
    const std::optional<control> which = control_of(from);
    if (!which || id == IDOK || id == IDCANCEL) return;
    switch (*which) {
    case control::observation_field:
    case control::record_field:
    case control::photos_field:
    case control::offset_field:
    case control::pos_field:
    case control::lever_arm_field:
        if (code == EN_CHANGE && !drawing_) model_->text_edited(*which, text_of_window(from));
        if (code == EN_SETFOCUS) model_->field_focused(*which, GetKeyState(VK_LBUTTON) < 0);
        break;
    case control::status_pane:
        if (code == EN_CHANGE && !drawing_) {
            std::string text = text_of_window(from);
            std::erase(text, '\r');
            model_->pane_edited(text);
        }
        break;
    case control::record_time_choice:
        if (code == CBN_SELCHANGE && !drawing_) {
            const LRESULT index = SendMessageW(from, CB_GETCURSEL, 0, 0);
            if (index != CB_ERR) model_->record_time_chosen(std::size_t(index));
        }
        break;
    case control::record_check:
        if (code == BN_CLICKED)
            model_->check_toggled(IsDlgButtonChecked(window_, id) == BST_CHECKED);
        break;
    case control::observation_chooser:
        if (code == BN_CLICKED) model_->choose_pos();
        break;
    case control::record_chooser:
        if (code == BN_CLICKED) model_->choose_dji_fr();
        break;
    case control::photos_chooser:
        if (code == BN_CLICKED) model_->choose_photos();
        break;
    case control::execute:
        if (code == BN_CLICKED) model_->execute();
        break;
    case control::exit:
        if (code == BN_CLICKED) model_->close_root();
        break;
    case control::pos_chooser:
        if (code == BN_CLICKED) model_->choose_events_pos();
        break;
    case control::geotag_output_choice:
        if (code == CBN_SELCHANGE && !drawing_) {
            const LRESULT index = SendMessageW(from, CB_GETCURSEL, 0, 0);
            if (index != CB_ERR) model_->geotag_output_chosen(std::size_t(index));
        }
        break;
    case control::geotag:
        if (code == BN_CLICKED) model_->geotag();
        break;
    }
}

std::optional<control> windows_window::control_of(HWND handle) const {
    for (const auto& [which, h] : controls_)
        if (h == handle) return which;
    return std::nullopt;
}

std::string windows_window::text_of_window(HWND handle) const {
    std::wstring text(std::size_t(GetWindowTextLengthW(handle)), L'\0');
    GetWindowTextW(handle, text.data(), int(text.size() + 1));
    return utf8_from_wide(text);
}

void windows_window::show_text(control field, std::string_view text) {
    const HWND edit = controls_.at(field);
    drawing_ = true;
    SetWindowTextW(edit, wide_from_utf8(text).c_str());
    drawing_ = false;
    // A long path shows its end, the file's name, as the Linux window's fields do.
    if (field != control::offset_field) {
        const int end = GetWindowTextLengthW(edit);
        SendMessageW(edit, EM_SETSEL, WPARAM(end), LPARAM(end));
        SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    }
}

void windows_window::show_checked(bool checked) {
    CheckDlgButton(window_, GetDlgCtrlID(controls_.at(control::record_check)),
                   checked ? BST_CHECKED : BST_UNCHECKED);
}

void windows_window::show_choice(control choice, std::size_t index) {
    drawing_ = true;
    SendMessageW(controls_.at(choice), CB_SETCURSEL, index, 0);
    drawing_ = false;
}

void windows_window::show_pane(std::string_view text) {
    // Only what changed at the end is rewritten, so the view stays where it was.
    const HWND pane = controls_.at(control::status_pane);
    const std::wstring now = pane_text_of(text);
    std::wstring shown(std::size_t(GetWindowTextLengthW(pane)), L'\0');
    GetWindowTextW(pane, shown.data(), int(shown.size() + 1));
    std::size_t same = 0;
    while (same < shown.size() && same < now.size() && shown[same] == now[same])
        ++same;
    drawing_ = true;
    SendMessageW(pane, EM_SETSEL, same, shown.size());
    SendMessageW(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(now.c_str() + same));
    drawing_ = false;
}

void windows_window::show_pane_end() {
    // The starts of the last lines: a long line is read on by scrolling right.
    // Scrolled only when not there already: the run asks for every event, and under Wine every
    // scroll is a repaint.
    const HWND pane = controls_.at(control::status_pane);
    SCROLLINFO vertical{};
    vertical.cbSize = sizeof vertical;
    vertical.fMask = SIF_ALL;
    GetScrollInfo(pane, SB_VERT, &vertical);
    const int bottom = vertical.nMax - std::max(int(vertical.nPage), 1) + 1;
    if (vertical.nPos < bottom) SendMessageW(pane, WM_VSCROLL, SB_BOTTOM, 0);
    if (GetScrollPos(pane, SB_HORZ) != 0) SendMessageW(pane, WM_HSCROLL, SB_LEFT, 0);
}

void windows_window::select_all(control field) {
    // After the system's own handling of the click or the focus, which places the cursor.
    PostMessageW(controls_.at(field), EM_SETSEL, 0, -1);
}

void windows_window::enable(control which, bool enabled) {
    EnableWindow(controls_.at(which), enabled);
}

void windows_window::focus_window() {
    SetFocus(window_);
}

std::optional<control> windows_window::focused() const {
    return control_of(GetFocus());
}

void windows_window::focus(control which) {
    SetFocus(controls_.at(which));
}

void windows_window::handle_pending_events() {
    // A run asks for every event it places. Taking messages costs a round trip to the window
    // system each time (under Wine a few milliseconds), so they are taken at most every 10 ms:
    // often enough for the window to repaint and answer, rarely enough not to slow the run.
    const auto now = std::chrono::steady_clock::now();
    if (now - last_pump_ < std::chrono::milliseconds(10)) return;
    last_pump_ = now;
    for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(int(message.wParam)); // for the main loop
            return;
        }
        if (handle_dialog_keys(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void windows_window::show_warning_box(std::string_view message) {
    MessageBoxW(window_, wide_from_utf8(message).c_str(), L"Warning", MB_OK | MB_ICONINFORMATION);
}

void windows_window::close_window() {
    DestroyWindow(window_);
}

} // namespace tessivane
