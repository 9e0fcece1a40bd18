#pragma once
// Shared helpers for the extraction tests: a temporary folder that cleans up
// after itself, byte-exact file reading and writing, and a status recorder.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "extract/extraction_run.h"

namespace tovrik::test {

// A fresh folder made with mkdtemp, removed with everything in it at the end.
// path() is the folder's real path (no links), as getcwd would report it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Sets the immutable flag on a folder, so that not even root can add to it,
// and clears it again at the end. ok() is false when the file system refuses.
class ImmutableFolder {
public:
    explicit ImmutableFolder(std::string path);
    ~ImmutableFolder();
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;
    bool ok() const { return ok_; }

private:
    std::string path_;
    bool ok_ = false;
};

void write_file(const std::string& path, std::string_view bytes);
std::string read_file(const std::string& path);  // fails the test when it cannot
bool exists(const std::string& path);
// Names in a folder, dot files included, sorted.
std::vector<std::string> folder_entries(const std::string& folder);

std::string fixture_path(const std::string& name);
std::string fixture_bytes(const std::string& name);

// Each line followed by CR LF.
std::string crlf_lines(const std::vector<std::string>& lines);

ColumnSelection columns_of(std::initializer_list<int> chosen);
ColumnSelection all_columns();

class RecordingObserver : public RunObserver {
public:
    void status(const std::string& text) override { texts.push_back(text); }
    std::string last() const { return texts.empty() ? std::string() : texts.back(); }
    std::vector<std::string> texts;
};

// "<outPath>へ <count>件　出力しました。"
std::string written_text(const std::string& outPath, long count);

}  // namespace tovrik::test
