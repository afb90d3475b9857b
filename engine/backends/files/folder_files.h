// The desktop's file access: assets are files in one folder. The only place in the engine that
// opens a file to read it. A name is resolved inside the folder and nowhere else (no "..", no
// link that leads out of it), and only a plain file is read: a FIFO or a device in the folder is
// refused rather than waited on.
#pragma once

#include <string>

#include "engine/core/files.h"

namespace engine {

class FolderFileAccess final : public FileAccess {
  public:
    explicit FolderFileAccess(std::string folder);
    const std::string& folder() const { return folder_; }

    bool read(const std::string& name, std::size_t maxBytes, Bytes& out, std::string& why) override;
    // A plain file inside the folder, by the same rules as `read`.
    bool exists(const std::string& name) override;

  private:
    std::string folder_;
    std::string realFolder_;  // the folder with its links resolved, "" when it does not exist
};

}  // namespace engine
