// Where the headless runner writes what a script asks for (scene dumps, screenshots) and the
// monkey its replay scripts. A script is how a bug is reported, so one received from someone else
// must not be able to replace a file outside the folder it is run in, nor any file of the user's
// inside it: a name is a relative path inside the folder (no "..", no link on the way, no part
// starting with a dot, which is where a user's settings live), a file is replaced only if this
// run wrote it, and the bytes go to a temporary file beside the target, made afresh (O_EXCL,
// never through a link) and renamed into place, so a failed write leaves whatever was there.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

class OutputFolder {
  public:
    // Opens `folder`, which must be a folder and not a link to one (links further up its path
    // are the user's choice); check ok(), and error() for why not.
    explicit OutputFolder(const std::string& folder);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    bool ok() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }
    const std::string& folder() const { return folder_; }
    // The open folder, for writeFileFromSignal().
    int fd() const { return fd_; }

    // Whose files may be replaced: only those this run wrote, or any plain file (the runner's
    // own names, such as the monkey's replay script, which no script chooses).
    enum class Replace { OwnOnly, AnyPlainFile };

    // Why `name` may not be written now, or empty: not a path inside the folder, a part starting
    // with a dot, or a file there that this run did not write. For checking a script's names
    // before it runs.
    std::string refusal(const std::string& name) const;
    // Creates `name` inside the folder with `bytes`, or replaces it as `replace` allows; false
    // with the reason in `why`.
    bool write(const std::string& name, std::string_view bytes, std::string& why,
               Replace replace = Replace::OwnOnly) const;
    // The same with `head` followed by everything in the open file `source` from its start.
    bool write(const std::string& name, std::string_view head, int source, std::string& why,
               Replace replace = Replace::OwnOnly) const;

  private:
    struct Made {
        dev_t device = 0;
        ino_t inode = 0;
    };
    std::string folder_;
    std::string error_;
    int fd_ = -1;
    // The files this run wrote, by name, as they were when written.
    mutable std::map<std::string, Made, std::less<>> made_;
};

// Writes all of `data` to `fd`, retrying after signals; nothing but system calls, so it is safe in
// a crash handler too.
bool writeAll(int fd, const char* data, std::size_t size);

// The same replacement for a plain file name (no '/') in the folder open as `folderFd`, with
// nothing but system calls: safe in a crash handler. `tmpName` is the temporary file's name.
bool writeFileFromSignal(int folderFd, const char* name, const char* tmpName, const char* head,
                         int source);
