#pragma once
// Folders and drives as Explorer draws them: the system's pictures of a
// closed and an open folder, and each drive's picture and name ("ローカル
// ディスク (C:)", or the volume's label). Pictures are made at one size, in
// pixels, and made again when the window's DPI changes.

#include <windows.h>

#include <map>
#include <string>

namespace tovrik::win {

class ShellPictures {
public:
    ShellPictures() = default;
    ~ShellPictures();
    ShellPictures(const ShellPictures&) = delete;
    ShellPictures& operator=(const ShellPictures&) = delete;

    // The pictures' size, in pixels square; the ones made before go.
    void setSize(int pixels);
    int size() const { return size_; }

    HICON folder(bool open);

    struct Drive {
        std::wstring name;     // as Explorer names it; the root ("C:\") when Windows gives none
        HICON icon = nullptr;  // null when Windows gives none
    };
    // The drive of the root ("C:\"), asked of Windows the first time.
    const Drive& drive(const std::string& root);
    // Drives are asked again: media and labels may have changed.
    void forgetDrives();

private:
    int size_ = 16;
    HICON folders_[2] = {nullptr, nullptr};  // closed, open
    std::map<std::string, Drive> drives_;
};

}  // namespace tovrik::win
