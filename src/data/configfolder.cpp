/*
 * Picks the parent folders for the configuration from the home folder and XDG_CONFIG_HOME, keeping
 * the choice apart from the environment reads.
 */
#include <cstdlib>

#include "data/data.hpp"

namespace data {

ConfigLocation ChooseConfigLocation(std::string_view home, std::string_view xdgConfigHome) {
  std::string homeConfig = home.empty() ? std::string() : std::string(home) + "/.config";
  if (!xdgConfigHome.starts_with('/')) return {homeConfig, {}};
  // Trailing "/" add nothing; "/" alone stays.
  while (xdgConfigHome.size() > 1 && xdgConfigHome.ends_with('/')) xdgConfigHome.remove_suffix(1);
  std::string parent(xdgConfigHome);
  // "/home/a/.config/" is trimmed to equal homeConfig, so the same folder is not also named as
  // fallback.
  if (parent == homeConfig) return {parent, {}};
  return {parent, homeConfig};
}

ConfigLocation GetConfigLocation() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  return ChooseConfigLocation(GetHome(), xdg != nullptr ? xdg : "");
}

}  // namespace data
