#include "win/shell_pictures.h"

#include <shellapi.h>

#include "extract/text/utf16.h"

namespace tovrik::win {

namespace {

UINT icon_size_flag(int pixels) {
    return pixels <= GetSystemMetrics(SM_CXSMICON) ? SHGFI_SMALLICON : SHGFI_LARGEICON;
}

// What Explorer calls a drive without a label, by its kind.
const wchar_t* drive_kind_name(const std::wstring& root) {
    switch (GetDriveTypeW(root.c_str())) {
    case DRIVE_REMOVABLE: return L"リムーバブル ディスク";
    case DRIVE_REMOTE: return L"ネットワーク ドライブ";
    case DRIVE_CDROM: return L"CD ドライブ";
    case DRIVE_RAMDISK: return L"RAM ディスク";
    default: return L"ローカル ディスク";
    }
}

// A drive's name as Explorer shows it: "ローカル ディスク (C:)", "データ (D:)".
// Windows gives that name; one with nothing before the letter (wine gives
// " (C:)" for a drive without a label) gets the kind of drive in front.
std::wstring drive_name(const std::wstring& root, std::wstring given) {
    given.erase(0, given.find_first_not_of(L' '));
    if (given.empty()) return root;
    if (given.front() == L'(') return drive_kind_name(root) + (L" " + given);
    return given;
}

}  // namespace

ShellPictures::~ShellPictures() {
    setSize(0);
}

void ShellPictures::setSize(int pixels) {
    for (HICON& icon : folders_) {
        if (icon) DestroyIcon(icon);
        icon = nullptr;
    }
    forgetDrives();
    size_ = pixels;
}

HICON ShellPictures::folder(bool open) {
    HICON& icon = folders_[open ? 1 : 0];
    if (!icon) {
        // Any folder's picture: the name is not looked up (SHGFI_USEFILEATTRIBUTES).
        SHFILEINFOW info{};
        const UINT flags = SHGFI_USEFILEATTRIBUTES | SHGFI_ICON | icon_size_flag(size_) | (open ? SHGFI_OPENICON : 0);
        if (SHGetFileInfoW(L"folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info, flags)) icon = info.hIcon;
    }
    return icon;
}

const ShellPictures::Drive& ShellPictures::drive(const std::string& root) {
    const auto known = drives_.find(root);
    if (known != drives_.end()) return known->second;
    Drive& made = drives_[root];
    const std::wstring path = wide_of(root);
    SHFILEINFOW info{};
    if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME | SHGFI_ICON | icon_size_flag(size_))) {
        made.name = drive_name(path, info.szDisplayName);
        made.icon = info.hIcon;
    } else {
        made.name = path;
    }
    return made;
}

void ShellPictures::forgetDrives() {
    for (auto& [root, drive] : drives_) {
        if (drive.icon) DestroyIcon(drive.icon);
    }
    drives_.clear();
}

}  // namespace tovrik::win
