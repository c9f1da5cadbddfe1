// The window's modal dialogs: the file chooser and the folder chooser.

#include "windows_window.hpp"

#include "windows_text.hpp"

#include <commdlg.h>
#include <shobjidl.h>

#include <vector>

namespace tessivane {

namespace {

// A dialog's filter list: "obs files\0*.obs\0all files\0*.*\0\0".
std::wstring filter_list(const std::vector<file_filter>& filters) {
    std::wstring list;
    for (const file_filter& filter : filters) {
        list += wide_from_utf8(filter.name);
        list += L'\0';
        for (std::size_t i = 0; i < filter.patterns.size(); ++i) {
            if (i > 0) list += L';';
            // Patterns of one filter share a string, split by semicolons: "*.obs" and "*" become
            // "*.obs;*.*".
            list += filter.patterns[i] == "*" ? L"*.*" : wide_from_utf8(filter.patterns[i]);
        }
        list += L'\0';
    }
    // Each name and each pattern string ended with its own null; this extra one is the empty
    // string that ends the whole list.
    return list + L'\0';
}

// A path with backslashes, as the dialogs take it; "/" is the root of the current drive.
std::wstring windows_path(const std::string& path) {
    std::wstring wide = wide_from_utf8(path);
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    return wide;
}

} // namespace

std::optional<std::string> windows_window::ask_for_file(const file_question& question) {
    // All nulls, so the dialog opens with no file name filled in.
    std::wstring path(32768, L'\0'); // room for long paths
    // The dialog structure holds bare pointers, so these strings stay in named variables until the
    // call returns.
    const std::wstring filters = filter_list(question.filters);
    const std::wstring title = wide_from_utf8(question.title);
    const std::wstring folder = windows_path(question.start_folder);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    dialog.lpstrFilter = filters.c_str();
    // Counted from 1: the first filter is the one preselected.
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = DWORD(path.size());
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.Flags =
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    // Zero means cancelled or failed; the caller gets no path in both cases.
    if (!GetOpenFileNameW(&dialog)) return std::nullopt;
    // Cuts the buffer at the first null: "C:\a.obs" leaves 8 of the 32768 characters.
    path.resize(wcslen(path.c_str()));
    return utf8_from_wide(path);
}

std::optional<std::string> windows_window::ask_for_folder(const std::string& title,
                                                          const std::string& start_folder) {
    // The dialog is a COM object; COM is started for it on this thread and ended after it.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // Stays empty unless every step below succeeds, so a cancel and a failure look alike to the
    // caller.
    std::optional<std::string> chosen;
    IFileOpenDialog* dialog = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog)))) {
        FILEOPENDIALOGOPTIONS options = 0;
        dialog->GetOptions(&options);
        // Added to the dialog's default options. FOS_FORCEFILESYSTEM limits the choice to items
        // that have a file system path, which is asked for below.
        dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST |
                           FOS_NOCHANGEDIR);
        dialog->SetTitle(wide_from_utf8(title).c_str());
        IShellItem* start = nullptr;
        // Fails for a folder that does not exist; the dialog then picks its own starting place.
        if (SUCCEEDED(SHCreateItemFromParsingName(windows_path(start_folder).c_str(), nullptr,
                                                  IID_IShellItem,
                                                  reinterpret_cast<void**>(&start)))) {
            dialog->SetFolder(start);
            start->Release();
        }
        IShellItem* result = nullptr;
        // Show also reports a cancel as a failure, so a result is fetched only after a choice.
        if (SUCCEEDED(dialog->Show(window_)) && SUCCEEDED(dialog->GetResult(&result))) {
            wchar_t* path = nullptr;
            if (SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
                chosen = utf8_from_wide(path);
                // The shell allocated this string and the caller must free it, once it has been
                // converted.
                CoTaskMemFree(path);
            }
            result->Release();
        }
        dialog->Release();
    }
    // Only after the dialog's release. S_FALSE, for COM already started on this thread, counts as
    // success and needs its matching end too; a failed start must not be matched.
    if (SUCCEEDED(com)) CoUninitialize();
    return chosen;
}

} // namespace tessivane
