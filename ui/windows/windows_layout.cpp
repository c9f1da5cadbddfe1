// The window's controls, their fonts, and their places on a grid of rows and columns, sized from
// the message font's metrics at the window's DPI, in the proportions of the Linux window.

#include "windows_window.hpp"

#include "window_layout.hpp"
#include "windows_text.hpp"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <vector>

namespace tessivane {

namespace {

// A control's place: its grid row and columns, its size and the room around it, in pixels.
struct cell {
    HWND widget;
    int row, first, last;
    int width, height;
    int pad_x, pad_y;
};

// The average character width and the line height of a font.
SIZE character_size(HWND window, HFONT font) {
    HDC dc = GetDC(window);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return {metrics.tmAveCharWidth, metrics.tmHeight};
}

int text_width(HWND window, HFONT font, const wchar_t* text) {
    HDC dc = GetDC(window);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text, int(wcslen(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cx;
}

// Column widths that give every cell its room: cells spanning fewer columns first, and a cell
// that needs more than its columns have spreads the rest evenly over them.
std::array<int, 14> column_widths(std::vector<cell> cells) {
    std::array<int, 14> widths{};
    std::stable_sort(cells.begin(), cells.end(), [](const cell& a, const cell& b) {
        return a.last - a.first < b.last - b.first;
    });
    for (const cell& c : cells) {
        int have = 0;
        for (int column = c.first; column <= c.last; ++column)
            have += widths[column];
        const int need = c.width + 2 * c.pad_x;
        const int span = c.last - c.first + 1;
        for (int column = c.first; need > have && column <= c.last; ++column)
            widths[column] += (need - have) / span + (column == c.last ? (need - have) % span : 0);
    }
    return widths;
}

} // namespace

void windows_window::make_fonts() {
    for (HFONT* font : {&font_, &label_font_, &bold_font_, &button_font_})
        if (*font) DeleteObject(*font);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi_);
    LOGFONTW face = metrics.lfMessageFont;
    font_ = CreateFontIndirectW(&face);
    // Sizes in points, in the message font's family.
    const auto sized = [&](int points, bool bold) {
        LOGFONTW f = face;
        f.lfHeight = -MulDiv(points, int(dpi_), 72);
        f.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        return CreateFontIndirectW(&f);
    };
    label_font_ = sized(9, false);
    bold_font_ = sized(10, true);
    button_font_ = sized(10, false);
    for (const auto& [which, handle] : controls_)
        SendMessageW(handle, WM_SETFONT,
                     reinterpret_cast<WPARAM>(which == control::execute || which == control::geotag
                                                  ? bold_font_
                                              : which == control::exit ? button_font_
                                                                       : font_),
                     TRUE);
    if (offset_label_)
        SendMessageW(offset_label_, WM_SETFONT, reinterpret_cast<WPARAM>(label_font_), TRUE);
    if (record_time_label_)
        SendMessageW(record_time_label_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
}

void windows_window::create_controls() {
    int next_id = 100;
    const auto make = [&](control which, const wchar_t* kind, const wchar_t* text, DWORD style,
                          DWORD extended = 0) {
        const HWND handle = CreateWindowExW(
            extended, kind, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(next_id++)), instance_, nullptr);
        controls_[which] = handle;
        return handle;
    };
    // In the Linux window's order, which is also the order Tab goes.
    const DWORD field = WS_TABSTOP | ES_AUTOHSCROLL;
    make(control::observation_field, L"EDIT", L"", field, WS_EX_CLIENTEDGE);
    make(control::observation_chooser, L"BUTTON", L"...", WS_TABSTOP | BS_PUSHBUTTON);
    make(control::record_check, L"BUTTON", L"get events from DJI Flight Record file",
         WS_TABSTOP | BS_AUTOCHECKBOX);
    record_time_label_ =
        CreateWindowExW(0, L"STATIC", wide_from_utf8(window_model::record_time_label).c_str(),
                        WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window_, nullptr, instance_, nullptr);
    const HWND record_time = make(control::record_time_choice, L"COMBOBOX", L"",
                                  WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
    for (const std::string& item : window_model::record_time_choices())
        SendMessageW(record_time, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(wide_from_utf8(item).c_str()));
    make(control::record_field, L"EDIT", L"", field, WS_EX_CLIENTEDGE);
    make(control::record_chooser, L"BUTTON", L"...", WS_TABSTOP | BS_PUSHBUTTON);
    make(control::photos_field, L"EDIT", L"", field, WS_EX_CLIENTEDGE);
    make(control::photos_chooser, L"BUTTON", L"...", WS_TABSTOP | BS_PUSHBUTTON);
    offset_label_ = CreateWindowExW(0, L"STATIC", L"time offset [ms] ", WS_CHILD | WS_VISIBLE, 0, 0,
                                    10, 10, window_, nullptr, instance_, nullptr);
    make(control::offset_field, L"EDIT", L"", field | ES_RIGHT, WS_EX_CLIENTEDGE);
    // The run's report: read, selected and copied, never typed into.
    // Long lines wrap at its width.
    make(control::status_pane, L"EDIT", L"",
         WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_READONLY | WS_VSCROLL,
         WS_EX_CLIENTEDGE);
    make(control::execute, L"BUTTON", L"Execute", WS_TABSTOP | BS_PUSHBUTTON);
    // Drawn by the window, for its grey text.
    make(control::exit, L"BUTTON", L"Exit", WS_TABSTOP | BS_OWNERDRAW);
    // The geotag row, below a line.
    geotag_line_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, 0, 0,
                                   10, 10, window_, nullptr, instance_, nullptr);
    make(control::pos_field, L"EDIT", L"", field, WS_EX_CLIENTEDGE);
    make(control::pos_chooser, L"BUTTON", L"...", WS_TABSTOP | BS_PUSHBUTTON);
    make(control::lever_arm_field, L"EDIT", L"", field, WS_EX_CLIENTEDGE);
    const HWND outputs = make(control::geotag_output_choice, L"COMBOBOX", L"",
                              WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
    for (const std::string& item : window_model::geotag_output_choices())
        SendMessageW(outputs, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(wide_from_utf8(item).c_str()));
    make(control::geotag, L"BUTTON", wide_from_utf8(window_model::geotag_label).c_str(),
         WS_TABSTOP | BS_PUSHBUTTON);
    for (const control c : {control::observation_field, control::record_field,
                            control::photos_field, control::offset_field, control::status_pane,
                            control::pos_field, control::lever_arm_field})
        SetWindowSubclass(controls_[c], field_procedure, 1, reinterpret_cast<DWORD_PTR>(this));
    make_fonts();
}

void windows_window::lay_out() {
    const auto px = [this](int at_96) { return MulDiv(at_96, int(dpi_), 96); };
    const SIZE text = character_size(window_, font_);
    const SIZE label = character_size(window_, label_font_);
    const int edit_height = text.cy + px(8);
    const int button_height = text.cy + px(10);
    const int space_12 = text_width(window_, font_, L" ") * 12 / 9; // a blank of 12 points
    const auto button_width = [&](HFONT font, int columns) {
        return character_size(window_, font).cx * columns + px(12);
    };
    const int check_width = GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi_) + px(6) +
                            text_width(window_, font_, L"get events from DJI Flight Record file");
    const int pane_width = text.cx * 66 + 2 * GetSystemMetricsForDpi(SM_CXEDGE, dpi_) + px(8) +
                           GetSystemMetricsForDpi(SM_CXVSCROLL, dpi_);
    // Five lines of text, and the empty line after the last line break, which stays in view when
    // the pane shows its end.
    const int pane_height = text.cy * (5 + 1) + 2 * GetSystemMetricsForDpi(SM_CYEDGE, dpi_) + px(8);
    const int field_width = text.cx * 58 + px(8);
    // As wide as the window's start size allows, its margins left, so that long lines wrap as
    // little as they can.
    const int wide_pane_width = std::max(pane_width, px(start_width) - 2 * px(10));
    std::vector<cell> cells = {
        {controls_[control::observation_field], 4, 1, 9, field_width, edit_height, px(10), px(17)},
        {nullptr, 4, 10, 10, space_12, text.cy, px(10), px(5)},
        {controls_[control::observation_chooser], 4, 11, 11, button_width(font_, 3), button_height,
         0, 0},
        {controls_[control::record_check], 5, 1, 3, check_width, text.cy + px(4), px(5), px(5)},
        {controls_[control::record_field], 6, 1, 9, field_width, edit_height, px(10), 0},
        {nullptr, 6, 10, 10, space_12, text.cy, px(10), px(5)},
        {controls_[control::record_chooser], 6, 11, 11, button_width(font_, 3), button_height, 0,
         0},
        {controls_[control::photos_field], 7, 1, 9, field_width, edit_height, px(10), 0},
        {nullptr, 7, 10, 10, space_12, text.cy, px(10), px(5)},
        {controls_[control::photos_chooser], 7, 11, 11, button_width(font_, 3), button_height, 0,
         0},
        {offset_label_, 8, 1, 2, text_width(window_, label_font_, L"time offset [ms] "), label.cy,
         px(10), px(20)},
        {controls_[control::offset_field], 8, 3, 5, text.cx * 18 + px(8), edit_height, 0, 0},
        {controls_[control::status_pane], 17, 1, 12, wide_pane_width, pane_height, px(10), 0},
        {nullptr, 19, 1, 12, 0, text.cy * 10 / 9, 0, 0},
        {controls_[control::execute], 100, 4, 5, button_width(bold_font_, 10), button_height, 0, 0},
        {controls_[control::exit], 100, 6, 7, button_width(button_font_, 10), button_height, 0, 0},
    };
    std::array<int, 14> widths = column_widths(cells);
    // The room beyond the start size goes to the path fields and the pane, and to column 9, the
    // fields' last: everything right of it moves by just that much, the buttons below the pane
    // move down with it, and the rest stays.
    RECT client{};
    GetClientRect(window_, &client);
    const growth more =
        growth_beyond_start(client.right, client.bottom, px(start_width), px(start_height));
    widths[9] += more.across;
    // Execute and Exit keep their place below the pane's right end.
    const auto below_pane_end = [&](const cell& c) {
        return c.widget == controls_[control::execute] || c.widget == controls_[control::exit];
    };
    for (cell& c : cells) {
        for (const control grows : growing_across)
            if (c.widget && c.widget == controls_[grows]) c.width += more.across;
        if (c.widget == controls_[control::status_pane]) c.height += more.down;
    }
    std::array<int, 15> column_x{};
    for (int c = 1; c < 14; ++c)
        column_x[c + 1] = column_x[c] + widths[c];
    // Rows in order; each as high as its highest cell with its room.
    int y = 0;
    for (const int row : {4, 5, 6, 7, 8, 17, 19, 100}) {
        int height = 0;
        for (const cell& c : cells)
            if (c.row == row) height = std::max(height, c.height + 2 * c.pad_y);
        for (const cell& c : cells)
            if (c.row == row && c.widget)
                MoveWindow(c.widget,
                           column_x[c.first] + c.pad_x + (below_pane_end(c) ? more.across : 0),
                           y + (height - c.height) / 2, c.width, c.height, TRUE);
        // The record's time scale sits at the right end of the check box's row, beside it and
        // above the record's field, so that it takes room from no other row.
        if (row == 5) {
            const HWND choice = controls_[control::record_time_choice];
            int widest = 0;
            for (const std::string& item : window_model::record_time_choices())
                widest = std::max(widest, text_width(window_, font_, wide_from_utf8(item).c_str()));
            const int choice_width = widest + GetSystemMetricsForDpi(SM_CXVSCROLL, dpi_) + px(12);
            const int label_width =
                text_width(window_, font_, wide_from_utf8(window_model::record_time_label).c_str());
            const int right = column_x[12];
            // A drop-down list's height is that of its closed box plus its open list.
            MoveWindow(choice, right - choice_width, y + (height - edit_height) / 2, choice_width,
                       edit_height + text.cy * 12, TRUE);
            MoveWindow(record_time_label_, right - choice_width - px(6) - label_width,
                       y + (height - text.cy) / 2, label_width, text.cy, TRUE);
        }
        y += height;
    }
    // The geotag rows below a line: the .pos field as wide as the path fields above, growing
    // with them, and its chooser beside it in theirs; below them the button at the window's right
    // edge (or the choosers', if further right), the output choice and the lever arm's field (as
    // wide as its placeholder) left of it.
    const int right = std::max(column_x[12], int(client.right) - px(10));
    MoveWindow(geotag_line_, px(10), y + px(4), right - px(10), px(2), TRUE);
    y += px(10);
    const int pos_row_height = std::max(edit_height, button_height);
    MoveWindow(controls_[control::pos_field], column_x[1] + px(10),
               y + (pos_row_height - edit_height) / 2, field_width + more.across, edit_height,
               TRUE);
    MoveWindow(controls_[control::pos_chooser], column_x[11],
               y + (pos_row_height - button_height) / 2, button_width(font_, 3), button_height,
               TRUE);
    y += pos_row_height + px(4);
    int widest = 0;
    for (const std::string& item : window_model::geotag_output_choices())
        widest = std::max(widest, text_width(window_, font_, wide_from_utf8(item).c_str()));
    const int choice_width = widest + GetSystemMetricsForDpi(SM_CXVSCROLL, dpi_) + px(12);
    const int geotag_width = button_width(bold_font_, 8);
    const int row_height = std::max(edit_height, button_height);
    const auto at = [&](control which, int x, int width, int height) {
        MoveWindow(controls_[which], x, y + (row_height - height) / 2, width, height, TRUE);
    };
    const int geotag_x = right - geotag_width;
    const int choice_x = geotag_x - px(6) - choice_width;
    const int arm_width =
        text_width(window_, font_, wide_from_utf8(window_model::lever_arm_placeholder).c_str()) +
        px(14);
    const int arm_x = choice_x - px(10) - arm_width;
    at(control::geotag, geotag_x, geotag_width, button_height);
    at(control::lever_arm_field, arm_x, arm_width, edit_height);
    // A drop-down list's height is that of its closed box plus its open list.
    MoveWindow(controls_[control::geotag_output_choice], choice_x,
               y + (row_height - edit_height) / 2, choice_width, edit_height + text.cy * 6, TRUE);
}

void windows_window::draw_exit_button(const DRAWITEMSTRUCT& item) {
    RECT frame = item.rcItem;
    DrawFrameControl(item.hDC, &frame, DFC_BUTTON,
                     DFCS_BUTTONPUSH | ((item.itemState & ODS_SELECTED) ? DFCS_PUSHED : 0));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, RGB(190, 190, 190));
    const HGDIOBJ old = SelectObject(item.hDC, button_font_);
    RECT text = item.rcItem;
    DrawTextW(item.hDC, L"Exit", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(item.hDC, old);
    if (item.itemState & ODS_FOCUS) {
        RECT focus = item.rcItem;
        InflateRect(&focus, -4, -4);
        DrawFocusRect(item.hDC, &focus);
    }
}

} // namespace tessivane
