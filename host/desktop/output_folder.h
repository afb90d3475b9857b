// Where the headless runner writes what a script asks for (scene dumps, screenshots) and the
// monkey its replay scripts. A script is how a bug is reported, so one received from someone else
// must not be able to replace a file outside the folder it is run in: a name is a relative path
// inside the folder (no "..", no link on the way), only a plain file is ever replaced, and the
// bytes go to a temporary file beside the target that is renamed into place, so a failed write
// leaves whatever was there before.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class OutputFolder {
  public:
    // Opens `folder` (links in its own path are followed: it is the user's choice); check ok().
    explicit OutputFolder(const std::string& folder);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    bool ok() const { return fd_ >= 0; }
    const std::string& folder() const { return folder_; }
    // The open folder, for writeFileFromSignal().
    int fd() const { return fd_; }

    // Replaces (or creates) `name` inside the folder with `bytes`; false with the reason in `why`.
    bool write(const std::string& name, std::string_view bytes, std::string& why) const;
    // The same with `head` followed by everything in the open file `source` from its start.
    bool write(const std::string& name, std::string_view head, int source, std::string& why) const;

  private:
    std::string folder_;
    int fd_ = -1;
};

// Writes all of `data` to `fd`, retrying after signals; nothing but system calls, so it is safe in
// a crash handler too.
bool writeAll(int fd, const char* data, std::size_t size);

// The same replacement for a plain file name (no '/') in the folder open as `folderFd`, with
// nothing but system calls: safe in a crash handler. `tmpName` is the temporary file's name.
bool writeFileFromSignal(int folderFd, const char* name, const char* tmpName, const char* head,
                         int source);
