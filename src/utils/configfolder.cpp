/*
 * Finds the configuration folder once and holds it in the run state as open descriptors, beside
 * status codes for what start-up saw. Init has to run first, because the other functions decide by
 * those codes and descriptors. For a missing folder, MakeConfigParent and then ConfigFolder create
 * the levels, and CloseConfigFolder ends access.
 */
#include "utils/configfolder.hpp"

#include <fcntl.h>

#include "data/data.hpp"
#include "sys/fs.hpp"

namespace utils {
namespace {

std::string FolderIn(const std::string& parent) {
  std::string folder = parent == "/" ? std::string() : parent;
  folder += '/';
  folder += data::kConfigFolderName;
  return folder;
}

}  // namespace

void Init() {
  data::ConfigLocation location = data::GetConfigLocation();
  if (location.parent.empty()) return;
  sys::Folder folder = sys::OpenFolder(AT_FDCWD, FolderIn(location.parent));
  if (sys::IsMissing(folder.error) && !location.fallback.empty()) {
    // The folder users had before setting XDG_CONFIG_HOME serves until the new one exists.
    sys::Folder old = sys::OpenFolder(AT_FDCWD, FolderIn(location.fallback));
    if (old.error == 0) {
      location.parent = location.fallback;
      folder = std::move(old);
    }
  }
  configParent = location.parent;
  folderconf = FolderIn(configParent);
  colorconf = folderconf + "/" + std::string(kColorFileName);
  existfolderconf = folder.error;
  folderFd = std::move(folder.fd);
  if (!folderFd.valid()) {
    // The colour file takes over the folder's error, so a missing folder makes the file count as
    // missing too.
    existcolorconf = existfolderconf;
    if (sys::IsMissing(existfolderconf)) {
      // ConfigFolder can create the folder only through this descriptor, so an error other than
      // missing leaves nothing to create it in.
      sys::Folder parent = sys::OpenFolder(AT_FDCWD, configParent);
      existconfigparent = parent.error;
      configParentFd = std::move(parent.fd);
    }
    return;
  }
  sys::RemoveLeftovers(folderFd.get());
  existcolorconf = sys::QueryStatusAt(folderFd.get(), std::string(kColorFileName));
}

bool HasConfigFolder() { return !folderconf.empty(); }

void MakeConfigParent() {
  if (!HasConfigFolder() || !sys::IsMissing(existfolderconf) ||
      !sys::IsMissing(existconfigparent) || configParentFd.valid()) {
    return;
  }
  sys::Folder above = sys::OpenFolder(AT_FDCWD, sys::DirName(configParent));
  // One level is made at most: if the level above is unavailable too, configParentFd stays invalid
  // and ConfigFolder returns -1.
  if (above.error != 0) return;
  configParentFd = sys::MakeFolder(above.fd.get(), sys::BaseName(configParent)).fd;
}

int ConfigFolder() {
  if (!folderFd.valid() && sys::IsMissing(existfolderconf) && configParentFd.valid()) {
    folderFd = sys::MakeFolder(configParentFd.get(), std::string(data::kConfigFolderName)).fd;
    // Made or failed, the folder is not asked for by name again.
    configParentFd = sys::Descriptor();
  }
  return folderFd.get();
}

void CloseConfigFolder() {
  folderFd = sys::Descriptor();
  configParentFd = sys::Descriptor();
}

}  // namespace utils
